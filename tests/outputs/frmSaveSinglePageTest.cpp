// The batch options dialog driven with real key and mouse events over the live settings record.
#include "frmSaveSinglePage.h"

#include "BatchSaveOptions.h"
#include "PermissionsObeyed.h"
#include "ScriptedDialogService.h"
#include "modINI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SaveSinglePageFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
    }

    static setup::BatchSaveSettings& record() { return modINI::gSetup.BatchSaveSettings; }

    // Gives the keyboard focus to a box of a shown dialog, the way a click does.
    static void focus(QWidget* box) {
        box->activateWindow();
        box->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Leaves the box for another control with the keyboard focus.
    static void leave(QWidget* next) { focus(next); }

    static void replaceText(QLineEdit* box, const char* typed) {
        focus(box);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromLatin1(typed));
    }

    // A folder under the test's own: a Save makes the folder it is given.
    QString folder(const char* name) const { return folders.filePath(QString::fromLatin1(name)); }

    shell::ScriptedDialogService dialogs;
    QTemporaryDir folders;
};

} // namespace

TEST_F(SaveSinglePageFixture, ListsAreFilledOncePerOpeningInTheirOrder) {
    for (int opening = 0; opening < 2; ++opening) {
        frmSaveSinglePage dialog;
        const std::pair<QComboBox*, int> lists[] = {{dialog.cboRenamePrefix, 25},
                                                    {dialog.cboRenameSuffix, 25},
                                                    {dialog.cboSeparator1, 10},
                                                    {dialog.cboSeparator2, 10},
                                                    {dialog.cboRenameGeneric, 2}};
        for (const auto& [combo, count] : lists)
            EXPECT_EQ(combo->count(), count);
        EXPECT_EQ(dialog.cboRenameSuffix->itemText(0), "[No Prefix]");
        EXPECT_EQ(dialog.cboRenamePrefix->itemText(16), "[EXIF Make & Model]");
        EXPECT_EQ(dialog.cboRenamePrefix->itemText(24), "[IPTC Ref. Number]");
        EXPECT_EQ(dialog.cboSeparator2->itemText(7), "AND");
        EXPECT_EQ(dialog.cboSeparator1->itemText(9), "[No Separator]");
        EXPECT_EQ(dialog.cboRenameGeneric->itemText(1), "[Starting 1001]");
    }
}

TEST_F(SaveSinglePageFixture, OpensOnTheStoredChoices) {
    record().JPEGQuality = 42;
    record().Progressive = 1;
    record().Grayscale = 1;
    record().NamingMode = 1;
    record().PrefixToken = "[EXIF Model]";
    record().SuffixToken = "typed";
    record().Separator2 = "[WhiteSpace]";
    record().CounterStart = "[Starting 1001]";
    record().UseDestinationFolder = 1;
    record().DestinationFolder = "/out/";
    record().ImportEXIF = 1;
    record().EXIFTemplate = "/t/a.xiff";
    record().IPTCTemplate = "/t/b.ffo";
    frmSaveSinglePage dialog;
    dialog.show();
    EXPECT_EQ(dialog.sldJPGQuality->value(), 42);
    EXPECT_EQ(dialog.tJPGQuality->text(), "42");
    EXPECT_EQ(dialog.tJPGQualityD->value(), 42);
    EXPECT_TRUE(dialog.chkJPGProgressive->isChecked());
    EXPECT_TRUE(dialog.optJPEGDepth[1]->isChecked());
    EXPECT_TRUE(dialog.OptName[1]->isChecked());
    EXPECT_EQ(dialog.cboRenamePrefix->currentText(), "[EXIF Model]");
    EXPECT_EQ(dialog.cboRenameSuffix->currentText(), "typed");
    EXPECT_EQ(dialog.cboSeparator2->currentText(), "[WhiteSpace]");
    EXPECT_EQ(dialog.cboRenameGeneric->currentText(), "[Starting 1001]");
    EXPECT_TRUE(dialog.cboRenamePrefix->isEnabled());
    EXPECT_FALSE(dialog.txtRenameGeneric->isEnabled());
    EXPECT_TRUE(dialog.txtDestinationFolder->isEnabled());
    EXPECT_EQ(dialog.txtDestinationFolder->text(), "/out/");
    EXPECT_TRUE(dialog.txtImportEXIF->isVisible());
    EXPECT_FALSE(dialog.txtImportIPTC->isVisible());
    EXPECT_FALSE(dialog.cmdImportIPTC->isVisible());
    EXPECT_EQ(dialog.txtImportIPTC->text(), "/t/b.ffo");
}

