// A photo loaded into the image box as the window loads it (JPEG and TIFF, decoded in this
// process; other formats go to the decoder helper), its orientation and metadata read, the EXIF
// and IPTC lists filled from it, and the metadata written back into the file's bytes.
#include "FuzzInput.h"
#include "ImageBox.h"
#include "metadata/ImageMetadata.h"
#include "ImageOrientation.h"
#include "JpegCodec.h"
#include "MetadataList.h"
#include "TiffCodec.h"
#include "modMetadata.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzinput::startApplication(argc, argv);
    modMetadata::subInitMetadata();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = fuzzinput::bytes(data, size);
    ImageBox box;
    if (jpegcodec::looksLikeJpeg(input) || tiffcodec::looksLikeTiff(input)) {
        const QString path = fuzzinput::asFile(input);
        box.PageCount(path);
        if (!box.LoadFile(path))
            return 0;
    } else {
        // The metadata of the formats the helper decodes is read here all the same.
        MetadataStore store;
        imagemetadata::read(input, store);
        box.setBitmapHandle(QImage(4, 4, QImage::Format_RGB32));
        box.setMetadataSnapshot(store);
    }
    imageorientation::read(input, 1);

    MetadataList exif;
    modMetadata::ReadFileEXIFInfo(box, exif, QStringLiteral("photo"));
    MetadataList iptc;
    modMetadata::ReadFileIPTCInfo(box, iptc, QStringLiteral("photo"));

    const auto metadata = box.MetadataSnapshot();
    if (imagemetadata::canHoldMetadata(input)) {
        QString error;
        imagemetadata::embed(input, *metadata, nullptr, &error);
    }
    return 0;
}
