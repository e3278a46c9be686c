#pragma once
// One encoding of the interactive save: the picture in the chosen format and options, with the
// photo's metadata as the batch writes it, and the picture as those bytes decode again. It needs
// no widget and touches nothing shared, so the window runs it off the GUI thread.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

struct MetadataStore;

namespace modSaveAdvanced {

struct EncodeOptions {
    QString formatText = QStringLiteral("jpg");
    int colorFormat = 0; // the image box's colour format code
    int jpegQuality = 75;
    bool jpegProgressive = false;
    bool useLzw = true;
    int tiffCompression = 0;
    bool transparent = false; // GIF and PNG: transparentColor becomes clear
    QRgb transparentColor = 0;
};

struct EncodeResult {
    QByteArray bytes; // what "Save Optimized" writes; empty when the encoding failed
    QImage shown;     // the picture as it comes out of the encoding; null when it failed
    QString failure;  // why nothing was encoded
    QString readBack; // why the bytes could not be decoded again (shown is then the picture as it
                      // went into the encoder, colours reduced)
};

// `metadata` may be null (a picture without a file).
EncodeResult fncEncode(const QImage& picture, const std::shared_ptr<const MetadataStore>& metadata,
                       const EncodeOptions& options);

} // namespace modSaveAdvanced