TEST_F(SaveSinglePageFixture, QualityTrioStaysOnOneClampedValue) {
    frmSaveSinglePage dialog;
    dialog.show();
    replaceText(dialog.tJPGQuality, "");
    EXPECT_EQ(dialog.tJPGQuality->text(), "70");
    EXPECT_EQ(dialog.tJPGQuality->selectedText(), "70");

    replaceText(dialog.tJPGQuality, "2x50");
    EXPECT_EQ(dialog.tJPGQuality->text(), "250");
    leave(dialog.chkOverwrite);
    EXPECT_EQ(dialog.tJPGQuality->text(), "100");
    EXPECT_EQ(dialog.tJPGQualityD->value(), 100);
    EXPECT_EQ(dialog.sldJPGQuality->value(), 100);

    dialog.sldJPGQuality->setValue(50);
    EXPECT_EQ(dialog.tJPGQuality->text(), "50");
    EXPECT_EQ(dialog.tJPGQualityD->value(), 50);
    replaceText(dialog.tJPGQuality, "80");
    leave(dialog.chkOverwrite);
    EXPECT_EQ(dialog.sldJPGQuality->value(), 80);
    EXPECT_EQ(dialog.tJPGQualityD->value(), 80);

    // The spin bar's upper arrow lowers the value.
    dialog.tJPGQualityD->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(dialog.sldJPGQuality->value(), 79);
    EXPECT_EQ(dialog.tJPGQuality->text(), "79");

    QTest::mouseClick(dialog.cmdStarConversion, Qt::LeftButton);
    EXPECT_EQ(record().JPEGQuality, 79);
}

TEST_F(SaveSinglePageFixture, CounterAndNameBoxesFilterKeysAndClamp) {
    record().NamingMode = 2;
    record().CounterStart = "[Starting 1001]";
    frmSaveSinglePage dialog;
    dialog.show();
    QLineEdit* counter = dialog.cboRenameGeneric->lineEdit();
    focus(counter);
    leave(dialog.txtRenameGeneric);
    EXPECT_EQ(dialog.cboRenameGeneric->currentText(), "[Starting 1001]");

    const std::pair<const char*, const char*> counterCases[] = {
        {"45000", "30000"}, {"0", "1"}, {"12a", "12"}};
    for (const auto& [typed, kept] : counterCases) {
        replaceText(counter, typed);
        leave(dialog.txtRenameGeneric);
        EXPECT_EQ(dialog.cboRenameGeneric->currentText(), kept) << typed;
    }

    replaceText(dialog.txtRenameGeneric, "a/b:c*d?e");
    EXPECT_EQ(dialog.txtRenameGeneric->text(), "abcde");
    dialog.OptName[1]->click();
    replaceText(dialog.cboRenamePrefix->lineEdit(), "x<y>|z");
    EXPECT_EQ(dialog.cboRenamePrefix->currentText(), "xyz");
}

// A counter typed and saved at once, the focus never leaving its box, is clamped all the same.
TEST_F(SaveSinglePageFixture, CounterSavedWithoutLeavingItsBoxIsClamped) {
    record().NamingMode = 2;
    frmSaveSinglePage dialog;
    dialog.show();
    replaceText(dialog.cboRenameGeneric->lineEdit(), "45000");
    QTest::keyClick(dialog.cboRenameGeneric->lineEdit(), Qt::Key_Return); // the default button
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(record().Proceed);
    EXPECT_EQ(record().CounterStart, "30000");
}

