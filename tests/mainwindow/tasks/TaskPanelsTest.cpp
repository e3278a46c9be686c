// The option panels on their own: the numeric boxes' rules, the resize ratio link, and every
// panel's options through a settings save and reload.
#include "TaskPanels.h"

#include "TaskInput.h"
#include "modINI.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Gives the panels a parent widget and a 400 x 600 picture without a main window. The constructor
// points each panel's context callback at context(). The callback reads `image` when a panel calls
// it, not when it is set, so the panels see the current value. Below, the crop boxes clamp to
// these numbers: left to the width 400, top and bottom to the height 600.
struct Panels {
    QWidget host;
    QWidget* picDialog = new QWidget(&host);
    TaskPanelSet set{picDialog};
    QSize image{400, 600};
    Panels() {
        for (TaskPanel* panel : set.panels)
            panel->context = [this] { return context(); };
    }
    PanelContext context() {
        PanelContext c;
        // Picture, view, resize base and input size are all the one `image` size, so any clamp a
        // panel takes from any of them gives the same bound.
        c.image = c.view = c.resizeBase = c.input = image;
        c.owner = &host;
        return c;
    }
};

// Sends the focus-out straight to the box without moving the focus anywhere. The box's leave
// handling still runs: clamping, or putting back a default. That is what each case's `left` text
// records.
void leave(QWidget* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// Selects the whole text and types over it, key by key.
void typeOver(QLineEdit* box, const QString& keys) {
    // Backspace over the selection first. An emptied box may show a default, already selected, so
    // the second selectAll makes the typed keys replace it rather than add to it.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    box->selectAll();
    QTest::keyClicks(box, keys);
}

} // namespace

