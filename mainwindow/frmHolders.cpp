/*
 * Builds the popup menus of the two hidden holder objects and sends each item's click to the main
 * window. frmDummy's batch items call frmMain::mnuBatch_Click directly. frmFrameDummy's EXIF, IPTC
 * and Task Basket items go through the window's Commands hooks instead. fillMenu fills each menu
 * from a caption array of the same size as its action array, so an item's index is its caption's
 * position. Each holder owns its menus through unique_ptr; the public menu pointers only alias
 * them.
 */
#include "frmHolders.h"

#include "frmMain.h"

#include <QAction>
#include <QMenu>

namespace {

// Fills `menu` with the captions ("-" a separator) and connects each item to `click`(index).
template <std::size_t N, class Click>
void fillMenu(QMenu* menu, std::array<QAction*, N>& items,
              const std::array<const char*, N>& captions, Click click) {
    for (std::size_t i = 0; i < N; ++i) {
        const QString caption = QString::fromUtf8(captions[i]);
        // A "-" caption still takes its slot, holding the separator action, so the indexes of
        // later items keep matching their captions.
        if (caption == QLatin1String("-")) {
            items[i] = menu->addSeparator();
            continue;
        }
        items[i] = menu->addAction(caption);
        const int index = static_cast<int>(i);
        // The menu is the connection's context, so the connection ends when the menu is destroyed;
        // the index is captured by value for each item.
        QObject::connect(items[i], &QAction::triggered, menu, [click, index] { click(index); });
    }
}

} // namespace

frmDummy::frmDummy(frmMain* owner)
    : mOwner(owner), mMenu(std::make_unique<QMenu>(QStringLiteral("Save Batch"))) {
    mnuBatchParent = mMenu.get();
    mnuBatchParent->setObjectName(QStringLiteral("mnuBatchParent"));
    // Separators count as indexes: with the ones at 4, 6 and 9, "New Image Basket" sends index 10
    // and "Remove selected images" sends 13.
    fillMenu(mnuBatchParent, mnuBatch,
             {"Save images into JPEG files in batch", "Generate Web Album", "Generate Screensaver",
              "Generate Slide Show", "-", "Print all images in basket", "-",
              "Acquire from twain devices", "Capture..", "-", "New Image Basket",
              "Open Image Basket", "Save Image Basket", "Remove selected images"},
             [this](int index) { mnuBatch_Click(index); });
}

frmDummy::~frmDummy() = default;

void frmDummy::mnuBatch_Click(int Index) {
    mOwner->mnuBatch_Click(Index);
}

frmFrameDummy::frmFrameDummy(frmMain* owner)
    : mOwner(owner), mExif(std::make_unique<QMenu>(QStringLiteral("EXIF"))),
      mIptc(std::make_unique<QMenu>(QStringLiteral("IPTC"))),
      mTaskBasket(std::make_unique<QMenu>(QStringLiteral("Task Basket"))) {
    mnuEXIFParent = mExif.get();
    mnuIPTCParent = mIptc.get();
    mnuTaskBasketParent = mTaskBasket.get();
    mnuEXIFParent->setObjectName(QStringLiteral("mnuEXIFParent"));
    mnuIPTCParent->setObjectName(QStringLiteral("mnuIPTCParent"));
    mnuTaskBasketParent->setObjectName(QStringLiteral("mnuTaskBasketParent"));
    fillMenu(mnuEXIFParent, mnuEXIF,
             {"Edit the selected tag", "Create a new editable EXIF tag",
              "Remove the selected EXIF tag", "Discard all EXIF tags from the image",
              "Import an existing EXIF file (.XIFF)", "Export to file (.XIFF)"},
             [this](int index) { mnuEXIF_Click(index); });
    fillMenu(mnuIPTCParent, mnuIPTC,
             {"Edit the selected IPTC tag", "Import an existing IPTC file (.FFO)",
              "Export to file (.FFO)", "Remove the selected IPTC tag",
              "Discard all IPTC tags from the image"},
             [this](int index) { mnuIPTC_Click(index); });
    fillMenu(mnuTaskBasketParent, mnuTaskBasket,
             {"New Task Basket", "Open Task Basket", "Save Task Basket", "Remove selected Task"},
             [this](int index) { mnuTaskBasket_Click(index); });
}

frmFrameDummy::~frmFrameDummy() = default;

void frmFrameDummy::mnuEXIF_Click(int Index) {
    // A hook that nothing has plugged in yet is empty, and clicking its item then does nothing.
    if (mOwner->Commands.exifBar)
        mOwner->Commands.exifBar(Index);
}

void frmFrameDummy::mnuIPTC_Click(int Index) {
    if (mOwner->Commands.iptcBar)
        mOwner->Commands.iptcBar(Index);
}

void frmFrameDummy::mnuTaskBasket_Click(int Index) {
    if (mOwner->Commands.editBar)
        mOwner->Commands.editBar(Index);
}