TEST_F(SaveSinglePageFixture, ProceedIsSetOnlyByASaveThatPassedItsChecks) {
    record().Proceed = true; // left over from an earlier run: the opening clears it
    record().NamingMode = 2;
    record().DestinationFolder = "/before/";
    frmSaveSinglePage dialog;
    EXPECT_FALSE(record().Proceed);
    dialog.show();
    dialog.chkOverwrite->setChecked(false);
    dialog.chkJPGProgressive->setChecked(true);
    dialog.optJPEGDepth[1]->click();
    dialog.sldJPGQuality->setValue(33);
    dialog.txtRenameGeneric->setText("Holiday");
    dialog.optDestinationFolder[1]->click();
    dialog.txtDestinationFolder->setText(folder("out"));

    const std::pair<const char*, const char*> failing[] = {
        {"", "The count variable cannot be empty!"}, {"x1", "Count should be numeric!"}};
    for (const auto& [counter, message] : failing) {
        dialogs.answerMessage(shell::MsgAnswer::OK);
        dialog.cboRenameGeneric->setCurrentText(QString::fromLatin1(counter));
        QTest::mouseClick(dialog.cmdStarConversion, Qt::LeftButton);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages.last().text, message);
        EXPECT_EQ(dialogs.messages.last().icon, shell::MsgIcon::Information);
        dialogs.messages.clear();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(record().Proceed);
    }
    // What comes before the check is stored; the folder after it is not.
    EXPECT_EQ(record().Overwrite, 0);
    EXPECT_EQ(record().Progressive, 1);
    EXPECT_EQ(record().Grayscale, 1);
    EXPECT_EQ(record().JPEGQuality, 33);
    EXPECT_EQ(record().GenericName, "Holiday");
    EXPECT_EQ(record().DestinationFolder, "/before/");

    // Closing the window after the failed check starts nothing.
    dialog.close();
    EXPECT_FALSE(record().Proceed);
    EXPECT_EQ(record().JPEGQuality, 33);

    // A second opening that passes.
    frmSaveSinglePage again;
    again.show();
    again.cboRenameGeneric->setCurrentText("5");
    again.txtDestinationFolder->setText(folder("out"));
    QTest::mouseClick(again.cmdStarConversion, Qt::LeftButton);
    EXPECT_TRUE(record().Proceed);
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(record().DestinationFolder, folder("out") + "/");
    EXPECT_EQ(record().CounterStart, "5");
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(SaveSinglePageFixture, OptionClicksAreStoredEvenWhenLeftWithExit) {
    record().NamingMode = 0;
    record().UseDestinationFolder = 0;
    frmSaveSinglePage dialog;
    dialog.show();
    for (QWidget* box : {static_cast<QWidget*>(dialog.cboRenamePrefix),
                         static_cast<QWidget*>(dialog.cboRenameGeneric),
                         static_cast<QWidget*>(dialog.txtDestinationFolder),
                         static_cast<QWidget*>(dialog.cmdBrowseFolder)})
        EXPECT_FALSE(box->isEnabled());
    dialog.OptName[2]->click();
    dialog.optDestinationFolder[1]->click();
    EXPECT_TRUE(dialog.txtRenameGeneric->isEnabled());
    EXPECT_TRUE(dialog.cboRenameGeneric->isEnabled());
    EXPECT_FALSE(dialog.cboSeparator1->isEnabled());
    EXPECT_TRUE(dialog.cmdBrowseFolder->isEnabled());
    dialog.sldJPGQuality->setValue(12);
    QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(record().Proceed);
    EXPECT_EQ(record().NamingMode, 2);
    EXPECT_EQ(record().UseDestinationFolder, 1);
    EXPECT_EQ(record().JPEGQuality, 80);
}

