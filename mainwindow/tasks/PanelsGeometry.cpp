// The option panels of flip, rotate, resize, crop and canvas, and the shared back-colour picker.
#include "TaskInput.h"
#include "TaskPanels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Spells a flag as the word "True" or "False". The rotate record uses it for its resample
// parameter.
QString truth(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Builds a radio button whose object name is the base name with the index appended. For example,
// "optFlip" and 1 give "optFlip1".
QRadioButton* option(const char* name, int index, const QString& caption, QWidget* parent) {
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(fncIndexedName(name, index));
    return button;
}

// Builds a check box whose object name is taken from the Latin-1 name as given, with no index.
QCheckBox* check(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Gives the panel a vertical layout with 6 px margins and spacing. Every panel constructor in this
// file begins with it.
QVBoxLayout* column(QWidget* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    return layout;
}

// A box's width for `characters` digits.
void fitDigits(QLineEdit* box, int characters) {
    // Measures a run of that many zeros in the box's own font and adds a fixed 10 px, so the width
    // follows the font rather than a set pixel count.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('0'))) +
                       10);
}

} // namespace

QString fncIndexedName(const char* name, int index) {
    // Appends the index in plain decimal with no padding, so ("cmdAngle", 3) gives "cmdAngle3" and
    // index 10 gives "cmdAngle10".
    return QString::fromLatin1(name) + QString::number(index);
}

void SharedBackColour::setColour(modConvert::OleColor colour) {
    // Returns early when the colour is the current one, so colourChanged fires only for a real
    // change. The echo described below therefore stops after one round.
    if (colour == mColour)
        return;
    mColour = colour;
    Q_EMIT colourChanged(colour);
}

// The picker shows, and writes into, the SharedBackColour it is given. Every picker built on the
// same shared object shows the same colour.
BackColourPicker::BackColourPicker(SharedBackColour& shared, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrameBackColor"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("Back Color"), this));
    picCropBackColor = new ColourButton("picCropBackColor", QString(), this);
    picCropBackColor->setFixedWidth(48);
    picCropBackColor->setToolTip(QStringLiteral("Choose the back colour"));
    // Starts from the shared colour, so a picker built after a colour was set shows it before any
    // colourChanged arrives.
    picCropBackColor->subSetColour(shared.colour());
    row->addWidget(picCropBackColor);
    chkCropBackColor = new QPushButton(QStringLiteral("Pick"), this);
    chkCropBackColor->setObjectName(QStringLiteral("chkCropBackColor"));
    // The "Pick" button only toggles. This file reads nothing from it, so taking a colour from the
    // preview is handled elsewhere through this button's checked state.
    chkCropBackColor->setCheckable(true);
    chkCropBackColor->setToolTip(QStringLiteral("Take the colour from the preview"));
    // The button is just as wide as its caption plus 16 px, so it does not stretch in the row.
    chkCropBackColor->setFixedWidth(
        chkCropBackColor->fontMetrics().horizontalAdvance(chkCropBackColor->text()) + 16);
    row->addWidget(chkCropBackColor);
    row->addStretch(1);
    // Shared to button: each new value set through setColour repaints this button and every other
    // picker connected to the same shared colour.
    connect(&shared, &SharedBackColour::colourChanged, picCropBackColor,
            &ColourButton::subSetColour);
    // Button to shared: the chosen colour is stored first and spreads through colourChanged. It
    // also comes back to this button, where subSetColour gets the colour it already has. Only
    // after that is chosen() emitted, which the owning panel turns into markChanged.
    connect(picCropBackColor, &ColourButton::chosen, this, [this, &shared] {
        shared.setColour(picCropBackColor->fncColour());
        Q_EMIT chosen();
    });
}

// ---- Flip -----------------------------------------------------------------------------------

FlipPanel::FlipPanel(QWidget* parent) : TaskPanel(TaskType::Flip, "picFlip", parent) {
    auto* layout = column(this);
    const std::array<QString, 2> captions{QStringLiteral("Flip Horizontal"),
                                          QStringLiteral("Flip Vertical")};
    for (int i = 0; i < 2; ++i) {
        optFlip[i] = option("optFlip", i, captions[i], this);
        layout->addWidget(optFlip[i]);
        // Only the button that becomes checked emits, so switching direction gives one
        // markChanged, not one per toggled signal.
        connect(optFlip[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Q_EMIT markChanged();
        });
    }
    layout->addStretch(1);
}

