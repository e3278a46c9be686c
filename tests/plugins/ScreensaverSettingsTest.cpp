// The screensaver's settings dialog driven with real key and mouse events: its numeric boxes,
// the colour button, the maker's links, and what "Ok" and "Cancel" leave in the store.
#include "ScriptedDialogService.h"
#include "frmSetting.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order: the temporary directory, then an ini store inside it,
// then the dialog bound to that store. Each test therefore starts from an empty file, which is
// removed together with the Dialog.
struct Dialog {
    QTemporaryDir dir;
    QSettings store{dir.filePath(QStringLiteral("Saver.ini")), QSettings::IniFormat};
    std::unique_ptr<screensaver::frmSetting> form =
        std::make_unique<screensaver::frmSetting>(store);

    // Controls are looked up by object name; a missing name yields a null pointer.
    template <typename T> T* find(const char* name) {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    // sync() writes the file and reads it back before the keys are listed; the group is closed
    // again so stored() can still use full "SETTINGS/" keys.
    QStringList storedKeys() {
        store.sync();
        store.beginGroup(QStringLiteral("SETTINGS"));
        const QStringList keys = store.childKeys();
        store.endGroup();
        return keys;
    }
    QString stored(const char* key) {
        return store.value(QStringLiteral("SETTINGS/") + QLatin1String(key)).toString();
    }
};

} // namespace

TEST(ScreensaverSettings, OkStoresTheTwelveKeysWithTheDialogsDefaults) {
    Dialog d;
    d.form->show();
    EXPECT_EQ(d.find<QLineEdit>("tLaunchRate")->text(), QStringLiteral("100"));
    EXPECT_EQ(d.find<QLineEdit>("tTransition")->text(), QStringLiteral("3"));
    // SaveSettings closes the dialog and writes all twelve keys under SETTINGS, even when nothing
    // was changed.
    d.click("SaveSettings");
    EXPECT_FALSE(d.form->isVisible());
    EXPECT_EQ(d.storedKeys().size(), 12);
    EXPECT_EQ(d.stored("LaunchRate"), QStringLiteral("100"));
    EXPECT_EQ(d.stored("RocketSpeed"), QStringLiteral("20"));
    EXPECT_EQ(d.stored("ShowRandom"), QStringLiteral("1"));
    EXPECT_EQ(d.stored("BgColor"), QStringLiteral("-2147483641"));
}

TEST(ScreensaverSettings, CancelStoresNothing) {
    Dialog d;
    d.form->show();
    // A changed check box followed by Cancel still leaves the SETTINGS group with no keys.
    d.find<QCheckBox>("chkShape2")->setChecked(true);
    d.click("cmdCancel");
    EXPECT_FALSE(d.form->isVisible());
    EXPECT_TRUE(d.storedKeys().isEmpty());
}

TEST(ScreensaverSettings, NumericBoxesTakeDigitsAndKeepTheirRange) {
    Dialog d;
    d.form->show();
    d.form->activateWindow();
    // Key clicks reach the box only once the dialog is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.form.get()));
    QLineEdit* speed = d.find<QLineEdit>("tRocketSpeed");
    QScrollBar* speedBar = d.find<QScrollBar>("VRocketSpeed");
    speed->setFocus();
    speed->clear(); // an emptied box shows the bar's value, selected, so typing replaces it
    EXPECT_EQ(speed->text(), QStringLiteral("20"));
    // The typed "9" replaces the selected "20", and the bar follows it to 9.
    QTest::keyClicks(speed, QStringLiteral("9"));
    EXPECT_EQ(speedBar->value(), 9);
    // A second "9" would make 99; the box drops to the top of its range, 50, and the bar goes with
    // it.
    QTest::keyClicks(speed, QStringLiteral("9"));
    EXPECT_EQ(speed->text(), QStringLiteral("50"));
    EXPECT_EQ(speedBar->value(), 50);
    speed->clear();
    // "0" lies below the range, so the bar goes to its bottom, 1; the letter and "-" are then
    // refused, and the text stays "1".
    QTest::keyClicks(speed, QStringLiteral("0"));
    EXPECT_EQ(speedBar->value(), 1);
    QTest::keyClicks(speed, QStringLiteral("a-"));
    EXPECT_EQ(speed->text(), QStringLiteral("1"));

    QLineEdit* transition = d.find<QLineEdit>("tTransition");
    QScrollBar* transitionBar = d.find<QScrollBar>("vTransition");
    transition->setFocus();
    transition->clear();
    // While focus stays, the text keeps "90"; the bar took 9 from the first digit and ignores the
    // out-of-range 90.
    QTest::keyClicks(transition, QStringLiteral("90"));
    EXPECT_EQ(transition->text(), QStringLiteral("90"));
    EXPECT_EQ(transitionBar->value(), 9) << "the bar follows what lies in its range";
    // Moving focus away clamps the text to 60 and moves the bar there.
    speed->setFocus();
    EXPECT_EQ(transition->text(), QStringLiteral("60"));
    EXPECT_EQ(transitionBar->value(), 60);

    // Moving the bar writes its value back into the box.
    transitionBar->setValue(7);
    EXPECT_EQ(transition->text(), QStringLiteral("7"));
}