TEST_F(SaveSinglePageFixture, BrowseButtonsAskThroughTheDialogService) {
    record().UseDestinationFolder = 1;
    record().DestinationFolder = "/start/";
    frmSaveSinglePage dialog;
    dialog.show();

    const QString chosen = folder("chosen");
    dialogs.answerFolder(chosen);
    QTest::mouseClick(dialog.cmdBrowseFolder, Qt::LeftButton);
    ASSERT_EQ(dialogs.folderStarts.size(), 1);
    EXPECT_EQ(dialogs.folderStarts[0], "/start/");
    EXPECT_EQ(dialog.txtDestinationFolder->text(), chosen);
    dialogs.answerFolder(""); // cancelled: the box keeps its text
    QTest::mouseClick(dialog.cmdBrowseFolder, Qt::LeftButton);
    EXPECT_EQ(dialog.txtDestinationFolder->text(), chosen);

    QTest::mouseClick(dialog.chkImportEXIF, Qt::LeftButton);
    ASSERT_TRUE(dialog.cmdImportEXIF->isVisible());
    dialogs.answerOpen("/t/camera.xiff");
    QTest::mouseClick(dialog.cmdImportEXIF, Qt::LeftButton);
    ASSERT_EQ(dialogs.opens.size(), 1);
    EXPECT_EQ(dialogs.opens[0].title, "Open EXIF .xiff file");
    EXPECT_EQ(dialog.txtImportEXIF->text(), "/t/camera.xiff");
    dialogs.cancelOpen();
    QTest::mouseClick(dialog.cmdImportEXIF, Qt::LeftButton);
    EXPECT_EQ(dialog.txtImportEXIF->text(), "/t/camera.xiff");

    // Unticking hides the row but keeps its path, which Save stores.
    QTest::mouseClick(dialog.chkImportEXIF, Qt::LeftButton);
    EXPECT_FALSE(dialog.txtImportEXIF->isVisible());
    EXPECT_FALSE(dialog.cmdImportEXIF->isVisible());
    QTest::mouseClick(dialog.cmdStarConversion, Qt::LeftButton);
    EXPECT_TRUE(record().Proceed);
    EXPECT_EQ(record().ImportEXIF, 0);
    EXPECT_EQ(record().EXIFTemplate, "/t/camera.xiff");
    EXPECT_EQ(record().DestinationFolder, chosen + "/");
}

// The destination folder is typed: Save takes it, made when missing. A folder nothing can be
// placed in is told with its reason and the dialog stays open with what was typed, the batch not
// allowed to start.
TEST_F(SaveSinglePageFixture, ATypedFolderIsTakenAndOneThatTakesNoFileKeepsTheDialogOpen) {
    record().UseDestinationFolder = 1;
    record().DestinationFolder = "/before/";
    const QString locked = folder("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    frmSaveSinglePage dialog;
    dialog.show();
    ASSERT_FALSE(dialog.txtDestinationFolder->isReadOnly());

    const QString refused[] = {locked, QStringLiteral("Pictures/out")};
    for (const QString& typed : refused) {
        SCOPED_TRACE(typed.toStdString());
        replaceText(dialog.txtDestinationFolder, typed.toUtf8().constData());
        dialogs.answerMessage(shell::MsgAnswer::OK);
        {
            PermissionsObeyed obeyed;
            QTest::mouseClick(dialog.cmdStarConversion, Qt::LeftButton);
        }
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].text.contains(typed))
            << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(dialogs.messages[0].icon, shell::MsgIcon::Exclamation);
        dialogs.messages.clear();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.txtDestinationFolder->text(), typed);
        EXPECT_FALSE(record().Proceed);
        EXPECT_EQ(record().DestinationFolder, "/before/");
    }

    const QString typed = folder("trip/day one");
    replaceText(dialog.txtDestinationFolder, typed.toUtf8().constData());
    QTest::keyClick(dialog.txtDestinationFolder, Qt::Key_Return); // Save is the default button
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(record().Proceed);
    EXPECT_EQ(record().DestinationFolder, typed + "/");
    EXPECT_TRUE(QFileInfo(typed).isDir());
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
