#pragma once
// A JPEG encoded from bands of rows as they come, top to bottom, for a picture that is never
// whole in memory: the same file, byte for byte, as jpegcodec::encode makes of the whole picture
// with the same options (the same settings of the same library; alpha laid over white and grey
// made per band as encode makes them of the whole).
//
// The encode belongs to the work of the thread that makes the encoder (Cancellation.h): once
// that work is to stop, the band under way or the last passes end where they are and the encode
// fails. A failed encode holds nothing of the library's or of the file's any more.
#include "JpegCodec.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

namespace jpegcodec {

class BandEncoder {
  public:
    // A picture of `size`. Fails at once (see failed()) for a size a JPEG cannot hold, or while
    // the library is tuned by its environment variables, which encode would follow. With
    // `greyRows`, every band comes as Format_Grayscale8, the rows of a grey picture: the file is
    // the one encode makes of the same picture in Format_RGB32.
    BandEncoder(QSize size, const EncodeOptions& options, bool greyRows = false);
    ~BandEncoder();
    BandEncoder(const BandEncoder&) = delete;
    BandEncoder& operator=(const BandEncoder&) = delete;

    // The next rows of the picture, as wide as it is, in a working format (an alpha channel is
    // laid over white); false once the encode has failed.
    bool write(const QImage& band);
    // The file once every row is written; empty, with *error, when the encode failed.
    QByteArray finish(QString* error);
    bool failed() const;

  private:
    struct State;
    std::unique_ptr<State> m;
};

// The image encode hands the encoder: alpha laid over white, grey made for a grey file.
QImage encoderInput(const QImage& source, bool grey);

// Why a picture of `size` cannot be a JPEG; empty when it can.
QString sizeRefusal(QSize size);

} // namespace jpegcodec