// Each case checks two stages. The text after typing shows the key filter and the length limit.
// The text after leaving shows the clamp or the default. Where a spin bar is paired with the box,
// its value must equal the left text as a number.
TEST(NumberBoxes, KeyFilterEmptyingClampAndPairedSpin) {
    Panels p;
    struct Case {
        const char* what;
        std::function<QLineEdit*(Panels&)> box;
        QString keys;
        QString typed;                            // the text after typing
        QString left;                             // after leaving the box
        std::function<QScrollBar*(Panels&)> spin; // the paired spin bar, if any
    };
    auto degrees = [](Panels& p) -> QLineEdit* { return p.set.picRotate->txtDegrees; };
    auto degreesSpin = [](Panels& p) { return p.set.picRotate->sbDegrees; };
    // Worked cases: "9999" in the frame size stops at three characters, "999". Leaving clamps it
    // to 800, and vsFrameSize reads 800 too. A lone "-" in the degrees box is kept while typing
    // and becomes the default 45 on leaving.
    const Case cases[] = {
        {"minus passes, clamped to -180", degrees, "-200", "-200", "-180", degreesSpin},
        {"letters dropped", degrees, "ab-1x5", "-15", "-15", degreesSpin},
        {"lone minus takes the default", degrees, "-", "-", "45", degreesSpin},
        {"canvas clamped to 800",
         [](Panels& p) -> QLineEdit* { return p.set.picCanvas->txtCanvasCustom[1]; }, "900", "900",
         "800", nullptr},
        {"canvas drops the minus",
         [](Panels& p) -> QLineEdit* { return p.set.picCanvas->txtCanvasCustom[0]; }, "-5", "5",
         "5", nullptr},
        {"crop top to the image height",
         [](Panels& p) -> QLineEdit* { return p.set.picCrop->txtCropTop; }, "900", "900", "600",
         nullptr},
        {"crop left to the image width",
         [](Panels& p) -> QLineEdit* { return p.set.picCrop->txtCropLeft; }, "900", "900", "400",
         nullptr},
        {"crop bottom to the image height",
         [](Panels& p) -> QLineEdit* { return p.set.picCrop->txtCropBot; }, "7000", "7000", "600",
         nullptr},
        {"frame size: three characters, one maximum with its spin",
         [](Panels& p) -> QLineEdit* { return p.set.picFrame->txtFrameSize; }, "9999", "999", "800",
         [](Panels& p) { return p.set.picFrame->vsFrameSize; }},
        {"text angle: four characters",
         [](Panels& p) -> QLineEdit* { return p.set.picText->txtTextAngle; }, "-1234", "-123",
         "-123", [](Panels& p) { return p.set.picText->vsbTextAngle; }},
        {"a size is at least one pixel",
         [](Panels& p) -> QLineEdit* { return p.set.picResize->txtResizeWidth; }, "0", "0", "1",
         nullptr},
        {"scale takes any key, settles to its default",
         [](Panels& p) -> QLineEdit* { return p.set.picResize->txtScale; }, "abc", "abc", "50",
         nullptr},
        {"scale clamped", [](Panels& p) -> QLineEdit* { return p.set.picResize->txtScale; }, "5000",
         "5000", "1000", nullptr},
        {"font size to 200",
         [](Panels& p) -> QLineEdit* { return p.set.picText->comboFontSize->lineEdit(); }, "350",
         "350", "200", nullptr},
    };
    // SCOPED_TRACE tags any failure with the case's `what`, since all cases share one set of
    // panels.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit* box = c.box(p);
        typeOver(box, c.keys);
        EXPECT_EQ(box->text(), c.typed);
        leave(box);
        EXPECT_EQ(box->text(), c.left);
        if (c.spin) {
            EXPECT_EQ(c.spin(p)->value(), c.left.toInt());
        }
    }

    // An emptied font size shows "0", and left it becomes the one point the text is drawn in.
    QLineEdit* fontSize = p.set.picText->comboFontSize->lineEdit();
    fontSize->selectAll();
    QTest::keyClick(fontSize, Qt::Key_Backspace);
    EXPECT_EQ(fontSize->text(), QStringLiteral("0"));
    leave(fontSize);
    EXPECT_EQ(fontSize->text(), QStringLiteral("1"));

    // An emptied box shows its text at once, selected, so the next key replaces it.
    struct Emptied {
        std::function<QLineEdit*(Panels&)> box;
        QString shown;
    };
    const Emptied emptied[] = {
        {degrees, "45"},
        {[](Panels& p) -> QLineEdit* { return p.set.picCanvas->txtCanvasCustom[2]; }, "0"},
        {[](Panels& p) -> QLineEdit* { return p.set.picResize->txtResizeHeight; }, "0"},
        {[](Panels& p) -> QLineEdit* { return p.set.picText->txtTextAngle; }, "0"},
    };
    // The box starts at "123" through setText, so the key filter plays no part. After Backspace,
    // the shown text must also be the selected text. Then "7" gives "7"; with the degrees box,
    // that is not "457".
    for (const Emptied& e : emptied) {
        QLineEdit* box = e.box(p);
        box->setText(QStringLiteral("123"));
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), e.shown);
        EXPECT_EQ(box->selectedText(), e.shown);
        QTest::keyClicks(box, QStringLiteral("7"));
        EXPECT_EQ(box->text(), QStringLiteral("7"));
    }

    // The spin bar writes its value into its box; its up arrow lowers the value.
    QScrollBar* spin = p.set.picRotate->sbDegrees;
    spin->setValue(10);
    EXPECT_EQ(p.set.picRotate->txtDegrees->text(), QStringLiteral("10"));
    // One single step down moves the bar from 10 to 9, and the box follows.
    spin->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(p.set.picRotate->txtDegrees->text(), QStringLiteral("9"));
    // The fourth angle button writes -45 into the degrees box.
    p.set.picRotate->cmdAngle[3]->click();
    EXPECT_EQ(p.set.picRotate->txtDegrees->text(), QStringLiteral("-45"));
}

