#include "BandedSave.h"

#include "Cancellation.h"
#include "FilePieces.h"
#include "Geometry.h"
#include "ImageBox.h"
#include "ImageClaim.h"
#include "ImageOrientation.h"
#include "JpegBandEncoder.h"
#include "MappedFile.h"
#include "PngChunks.h"
#include "PngDirect.h"
#include "ReaderTable.h"
#include "RegularFile.h"
#include "TiffCodec.h"
#include "metadata/ExifThumbnail.h"

#include <QBuffer>
#include <QFile>
#include <atomic>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>

namespace bandedsave {

namespace {

// From about this size a picture costs more to hold whole than to decode.
std::atomic<qint64> g_leastPixels{qint64(24'000'000)};
std::atomic<qint64> g_photosEncoded{0};

constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// Rows of the resized picture gathered into bands for the encoder (and the thumbnail, when
// there is one to make).
class BandGatherer {
  public:
    BandGatherer(QSize size, QImage::Format format, jpegcodec::BandEncoder& encoder,
                 exifthumbnail::Rows* thumbnail)
        : m_size(size), m_format(format), m_rows(rowbands::bandRows(size.width())),
          m_encoder(encoder), m_thumbnail(thumbnail) {}

    void row(const QRgb* line, int y) {
        if (m_thumbnail)
            m_thumbnail->add(line, y);
        if (y % m_rows == 0)
            m_band = QImage(m_size.width(), std::min(m_rows, m_size.height() - y), m_format);
        if (m_band.isNull())
            return; // the encoder then lacks rows and fails
        std::memcpy(m_band.scanLine(y % m_rows), line, std::size_t(m_size.width()) * 4);
        if (y % m_rows == m_band.height() - 1)
            m_encoder.write(std::exchange(m_band, QImage()));
    }

  private:
    const QSize m_size;
    const QImage::Format m_format;
    const int m_rows;
    jpegcodec::BandEncoder& m_encoder;
    exifthumbnail::Rows* m_thumbnail;
    QImage m_band;
};

// The picture the file's own reader hands out in bands, when it is one for this road.
struct Source {
    readertable::BandReader reader = readertable::BandReader::None;
    rowbands::Picture picture;
};

// The reader the table of readers gives this road for a file beginning with `head`; None for a
// format the road does not take.
readertable::BandReader bandReaderOf(QByteArrayView head) {
    const readertable::FormatRow* row = readertable::rowOf(head, {});
    return row ? row->banded : readertable::BandReader::None;
}

// The picture of a file of `fileSize` bytes that takes this road, its header and metadata in
// `bytes`: all of the file, or for a PNG its chunks but the image data (pngchunks), which hold
// every chunk head the claim check walks, each chunk found within the file; nullopt for one that
// goes the whole road.
std::optional<Source> bandedSource(const QByteArray& bytes, qint64 fileSize) {
    Source source;
    source.reader = bandReaderOf(bytes);
    QBuffer file;
    file.setData(bytes);
    // A format the road does not take, a file the claim check refuses, and a photo its
    // orientation turns (it is turned whole).
    if (source.reader == readertable::BandReader::None || !file.open(QIODevice::ReadOnly) ||
        imageclaim::refusal(file, fileSize).refused() || imageorientation::read(bytes, 1) != 1)
        return std::nullopt;
    const std::optional<rowbands::Picture> picture = source.reader == readertable::BandReader::Png
                                                         ? pngdirect::bandedPicture(bytes)
                                                         : tiffcodec::bandedPicture(bytes, 1);
    if (!picture || qint64(picture->size.width()) * picture->size.height() < g_leastPixels.load())
        return std::nullopt;
    source.picture = *picture;
    return source;
}

// Hands the rows of the source's picture to `put` in bands; true when every row went.
bool decodeBands(const filepieces::Reader& file, const Source& source,
                 const rowbands::TakeBand& put, QString* why) {
    return source.reader == readertable::BandReader::Png
               ? pngdirect::decodeBands(file, put, why)
               : tiffcodec::decodeBands(file, 1, put, why);
}

// The decoder's thread, working for the same work as the thread that starts it (a Cancel stops
// both), stopped and joined on every way out of the band loop.
class DecoderThread {
  public:
    // With `greyBands`, a grey picture's bands go on as the decoder lays them.
    DecoderThread(const filepieces::Reader& file, const Source& source, bool greyBands,
                  rowbands::Handover<QImage>& queue)
        : m_queue(queue) {
        const cancellation::Token* token = cancellation::current();
        m_thread = std::thread([&file, &source, greyBands, &queue, token] {
            const cancellation::Scope scope(token);
            // The band is laid in the working format on the decoder's side: the encoder's thread
            // is the one that bounds the road. A band that cannot be laid stops the decode.
            const rowbands::TakeBand put = [&queue, greyBands](QImage stored) {
                QImage band = greyBands ? std::move(stored) : rowbands::toWorkingFormat(stored);
                return !band.isNull() && queue.put(std::move(band));
            };
            QString why;
            try {
                queue.close(decodeBands(file, source, put, &why));
            } catch (...) {
                queue.close(false); // no memory or no thread to be had: the whole road reads it
            }
        });
    }
    ~DecoderThread() {
        m_queue.stop(); // a decoder still reading stops at its next band
        m_thread.join();
    }
    DecoderThread(const DecoderThread&) = delete;
    DecoderThread& operator=(const DecoderThread&) = delete;

