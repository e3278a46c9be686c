// frmMain: start-up, the first resize, closing and the end procedure.
#include "frmMain.h"

#include "DialogService.h"
#include "FolderTree.h"
#include "SingleInstance.h"
#include "VersionInfo.h"
#include "frmHolders.h"
#include "frmMainBrowse.h"
#include "frmMainTasks.h"
#include "modAppPaths.h"
#include "modButtonPicture.h"
#include "modGDIPlus.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modProcessTasks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <cstdlib>
#include <exception>

using modGlobalErrorHandling::gCurrentActivity;

namespace {

frmMain* gInstance = nullptr;
modGDIPlus::GdiPlusToken gGdiPlusToken = 0;

// Forwards the resizes of the window's client area (which shrinks when the status bar appears)
// to the layout.
class ClientResizeFilter : public QObject {
  public:
    explicit ClientResizeFilter(frmMain* owner) : QObject(owner), mOwner(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            mOwner->subResize();
        return QObject::eventFilter(watched, event);
    }

  private:
    frmMain* mOwner;
};

} // namespace

frmMain* frmMain::instance() {
    return gInstance;
}

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    Form_Load();
}

frmMain::~frmMain() {
    // The controls outlive this body; nothing of theirs may reach back into the window.
    if (mTasks)
        mTasks->subDetach();
    if (gInstance == this)
        gInstance = nullptr;
}

void frmMain::Form_Load() {
    int line = 1;
    try {
        gCurrentActivity = QStringLiteral("Loading all controls and settings");
        line = 2;
        // The second-copy test comes before anything reads or writes the settings file.
        mInstance = std::make_unique<shell::SingleInstance>(QStringLiteral("Quillomar"));
        if (!mInstance->fncAcquire()) {
            mInstance.reset();
            mRefused = true;
            const QString title = shell::fncVersionInfo().title;
            // Message boxes carry the program's full name, set up here ahead of the rest.
            modGlobalErrorHandling::subInitErrorHandling();
            shell::fncMsgBox(QStringLiteral("There is already an instance of ") + title +
                                 QStringLiteral(" running!\r\nMultiple instance is unsupported."),
                             shell::MsgButtons::OK, shell::MsgIcon::Critical);
            return;
        }
        gInstance = this;
        // What Temp holds now belongs to earlier runs and is never removed by this one.
        mTempCleanup.subRemember(modAppPaths::fncTempFolder());
        subBuildDesign();
        centralWidget()->installEventFilter(new ClientResizeFilter(this));
        line = 3;
        std::srand(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch()));
        line = 4;
        gGdiPlusToken = modGDIPlus::fncStartGDIPlus();
        line = 5;
        subSetup();
        line = 6;
        mFrameDummy = std::make_unique<frmFrameDummy>(this);
        mDummy = std::make_unique<frmDummy>(this);
        mBrowse = new frmMainBrowse(*this);
        mTasks = new frmMainTasks(*this);
        subWireCommands();
        subSetupKeyboard();
        line = 7;
        mSkipPreview = true;
    } catch (const std::exception& e) {
        modGlobalErrorHandling::subReportError(QString::fromUtf8(e.what()), 0, line,
                                               QStringLiteral("FrmMain.Form_Load"));
    }
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A restored window is laid out again (a minimised one was skipped).
    if (event->type() == QEvent::WindowStateChange && !isMinimized() && !mRefused)
        subResize();
}

void frmMain::Form_Resize() {
    if (mRefused || !splMain)
        return;
    subResize();
    if (!mFirstResize)
        return;
    mFirstResize = false;
    // A saved folder that is gone leaves the tree where a first start opens it.
    if (!ftvBrowse->setPath(modINI::gSetup.FolderTreeSettings.LastFolder) &&
        !ftvBrowse->setPath(modINI::fncDefaultsContext().startFolder))
        ftvBrowse->setPath(modAppPaths::fncAppPath());
    sbMain->show();
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (!mRefused && !mEnded) {
        // A long job runs on this window's stack, pumping its events: taking the window down
        // under it would leave the job writing files for a program already gone. It is cancelled
        // (the photo under way is finished whole) and the window closes once the job has ended.
        if (fncLongJobRunning()) {
            if (mBrowse)
                mBrowse->subStopForClose();
            modMain::gCancel = true;
            mCloseWhenIdle = true;
            event->ignore();
            return;
        }
        // A composed task list is the user's work: it is not dropped without a question; nor
        // are the basket's photos and descriptions.
        if ((mTasks && !mTasks->fncMayClose()) ||
            (mBrowse && !mBrowse->fncMayDropBasket(QStringLiteral("closing")))) {
            if (mBrowse)
                mBrowse->subCloseDeclined();
            event->ignore();
            return;
        }
        if (mBrowse)
            mBrowse->subStopForClose();
    }
    Form_Unload();
    event->accept();
}

void frmMain::Form_Unload() {
    if (mRefused || mEnded)
        return;
    subEnd();
    mEnded = true;
    // Close the windows opened during the run, newest first; the holder menus go with them.
    QList<QPointer<QWidget>> open;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isWindow() && widget->isVisible())
            open.append(widget);
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != this && top->isVisible() && !open.contains(top) && !qobject_cast<QMenu*>(top))
            open.append(top);
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if (!*it)
            continue;
        if (!(*it)->close())
            break;
    }
    mDummy.reset();
    mFrameDummy.reset();
    mTempCleanup.fncClean();
    mInstance.reset();
}

void frmMain::subEnd() {
    int line = 1;
    try {
        line = 1;
        if (!fncGatherAndSaveSettings())
            return;
        line = 2;
        gCurrentActivity = QStringLiteral("Trying to stop Graphic Engine");
        modGDIPlus::subStopGDIPlus(gGdiPlusToken);
        line = 3;
        modProcessTasks::gConfirmedImage = QImage();
        modProcessTasks::gOriginalImage = QImage();
        modProcessTasks::gOriginalFile.clear();
        ibTemp.ClearImage();
        line = 4;
        gCurrentActivity = QStringLiteral("UnSubclass all controls");
        subRemoveButtonPictures();
    } catch (const std::exception& e) {
        modGlobalErrorHandling::subReportError(QString::fromUtf8(e.what()), 0, line,
                                               QStringLiteral("FrmMain.subEnd"));
    }
}
