// The set of the sixteen option panels, and the two small panels: the empty panel with its hint
// and the red-eye panel.
#include "TaskPanels.h"

#include <QLabel>
#include <QVBoxLayout>

NothingPanel::NothingPanel(QWidget* parent) : TaskPanel(TaskType::Nothing, "picNothing", parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    lblNothing = new QLabel(this);
    lblNothing->setObjectName(QStringLiteral("lblNothing"));
    lblNothing->setWordWrap(true);
    layout->addWidget(lblNothing);
    layout->addStretch(1);
}

RedEyePanel::RedEyePanel(QWidget* parent) : TaskPanel(TaskType::RedEye, "picRedEye", parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* hint = new QLabel(QStringLiteral("Click the button below to activate the Red-Eye "
                                           "selection tool and select the eye region from the "
                                           "preview."),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    chkRedEye = new QPushButton(QStringLiteral("Select the eye region"), this);
    chkRedEye->setObjectName(QStringLiteral("chkRedEye"));
    chkRedEye->setCheckable(true);
    layout->addWidget(chkRedEye);
    layout->addStretch(1);
}

TaskPanelSet::TaskPanelSet(QWidget* picDialog) : QObject(picDialog) {
    picContrast = new ChannelPanel(TaskType::Contrast, picDialog);
    picBrightness = new ChannelPanel(TaskType::Brightness, picDialog);
    picSharpen = new StrengthPanel(TaskType::Sharpen, picDialog);
    picBlur = new StrengthPanel(TaskType::Blur, picDialog);
    picFlip = new FlipPanel(picDialog);
    picResize = new ResizePanel(picDialog);
    picRotate = new RotatePanel(backColour, picDialog);
    picCrop = new CropPanel(backColour, picDialog);
    picWatermark = new WatermarkPanel(picDialog);
    picText = new TextPanel(picDialog);
    picNothing = new NothingPanel(picDialog);
    picCanvas = new CanvasPanel(backColour, picDialog);
    picFrame = new FramePanel(backColour, picDialog);
    picMask = new MaskPanel(picDialog);
    picShadow = new ShadowPanel(picDialog);
    picRedEye = new RedEyePanel(picDialog);
    panels = {picContrast, picBrightness, picSharpen,   picBlur,  picFlip,    picResize,
              picRotate,   picCrop,       picWatermark, picText,  picNothing, picCanvas,
              picFrame,    picMask,       picShadow,    picRedEye};
    for (TaskPanel* panel : panels)
        panel->setVisible(panel == picNothing);
}

TaskPanel* TaskPanelSet::fncPanel(TaskType kind) const {
    if (kind == TaskType::Invert || kind == TaskType::Nothing)
        return picNothing;
    for (TaskPanel* panel : panels)
        if (panel->fncKind() == kind)
            return panel;
    return nullptr;
}