  private:
    rowbands::Handover<QImage>& m_queue;
    std::thread m_thread;
};

// Decodes on a thread of its own into the encoder, through the resize to `target`; true when
// every row of the file went in. Throws Cancelled, the decoder stopped, once the work is to stop.
bool decodeInto(const filepieces::Reader& file, const Source& source, QSize target, bool greyBands,
                jpegcodec::BandEncoder& encoder, exifthumbnail::Rows* thumbnail) {
    rowbands::Handover<QImage> queue;
    std::optional<DecoderThread> decoder(std::in_place, file, source, greyBands, queue);
    const QSize size = source.picture.size;
    const QImage::Format format =
        source.picture.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    std::optional<BandGatherer> gatherer;
    std::optional<imageops::ResizeStream> resize;
    if (target != size) {
        gatherer.emplace(target, format, encoder, thumbnail);
        resize.emplace(size, target, !source.picture.alpha,
                       [&gatherer](const QRgb* line, int y) { gatherer->row(line, y); });
    }
    int rows = 0;
    for (QImage band; queue.take(&band);) {
        if (cancellation::requested())
            break;
        rows += band.height();
        if (encoder.failed())
            break;
        if (resize) {
            for (int y = 0; y < band.height(); ++y)
                resize->push(reinterpret_cast<const QRgb*>(band.constScanLine(y)));
        } else {
            for (int y = 0; thumbnail && y < band.height(); ++y) {
                const int row = rows - band.height() + y;
                if (greyBands)
                    thumbnail->addGrey(band.constScanLine(y), row);
                else
                    thumbnail->add(reinterpret_cast<const QRgb*>(band.constScanLine(y)), row);
            }
            encoder.write(band);
        }
    }
    decoder.reset();
    cancellation::throwIfRequested();
    return queue.ok() && rows == size.height() && !encoder.failed();
}

std::optional<Encoded> encodeBanded(const QString& path, const Plan& plan, ImageBox& box) {
    QFile file;
    // A format the road does not take is known by its first bytes, before the file is read.
    if (!regularfile::open(file, path) || file.size() > kMaxFileBytes)
        return std::nullopt;
    const readertable::BandReader reader = bandReaderOf(file.peek(8));
    if (reader == readertable::BandReader::None)
        return std::nullopt;
    // The picture's data is read from the file a piece at a time, as the decoder reaches it: a
    // mapping's pages would count as the program's memory, the whole file once the decoder is
    // through. Its header and metadata are read from a mapping whose pages only they touch (a
    // TIFF's directories), or for a PNG, whose chunks lie all through the file, from its chunks
    // without the image data. The checksums that tell a change read the file too.
    const mappedfile::Contents contents = mappedfile::readWhole(file, mappedfile::Sums::ByReading);
    const filepieces::Reader pieces = contents.mapping
                                          ? filepieces::Reader(file.handle(), contents.bytes.size())
                                          : filepieces::Reader(contents.bytes);
    const QByteArray bytes = reader == readertable::BandReader::Png
                                 ? pngchunks::withoutImageData(pieces)
                                 : contents.bytes;
    const std::optional<Source> source = bandedSource(bytes, contents.bytes.size());
    if (!source)
        return std::nullopt;
    const QSize size = source->picture.size;
    QSize target = size;
    if (plan.resize) {
        const std::optional<QSize> resized = plan.resize->target(size);
        if (!resized)
            return std::nullopt;
        target = *resized;
    }
    box.LoadMetadataOnly(bytes);
    // The EXIF thumbnail is made of the rows as they pass, of the picture the encoder takes.
    std::optional<exifthumbnail::Rows> thumbnail;
    if (box.MetadataNeedsPixels())
        thumbnail.emplace(target, source->picture.alpha ? QImage::Format_ARGB32_Premultiplied
                                                        : QImage::Format_RGB32);
    // A grey picture's rows go to the encoder and the thumbnail as they are decoded, one byte a
    // pixel, unless the resize or a grey file wants them in colour: the encoder lays them into
    // its planes without converting them.
    const bool greyBands = source->picture.grey && target == size && !plan.options.grey;
    jpegcodec::BandEncoder encoder(target, plan.options, greyBands);
    std::optional<Encoded> encoded;
    if (!encoder.failed() && decodeInto(pieces, *source, target, greyBands, encoder,
                                        thumbnail ? &*thumbnail : nullptr)) {
        QString error;
        const QByteArray jpeg = encoder.finish(&error);
        cancellation::throwIfRequested();
        const QByteArray thumbnailJpeg =
            thumbnail ? thumbnail->finish(plan.options.grey) : QByteArray();
        // Whatever was made of a file that changed under its reading is not the user's picture.
        if (!jpeg.isEmpty() && !contents.changedWhileRead() &&
            (!thumbnail || !thumbnailJpeg.isEmpty()))
            encoded = Encoded{jpeg, target, size, thumbnailJpeg};
    }
    if (!encoded)
        box.ClearImage();
    else
        ++g_photosEncoded;
    return encoded;
}

} // namespace

bool takesBands(const QByteArray& bytes) {
    return bandedSource(bytes, bytes.size()).has_value();
}

qint64 leastPixels() {
    return g_leastPixels.load();
}

void setLeastPixels(qint64 pixels) {
    g_leastPixels.store(pixels);
}

qint64 testing::photosEncoded() {
    return g_photosEncoded.load();
}

std::optional<Plan> planFor(const std::vector<TaskRecord>& taskRecords, const FirstRowFold& fold,
                            bool tasksRun, const jpegcodec::EncodeOptions& options) {
    Plan plan;
    plan.options = options;
    if (tasksRun && !taskRecords.empty()) {
        if (taskRecords.size() > 1 || !fold.resize)
            return std::nullopt;
        plan.resize = fold.resize;
    }
    return plan;
}

std::optional<Encoded> encode(const QString& path, const Plan& plan, ImageBox& box) {
    try {
        return encodeBanded(path, plan, box);
    } catch (const std::exception&) {
        box.ClearImage(); // no memory or no thread to be had: the whole road reads it
        return std::nullopt;
    } catch (const cancellation::Cancelled&) {
        box.ClearImage();
        throw;
    }
}

} // namespace bandedsave
