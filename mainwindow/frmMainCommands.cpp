// frmMain: the batch commands, the settings and help buttons, the pane header menus, and the
// wiring of the window's controls to their handlers.
#include "DialogService.h"
#include "FolderTree.h"
#include "ImageBoxView.h"
#include "MainWindowWidgets.h"
#include "ShellOpen.h"
#include "Splitter.h"
#include "VersionInfo.h"
#include "WebPages.h"
#include "frmAbout.h"
#include "frmHolders.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmMainTasks.h"
#include "frmSettings.h"
#include "frmStatus.h"
#include "isExplorerBar.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <exception>
#include <memory>

using modGlobalErrorHandling::gCurrentActivity;

namespace batchcommands {

// Acquire and Capture bring images into the basket, so they need none; the screensaver and the
// slide show need 2 images; every other index needs 1. For example, Print falls to the default and
// needs 1.
int fncMinimumImages(int index) {
    switch (index) {
    case Acquire:
    case Capture:
        return 0;
    case Screensaver:
    case SlideShow:
        return 2;
    default:
        return 1;
    }
}

} // namespace batchcommands

namespace {

// Calls `click` when the left button is released over the watched widget.
class ClickFilter : public QObject {
  public:
    // The filter is a child of the watched widget, so Qt deletes it together with that widget.
    // Callers can therefore create it with new and drop the pointer, as subWireCommands does for
    // pbQueue.
    ClickFilter(QWidget* watched, std::function<void()> click)
        : QObject(watched), mClick(std::move(click)) {
        watched->installEventFilter(this);
    }
    // The event is never consumed. The base class result (false) is returned, so the watched
    // widget still handles its own release after the callback has run.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            mClick();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> mClick;
};

// Count 1 gets the singular sentence; any other count fills %1. For example, 2 gives "You need at
// least 2 images in the basket to use this feature!".
QString imagesNeededText(int count) {
    return count == 1
               ? QStringLiteral("You need at least 1 image in the basket to use this feature!")
               : QStringLiteral("You need at least %1 images in the basket to use this "
                                "feature!")
                     .arg(count);
}

} // namespace

// Keys are the ones inserted by subBuildStatusBar ("filename", "pages", "resolution", "queue",
// "metadata", "folder", "status"). QHash::value returns a null pointer for a key it does not hold.
StatusPanel* frmMain::sbPanel(const QString& key) const {
    return mPanels.value(key);
}