LoadMark FlipPanel::fncLoad(const setup::TaskOptionSettings& o, const PanelContext&) {
    // Any stored Direction other than 0 selects the vertical button. A stored 2, for example,
    // loads as vertical and is saved back as 1.
    optFlip[o.Flip.Direction == 0 ? 0 : 1]->setChecked(true);
    return LoadMark::Changed;
}

void FlipPanel::subSave(setup::TaskOptionSettings& o) const {
    // Writes 0 only when the horizontal button is checked. Vertical, or neither button checked,
    // writes 1.
    o.Flip.Direction = optFlip[0]->isChecked() ? 0 : 1;
}

std::optional<TaskRecord> FlipPanel::fncRecord(const PanelContext&) const {
    // The flip record has a single parameter, "0" or "1", chosen by the same rule as subSave.
    return fncMakeRecord({optFlip[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1")});
}

// ---- Rotate ---------------------------------------------------------------------------------

RotatePanel::RotatePanel(SharedBackColour& back, QWidget* parent)
    : TaskPanel(TaskType::Rotate, "picRotate", parent), mBack(back) {
    auto* layout = column(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Degrees"), this));
    txtDegrees = new NumberEdit(taskpanels::kDegrees, this);
    fitDigits(txtDegrees, 5);
    row->addWidget(txtDegrees);
    sbDegrees = fncMakeSpin(taskpanels::kDegreesSpin, this);
    row->addWidget(sbDegrees);
    row->addStretch(1);
    layout->addLayout(row);
    auto* angles = new QHBoxLayout;
    angles->setSpacing(2);
    // The captions must stay in the same order as kAngles in cmdAngle_Click: button i sets the
    // angle at index i.
    const std::array<const char*, 4> captions{"-15", "15", "45", "-45"};
    for (int i = 0; i < 4; ++i) {
        cmdAngle[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdAngle[i]->setObjectName(fncIndexedName("cmdAngle", i));
        cmdAngle[i]->setFixedWidth(40);
        angles->addWidget(cmdAngle[i]);
        // Captures i by value, so each button passes its own index to the handler.
        connect(cmdAngle[i], &QPushButton::clicked, this, [this, i] { cmdAngle_Click(i); });
    }
    angles->addStretch(1);
    layout->addLayout(angles);
    chkRotateResample = check("chkRotateResample", QStringLiteral("Resample"), this);
    layout->addWidget(chkRotateResample);
    FrameBackColor = new BackColourPicker(back, this);
    layout->addWidget(FrameBackColor);
    auto* note = new QLabel(QStringLiteral("Note: Canvas will be resized"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch(1);

    // The degree edit and its spin box are tied together by subPairSpin, which is given
    // enableApply. The resample box and the colour picker use markChanged instead.
    subPairSpin(txtDegrees, sbDegrees, &TaskPanel::enableApply);
    connect(chkRotateResample, &QCheckBox::toggled, this, &TaskPanel::markChanged);
    connect(FrameBackColor, &BackColourPicker::chosen, this, &TaskPanel::markChanged);
}

void RotatePanel::cmdAngle_Click(int Index) {
    static constexpr std::array<int, 4> kAngles{-15, 15, 45, -45};
    // An index outside 0–3 does nothing. A valid index sets the spin box, not the text box.
    if (Index >= 0 && Index < 4)
        sbDegrees->setValue(kAngles[Index]);
}

LoadMark RotatePanel::fncLoad(const setup::TaskOptionSettings& o, const PanelContext&) {
    // Both the text box and the spin box get the stored value, so loading does not depend on the
    // pairing to copy one into the other.
    txtDegrees->setText(QString::number(o.Rotate.Degrees));
    sbDegrees->setValue(o.Rotate.Degrees);
    chkRotateResample->setChecked(o.Rotate.Resample != 0);
    // Loading writes into the shared colour, so every picker built on that shared object switches
    // to the rotate colour.
    mBack.setColour(o.Rotate.BackColor);
    // The decision compares text: "0" returns Leave, and any other value returns Changed. For
    // example, a stored 30 shows "30" and returns Changed.
    return txtDegrees->text() != QLatin1String("0") ? LoadMark::Changed : LoadMark::Leave;
}

void RotatePanel::subSave(setup::TaskOptionSettings& o) const {
    // The degrees are narrowed to qint16 for storage.
    o.Rotate.Degrees = qint16(txtDegrees->fncValue());
    o.Rotate.Resample = chkRotateResample->isChecked() ? 1 : 0;
    o.Rotate.BackColor = mBack.colour();
}

std::optional<TaskRecord> RotatePanel::fncRecord(const PanelContext&) const {
    // The record holds the resample flag as True/False, then the degrees, then the colour in
    // signed 32-bit decimal. Because of the qint32 cast, a colour with its top bit set is written
    // as a negative number.
    return fncMakeRecord({truth(chkRotateResample->isChecked()),
                          QString::number(txtDegrees->fncValue()),
                          QString::number(qint32(mBack.colour()))});
}

// ---- Resize ---------------------------------------------------------------------------------

ResizePanel::ResizePanel(QWidget* parent) : TaskPanel(TaskType::Resize, "picResize", parent) {
    auto* layout = column(this);
    auto* modes = new QHBoxLayout;
    // Index 0 gives pixel sizes (frameResize) and index 1 gives a percentage (FrameScale). The
    // mode handler and fncLoad use the same numbering.
    optResize[0] = option("optResize", 0, QStringLiteral("Resize"), this);
    optResize[1] = option("optResize", 1, QStringLiteral("Scale"), this);
    modes->addWidget(optResize[0]);
    modes->addWidget(optResize[1]);
    modes->addStretch(1);
    layout->addLayout(modes);

    frameResize = new QWidget(this);
    frameResize->setObjectName(QStringLiteral("frameResize"));
    auto* grid = new QGridLayout(frameResize);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Width"), frameResize), 0, 0);
    txtResizeWidth = new NumberEdit(taskpanels::kResizeWidth, frameResize);
    fitDigits(txtResizeWidth, 6);
    grid->addWidget(txtResizeWidth, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height"), frameResize), 1, 0);
    txtResizeHeight = new NumberEdit(taskpanels::kResizeHeight, frameResize);
    fitDigits(txtResizeHeight, 6);
    grid->addWidget(txtResizeHeight, 1, 1);
    grid->setColumnStretch(2, 1);
    chkResizeRatio = check("chkResizeRatio", QStringLiteral("Retain Ratio"), frameResize);
    grid->addWidget(chkResizeRatio, 2, 0, 1, 3);
    layout->addWidget(frameResize);

    FrameScale = new QWidget(this);
    FrameScale->setObjectName(QStringLiteral("FrameScale"));
    auto* scale = new QHBoxLayout(FrameScale);
    scale->setContentsMargins(0, 0, 0, 0);
    scale->addWidget(new QLabel(QStringLiteral("Enter percentage"), FrameScale));
    txtScale = new NumberEdit(taskpanels::kScale, FrameScale);
    fitDigits(txtScale, 5);
    scale->addWidget(txtScale);
    scale->addWidget(new QLabel(QStringLiteral("%"), FrameScale));
    scale->addStretch(1);
    layout->addWidget(FrameScale);
    // The scale frame starts hidden. The mode handler swaps the frames once either button is
    // checked.
    FrameScale->hide();

    chkResizeResample = check("chkResizeResample", QStringLiteral("Resample"), this);
    layout->addWidget(chkResizeResample);
    layout->addStretch(1);

    for (int i = 0; i < 2; ++i)
        connect(optResize[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // Each switch also unchecks the other button. That half is ignored, so the frames
            // change and markChanged fires once.
            if (!on)
                return;
            frameResize->setVisible(i == 0);
            FrameScale->setVisible(i == 1);
            // Another mode is another task: Preview must run it.
            Q_EMIT markChanged();
        });
    // Width typed: the width drives the height. The flag arguments are passed in (driving, other)
    // order, and the height handler passes them swapped.
    connect(txtResizeWidth, &QLineEdit::textChanged, this, [this] {
        subRatioLink(txtResizeWidth, txtResizeHeight, mResizeBase.width(), mResizeBase.height(),
                     mWidthDrivesHeight, mHeightDrivesWidth);
    });
    connect(txtResizeHeight, &QLineEdit::textChanged, this, [this] {
        subRatioLink(txtResizeHeight, txtResizeWidth, mResizeBase.height(), mResizeBase.width(),
                     mHeightDrivesWidth, mWidthDrivesHeight);
    });
    connect(txtScale, &QLineEdit::textChanged, this, &TaskPanel::markChanged);
    connect(chkResizeRatio, &QCheckBox::toggled, this, &TaskPanel::markChanged);
    connect(chkResizeResample, &QCheckBox::toggled, this, &TaskPanel::markChanged);
}

// When Retain Ratio is on and the other box is not being written by the link, this marks itself as
// driving and asks fncRatioPartner for the partner size from the base proportions. It writes that
// size into the other box, then clears the flag. The partner box's textChanged re-enters with
// roles swapped and sees otherDriving set, so it skips the link and does not bounce back. An empty
// partner result leaves the other box as it was.
void ResizePanel::subRatioLink(NumberEdit* from, NumberEdit* to, int baseFrom, int baseTo,
                               bool& driving, bool otherDriving) {
    if (chkResizeRatio->isChecked() && !otherDriving) {
        driving = true;
        if (const std::optional<int> other =
                taskinput::fncRatioPartner(from->text(), baseFrom, baseTo))
            to->setText(QString::number(*other));
        driving = false;
    }
    // Emitted on every call, including the inner re-entry. One keystroke in a linked box therefore
    // marks the panel twice.
    Q_EMIT markChanged();
}

LoadMark ResizePanel::fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) {
    // The boxes show the image as it is now, and the link keeps that image's proportions.
    mResizeBase = c.image;
    mWidthDrivesHeight = true; // the two sizes go in as they are
    txtResizeWidth->setText(QString::number(c.image.width()));
    txtResizeHeight->setText(QString::number(c.image.height()));
    // Cleared after both sizes are in, so later typing in either box links again.
    mWidthDrivesHeight = false;
    txtScale->setText(QString::number(o.Resize.Scale));
    // Mode 1 selects Scale, and any other stored mode selects Resize.
    optResize[o.Resize.Mode == 1 ? 1 : 0]->setChecked(true);
    // The ratio box is restored after the sizes are written. The size writes above are linked only
    // if the box was already checked from before this load.
    chkResizeRatio->setChecked(o.Resize.KeepRatio != 0);
    chkResizeResample->setChecked(o.Resize.Resample != 0);
    // Returns Changed only in Scale mode with a percentage other than "100", for example Scale 50.
    // Resize mode returns Leave whatever the sizes are.
    if (o.Resize.Mode == 1 && txtScale->text() != QLatin1String("100"))
        return LoadMark::Changed;
    return LoadMark::Leave;
}

void ResizePanel::subSave(setup::TaskOptionSettings& o) const {
    // The scale is saved even in Resize mode, and the pixel sizes are not saved at all.
    o.Resize.Scale = qint16(txtScale->fncValue());
    o.Resize.Mode = optResize[0]->isChecked() ? 0 : 1;
    o.Resize.KeepRatio = chkResizeRatio->isChecked() ? 1 : 0;
    o.Resize.Resample = chkResizeResample->isChecked() ? 1 : 0;
}

std::optional<TaskRecord> ResizePanel::fncRecord(const PanelContext&) const {
    // With "Retain Ratio" the sizes are a box each photo of the batch is fitted inside, keeping
    // its own shape; the photo shown gets exactly the sizes the linked boxes show.
    if (optResize[0]->isChecked())
        return fncMakeRecord(
            {QStringLiteral("True"), QString::number(txtResizeWidth->fncValue()),
             QString::number(txtResizeHeight->fncValue()),
             chkResizeRatio->isChecked() ? QStringLiteral("1") : QStringLiteral("0")});
    // The scale record is just "False" and the percentage.
    return fncMakeRecord({QStringLiteral("False"), QString::number(txtScale->fncValue())});
}

// ---- Crop -----------------------------------------------------------------------------------

CropPanel::CropPanel(SharedBackColour& back, QWidget* parent)
    : TaskPanel(TaskType::Crop, "picCrop", parent), mBack(back) {
    auto* layout = column(this);
    auto* modes = new QHBoxLayout;
    // Index 0 is mouse selection and index 1 is typed edges. The handler below also writes the
    // index as Crop.Mode.
    optCropSelect[0] = option("optCropSelect", 0, QStringLiteral("Mouse "), this);
    optCropSelect[1] = option("optCropSelect", 1, QStringLiteral("Key-in"), this);
    modes->addWidget(optCropSelect[0]);
    modes->addWidget(optCropSelect[1]);
    modes->addStretch(1);
    layout->addLayout(modes);

    frameCropMouse = new QWidget(this);
    frameCropMouse->setObjectName(QStringLiteral("frameCropMouse"));
    auto* mouse = new QVBoxLayout(frameCropMouse);
    mouse->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(
        QStringLiteral("Click the button below and select the crop region from the image."),
        frameCropMouse);
    hint->setWordWrap(true);
    mouse->addWidget(hint);
    chkCropMouse = new QPushButton(QStringLiteral("Select region"), frameCropMouse);
    chkCropMouse->setObjectName(QStringLiteral("chkCropMouse"));
    chkCropMouse->setCheckable(true);
    mouse->addWidget(chkCropMouse, 0, Qt::AlignLeft);
    auto* points = new QGridLayout;
    points->setContentsMargins(0, 0, 0, 0);
    lblSelectRegionStart = new QLabel(frameCropMouse);
    lblSelectRegionStart->setObjectName(QStringLiteral("lblSelectRegionStart"));
    lblSelectRegionEnd = new QLabel(frameCropMouse);
    lblSelectRegionEnd->setObjectName(QStringLiteral("lblSelectRegionEnd"));
    points->addWidget(new QLabel(QStringLiteral("Starting:"), frameCropMouse), 0, 0);
    points->addWidget(lblSelectRegionStart, 0, 1);
    points->addWidget(new QLabel(QStringLiteral("Ending:"), frameCropMouse), 1, 0);
    points->addWidget(lblSelectRegionEnd, 1, 1);
    points->setColumnStretch(1, 1);
    mouse->addLayout(points);
    layout->addWidget(frameCropMouse);
    // Both mode frames start hidden. fncLoad or the mode handler shows the right one.
    frameCropMouse->hide();

    frameCropFixed = new QWidget(this);
    frameCropFixed->setObjectName(QStringLiteral("frameCropFixed"));
    auto* grid = new QGridLayout(frameCropFixed);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    txtCropLeft = new NumberEdit(taskpanels::kCropLeft, frameCropFixed);
    txtCropTop = new NumberEdit(taskpanels::kCropTop, frameCropFixed);
    txtCropRight = new NumberEdit(taskpanels::kCropRight, frameCropFixed);
    txtCropBot = new NumberEdit(taskpanels::kCropBottom, frameCropFixed);
    const std::array<std::pair<const char*, NumberEdit*>, 4> boxes{{{"Left", txtCropLeft},
                                                                    {"Top", txtCropTop},
                                                                    {"Right", txtCropRight},
                                                                    {"Bottom", txtCropBot}}};
    for (int i = 0; i < 4; ++i) {
        fitDigits(boxes[i].second, 5);
        auto* label = new QLabel(QString::fromLatin1(boxes[i].first), frameCropFixed);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Two edges per row, each a label and a box. Left takes columns 0–1 and Top takes columns
        // 2–3 of row 0. Right and Bottom take the same columns of row 1.
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(boxes[i].second, i / 2, (i % 2) * 2 + 1);
        connect(boxes[i].second, &QLineEdit::textChanged, this, &TaskPanel::markChanged);
    }
    grid->addWidget(new QLabel(QStringLiteral("Select type"), frameCropFixed), 2, 0, 1, 2);
    cmbCrop = new QComboBox(frameCropFixed);
    cmbCrop->setObjectName(QStringLiteral("cmbCrop"));
    // The entries come from kCropShapes. Index 1 is the shape that shows the back-colour picker
    // and adds the colour to the record.
    for (const char* shape : taskpanels::kCropShapes)
        cmbCrop->addItem(QString::fromLatin1(shape));
    grid->addWidget(cmbCrop, 2, 2, 1, 2);
    layout->addWidget(frameCropFixed);
    FrameBackColor = new BackColourPicker(back, this);
    // Hidden until the combo box selects index 1.
    FrameBackColor->hide();
    layout->addWidget(FrameBackColor);
    layout->addStretch(1);

    for (int i = 0; i < 2; ++i)
        connect(optCropSelect[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on)
                return;
            frameCropFixed->hide();
            frameCropMouse->hide();
            // options may be null. When it is set, the mode is written into it at once rather than
            // waiting for subSave.
            if (options)
                options->Crop.Mode = quint8(i);
            if (i == 0) {
                frameCropMouse->show();
            } else {
                frameCropFixed->show();
                // Switching to key-in resets Right and Bottom to the input size but keeps Left and
                // Top as they were.
                const QSize image = fncContext().input;
                txtCropRight->setText(QString::number(image.width()));
                txtCropBot->setText(QString::number(image.height()));
            }
            Q_EMIT markChanged();
        });
    connect(cmbCrop, &QComboBox::currentIndexChanged, this, [this](int index) {
        FrameBackColor->setVisible(index == 1);
        // Another shape is another task: Confirm must not keep the last preview's.
        Q_EMIT markChanged();
    });
    connect(FrameBackColor, &BackColourPicker::chosen, this, &TaskPanel::markChanged);
    // The edges lie within the image the crop applies to, not within an earlier crop's preview.
    for (NumberEdit* box : {txtCropLeft, txtCropTop, txtCropRight, txtCropBot})
        box->imageSize = [this] { return fncContext().input; };
}

LoadMark CropPanel::fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) {
    // The edges always reset to the whole input. For example, a 640×480 input loads Left 0, Top 0,
    // Right 640 and Bottom 480.
    txtCropTop->setText(QStringLiteral("0"));
    txtCropLeft->setText(QStringLiteral("0"));
    txtCropRight->setText(QString::number(c.input.width()));
    txtCropBot->setText(QString::number(c.input.height()));
    optCropSelect[o.Crop.Mode == 0 ? 0 : 1]->setChecked(true);
    // Visibility is also set here because setChecked on a button that is already checked emits no
    // toggled signal, so the handler would not run.
    frameCropFixed->setVisible(o.Crop.Mode != 0);
    frameCropMouse->setVisible(o.Crop.Mode == 0);
    // Shape 1 selects index 1, and any other stored shape selects 0.
    cmbCrop->setCurrentIndex(o.Crop.Shape == 1 ? 1 : 0);
    FrameBackColor->setVisible(cmbCrop->currentIndex() == 1);
    return LoadMark::Unchanged;
}

void CropPanel::subSave(setup::TaskOptionSettings& o) const {
    // Only the mode and shape are stored. The typed edges are rebuilt from the input by fncLoad.
    o.Crop.Mode = optCropSelect[0]->isChecked() ? 0 : 1;
    o.Crop.Shape = quint8(cmbCrop->currentIndex() == 1 ? 1 : 0);
}

std::optional<TaskRecord> CropPanel::fncRecord(const PanelContext& c) const {
    if (!optCropSelect[1]->isChecked()) {
        // Outside key-in mode the record needs a mouse region in the context. Without one there is
        // no record.
        if (!c.mouseCrop)
            return std::nullopt;
        // Image pixels; or points of the picture shown on the fitted preview, with the size of
        // its box and of that picture, by which the engine cuts every photo at the same fractions.
        const MouseCropRegion& region = *c.mouseCrop;
        TaskRecord record = fncMakeRecord(
            {QStringLiteral("False"), QString::number(region.left), QString::number(region.top),
             QString::number(region.right), QString::number(region.bottom)});
        if (region.fitted) {
            const FittedPreview& fitted = *region.fitted;
            // Parameters 5–8 are filled only for a fitted preview: box width and height, then
            // shown width and height. Otherwise they stay as fncMakeRecord left them.
            record.p[5] = QString::number(fitted.box.width());
            record.p[6] = QString::number(fitted.box.height());
            record.p[7] = QString::number(fitted.shown.width());
            record.p[8] = QString::number(fitted.shown.height());
        }
        return record;
    }
    // Key-in record: "True", the shape as 0/1, then Left, Top, Right and Bottom in parameters 0–5.
    TaskRecord record = fncMakeRecord(
        {QStringLiteral("True"), QString::number(cmbCrop->currentIndex() == 1 ? 1 : 0),
         QString::number(txtCropLeft->fncValue()), QString::number(txtCropTop->fncValue()),
         QString::number(txtCropRight->fncValue()), QString::number(txtCropBot->fncValue())});
    if (cmbCrop->currentIndex() == 1)
        record.p[6] = QString::number(qint32(mBack.colour()));
    return record;
}

// ---- Canvas ---------------------------------------------------------------------------------

CanvasPanel::CanvasPanel(SharedBackColour& back, QWidget* parent)
    : TaskPanel(TaskType::Canvas, "picCanvas", parent), mBack(back) {
    auto* layout = column(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter a new Canvas Size"), this));
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    for (int i = 0; i < 4; ++i) {
        // All four margins share the kCanvasMargin setting. Their index order is top, left, right,
        // bottom, as placed in the grid below.
        txtCanvasCustom[i] = new NumberEdit(taskpanels::kCanvasMargin, this);
        txtCanvasCustom[i]->setObjectName(fncIndexedName("txtCanvasCustom", i));
        fitDigits(txtCanvasCustom[i], 4);
        connect(txtCanvasCustom[i], &QLineEdit::textChanged, this, &TaskPanel::markChanged);
    }
    // The four margins round a picture of the image: top, left, right, bottom.
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picCanvasImage"));
    // A fixed 56×42 framed box filled light blue through its palette sits in the middle cell, with
    // the margins around it.
    picture->setFixedSize(56, 42);
    picture->setFrameShape(QFrame::Box);
    picture->setAutoFillBackground(true);
    QPalette sky = picture->palette();
    sky.setColor(QPalette::Window, QColor(170, 196, 230));
    picture->setPalette(sky);
    // Top goes above the picture, left and right beside it, and bottom below it, all in a 3×3
    // grid.
    grid->addWidget(txtCanvasCustom[0], 0, 1, Qt::AlignCenter);
    grid->addWidget(txtCanvasCustom[1], 1, 0, Qt::AlignCenter);
    grid->addWidget(picture, 1, 1, Qt::AlignCenter);
    grid->addWidget(txtCanvasCustom[2], 1, 2, Qt::AlignCenter);
    grid->addWidget(txtCanvasCustom[3], 2, 1, Qt::AlignCenter);
    layout->addLayout(grid);
    FrameBackColor = new BackColourPicker(back, this);
    layout->addWidget(FrameBackColor);
    layout->addStretch(1);
    connect(FrameBackColor, &BackColourPicker::chosen, this, &TaskPanel::markChanged);
}

LoadMark CanvasPanel::fncLoad(const setup::TaskOptionSettings& o, const PanelContext&) {
    // Loading sets the shared colour, so every picker on the same shared object shows the canvas
    // colour.
    mBack.setColour(o.Canvas.BackColor);
    for (int i = 0; i < 4; ++i)
        txtCanvasCustom[i]->setText(QString::number(o.Canvas.Sizes[i]));
    return LoadMark::Changed;
}

void CanvasPanel::subSave(setup::TaskOptionSettings& o) const {
    for (int i = 0; i < 4; ++i)
        o.Canvas.Sizes[i] = qint16(txtCanvasCustom[i]->fncValue());
    o.Canvas.BackColor = mBack.colour();
}

std::optional<TaskRecord> CanvasPanel::fncRecord(const PanelContext&) const {
    // The record holds the colour first and then left, top, right, bottom. This reorders the boxes
    // to indices 1, 0, 2, 3, unlike Sizes.
    return fncMakeRecord({QString::number(qint32(mBack.colour())),
                          QString::number(txtCanvasCustom[1]->fncValue()),
                          QString::number(txtCanvasCustom[0]->fncValue()),
                          QString::number(txtCanvasCustom[2]->fncValue()),
                          QString::number(txtCanvasCustom[3]->fncValue())});
}
