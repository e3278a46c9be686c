// The status window of a package build on a real X server, where a window is painted only once
// the server has mapped it: it must be on screen, naming the photo the build is on, before that
// photo is done, and not only between photos.
#include "PackageStatusWindow.h"

#include "ImageBox.h"
#include "ListRoles.h"
#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "frmStatus.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modScreensaver.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// What the window showed each time its message line was painted.
struct PaintedState {
    QString status;
    QString message;
    int photosDone;
};

class PaintWatch : public QObject {
  public:
    explicit PaintWatch(frmStatus& window) : mWindow(window) {
        window.lblMessage->installEventFilter(this);
    }
    std::vector<PaintedState> painted;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted.push_back(
                {mWindow.lblStatus->text(), mWindow.lblMessage->text(), mWindow.pbQueue->value()});
        return QObject::eventFilter(watched, event);
    }

  private:
    frmStatus& mWindow;
};

TEST(PackageStatusWindow, IsPaintedNamingThePhotoBeforeTheFirstPhotoIsDone) {
    modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
    modMain::gCancel = false;
    QTemporaryDir dir;
    QStandardItemModel basket;
    for (int i = 1; i <= 2; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i);
        ImageBox photo;
        ASSERT_TRUE(photo.setBitmapHandle(testsupport::makePhoto(1600, 1200, unsigned(i))));
        ASSERT_TRUE(photo.SaveFile(dir.filePath(name)));
        auto* row = new QStandardItem(name);
        row->setData(dir.filePath(name), kTagRole);
        basket.appendRow(row);
    }
    QStandardItemModel tasks;
    ImageBox box;
    shell::ScriptedDialogService dialogs;
    dialogs.answerSave(dir.filePath(QStringLiteral("Show.exe")));

    PackageStatusWindow status(nullptr);
    PaintWatch watch(*status.window());
    const modScreensaver::BuildOutcome outcome =
        modScreensaver::MkSlideShow({&basket, &tasks, &box, &status, nullptr}, 80, 0);
    ASSERT_EQ(outcome.status, modScreensaver::BuildStatus::Written);

    const auto firstPhotoShown =
        std::find_if(watch.painted.begin(), watch.painted.end(), [](const PaintedState& state) {
            return state.message == QLatin1String("p1.jpg") && state.photosDone == 0;
        });
    ASSERT_NE(firstPhotoShown, watch.painted.end())
        << "never painted while the first photo was worked on";
    EXPECT_EQ(firstPhotoShown->status, QStringLiteral("Adding image 1 of 2..."));
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

} // namespace
