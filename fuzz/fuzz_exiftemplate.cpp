// An EXIF template file (.xiff) applied to a picture's metadata, as the batch save applies it.
#include "FuzzInput.h"
#include "ImageBox.h"
#include "clsFileEXIF.h"
#include "modMetadata.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzinput::startApplication(argc, argv);
    modMetadata::subInitMetadata();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzzinput::asFile(fuzzinput::bytes(data, size), QStringLiteral("t.xiff"));

    // The reader alone: every call must move on, so a loop over the file ends.
    clsFileEXIF file;
    if (file.OpenForRead(path)) {
        QString name, value;
        for (int records = 0; !file.fEof(); ++records) {
            if (records > int(size) + 1)
                __builtin_trap();
            if (!file.ReadEXIF(name, value))
                break;
        }
        file.closefile();
    }

    ImageBox box;
    box.setBitmapHandle(QImage(4, 4, QImage::Format_RGB32));
    modMetadata::subLoadEXIFFile(path, box);
    for (int i = 0; i < box.ExifCount(); ++i)
        modMetadata::fncEXIFInterpret(box.ExifName(i), box.ExifValue(i));
    return 0;
}
