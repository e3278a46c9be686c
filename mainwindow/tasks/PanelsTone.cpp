// The option panels of blur and sharpen (a strength slider) and of contrast and brightness (an
// amount slider and three channels).
#include "TaskPanels.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The panel's column with "Value:", the value label and the slider beneath them.
QVBoxLayout* sliderColumn(QWidget* panel, const taskpanels::Range& range, const char* labelName,
                          QSlider*& slider, QLabel*& value) {
    // Builds the panel's layout with 6 px margins. It gets the slider and its value label from
    // fncMakeSlider, hands both back through the reference arguments and names the label. Callers
    // add their own rows below the slider.
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6);
    const ValueSlider made = fncMakeSlider(range, panel);
    slider = made.slider;
    value = made.value;
    value->setObjectName(QString::fromLatin1(labelName));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Value:"), panel));
    row->addWidget(value);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(slider);
    return layout;
}

} // namespace

// Any kind other than Blur gets the sharpen name, range and label.
StrengthPanel::StrengthPanel(TaskType kind, QWidget* parent)
    : TaskPanel(kind, kind == TaskType::Blur ? "picBlur" : "picSharpen", parent) {
    const bool blur = kind == TaskType::Blur;
    sliderColumn(this, blur ? taskpanels::kBlurSlider : taskpanels::kSharpenSlider,
                 blur ? "lblBlur" : "lblSharpen", slider, value)
        ->addStretch(1);
    connect(slider, &QSlider::valueChanged, this, &TaskPanel::markChanged);
}

LoadMark StrengthPanel::fncLoad(const setup::TaskOptionSettings& o, const PanelContext&) {
    // Blur reads Blur.Value, and every other kind reads Sharpen.Value.
    slider->setValue(fncKind() == TaskType::Blur ? o.Blur.Value : o.Sharpen.Value);
    // The label is written from slider->value(), which is the stored value after QSlider clamps it
    // to its range. This also covers a load where the value is unchanged and valueChanged does not
    // fire.
    value->setText(QString::number(slider->value()));
    return LoadMark::Changed;
}

void StrengthPanel::subSave(setup::TaskOptionSettings& o) const {
    if (fncKind() == TaskType::Blur)
        o.Blur.Value = qint16(slider->value());
    else
        o.Sharpen.Value = quint8(slider->value());
}

std::optional<TaskRecord> StrengthPanel::fncRecord(const PanelContext&) const {
    return fncMakeRecord({QString::number(slider->value())});
}

// Any kind other than Contrast builds the brightness panel.
ChannelPanel::ChannelPanel(TaskType kind, QWidget* parent)
    : TaskPanel(kind, kind == TaskType::Contrast ? "picContrast" : "picBrightness", parent) {
    const bool contrast = kind == TaskType::Contrast;
    QVBoxLayout* layout =
        sliderColumn(this, contrast ? taskpanels::kContrastSlider : taskpanels::kBrightnessSlider,
                     contrast ? "lblContrastValue" : "lblBrightessValue", slider, value);
    auto* row = new QHBoxLayout;
    // The names are in red, green, blue order to match channels[0..2] and the captions.
    const std::array<const char*, 3> names =
        contrast ? std::array<const char*, 3>{"chkConRed", "chkConGreen", "chkConBlue"}
                 : std::array<const char*, 3>{"chkBrRed", "chkBrGreen", "chkBrBlue"};
    const std::array<QString, 3> captions{QStringLiteral("Red"), QStringLiteral("Green"),
                                          QStringLiteral("Blue")};
    for (int i = 0; i < 3; ++i) {
        channels[i] = new QCheckBox(captions[i], this);
        channels[i]->setObjectName(QString::fromLatin1(names[i]));
        row->addWidget(channels[i]);
        connect(channels[i], &QCheckBox::toggled, this, &TaskPanel::markChanged);
    }
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    connect(slider, &QSlider::valueChanged, this, &TaskPanel::markChanged);
}

// Chooses the options block by kind and returns a reference into the argument, so subSave writes
// straight into it.
setup::ChannelAdjustOptions& ChannelPanel::fncOptions(setup::TaskOptionSettings& o) const {
    return fncKind() == TaskType::Contrast ? o.Contrast : o.Brightness;
}

LoadMark ChannelPanel::fncLoad(const setup::TaskOptionSettings& o, const PanelContext&) {
    // The block is chosen inline here because fncOptions takes a non-const argument.
    const setup::ChannelAdjustOptions& stored =
        fncKind() == TaskType::Contrast ? o.Contrast : o.Brightness;
    // Set through the slider, so a stored value outside its range is clamped before the label
    // copies it.
    slider->setValue(stored.Value);
    value->setText(QString::number(slider->value()));
    channels[0]->setChecked(stored.Red != 0);
    channels[1]->setChecked(stored.Green != 0);
    channels[2]->setChecked(stored.Blue != 0);
    return LoadMark::Changed;
}

void ChannelPanel::subSave(setup::TaskOptionSettings& o) const {
    setup::ChannelAdjustOptions& stored = fncOptions(o);
    // The value is narrowed to qint16 for storage, and each channel is stored as 1 or 0.
    stored.Value = qint16(slider->value());
    stored.Red = channels[0]->isChecked() ? 1 : 0;
    stored.Green = channels[1]->isChecked() ? 1 : 0;
    stored.Blue = channels[2]->isChecked() ? 1 : 0;
}

std::optional<TaskRecord> ChannelPanel::fncRecord(const PanelContext&) const {
    auto state = [](const QCheckBox* box) {
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    };
    // The record holds the slider value, then red, green and blue as "1" or "0".
    return fncMakeRecord({QString::number(slider->value()), state(channels[0]), state(channels[1]),
                          state(channels[2])});
}