// Each lambda captures the loop index, so one handler serves a whole button array and still learns
// which button was pressed.
void frmMain::subWireCommands() {
    for (int i = 0; i < int(cmdBatch.size()); ++i)
        connect(cmdBatch[i], &QPushButton::clicked, this, [this, i] { cmdBatch_Click(i); });
    connect(cmdBrowseSettings, &QPushButton::clicked, this, &frmMain::cmdBrowseSettings_Click);
    connect(cmdBrowseAbout, &QPushButton::clicked, this, &frmMain::cmdBrowseAbout_Click);
    // A progress bar has no clicked signal. The event filter turns a left-button release on it
    // into a click, and pbQueue owns the filter.
    new ClickFilter(pbQueue, [this] { pbQueue_Click(); });
    connect(Label4, &HeaderLabel::clicked, this, &frmMain::Label4_Click);
    connect(lblBrowse, &HeaderLabel::clicked, this, &frmMain::lblBrowse_Click);
    connect(lblMetadata, &HeaderLabel::clicked, this, &frmMain::lblMetadata_Click);
    connect(lblQueue, &HeaderLabel::clicked, this, &frmMain::lblQueue_Click);
    // currentChanged passes the new tab index to the handlers.
    connect(tbsBrowse, &QTabBar::currentChanged, this, &frmMain::tbsBrowse_Click);
    connect(tbsMetadata, &QTabBar::currentChanged, this, &frmMain::tbsMetadata_Click);
    // valueChanged fires for arrows, pages, code and while the thumb is dragged.
    connect(vsbView, &QScrollBar::valueChanged, this, &frmMain::vsbView_Change);
    connect(hsbView, &QScrollBar::valueChanged, this, &frmMain::hsbView_Change);
    // Whichever splitter finishes a drag, the whole window is laid out again by subResize.
    for (Splitter* s : {splMain, splRight, splLeft, splView})
        connect(s, &Splitter::SplitComplete, this, &frmMain::subResize);
    // mTasks is read at click time, so the button does nothing while that part is absent.
    connect(CmdPreviewEdit, &QPushButton::clicked, this, [this] {
        if (mTasks)
            mTasks->CmdPreviewEdit_Click();
    });
    // Menu item 0 ("Edit/Enhance image") clicks the Edit button instead of calling the handler
    // itself, so the menu and the button share one path.
    connect(mnuPreview[0], &QAction::triggered, CmdPreviewEdit, &QPushButton::click);
    // The hooks are read when clicked, so a part that plugs in later is reached too.
    connect(cmdPagesNew, &QPushButton::clicked, this, [this] { mnuBatch_Click(10); });
    // Indices 10 to 13 are the basket entries of the batch menu, which mnuBatch_Click maps onto
    // basketNew, basketOpen, basketSave and basketRemove.
    connect(cmdPagesOpen, &QPushButton::clicked, this, [this] { mnuBatch_Click(11); });
    connect(cmdPagesSave, &QPushButton::clicked, this, [this] { mnuBatch_Click(12); });
    connect(cmdPagesDelete, &QPushButton::clicked, this, [this] { mnuBatch_Click(13); });
    // The same two conditions that subRefreshCommands uses to enable the button are checked again
    // here, at click time.
    connect(cmdAddToQueue, &QPushButton::clicked, this, [this] {
        if (Commands.addToBasket && !fncLongJobRunning())
            Commands.addToBasket();
    });
    // The edit bar and the task chooser's preview bar both send index i to the same task basket
    // handler. mFrameDummy is the context object, so these connections end when it is destroyed.
    for (int i = 0; i < int(cmdEditBar.size()); ++i) {
        connect(cmdEditBar[i], &QPushButton::clicked, mFrameDummy.get(),
                [this, i] { mFrameDummy->mnuTaskBasket_Click(i); });
        connect(cmdEditPreview[i], &QPushButton::clicked, mFrameDummy.get(),
                [this, i] { mFrameDummy->mnuTaskBasket_Click(i); });
    }
    for (int i = 0; i < int(cmdEXIFBar.size()); ++i)
        connect(cmdEXIFBar[i], &QPushButton::clicked, mFrameDummy.get(),
                [this, i] { mFrameDummy->mnuEXIF_Click(i); });
    for (int i = 0; i < int(cmdIPTCBar.size()); ++i)
        connect(cmdIPTCBar[i], &QPushButton::clicked, mFrameDummy.get(),
                [this, i] { mFrameDummy->mnuIPTC_Click(i); });
    // Sets the first enabled states, before any long job has run.
    subRefreshCommands();
}

// Until both holders exist, their menus cannot be reached, so nothing is changed. Every control
// that runs a job needs its hook and also an idle window.
void frmMain::subRefreshCommands() {
    if (!mDummy || !mFrameDummy)
        return;
    const bool idle = !fncLongJobRunning();
    std::array<bool, batchcommands::Count> batch{};
    for (int i = 0; i < batchcommands::Count; ++i)
        batch[i] = fncBatchCommandAvailable(i);
    // Menu items of "Save Batch" by batch command index.
    static constexpr std::array<int, batchcommands::Count> kMenuItem{0, 1, 2, 3, 7, 8, 5};
    // kMenuItem is the inverse of toCommand in mnuBatch_Click: command 4 is menu item 7, 5 is 8,
    // and 6 is 5. The two tables must change together.
    for (int i = 0; i < batchcommands::Count; ++i) {
        cmdBatch[i]->setEnabled(batch[i] && idle);
        mDummy->mnuBatch[kMenuItem[i]]->setEnabled(batch[i] && idle);
    }
    // The order of these pairs matches menu items 10 to 13 and the basket array in mnuBatch_Click.
    const std::array<std::pair<QPushButton*, bool>, 4> basket{{
        {cmdPagesNew, bool(Commands.basketNew)},
        {cmdPagesOpen, bool(Commands.basketOpen)},
        {cmdPagesSave, bool(Commands.basketSave)},
        {cmdPagesDelete, bool(Commands.basketRemove)},
    }};
    for (int i = 0; i < 4; ++i) {
        basket[i].first->setEnabled(basket[i].second && idle);
        mDummy->mnuBatch[10 + i]->setEnabled(basket[i].second && idle);
    }
    cmdAddToQueue->setEnabled(bool(Commands.addToBasket) && idle);
    // The one editBar hook gates all four task basket buttons on both bars and in the menu.
    const bool tasks = bool(Commands.editBar) && idle;
    for (int i = 0; i < 4; ++i) {
        cmdEditBar[i]->setEnabled(tasks);
        cmdEditPreview[i]->setEnabled(tasks);
        mFrameDummy->mnuTaskBasket[i]->setEnabled(tasks);
    }
    // The task chooser as a whole is disabled while a long job runs.
    eb->setEnabled(idle);
    // The EXIF and IPTC controls depend only on their hooks, not on long jobs.
    for (int i = 0; i < int(cmdEXIFBar.size()); ++i) {
        cmdEXIFBar[i]->setEnabled(bool(Commands.exifBar));
        mFrameDummy->mnuEXIF[i]->setEnabled(bool(Commands.exifBar));
    }
    for (int i = 0; i < int(cmdIPTCBar.size()); ++i) {
        cmdIPTCBar[i]->setEnabled(bool(Commands.iptcBar));
        mFrameDummy->mnuIPTC[i]->setEnabled(bool(Commands.iptcBar));
    }
    // The browsing aspect (folder view modes, preview navigation, zoom and type menus) works once
    // it is wired; the preview print once its command is plugged in; preview save arrives with its
    // entries.
    const bool browsing = mBrowse != nullptr;
    for (QPushButton* b : {cmdDetailFolder, cmdThumbnailFolder, cmdPreviewPrevious, cmdPreviewNext,
                           cmdPreviewView, cmdPreviewType})
        b->setEnabled(browsing);
    // Preview menu entries 2 and 3 are "Previous image" and "Next image". Entry 4 is "Print
    // image", and entry 6 is the "Save Preview As" submenu, enabled only once it has entries.
    for (int i : {2, 3})
        mnuPreview[i]->setEnabled(browsing);
    mnuPreview[4]->setEnabled(bool(Commands.previewPrint));
    mnuPreview[6]->setEnabled(!mnuPreviewSaveParent->actions().isEmpty());
}

