// frmMain: the layout of the panes, the three view states, the pane tabs and preview scrolling.
//
// The splitters size the panes; subResize then places the controls inside each pane. The view
// state is not stored anywhere: it follows from which panes the splitters hold at the time.
#include "FolderTree.h"
#include "ImageBoxView.h"
#include "MainWindowWidgets.h"
#include "Splitter.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "isExplorerBar.h"
#include "modButtonPicture.h"
#include "modMetadata.h"
#include "modProcessTasks.h"
#include "modResize.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeView>
#include <cmath>

namespace {

constexpr QSize kMinimumWindow{533, 400}; // 8000 x 6000 twips

// Moves a control unless the place has a negative size, which the layout skips.
void place(QWidget* w, int left, int top, int width, int height) {
    // Only a negative size is skipped; a zero width or height is still applied. For example, when
    // a pane is shorter than its header, H - lblBrowse->height() is negative and the control stays
    // where it was.
    if (!w || width < 0 || height < 0)
        return;
    w->setGeometry(left, top, width, height);
}

// Keeps the widget's current height, so only its left, top and width change.
void place(QWidget* w, int left, int top, int width) {
    if (w)
        place(w, left, top, width, w->height());
}

// The tab strip's preferred height, not its current one. The page under the tabs starts this far
// below the tab bar's top.
int tabHeight(const QTabBar* tabs) {
    return tabs->sizeHint().height();
}

} // namespace

// The Edit test must come first. Edit mode also leaves splView's first slot empty, and with the
// metadata pane hidden its second slot too, so testing ExplorerDetached first would report the
// wrong state.
frmMain::ViewState frmMain::fncViewState() const {
    if (!splView->LeftOrTopControl() && !splMain->LeftOrTopControl())
        return ViewState::Edit;
    if (!splView->LeftOrTopControl() && !splView->RightOrBottomControl())
        return ViewState::ExplorerDetached;
    return ViewState::Explorer;
}

void frmMain::subResize() {
    if (!splMain || mRefused)
        return;
    // 1-2: a minimised window is not laid out; a window below the minimum size snaps back.
    if (isMinimized())
        return;
    // Width and height are corrected separately, so a window that is both too narrow and too short
    // gets both fixes.
    if (width() < kMinimumWindow.width())
        resize(kMinimumWindow.width(), height());
    if (height() < kMinimumWindow.height())
        resize(width(), kMinimumWindow.height());

    // 3: the splitters size every pane.
    const QWidget* client = centralWidget();
    // splMain fills the client area. The splitters then size picBrowse, PicMetadata, PicFolder,
    // picView and PicQueue, whose sizes the steps below read.
    place(splMain, 0, 0, client->width(), client->height());

    // 4: browse pane.
    {
        const int W = picBrowse->width();
        const int H = picBrowse->height();
        const int T = tabHeight(tbsBrowse);
        place(lblBrowse, 0, 0, W);
        place(tbsBrowse, 2, lblBrowse->height(), W - 2, H - lblBrowse->height());
        const int top = tbsBrowse->y() + T + 5;
        // picFileSystem and lvEdit get the same rectangle, and tbsBrowse_Click shows only one of
        // them. For example, W = 300 gives a tab widget 298 wide and a page 292 wide.
        place(picFileSystem, 4, top, tbsBrowse->width() - 6, tbsBrowse->height() - T - 8);
        // ftvBrowse fills picFileSystem, so it must be placed after picFileSystem has its size.
        place(ftvBrowse, 0, 0, picFileSystem->width(), picFileSystem->height());
        place(lvEdit, 4, top, tbsBrowse->width() - 6, tbsBrowse->height() - T - 8);
    }
    // 5: metadata pane.
    {
        const int W = PicMetadata->width();
        const int H = PicMetadata->height();
        const int T = tabHeight(tbsMetadata);
        place(lblMetadata, 0, 0, W);
        place(tbsMetadata, 0, lblMetadata->height(), W - 20, H - lblMetadata->height());
        place(lvExif, 2, tbsMetadata->y() + T + 4, tbsMetadata->width() - 6,
              tbsMetadata->height() - T - 8);
        // lvIPTC copies lvExif's rectangle; tbsMetadata_Click shows only one of the two.
        place(lvIPTC, lvExif->x(), lvExif->y(), lvExif->width(), lvExif->height());
        // The IPTC bar keeps its own x and takes the EXIF bar's y.
        picIPTCBar->move(picIPTCBar->x(), picEXIFBar->y());
    }
    // 6: folder pane.
    {
        const int W = PicFolder->width();
        const int H = PicFolder->height();
        place(lblFolder, 0, 0, W);
        place(lvFolder, 2, lblFolder->height(), W - 2, H - lblFolder->height() - 2);
    }
    // 7-8: preview pane by view state.
    subLayoutPreviewArea(fncViewState());
    vsbView->show();
    hsbView->show();
    // 9: basket pane.
    {
        const int W = PicQueue->width();
        const int H = PicQueue->height();
        place(lblQueue, 0, 0, W);
        // lvPages starts just right of picLiveBar and 2 px below its top, and leaves 12 px beyond
        // the bar's width.
        place(lvPages, picLiveBar->x() + picLiveBar->width(), picLiveBar->y() + 2,
              W - picLiveBar->width() - 12, H - lblQueue->height() - 2);
    }
    // 10-13: fit the preview, enable its buttons, show the zoom.
    modResize::subFitPreview(PicViewImage, ibMain, ibMainBox, hsbView, vsbView);
    const bool hasImage = ibMainBox.HasImage();
    ibMain->setVisible(hasImage);
    for (QPushButton* b : {CmdPreviewEdit, cmdPreviewPrint, cmdPreviewSave})
        b->setEnabled(hasImage);
    PicViewImage->show();
    // The zoom is rounded to a whole percent, so 66.6 shows as "67%". The browse helper's shown
    // zoom is used whenever mBrowse exists.
    sbPanel(QStringLiteral("status"))
        ->setText(
            QString::number(std::lround(mBrowse ? mBrowse->fncShownZoom() : ibMainBox.Zoom())) +
            QStringLiteral("%"));
    // 14: the option panels sit at the corner of their group.
    for (QWidget* panel : picTaskPanels)
        panel->move(0, 0);
    // The browse helper is told last, after every pane has its final size.
    if (mBrowse)
        mBrowse->subPaneResized();
}

