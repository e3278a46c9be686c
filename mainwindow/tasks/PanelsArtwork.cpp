// The option panels of frame, mask and shadow: eight picture options each, and their few
// settings.
#include "TaskPanels.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Keeps an artwork index within the kArtworkChoices buttons, so -3 gives 0.
int clampChoice(int index) {
    return std::clamp(index, 0, taskpanels::kArtworkChoices - 1);
}

void choose(QButtonGroup* group, int index) {
    // Checks the button with the clamped id; a group with no button of that id is left as it is.
    if (QAbstractButton* button = group->button(clampChoice(index)))
        button->setChecked(true);
}

} // namespace

// ---- Frame ----------------------------------------------------------------------------------

FramePanel::FramePanel(SharedBackColour& back, QWidget* parent)
    : TaskPanel(TaskType::Frame, "picFrame", parent), mBack(back) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(new QLabel(QStringLiteral("Select a frame style"), this));
    auto* styles = new QHBoxLayout;
    OptFrameStyle[0] = new QRadioButton(QStringLiteral("Image"), this);
    OptFrameStyle[1] = new QRadioButton(QStringLiteral("Color"), this);
    // Only the button turned on acts, so a switch shows the matching rows and marks the panel
    // once.
    for (int i = 0; i < 2; ++i) {
        OptFrameStyle[i]->setObjectName(fncIndexedName("OptFrameStyle", i));
        styles->addWidget(OptFrameStyle[i]);
        connect(OptFrameStyle[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            subShowStyle(i);
            Q_EMIT markChanged();
        });
    }
    styles->addStretch(1);
    layout->addLayout(styles);

    picFrameImage = new QWidget(this);
    picFrameImage->setObjectName(QStringLiteral("picFrameImage"));
    auto* grid = new QGridLayout(picFrameImage);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    OptFrameImage = fncMakeArtworkChoices("OptFrameImage", 0, false, picFrameImage, grid, 0);
    chkFrameImageResizeCanvas = new QCheckBox(QStringLiteral("Use canvas space"), picFrameImage);
    chkFrameImageResizeCanvas->setObjectName(QStringLiteral("chkFrameImageResizeCanvas"));
    // The canvas option sits under the choices, across four columns.
    grid->addWidget(chkFrameImageResizeCanvas, 2, 0, 1, 4);
    layout->addWidget(picFrameImage);

    picFrameColor = new QWidget(this);
    picFrameColor->setObjectName(QStringLiteral("picFrameColor"));
    auto* size = new QHBoxLayout(picFrameColor);
    size->setContentsMargins(0, 0, 0, 0);
    size->addWidget(new QLabel(QStringLiteral("Frame Size"), picFrameColor));
    txtFrameSize = new NumberEdit(taskpanels::kFrameSize, picFrameColor);
    txtFrameSize->setFixedWidth(
        txtFrameSize->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 14);
    size->addWidget(txtFrameSize);
    vsFrameSize = fncMakeSpin(taskpanels::kFrameSizeSpin, picFrameColor);
    size->addWidget(vsFrameSize);
    size->addStretch(1);
    layout->addWidget(picFrameColor);
    // The size row and the colour picker belong to the colour style and stay hidden until
    // subShowStyle shows them.
    picFrameColor->hide();
    // The picker is built on the same shared colour that mBack refers to, which subSave and
    // fncRecord read.
    FrameBackColor = new BackColourPicker(back, this);
    FrameBackColor->hide();
    layout->addWidget(FrameBackColor);
    layout->addStretch(1);

    // The id of the checked choice is kept in mArtworkIndex, which subSave and fncRecord read
    // instead of asking the group.
    connect(OptFrameImage, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        mArtworkIndex = id;
        Q_EMIT markChanged();
    });
    connect(chkFrameImageResizeCanvas, &QCheckBox::toggled, this, &TaskPanel::markChanged);
    // Size edits report enableApply rather than markChanged.
    subPairSpin(txtFrameSize, vsFrameSize, &TaskPanel::enableApply);
    connect(FrameBackColor, &BackColourPicker::chosen, this, &TaskPanel::markChanged);
}

void FramePanel::subShowStyle(int style) {
    // Style 0 shows the artwork choices; any other style shows the size and colour.
    picFrameImage->setVisible(style == 0);
    picFrameColor->setVisible(style != 0);
    FrameBackColor->setVisible(style != 0);
}

LoadMark FramePanel::fncLoad(const setup::TaskOptionSettings& o, const PanelContext&) {
    // Any stored Style other than 0 loads as the colour style.
    const int style = o.Frame.Style == 0 ? 0 : 1;
    OptFrameStyle[style]->setChecked(true);
    choose(OptFrameImage, o.Frame.ImageIndex);
    // Set directly because checking a button that is already checked emits no idToggled.
    mArtworkIndex = clampChoice(o.Frame.ImageIndex);
    txtFrameSize->setText(QString::number(o.Frame.Size));
    vsFrameSize->setValue(o.Frame.Size);
    chkFrameImageResizeCanvas->setChecked(o.Frame.ResizeCanvas != 0);
    mBack.setColour(o.Frame.Color);
    // Called explicitly for the same reason: the style's toggled does not fire when its button is
    // already checked.
    subShowStyle(style);
    return LoadMark::Changed;
}