// The base 1600 x 1200 is 4:3. A width of 800 gives a height of 800 * 1200 / 1600 = 600. A height
// of 300 gives a width of 300 * 1600 / 1200 = 400.
TEST(ResizePanel, RatioLinkKeepsTheImageProportionsOnlyWhileRetainRatioIsChecked) {
    Panels p;
    ResizePanel* r = p.set.picResize;
    r->mResizeBase = QSize(1600, 1200);
    r->chkResizeRatio->setChecked(true);
    int widthChanges = 0;
    QObject::connect(r->txtResizeWidth, &QLineEdit::textChanged, [&] { ++widthChanges; });
    typeOver(r->txtResizeWidth, QStringLiteral("800"));
    EXPECT_EQ(r->txtResizeHeight->text(), QStringLiteral("600"));
    // "8", "80", "800": the height written each time never writes back.
    EXPECT_EQ(widthChanges, 3);
    typeOver(r->txtResizeHeight, QStringLiteral("300"));
    EXPECT_EQ(r->txtResizeWidth->text(), QStringLiteral("400"));
    EXPECT_EQ(r->txtResizeHeight->text(), QStringLiteral("300"));

    // With the link off, a new width of 1000 leaves the height at its last value, 300.
    r->chkResizeRatio->setChecked(false);
    typeOver(r->txtResizeWidth, QStringLiteral("1000"));
    EXPECT_EQ(r->txtResizeHeight->text(), QStringLiteral("300"));
    // A size that leaves 16 bits leaves the other box alone.
    EXPECT_EQ(taskinput::fncRatioPartner(QStringLiteral("60000"), 1, 2), std::nullopt);
    EXPECT_EQ(taskinput::fncRatioPartner(QStringLiteral("801"), 1600, 1200), 601); // 600.75
    EXPECT_EQ(taskinput::fncRatioPartner(QStringLiteral("2"), 4, 5), 2);           // 2.5 to even
}

// Sets a non-default value in every panel and saves all panels into a default record. The record
// is encoded and decoded, then loaded into a second, fresh panel set, which saves again. The two
// encodings must match, so an option lost in subSave, in the encoding or in fncLoad shows up as a
// difference.
TEST(PanelOptions, EveryPanelsOptionsSurviveASettingsSaveAndReload) {
    Panels a;
    TaskPanelSet& s = a.set;
    s.picFlip->optFlip[1]->setChecked(true);
    s.picRotate->txtDegrees->setText(QStringLiteral("-30"));
    s.picRotate->chkRotateResample->setChecked(true);
    s.backColour.setColour(0x00123456);
    s.picResize->optResize[1]->setChecked(true);
    s.picResize->txtScale->setText(QStringLiteral("75"));
    s.picResize->chkResizeRatio->setChecked(false);
    s.picResize->chkResizeResample->setChecked(true);
    s.picBlur->slider->setValue(7);
    s.picSharpen->slider->setValue(4);
    s.picContrast->slider->setValue(80);
    s.picContrast->channels[1]->setChecked(false);
    s.picBrightness->slider->setValue(20);
    s.picBrightness->channels[0]->setChecked(true);
    s.picCrop->optCropSelect[0]->setChecked(true);
    s.picCrop->cmbCrop->setCurrentIndex(1);
    s.picCanvas->txtCanvasCustom[3]->setText(QStringLiteral("44"));
    TextPanel* t = s.picText;
    // Quotes and a line break in the drawn text test that the encoding keeps them through the
    // round trip.
    t->txtDraw->setPlainText(QStringLiteral("Lisbon \"2004\"\nday two"));
    t->chkTransparent->setChecked(false);
    t->cmdTextBackground->subSetColour(0x00FF0000);
    t->cmdTextColor->subSetColour(0x000000FF);
    t->ComboFilter->setCurrentIndex(4);
    t->cboPosition->setCurrentIndex(9);
    t->ComboFontFamily->setCurrentIndex(t->ComboFontFamily->count() - 1);
    t->comboFontSize->setEditText(QStringLiteral("36"));
    t->chkTextBold->setChecked(true);
    t->OptTextAlignment[2]->setChecked(true);
    t->OptTextOrientation[1]->setChecked(true);
    t->vsbTextAngle->setValue(-75);
    WatermarkPanel* m = s.picWatermark;
    m->cboMergeStyle->setCurrentIndex(2);
    m->sldWatermarkTransparency->setValue(35);
    m->chkWatermarkTransparent->setChecked(false);
    m->picWatermarkTransparentColor->subSetColour(0x0000FF00);
    s.picFrame->OptFrameStyle[1]->setChecked(true);
    s.picFrame->OptFrameImage->button(5)->setChecked(true);
    s.picFrame->txtFrameSize->setText(QStringLiteral("33"));
    s.picFrame->chkFrameImageResizeCanvas->setChecked(false);
    s.picMask->OptMask->button(6)->setChecked(true);
    s.picMask->chkMaskTransparent->setChecked(false);
    s.picMask->sldMask->setValue(64);
    s.picShadow->OptShadow->button(7)->setChecked(true);

    // Both sides start from the same default record, so fields that no panel writes compare equal.
    SetupRecord saved = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
    for (TaskPanel* panel : s.panels)
        panel->subSave(saved.TaskOptionSettings);
    EXPECT_EQ(saved.TaskOptionSettings.Shadow.Style, 7);
    EXPECT_EQ(saved.TaskOptionSettings.Rotate.Degrees, -30);
    EXPECT_EQ(saved.TaskOptionSettings.Text.Angle, -75);
    const SetupRecord reread = modINI::fncDecodeSetup(
        modINI::fncEncodeSetup(saved), modINI::fncDefaultSetup(modINI::fncDefaultsContext()));

    Panels b;
    SetupRecord again = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
    // Each panel loads the reread options with set b's own context and at once saves into `again`.
    for (TaskPanel* panel : b.set.panels) {
        panel->fncLoad(reread.TaskOptionSettings, b.context());
        panel->subSave(again.TaskOptionSettings);
    }
    EXPECT_EQ(modINI::fncEncodeSetup(again), modINI::fncEncodeSetup(saved));
    EXPECT_EQ(b.set.picText->txtDraw->toPlainText(), QStringLiteral("Lisbon \"2004\"\nday two"));
    EXPECT_EQ(b.set.picText->txtTextAngle->text(), QStringLiteral("-75"));
    // The first crop-select option was checked before saving. After the reload, the test expects
    // the mouse-selection frame of the crop panel to be shown.
    EXPECT_TRUE(b.set.picCrop->frameCropMouse->isVisibleTo(b.set.picCrop));
}

