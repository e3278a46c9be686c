// The slideshow, greeting and screensaver dialogs driven with real keys and clicks: their number
// boxes, what they load from and store into the settings, and what Generate and Cancel do.
#include "ScriptedDialogService.h"
#include "frmGreetingDemo.h"
#include "frmScreensaverDemo.h"
#include "frmSlideShow.h"
#include "modCommonDialogAPI.h"
#include "modINI.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PackageDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
        modCommonDialogAPI::subResetColorState();
    }
    // Focus moves into the box and out again, as a click elsewhere does.
    static void leave(QWidget& dialog, QLineEdit* box, QWidget* next) {
        dialog.activateWindow();
        box->setFocus();
        QCoreApplication::processEvents();
        next->setFocus();
        QCoreApplication::processEvents();
    }
    shell::ScriptedDialogService dialogs;
};

} // namespace

TEST_F(PackageDialogs, SlideShowIntervalAndQualityFollowTheirRules) {
    modINI::gSetup.SlideShowSettings = {0x00112233, 0, 1, 250}; // damaged: out of range
    frmSlideShow dialog({});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.txtInterval->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.sldQuality->value(), 100);
    EXPECT_EQ(dialog.lblQuality->text(), QStringLiteral("100"));
    EXPECT_TRUE(dialog.chkProcessEditingList->isChecked());

    dialog.sldQuality->setValue(80);
    EXPECT_EQ(dialog.lblQuality->text(), QStringLiteral("80"));

    // Deleting the digit puts "3" back, selected; typing 0 and leaving gives "1".
    dialog.txtInterval->setFocus();
    dialog.txtInterval->selectAll();
    QTest::keyClick(dialog.txtInterval, Qt::Key_Backspace);
    EXPECT_EQ(dialog.txtInterval->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog.txtInterval->selectedText(), QStringLiteral("3"));
    EXPECT_EQ(dialog.vsInterval->value(), 3);
    QTest::keyClicks(dialog.txtInterval, QStringLiteral("x0"));
    EXPECT_EQ(dialog.txtInterval->text(), QStringLiteral("0"));
    leave(dialog, dialog.txtInterval, dialog.sldQuality);
    EXPECT_EQ(dialog.txtInterval->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.vsInterval->value(), 1);
    // The spin runs from 1 at the top: its lower arrow raises the value.
    dialog.vsInterval->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(dialog.txtInterval->text(), QStringLiteral("2"));
}

TEST_F(PackageDialogs, SlideShowCancelStoresNothingAndGenerateStoresBeforeTheSaveQuestion) {
    const setup::SlideShowSettings stored = modINI::gSetup.SlideShowSettings;
    {
        frmSlideShow dialog({});
        dialogs.answerColor(QColor(10, 20, 30));
        QTest::mouseClick(dialog.cmdPageBackgroundColor, Qt::LeftButton);
        EXPECT_EQ(dialog.fncBackColor(), 0x001E140Au);
        QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    }
    EXPECT_EQ(modINI::gSetup.SlideShowSettings.BackColor, stored.BackColor);

    frmSlideShow dialog({});
    dialogs.answerColor(QColor(10, 20, 30));
    QTest::mouseClick(dialog.cmdPageBackgroundColor, Qt::LeftButton);
    dialog.sldQuality->setValue(55);
    dialog.chkProcessEditingList->setChecked(false);
    // Typed but never left: Generate still keeps the interval within 1 to 9.
    dialog.txtInterval->setText(QStringLiteral("0"));
    dialogs.cancelSave();
    QTest::mouseClick(dialog.cmdCreate, Qt::LeftButton);
    const setup::SlideShowSettings& now = modINI::gSetup.SlideShowSettings;
    EXPECT_EQ(now.BackColor, 0x001E140Au);
    EXPECT_EQ(now.Interval, 1);
    EXPECT_EQ(now.Quality, 55);
    EXPECT_EQ(now.ProcessTasks, 0);
    EXPECT_EQ(modScreensaver::SlideShowOptions, (package::SlideShowOptions{0x001E140A, 1}));
    ASSERT_EQ(dialogs.saves.size(), 1);
    EXPECT_EQ(dialogs.saves.at(0).title, QStringLiteral("Save Slide As..."));
    EXPECT_EQ(dialog.fncOutcome().status, modScreensaver::BuildStatus::NotWritten);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PackageDialogs, QualityTrioOfTheGreetingAndScreensaverDialogs) {
    modINI::gSetup.GreetingSettings = {5, 0}; // damaged: out of range
    frmGreetingDemo greeting({});
    frmScreensaverDemo saver({});
    for (PackageDemoDialog* dialog :
         {static_cast<PackageDemoDialog*>(&greeting), static_cast<PackageDemoDialog*>(&saver)}) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(dialog->lstTemplate->currentItem()->text(), QStringLiteral("Fireworks!"));
        EXPECT_TRUE(dialog->chkProcessTaskBasket->isChecked());
        EXPECT_EQ(dialog->sldQuality->value(), dialog == &greeting ? 1 : 80);

        dialog->sldQuality->setValue(42);
        EXPECT_EQ(dialog->tTransition->text(), QStringLiteral("42"));
        EXPECT_EQ(dialog->tTransitionD->value(), 42);
        dialog->tTransitionD->triggerAction(QAbstractSlider::SliderSingleStepSub);
        EXPECT_EQ(dialog->tTransition->text(), QStringLiteral("41"));
        EXPECT_EQ(dialog->sldQuality->value(), 41);

        // An emptied box shows the stored default at once; a value above 100 is clamped on leaving.
        dialog->tTransition->setFocus();
        dialog->tTransition->selectAll();
        QTest::keyClick(dialog->tTransition, Qt::Key_Backspace);
        EXPECT_EQ(dialog->tTransition->text(), QStringLiteral("80"));
        EXPECT_EQ(dialog->tTransition->selectedText(), QStringLiteral("80"));
        QTest::keyClicks(dialog->tTransition, QStringLiteral("250"));
        leave(*dialog, dialog->tTransition, dialog->chkProcessTaskBasket);
        EXPECT_EQ(dialog->tTransition->text(), QStringLiteral("100"));
        EXPECT_EQ(dialog->sldQuality->value(), 100);
        dialog->chkProcessTaskBasket->setChecked(false);
    }

    // Exit stores nothing; Generate stores before the save question, also when it is cancelled.
    QTest::mouseClick(greeting.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(modINI::gSetup.GreetingSettings.Quality, 0);
    saver.BasketMode = 1;
    dialogs.cancelSave();
    QTest::mouseClick(saver.cmdGenerate, Qt::LeftButton);
    EXPECT_EQ(modINI::gSetup.ScreensaverSettings.Quality, 100);
    EXPECT_EQ(modINI::gSetup.ScreensaverSettings.ProcessTasks, 0);
    ASSERT_EQ(dialogs.saves.size(), 1);
    EXPECT_EQ(dialogs.saves.at(0).title, QStringLiteral("Save as screensaver"));
    EXPECT_EQ(saver.fncOutcome().status, modScreensaver::BuildStatus::NotWritten);
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}