// This is a counter, not a flag, so nested jobs keep the commands disabled until the last one
// ends.
void frmMain::subBeginLongJob() {
    ++mLongJobs;
    subRefreshCommands();
}

void frmMain::subEndLongJob() {
    // The guard keeps an unmatched end from taking the count below zero.
    if (mLongJobs > 0)
        --mLongJobs;
    subRefreshCommands();
    // Checks of an opened basket file that take rows out waited for the job reading the rows.
    if (mLongJobs == 0 && mBrowse)
        mBrowse->basket().subApplyHeldChecks();
    // mCloseWhenIdle is cleared before closing, so a declined close is not retried at the next
    // job's end.
    if (mLongJobs == 0 && mCloseWhenIdle) {
        mCloseWhenIdle = false;
        // The cancel was for the job that has ended; a close the user then declines must not
        // stop the next job before it starts.
        modMain::gCancel = false;
        // The close is queued to the event loop, so it runs only after the caller of subEndLongJob
        // has returned, not in the middle of its cleanup.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// update() schedules a repaint of the pressed button before a job that may take a while is
// started.
void frmMain::cmdBatch_Click(int Index) {
    cmdBatch[Index]->update();
    subGenerateDocument(Index);
}

// Saving JPEGs needs both hooks, because subSaveAsSinglePage calls the options hook and then the
// save hook. An unknown index is never available.
bool frmMain::fncBatchCommandAvailable(int Index) const {
    switch (Index) {
    case batchcommands::SaveJpeg:
        return Commands.batchSaveOptions && Commands.batchSave;
    case batchcommands::WebAlbum:
        return bool(Commands.webAlbum);
    case batchcommands::Screensaver:
        return bool(Commands.screensaver);
    case batchcommands::SlideShow:
        return bool(Commands.slideShow);
    case batchcommands::Acquire:
        return bool(Commands.acquire);
    case batchcommands::Capture:
        return bool(Commands.capture);
    case batchcommands::Print:
        return bool(Commands.batchPrint);
    default:
        return false;
    }
}

void frmMain::subGenerateDocument(int Index) {
    // A command whose window is not part of the program, or any job while one runs, does nothing.
    if (!fncBatchCommandAvailable(Index) || fncLongJobRunning())
        return;
    // Acquire and Capture skip the image count because they add images rather than use them.
    if (Index == batchcommands::Acquire) {
        if (Commands.acquire)
            Commands.acquire();
        return;
    }
    if (Index == batchcommands::Capture) {
        if (Commands.capture)
            Commands.capture();
        return;
    }
    const int needed = batchcommands::fncMinimumImages(Index);
    // Example: a slide show with 1 row needs 2, and 1 < 2, so the user is told and nothing runs.
    if (lvPagesModel.rowCount() < needed) {
        shell::fncMsgBox(imagesNeededText(needed), shell::MsgButtons::OK,
                         shell::MsgIcon::Information, {}, this);
        return;
    }
    const MainWindowCommands::Command* action = nullptr;
    switch (Index) {
    case batchcommands::SaveJpeg:
        subSaveAsSinglePage();
        return;
    case batchcommands::WebAlbum:
        action = &Commands.webAlbum;
        break;
    case batchcommands::Screensaver:
        action = &Commands.screensaver;
        break;
    case batchcommands::SlideShow:
        action = &Commands.slideShow;
        break;
    case batchcommands::Print:
        action = &Commands.batchPrint;
        break;
    default:
        return;
    }
    if (*action)
        (*action)();
}

// line records the last step reached, so an error report names where the save stopped.
void frmMain::subSaveAsSinglePage() {
    int line = 1;
    try {
        gCurrentActivity = QStringLiteral("Saving a new Single file");
        line = 2;
        if (lvPagesModel.rowCount() == 0 || !Commands.batchSaveOptions || !Commands.batchSave)
            return;
        line = 3;
        Commands.batchSaveOptions();
        line = 4;
        // Proceed is read right after the options hook. If it is false, the save ends here, before
        // any job is counted.
        if (!modINI::gSetup.BatchSaveSettings.Proceed)
            return;
        // However the batch ends (an exception included), Proceed is cleared, the status window
        // closes and the job is over.
        struct BatchRun {
            frmMain& window;
            std::unique_ptr<frmStatus> status;
            ~BatchRun() {
                modINI::gSetup.BatchSaveSettings.Proceed = false;
                status->close();
                window.subEndLongJob();
            }
        };
        // The job is begun before run is built, so the destructor's subEndLongJob always has a
        // begin to balance.
        subBeginLongJob();
        BatchRun run{*this, std::make_unique<frmStatus>(this)};
        // The status window is owned by the unique_ptr. With delete-on-close it would be deleted
        // by close() in ~BatchRun and then deleted again by the unique_ptr.
        run.status->setAttribute(Qt::WA_DeleteOnClose, false);
        run.status->show();
        // The save runs synchronously inside run's lifetime, so the status window stays open for
        // all of it.
        Commands.batchSave(run.status.get());
    } catch (const std::exception& e) {
        modGlobalErrorHandling::subReportError(QString::fromUtf8(e.what()), 0, line,
                                               QStringLiteral("FrmMain.subSaveAsSinglePage"));
    }
}

// toCommand maps a batch menu item to a batch command index. -1 marks separators (4, 6, 9) and the
// basket entries (10 to 13). For example, Index 7 runs command 4, and Index 12 calls basketSave.
void frmMain::mnuBatch_Click(int Index) {
    const std::array<int, 14> toCommand{0, 1, 2, 3, -1, 6, -1, 4, 5, -1, -1, -1, -1, -1};
    if (Index < 0 || Index >= int(toCommand.size()))
        return;
    if (toCommand[Index] >= 0) {
        subGenerateDocument(toCommand[Index]);
        return;
    }
    // Batch commands check long jobs in subGenerateDocument; basket entries are checked here.
    if (fncLongJobRunning())
        return;
    const std::array<const MainWindowCommands::Command*, 4> basket{
        &Commands.basketNew, &Commands.basketOpen, &Commands.basketSave, &Commands.basketRemove};
    // Indices 4, 6 and 9 fail the Index >= 10 test, so they do nothing.
    if (Index >= 10 && *basket[Index - 10])
        (*basket[Index - 10])();
}

void frmMain::cmdBrowseSettings_Click() {
    cmdBrowseSettings->update();
    // The settings dialog gets subUpdateForm as a callback and runs modally; it is destroyed when
    // this method returns.
    frmSettings dialog([this] { subUpdateForm(); }, this);
    dialog.exec();
}

void frmMain::cmdBrowseAbout_Click() {
    cmdBrowseAbout->update();
    // The menu opens at the button's bottom-left corner, given in window coordinates, which
    // subPopup converts to global ones.
    subPopup(mnuAboutParent, cmdBrowseAbout->mapTo(this, QPoint(0, cmdBrowseAbout->height())));
}

// The action=tutorial item is added to any query the home page already has, not put in its place.
// FullyEncoded percent-encodes the result.
QString frmMain::fncTutorialAddress(const QString& homePage) {
    QUrl url(homePage);
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("action"), QStringLiteral("tutorial"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// The cases follow the kAbout order of subBuildMenus: 0 tutorials, 1 home page, 2 separator (never
// connected), 3 help manual, 4 about.
void frmMain::mnuAbout_Click(int Index) {
    // Asking for help and getting nothing leaves the user wondering: each failure is told.
    const auto tellUnopened = [this](const QString& what, const QString& target,
                                     const QString& why) {
        shell::fncMsgBox(QStringLiteral("%1 could not be opened:\n%2\n%3").arg(what, target, why),
                         shell::MsgButtons::OK, shell::MsgIcon::Exclamation, {}, this);
    };
    switch (Index) {
    case 0:
        // The tutorial page opens only when fncWebAddressSetUp reports a usable address.
        if (shell::fncWebAddressSetUp(this))
            shell::subOpenWebAddress(fncTutorialAddress(shell::fncWebAddress()), this);
        break;
    case 1:
        shell::subOpenWebPage({}, this);
        break;
    case 3:
        // A missing help file is reported before any opener is started.
        if (!QFileInfo(fncHelpFile()).isFile())
            tellUnopened(QStringLiteral("The help manual"), fncHelpFile(),
                         QStringLiteral("The file is missing."));
        else
            // The opener may start and then find no browser: that is told when it ends.
            shell::subShellOpenWatched(
                fncHelpFile(), this, [tellUnopened, this](const QString& why) {
                    // The folder of the manual is added to the message, so the user can open the
                    // pages by hand.
                    const QString pages = QFileInfo(fncHelpFile()).absolutePath();
                    tellUnopened(QStringLiteral("The help manual"), fncHelpFile(),
                                 why + QStringLiteral("\nThe manual's pages are in ") + pages +
                                     QStringLiteral(": any web browser shows them."));
                });
        break;
    case 4: {
        frmAbout about(this);
        about.exec();
        break;
    }
    default:
        break;
    }
}

void frmMain::pbQueue_Click() {
    // This sets the shared cancel flag. subEndLongJob clears it again when it goes on to close the
    // window.
    modMain::gCancel = true;
}

void frmMain::subStatus(const QString& text) {
    sbPanel(QStringLiteral("status"))->setText(text);
}

void frmMain::subTellPreviewFailure(const QString& failure) {
    // Beside the name of the photo shown, as a photo that cannot be shown is told; the name may
    // be shortened, the reason never is.
    const QString name = QFileInfo(ibMainBox.Tag).fileName();
    const QString lead = name.isEmpty() ? QString() : name + QStringLiteral(": ");
    sbPanel(QStringLiteral("filename"))
        ->setTextKeepingTail(
            lead +
                QStringLiteral("the preview shows the tasks before one that cannot be "
                               "applied: ") +
                QString(failure).replace(QLatin1Char('\n'), QLatin1String("; ")),
            name.size());
}

// The menu and its window-relative position are kept along with showing it.
void frmMain::subPopup(QMenu* menu, const QPoint& windowPos) {
    mLastPopup = menu;
    mLastPopupPos = windowPos;
    menu->popup(mapToGlobal(windowPos));
}

void frmMain::Label4_Click() {
    // The three submenus are made visible each time, before the preview menu pops up.
    for (QMenu* sub : {mnuPreviewSaveParent, mnuPreviewFitParent, mnuPreviewTypeParent})
        sub->menuAction()->setVisible(true);
    subPopup(mnuPreviewParent, Label4->mapTo(this, QPoint(0, Label4->height())));
}

void frmMain::lblBrowse_Click() {
    // currentIndex() + 1 is 2 only on the "Task Basket" tab (index 1), so the File System tab
    // shows no menu.
    if (tbsBrowse->currentIndex() + 1 != 2)
        return;
    subPopup(mFrameDummy->mnuTaskBasketParent,
             lblBrowse->mapTo(this, QPoint(0, lblBrowse->height())));
}

void frmMain::lblMetadata_Click() {
    // Tab 0 gives the EXIF menu; any other tab gives the IPTC menu.
    QMenu* menu = tbsMetadata->currentIndex() + 1 == 1 ? mFrameDummy->mnuEXIFParent
                                                       : mFrameDummy->mnuIPTCParent;
    subPopup(menu, lblMetadata->mapTo(this, QPoint(0, lblMetadata->height())));
}

void frmMain::lblQueue_Click() {
    subPopup(mDummy->mnuBatchParent, lblQueue->mapTo(this, QPoint(0, lblQueue->height())));
}
