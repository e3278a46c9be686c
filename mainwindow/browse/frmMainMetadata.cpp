#include "frmMainMetadata.h"

#include "ListRoles.h"
#include "MainWindowPictures.h"
#include "MetadataList.h"
#include "frmExifEditAttribute.h"
#include "frmExifNewAttribute.h"
#include "frmIPTCCategory.h"
#include "frmIPTCKeywords.h"
#include "frmMain.h"
#include "frmMainBrowse.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

// Puts the editable mark (the panel's pencil) before each row the user may edit, and as much
// room before the others, so the names stay in one column.
//
// A value can run to a hundred thousand characters (a camera's maker note written out): laid out
// whole to be cut to its cell, each time the list paints, it held the window a quarter of a
// second. Its cell shows its start and its end, more of each than the widest cell holds; the row
// keeps the whole value for whatever reads or edits it.
class EditableMarkDelegate : public QStyledItemDelegate {
  public:
    explicit EditableMarkDelegate(QObject* parent) : QStyledItemDelegate(parent) {
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        mBlank = QIcon(blank);
        for (const auto& [name, image] :
             mainwindowpictures::fncAllPictures(qGuiApp->devicePixelRatio()))
            if (name == QLatin1String("picMetadataEdit"))
                mMark = QIcon(QPixmap::fromImage(image));
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->text.size() > 2 * kShownEnd)
            option->text =
                option->text.left(kShownEnd) + QChar(0x2026) + option->text.right(kShownEnd);
        if (index.column() != MetadataList::Attribute)
            return;
        const bool editable =
            index.data(kIconKeyRole).toString() == QLatin1String(MetadataList::kEditableIcon);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = editable ? mMark : mBlank;
        option->decorationSize = QSize(16, 16);
    }

  private:
    static constexpr qsizetype kShownEnd = 1000; // characters of each end of a long value
    QIcon mMark;
    QIcon mBlank;
};

} // namespace

frmMainMetadata::frmMainMetadata(frmMain& window)
    : QObject(&window), w(window),
      mPanel(window.browse()->lvExifList, window.browse()->lvIPTCList, window.ibMainBox, *this) {
    frmMainBrowse& browse = *w.browse();
    // The views select in the lists' own selection models, which the panel reads.
    w.lvExif->setSelectionModel(browse.lvExifList.Selection());
    w.lvIPTC->setSelectionModel(browse.lvIPTCList.Selection());
    auto* marks = new EditableMarkDelegate(this);
    for (QTreeView* list : {w.lvExif, w.lvIPTC}) {
        list->setItemDelegate(marks);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Names that share their start ("Date/Time Original", "Date/Time Digitized") stay
        // told apart in a narrow column.
        list->setTextElideMode(Qt::ElideMiddle);
        list->header()->setSectionsClickable(true);
    }
    connect(w.lvExif->header(), &QHeaderView::sectionClicked, this,
            &frmMainMetadata::lvExif_ColumnClick);
    connect(w.lvIPTC->header(), &QHeaderView::sectionClicked, this,
            &frmMainMetadata::lvIPTC_ColumnClick);
    connect(w.lvExif, &QAbstractItemView::doubleClicked, this, &frmMainMetadata::lvExif_DblClick);
    connect(w.lvIPTC, &QAbstractItemView::doubleClicked, this, &frmMainMetadata::lvIPTC_DblClick);
    w.lvExif->installEventFilter(this);
    w.lvIPTC->installEventFilter(this);
    w.Commands.exifBar = [this](int index) {
        if (index >= 0 && index < int(w.cmdEXIFBar.size()))
            w.cmdEXIFBar[index]->update();
        mPanel.cmdEXIFBar_Click(index);
    };
    w.Commands.iptcBar = [this](int index) {
        if (index >= 0 && index < int(w.cmdIPTCBar.size()))
            w.cmdIPTCBar[index]->update();
        mPanel.cmdIPTCBar_Click(index);
    };
    w.subRefreshCommands();
}

void frmMainMetadata::lvExif_ColumnClick(int column) {
    modListViewDrapDrop::subSortListColumn(w.browse()->lvExifList, mExifSort, column);
}

void frmMainMetadata::lvIPTC_ColumnClick(int column) {
    modListViewDrapDrop::subSortListColumn(w.browse()->lvIPTCList, mIptcSort, column);
}

void frmMainMetadata::lvExif_DblClick() {
    mPanel.subEditAttribute();
}

void frmMainMetadata::lvIPTC_DblClick() {
    mPanel.subEditAttribute();
}

bool frmMainMetadata::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || (watched != w.lvExif && watched != w.lvIPTC))
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    const bool edit =
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F2;
    auto* list = static_cast<QTreeView*>(watched);
    if (!plain || !edit || key->isAutoRepeat() || !list->currentIndex().isValid())
        return QObject::eventFilter(watched, event);
    if (watched == w.lvExif)
        lvExif_DblClick();
    else
        lvIPTC_DblClick();
    return true;
}

void frmMainMetadata::subShowEditAttribute() {
    frmExifEditAttribute dialog;
    dialog.exec();
}

void frmMainMetadata::subShowNewAttribute(const MetadataList& exifList) {
    frmExifNewAttribute dialog(exifList);
    dialog.exec();
}

void frmMainMetadata::subShowKeywords(const ImageBox& box, const KeywordsAccept& accept) {
    frmIPTCKeywords dialog;
    dialog.subSetUp(box);
    dialog.onAccept = accept;
    dialog.exec();
}

void frmMainMetadata::subShowCategories(const ImageBox& box, const CategoriesAccept& accept) {
    frmIPTCCategory dialog;
    dialog.subSetUp(box);
    dialog.onAccept = accept;
    dialog.exec();
}

frmMainMetadata* subPlugMetadataPanel(frmMain& window) {
    if (!window.browse())
        return nullptr;
    return new frmMainMetadata(window);
}

void frmMainMetadata::subFileWritten(const QString& path) {
    if (frmMainBrowse* browse = w.browse())
        browse->subMetadataWritten(path);
}