void frmMain::subLayoutPreviewArea(ViewState state) {
    QWidget* V = vsbView;
    QWidget* B = hsbView;
    QWidget* I = PicViewImage;
    QWidget* P = picToolbarPreview;
    // The panes the preview covers are hidden, so the keyboard never reaches what cannot be seen.
    splLeft->setVisible(state != ViewState::Edit);
    picBrowse->setVisible(state != ViewState::Edit);
    PicMetadata->setVisible(state == ViewState::Explorer);
    if (state == ViewState::Edit) {
        // In Edit, splRight and splView fill the whole area and picView covers the central widget.
        // The raise calls put them above the other splitters.
        place(splRight, 0, 0, splMain->width(), splMain->height());
        place(splView, 0, 0, splRight->width(), splRight->height());
        place(picView, 0, 0, centralWidget()->width(), centralWidget()->height());
        splRight->raise();
        picView->raise();
    } else if (state == ViewState::ExplorerDetached) {
        // picView takes all of splView, including the space the metadata pane would use.
        place(picView, 0, 0, splView->width(), splView->height());
        picView->raise();
    }
    const int W = picView->width();
    const int H = picView->height();
    Label4->move(0, 0);
    Label4->resize(W, 25);
    // This must run before the image is placed. It can resize picToolbarPreview, and the image's
    // top is taken from P->height().
    subFitPreviewToolbar();
    switch (state) {
    case ViewState::Edit:
        // Edit leaves room for eb right of the vertical scrollbar. For example, W = 600, V 17 wide
        // and eb 40 wide give an image 543 wide. Detached leaves 10 px instead, and Explorer
        // insets the image by 1 px.
        place(I, 0, P->height(), W - V->width() - eb->width(), H - P->height() - B->height());
        break;
    case ViewState::ExplorerDetached:
        place(I, 0, P->height(), W - V->width() - 10, H - P->height() - B->height());
        break;
    case ViewState::Explorer:
        place(I, 1, P->height() + 1, W - V->width() - 1, H - P->height() - B->height() - 2);
        break;
    }
    // The vertical scrollbar sits right of the image at its height; the horizontal one sits below
    // it at its width, keeping its own height.
    place(V, I->x() + I->width(), I->y(), V->width(), I->height());
    place(B, I->x(), I->y() + I->height(), I->width());
    // eb is shown only in Edit and hidden in Explorer; ExplorerDetached leaves its visibility as
    // it was.
    if (state == ViewState::Edit) {
        place(eb, V->x() + V->width(), I->y(), eb->width(), I->height());
        eb->show();
        eb->raise();
    } else if (state == ViewState::Explorer) {
        eb->hide();
    }
}

namespace {

constexpr int kPictureButtonWidth = 24;
constexpr const char* kCaptionProperty = "caption";

// The caption's width plus the 24 px picture plus 8. For example, a caption 40 px wide gives a
// button 72 px wide.
int captionedWidth(const QPushButton* button, const QString& caption) {
    return button->fontMetrics().horizontalAdvance(caption.trimmed()) + kPictureButtonWidth + 8;
}

void showCaption(QPushButton* button, bool compact) {
    const QString caption = frmMain::fncButtonCaption(button);
    button->setText(compact ? QString() : caption);
    // Compact mode clears the text but keeps the caption in the property, so it can be restored
    // later.
    button->setFixedWidth(compact ? kPictureButtonWidth : captionedWidth(button, caption));
    // Picture buttons pad their captions to their width: pad the new one.
    if (modButtonPicture::fncHasButtonPicture(button))
        if (auto* picture = button->property("picture").value<QLabel*>())
            modButtonPicture::subSetButtonPicture(button, picture);
}

} // namespace