void FramePanel::subSave(setup::TaskOptionSettings& o) const {
    o.Frame.ImageIndex = qint16(mArtworkIndex);
    o.Frame.Color = mBack.colour();
    // The size is taken from the edit, not the spin.
    o.Frame.Size = qint16(txtFrameSize->fncValue());
    o.Frame.ResizeCanvas = chkFrameImageResizeCanvas->isChecked() ? 1 : 0;
    o.Frame.Style = OptFrameStyle[0]->isChecked() ? 0 : 1;
}

std::optional<TaskRecord> FramePanel::fncRecord(const PanelContext&) const {
    const bool image = OptFrameStyle[0]->isChecked();
    // The fields are the colour as a signed 32-bit number, 0 for artwork or 1 for colour, then the
    // artwork index or the frame size.
    TaskRecord record = fncMakeRecord(
        {QString::number(qint32(mBack.colour())), image ? QStringLiteral("0") : QStringLiteral("1"),
         QString::number(image ? mArtworkIndex : txtFrameSize->fncValue())});
    // The canvas flag is set in p[3] only for the artwork style.
    if (image)
        record.p[3] =
            chkFrameImageResizeCanvas->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return record;
}

// ---- Mask -----------------------------------------------------------------------------------

MaskPanel::MaskPanel(QWidget* parent) : TaskPanel(TaskType::Mask, "picMask", parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    OptMask = fncMakeArtworkChoices("OptMask", 0, true, this, grid, 0);
    layout->addLayout(grid);
    chkMaskTransparent = new QCheckBox(QStringLiteral("Transparent"), this);
    chkMaskTransparent->setObjectName(QStringLiteral("chkMaskTransparent"));
    layout->addWidget(chkMaskTransparent);
    const ValueSlider made = fncMakeSlider(taskpanels::kMaskSlider, this);
    sldMask = made.slider;
    lblMask = made.value;
    lblMask->setObjectName(QStringLiteral("lblMask"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Level:"), this));
    row->addWidget(lblMask);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(sldMask);
    layout->addStretch(1);
    // As with the frame, only the button turned on stores its id and marks the panel.
    connect(OptMask, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        mArtworkIndex = id;
        Q_EMIT markChanged();
    });
    connect(chkMaskTransparent, &QCheckBox::toggled, this, &TaskPanel::markChanged);
    connect(sldMask, &QSlider::valueChanged, this, &TaskPanel::markChanged);
}

LoadMark MaskPanel::fncLoad(const setup::TaskOptionSettings& o, const PanelContext&) {
    sldMask->setValue(o.Mask.Level);
    chkMaskTransparent->setChecked(o.Mask.Transparent != 0);
    choose(OptMask, o.Mask.MaskIndex);
    // Set directly, since choose emits nothing when the stored button is already checked.
    mArtworkIndex = clampChoice(o.Mask.MaskIndex);
    return LoadMark::Changed;
}

void MaskPanel::subSave(setup::TaskOptionSettings& o) const {
    o.Mask.MaskIndex = qint16(mArtworkIndex);
    o.Mask.Transparent = chkMaskTransparent->isChecked() ? 1 : 0;
    o.Mask.Level = qint16(sldMask->value());
}

std::optional<TaskRecord> MaskPanel::fncRecord(const PanelContext&) const {
    // Fields: the transparency flag as True or False, the level, then the mask index.
    return fncMakeRecord(
        {chkMaskTransparent->isChecked() ? QStringLiteral("True") : QStringLiteral("False"),
         QString::number(sldMask->value()), QString::number(mArtworkIndex)});
}

// ---- Shadow ---------------------------------------------------------------------------------

ShadowPanel::ShadowPanel(QWidget* parent) : TaskPanel(TaskType::Shadow, "picShadow", parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    // Shadow artwork sits after kShadowArtworkOffset in the artwork numbering, while choose looks
    // the group's buttons up by ids from 0.
    OptShadow =
        fncMakeArtworkChoices("OptShadow", taskpanels::kShadowArtworkOffset, false, this, grid, 0);
    layout->addLayout(grid);
    layout->addStretch(1);
    connect(OptShadow, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        // Example: with an offset of k, button 2 sets mArtworkIndex to 2 + k.
        mArtworkIndex = id + taskpanels::kShadowArtworkOffset;
        Q_EMIT markChanged();
    });
}

LoadMark ShadowPanel::fncLoad(const setup::TaskOptionSettings& o, const PanelContext&) {
    choose(OptShadow, o.Shadow.Style);
    // A stored Style is a button id; it is clamped, then shifted into the artwork numbering as a
    // click would be.
    mArtworkIndex = clampChoice(o.Shadow.Style) + taskpanels::kShadowArtworkOffset;
    return LoadMark::Changed;
}

void ShadowPanel::subSave(setup::TaskOptionSettings& o) const {
    // The offset is taken off again, so the saved Style is the button id: clicking button 2 saves
    // 2.
    o.Shadow.Style = qint16(mArtworkIndex - taskpanels::kShadowArtworkOffset);
}

std::optional<TaskRecord> ShadowPanel::fncRecord(const PanelContext&) const {
    // The record carries the same button id, not the shifted artwork index.
    return fncMakeRecord({QString::number(mArtworkIndex - taskpanels::kShadowArtworkOffset)});
}
