// An IPTC template file (a record written by the image box) applied to a picture, its fields
// shown as the IPTC list shows them and written back as a template.
#include "FuzzInput.h"
#include "ImageBox.h"
#include "IptcFields.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzinput::startApplication(argc, argv);
    if (qEnvironmentVariableIsSet("FUZZ_SEED_OUT")) {
        ImageBox box;
        box.setBitmapHandle(QImage(4, 4, QImage::Format_RGB32));
        for (const char* caption : {"Caption", "Keywords", "Date Created", "Urgency", "City"})
            if (const iptcfields::FieldRow* row = iptcfields::fncFindField(caption))
                iptcfields::fncWriteValue(box, *row,
                                          row->access == iptcfields::Access::DateCreated
                                              ? QVariant(QDate(2020, 1, 2))
                                              : QVariant(QStringLiteral("1")));
        const QString path = fuzzinput::asFile({}, QStringLiteral("seed.iptc"));
        box.IptcSaveFile(path);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        fuzzinput::writeSeed(file.readAll());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzzinput::asFile(fuzzinput::bytes(data, size), QStringLiteral("t.iptc"));
    ImageBox box;
    box.setBitmapHandle(QImage(4, 4, QImage::Format_RGB32));
    if (!box.IptcLoadFile(path))
        return 0;
    for (const iptcfields::FieldRow& row : iptcfields::fncFieldRows())
        iptcfields::fncShownValue(box, row);
    box.IptcSaveFile(fuzzinput::asFile({}, QStringLiteral("out.iptc")));
    return 0;
}