void frmMain::subSetButtonCaption(QPushButton* button, const QString& caption) {
    button->setProperty(kCaptionProperty, caption);
    // CmdPreviewEdit always shows its caption, even when the toolbar is compact.
    showCaption(button, mCompactPreviewToolbar && button != CmdPreviewEdit);
    picToolbarPreview->adjustSize();
}

QString frmMain::fncButtonCaption(const QPushButton* button) {
    const QVariant caption = button->property(kCaptionProperty);
    // Falls back to the visible text when no caption has been stored yet.
    return caption.isValid() ? caption.toString() : button->text();
}

void frmMain::subFitPreviewToolbar() {
    const int room = picView->width() - picToolbarPreview->x();
    int full = 0;
    // cmdPreviewView and cmdPreviewType count at their captioned width whatever mode they are in
    // now, so the test does not depend on the current mode. The other buttons count at their
    // current width.
    for (QPushButton* b : picToolbarPreview->findChildren<QPushButton*>())
        full += (b == cmdPreviewView || b == cmdPreviewType)
                    ? captionedWidth(b, fncButtonCaption(b))
                    : b->width();
    full += picToolbarPreview->layout()->spacing() * 6 + 2;
    const bool compact = full > room;
    // Buttons are rewritten only when the mode changes.
    if (compact == mCompactPreviewToolbar)
        return;
    mCompactPreviewToolbar = compact;
    for (QPushButton* b : {cmdPreviewView, cmdPreviewType})
        showCaption(b, compact);
    picToolbarPreview->adjustSize();
}

void frmMain::subShowMetadataPane(bool ShowExif, bool ShowIptc) {
    if (ShowExif || ShowIptc) {
        // Both splView slots are filled only when both are empty, and cleared only when both are
        // filled, so a half-filled splitter is left as it is.
        if (!splView->LeftOrTopControl() && !splView->RightOrBottomControl()) {
            splView->setLeftOrTopControl(picView);
            splView->setRightOrBottomControl(PicMetadata);
        }
    } else if (splView->LeftOrTopControl() && splView->RightOrBottomControl()) {
        splView->setLeftOrTopControl(nullptr);
        splView->setRightOrBottomControl(nullptr);
    }
    subResize();
}

void frmMain::subSetEditView(bool edit) {
    // Emptying these three slots is what makes fncViewState report Edit.
    if (edit) {
        splMain->setLeftOrTopControl(nullptr);
        splRight->setRightOrBottomControl(nullptr);
        splView->setLeftOrTopControl(nullptr);
        // Its width follows the caption, which is longer here than "Edit".
        subSetButtonCaption(CmdPreviewEdit, QStringLiteral("     Finish"));
        mnuPreview[0]->setText(QStringLiteral("Back to Explorer view"));
        modProcessTasks::gPreviewListMode = 1;
    } else {
        splMain->setLeftOrTopControl(splRight);
        splRight->setRightOrBottomControl(splView);
        // picView goes back into splView only while the metadata pane still holds its second slot;
        // otherwise the state stays ExplorerDetached.
        if (splView->RightOrBottomControl())
            splView->setLeftOrTopControl(picView);
        subSetButtonCaption(CmdPreviewEdit, QStringLiteral("     Edit"));
        mnuPreview[0]->setText(QStringLiteral("Edit/Enhance image"));
        modProcessTasks::gPreviewListMode = 0;
    }
    subResize();
}

void frmMain::tbsBrowse_Click() {
    // Tab 0 becomes case 1. No current tab (-1) gives 0, which changes nothing.
    switch (tbsBrowse->currentIndex() + 1) {
    case 1:
        picFileSystem->show();
        lvEdit->hide();
        picEditBar->hide();
        lblBrowse->setText(QStringLiteral("Browse File System"));
        break;
    case 2:
        picFileSystem->hide();
        lvEdit->show();
        picEditBar->show();
        lblBrowse->setText(QStringLiteral("Task Basket"));
        break;
    default:
        break;
    }
}

void frmMain::tbsMetadata_Click() {
    switch (tbsMetadata->currentIndex() + 1) {
    case 1:
        lvExif->show();
        picEXIFBar->show();
        lvIPTC->hide();
        picIPTCBar->hide();
        // gMetadataTab records the shown tab: 0 for EXIF, 1 for IPTC.
        modMetadata::gMetadataTab = 0;
        break;
    case 2:
        lvExif->hide();
        picEXIFBar->hide();
        lvIPTC->show();
        picIPTCBar->show();
        modMetadata::gMetadataTab = 1;
        break;
    default:
        break;
    }
}

void frmMain::vsbView_Change() {
    // Each change of the scrollbar value is passed on with ibMain.
    modResize::subPreviewVScroll(ibMain, vsbView);
}

void frmMain::hsbView_Change() {
    modResize::subPreviewHScroll(ibMain, hsbView);
}
