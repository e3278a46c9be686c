// The list files the program reopens: task lists (.tbf), image baskets (.ibf, .ibd) and the
// album's metadata entries (.mbf). The first byte picks the kind; the rest is the file.
#include "FuzzInput.h"
#include "modSaveOpenImageList.h"

#include <QStandardItemModel>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzinput::startApplication(argc, argv);
    fuzzinput::silenceReports();
    return 0;
}

namespace {

// A value's line breaks are written as CR LF and read back as LF, whatever they were.
QString withLineFeeds(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArray content = fuzzinput::bytes(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        const QString path = fuzzinput::asFile(content, QStringLiteral("list.tbf"));
        QStandardItemModel edit, preview, batch;
        modSaveOpenImageList::fncOpenTaskBasket(path, edit, preview, batch, false);
        // What was read is written back and must read again as the same records.
        if (batch.rowCount() > 0) {
            QString again = fuzzinput::asFile({}, QStringLiteral("again.tbf"));
            if (!modSaveOpenImageList::fncSaveTaskBasket(again, batch))
                __builtin_trap();
            QStandardItemModel edit2, preview2, batch2;
            if (!modSaveOpenImageList::fncOpenTaskBasket(again, edit2, preview2, batch2, false) ||
                batch2.rowCount() != batch.rowCount())
                __builtin_trap();
            for (int row = 0; row < batch.rowCount(); ++row)
                for (int column = 0; column < batch.columnCount(); ++column)
                    if (withLineFeeds(batch.index(row, column).data().toString()) !=
                        batch2.index(row, column).data().toString())
                        __builtin_trap();
        }
        break;
    }
    case 1:
        modSaveOpenImageList::fncReadImageBasket(
            fuzzinput::asFile(content, QStringLiteral("basket.ibf")));
        break;
    case 2:
        modSaveOpenImageList::fncReadImageBasket(
            fuzzinput::asFile(content, QStringLiteral("basket.ibd")));
        break;
    default: {
        QStandardItemModel list;
        modSaveOpenImageList::fncOpenMetadataBasket(
            fuzzinput::asFile(content, QStringLiteral("entries.mbf")), list);
        break;
    }
    }
    return 0;
}
