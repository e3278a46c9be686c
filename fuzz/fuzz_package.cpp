// A package as its player reads it from its own program file: the trailer, the index, the
// slideshow's options and the pictures. The first byte says whether the options are required.
#include "FuzzInput.h"
#include "PackageFile.h"
#include "PackageReader.h"

#include <QBuffer>
#include <QImage>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzinput::startApplication(argc, argv);
    if (qEnvironmentVariableIsSet("FUZZ_SEED_OUT")) {
        // A slideshow package of two small pictures behind a stand-in program; the first byte
        // asks for the options record.
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer encoded(&jpeg);
        encoded.open(QIODevice::WriteOnly);
        picture.save(&encoded, "JPG");
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        package::PackageWriter writer(out);
        writer.writeTemplate(QByteArray("program"));
        writer.addImage(QStringLiteral("one.jpg"), jpeg);
        writer.addImage(QStringLiteral("two.jpg"), jpeg);
        writer.writeOptions({});
        writer.finish();
        fuzzinput::writeSeed(QByteArray(1, '\1') + out.data());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArray content = fuzzinput::bytes(data + 1, size - 1);
    package::PackageReader reader;
    if (reader.open(fuzzinput::asFile(content, QStringLiteral("package")), data[0] & 1) !=
        package::PackageReader::Status::Ok)
        return 0;
    for (int i = 0; i < reader.images().size(); ++i) {
        const package::PackageEntry& entry = reader.images().at(i);
        if (entry.Offset < 0 || entry.Length < 0 || entry.Offset + entry.Length > content.size())
            __builtin_trap();
        reader.loadImage(i);
    }
    reader.readOptions();
    return 0;
}