TEST(ScreensaverSettings, AConfirmedColourBecomesTheBackground) {
    Dialog d;
    shell::ScriptedDialogService dialogs;
    // Queued answers are used in order: the first colour request is cancelled, and the second
    // returns 0x12, 0x34, 0x56.
    dialogs.cancelColor();
    dialogs.answerColor(QColor(0x12, 0x34, 0x56));
    d.form->show();
    d.click("cmdbg");
    // A cancelled request leaves BgColor at pluginsettings::kMenuTextColor.
    EXPECT_EQ(d.form->fncCurrentSettings().BgColor, pluginsettings::kMenuTextColor);
    d.click("cmdbg");
    ASSERT_EQ(dialogs.colors.size(), 2);
    // Both requests are recorded; the first offers (254, 254, 254) as its first custom colour.
    EXPECT_EQ(dialogs.colors.at(0).customColors.at(0), QColor(254, 254, 254));
    d.click("SaveSettings");
    // The colour is stored with red in the low byte: red 0x12, green 0x34 and blue 0x56 give
    // 0x563412.
    EXPECT_EQ(d.stored("BgColor"), QString::number(0x563412));
}

// The dialog is seen by whoever got the screensaver in a package: without a web address there is
// no program's settings file to point them to.
TEST(ScreensaverSettings, WithoutAWebAddressTheMakersLinksSayPlainlyThatNoPageIsSetUp) {
    Dialog d;
    shell::ScriptedDialogService dialogs;
    d.form->show();
    QTest::mouseClick(d.find<QToolButton>("iQUORVIX"), Qt::LeftButton);
    QLabel* sample = d.find<QLabel>("lblSample");
    QTest::mouseClick(sample, Qt::LeftButton, {}, QPoint(6, sample->height() / 2));
    // Each of the two clicks, on iQUORVIX and six pixels into lblSample, must raise exactly one
    // message, and both carry the same text.
    ASSERT_EQ(dialogs.messageTexts().size(), 2);
    for (const QString& text : dialogs.messageTexts())
        EXPECT_EQ(text, QStringLiteral("No web page is set up, so there is no web page to open."));
}

TEST(ScreensaverSettings, StoredValuesComeBackIntoTheControls) {
    Dialog d;
    d.store.setValue(QStringLiteral("SETTINGS/LaunchRate"), QStringLiteral("1"));
    d.store.setValue(QStringLiteral("SETTINGS/ShowSpiral"), QStringLiteral("1"));
    d.store.setValue(QStringLiteral("SETTINGS/UseDesktop"), QStringLiteral("1"));
    // The dialog reads the store when it is constructed, so it is rebuilt after the values are
    // written.
    d.form = std::make_unique<screensaver::frmSetting>(d.store);
    EXPECT_EQ(d.find<QLineEdit>("tLaunchRate")->text(), QStringLiteral("1"));
    // ShowSpiral is shown by chkShape3 and UseDesktop by chkUseDesktop.
    EXPECT_TRUE(d.find<QCheckBox>("chkShape3")->isChecked());
    EXPECT_TRUE(d.find<QCheckBox>("chkUseDesktop")->isChecked());
}