// Stores values outside each list or range and checks what each panel falls back to when it loads
// them.
TEST(PanelOptions, StoredIndexesBeyondTheirListsFallBack) {
    Panels p;
    setup::TaskOptionSettings stored =
        modINI::fncDefaultSetup(modINI::fncDefaultsContext()).TaskOptionSettings;
    stored.Text.FontIndex = 32000;
    stored.Text.Position = 42;
    stored.Text.Filter = -3;
    stored.Text.Alignment = 9;
    stored.Watermark.MergeStyle = 17;
    stored.Frame.ImageIndex = 99;
    stored.Shadow.Style = -1;
    stored.Blur.Value = 50;
    TextPanel* t = p.set.picText;
    t->fncLoad(stored, p.context());
    // With font index 32000, the family shown is the panel's own font family if the list holds it,
    // otherwise the first entry.
    EXPECT_EQ(t->ComboFontFamily->currentText(),
              t->ComboFontFamily->findText(t->font().family()) >= 0
                  ? t->font().family()
                  : t->ComboFontFamily->itemText(0));
    // Position 42 and filter -3 both come back as index 0. Alignment 9 comes back as the third
    // alignment option.
    EXPECT_EQ(t->cboPosition->currentIndex(), 0);
    EXPECT_EQ(t->ComboFilter->currentIndex(), 0);
    EXPECT_TRUE(t->OptTextAlignment[2]->isChecked());
    // The watermark, frame, shadow and blur panels load with an empty PanelContext rather than the
    // fixture's.
    p.set.picWatermark->fncLoad(stored, PanelContext{});
    // Merge style 17 comes back as 3. Frame image 99 gives artwork index 7, shadow style -1 gives
    // 8, and blur value 50 leaves the slider at 10.
    EXPECT_EQ(p.set.picWatermark->cboMergeStyle->currentIndex(), 3);
    p.set.picFrame->fncLoad(stored, PanelContext{});
    EXPECT_EQ(p.set.picFrame->mArtworkIndex, 7);
    p.set.picShadow->fncLoad(stored, PanelContext{});
    EXPECT_EQ(p.set.picShadow->mArtworkIndex, 8);
    p.set.picBlur->fncLoad(stored, PanelContext{});
    EXPECT_EQ(p.set.picBlur->slider->value(), 10);
}
