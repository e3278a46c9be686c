#pragma once
// The sixteen option panels of the edit view and the set that holds them.
//
// Control names are those the rest of the program and the tests know them by (optFlip0,
// txtDegrees, sldBlur, ...); arrays of controls carry their index at the end of the name. The
// implementations are split by family: PanelsGeometry.cpp (flip, rotate, resize, crop, canvas),
// PanelsTone.cpp (blur, sharpen, contrast, brightness), PanelsArtwork.cpp (frame, mask, shadow),
// PanelText.cpp, PanelWatermark.cpp, TaskPanelSet.cpp (the set, the empty and red-eye panels).
#include "TaskPanel.h"

#include <QObject>
#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSlider;

// The back-colour picker that rotate, crop (ellipse), canvas and frame (colour) share: each of
// those panels shows one, and all show the same colour.
class SharedBackColour : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    modConvert::OleColor colour() const { return mColour; }
    void setColour(modConvert::OleColor colour);
  Q_SIGNALS:
    void colourChanged(modConvert::OleColor colour);

  private:
    modConvert::OleColor mColour = 0;
};

// FrameBackColor: the label "Back Color", the colour button picCropBackColor and the eyedropper
// toggle chkCropBackColor, which takes the colour from the preview (the edit view works it).
class BackColourPicker : public QWidget {
    Q_OBJECT
  public:
    BackColourPicker(SharedBackColour& shared, QWidget* parent);
    ColourButton* picCropBackColor = nullptr;
    QPushButton* chkCropBackColor = nullptr;
  Q_SIGNALS:
    void chosen();
};

class FlipPanel : public TaskPanel {
    Q_OBJECT
  public:
    explicit FlipPanel(QWidget* parent);
    LoadMark fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) override;
    void subSave(setup::TaskOptionSettings& o) const override;
    std::optional<TaskRecord> fncRecord(const PanelContext& c) const override;
    std::array<QRadioButton*, 2> optFlip{};
};

class RotatePanel : public TaskPanel {
    Q_OBJECT
  public:
    RotatePanel(SharedBackColour& back, QWidget* parent);
    LoadMark fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) override;
    void subSave(setup::TaskOptionSettings& o) const override;
    std::optional<TaskRecord> fncRecord(const PanelContext& c) const override;
    void cmdAngle_Click(int Index);
    NumberEdit* txtDegrees = nullptr;
    QScrollBar* sbDegrees = nullptr;
    std::array<QPushButton*, 4> cmdAngle{};
    QCheckBox* chkRotateResample = nullptr;
    BackColourPicker* FrameBackColor = nullptr;

  private:
    SharedBackColour& mBack;
};

class ResizePanel : public TaskPanel {
    Q_OBJECT
  public:
    explicit ResizePanel(QWidget* parent);
    LoadMark fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) override;
    void subSave(setup::TaskOptionSettings& o) const override;
    std::optional<TaskRecord> fncRecord(const PanelContext& c) const override;
    // The sides the ratio link keeps in proportion (the edit view sets them when it opens).
    QSize mResizeBase;
    std::array<QRadioButton*, 2> optResize{};
    QWidget* frameResize = nullptr;
    QWidget* FrameScale = nullptr;
    NumberEdit* txtResizeWidth = nullptr;
    NumberEdit* txtResizeHeight = nullptr;
    QCheckBox* chkResizeRatio = nullptr;
    NumberEdit* txtScale = nullptr;
    QCheckBox* chkResizeResample = nullptr;

  private:
    void subRatioLink(NumberEdit* from, NumberEdit* to, int baseFrom, int baseTo, bool& driving,
                      bool otherDriving);
    bool mWidthDrivesHeight = false;
    bool mHeightDrivesWidth = false;
};

class CropPanel : public TaskPanel {
    Q_OBJECT
  public:
    CropPanel(SharedBackColour& back, QWidget* parent);
    LoadMark fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) override;
    void subSave(setup::TaskOptionSettings& o) const override;
    std::optional<TaskRecord> fncRecord(const PanelContext& c) const override;
    bool fncStartsEnabled() const override { return false; }
    std::array<QRadioButton*, 2> optCropSelect{};
    // The region drawn on the preview: the toggle arms the preview's crop tool (the edit view
    // works it), the labels show where the drag began and ended.
    QWidget* frameCropMouse = nullptr;
    QPushButton* chkCropMouse = nullptr;
    QLabel* lblSelectRegionStart = nullptr;
    QLabel* lblSelectRegionEnd = nullptr;
    QWidget* frameCropFixed = nullptr;
    NumberEdit* txtCropLeft = nullptr;
    NumberEdit* txtCropTop = nullptr;
    NumberEdit* txtCropRight = nullptr;
    NumberEdit* txtCropBot = nullptr;
    QComboBox* cmbCrop = nullptr;
    BackColourPicker* FrameBackColor = nullptr;
    // Written at once when the mode is chosen (the remembered crop mode).
    setup::TaskOptionSettings* options = nullptr;

  private:
    SharedBackColour& mBack;
};

class CanvasPanel : public TaskPanel {
    Q_OBJECT
  public:
    CanvasPanel(SharedBackColour& back, QWidget* parent);
    LoadMark fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) override;
    void subSave(setup::TaskOptionSettings& o) const override;
    std::optional<TaskRecord> fncRecord(const PanelContext& c) const override;
    // Index 0 top, 1 left, 2 right, 3 bottom.
    std::array<NumberEdit*, 4> txtCanvasCustom{};
    BackColourPicker* FrameBackColor = nullptr;

  private:
    SharedBackColour& mBack;
};

// Blur and sharpen: one strength slider.
class StrengthPanel : public TaskPanel {
    Q_OBJECT
  public:
    StrengthPanel(TaskType kind, QWidget* parent);
    LoadMark fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) override;
    void subSave(setup::TaskOptionSettings& o) const override;
    std::optional<TaskRecord> fncRecord(const PanelContext& c) const override;
    QSlider* slider = nullptr; // sldBlur or sldSharpen
    QLabel* value = nullptr;   // lblBlur or lblSharpen
};

// Contrast and brightness: an amount slider and three channel check boxes.
class ChannelPanel : public TaskPanel {
    Q_OBJECT
  public:
    ChannelPanel(TaskType kind, QWidget* parent);
    LoadMark fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) override;
    void subSave(setup::TaskOptionSettings& o) const override;
    std::optional<TaskRecord> fncRecord(const PanelContext& c) const override;
    QSlider* slider = nullptr;
    QLabel* value = nullptr;
    std::array<QCheckBox*, 3> channels{}; // red, green, blue

  private:
    setup::ChannelAdjustOptions& fncOptions(setup::TaskOptionSettings& o) const;
};

class FramePanel : public TaskPanel {
    Q_OBJECT
  public:
    FramePanel(SharedBackColour& back, QWidget* parent);
    LoadMark fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) override;
    void subSave(setup::TaskOptionSettings& o) const override;
    std::optional<TaskRecord> fncRecord(const PanelContext& c) const override;
    std::array<QRadioButton*, 2> OptFrameStyle{};
    QWidget* picFrameImage = nullptr;
    QWidget* picFrameColor = nullptr;
    QButtonGroup* OptFrameImage = nullptr;
    QCheckBox* chkFrameImageResizeCanvas = nullptr;
    NumberEdit* txtFrameSize = nullptr;
    QScrollBar* vsFrameSize = nullptr;
    BackColourPicker* FrameBackColor = nullptr;
    int mArtworkIndex = 0;

  private:
    void subShowStyle(int style);
    SharedBackColour& mBack;
};

class MaskPanel : public TaskPanel {
    Q_OBJECT
  public:
    explicit MaskPanel(QWidget* parent);
    LoadMark fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) override;
    void subSave(setup::TaskOptionSettings& o) const override;
    std::optional<TaskRecord> fncRecord(const PanelContext& c) const override;
    QButtonGroup* OptMask = nullptr;
    QCheckBox* chkMaskTransparent = nullptr;
    QSlider* sldMask = nullptr;
    QLabel* lblMask = nullptr;
    int mArtworkIndex = 0;
};

class ShadowPanel : public TaskPanel {
    Q_OBJECT
  public:
    explicit ShadowPanel(QWidget* parent);
    LoadMark fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) override;
    void subSave(setup::TaskOptionSettings& o) const override;
    std::optional<TaskRecord> fncRecord(const PanelContext& c) const override;
    QButtonGroup* OptShadow = nullptr;
    int mArtworkIndex = taskpanels::kShadowArtworkOffset;
};

// The location picker that watermark ("Single") and text ("Mouse-Click Position") show.
// The point is picked on the preview, in displayed pixels.
struct LocationPicker {
    QWidget* picLocation = nullptr;
    QCheckBox* chkSelectLocation = nullptr;
    QLabel* lblSelectLocation = nullptr;
    std::optional<QPoint> picked;
    // Takes a point: kept and shown as "X-n; Y-n".
    void subPick(QPoint at);
};

LocationPicker fncMakeLocationPicker(QWidget* parent);

class TextPanel : public TaskPanel {
    Q_OBJECT
  public:
    explicit TextPanel(QWidget* parent);
    LoadMark fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) override;
    void subSave(setup::TaskOptionSettings& o) const override;
    std::optional<TaskRecord> fncRecord(const PanelContext& c) const override;
    // Needs the picked point for "Mouse-Click Position".
    bool fncPreviewAvailable() const override;
    QPlainTextEdit* txtDraw = nullptr;
    QComboBox* ComboFontFamily = nullptr;
    QComboBox* comboFontSize = nullptr;
    QCheckBox* chkTextBold = nullptr;
    QCheckBox* chkTextItalic = nullptr;
    QCheckBox* chkTextUnderline = nullptr;
    ColourButton* cmdTextColor = nullptr;
    QCheckBox* chkTransparent = nullptr;
    ColourButton* cmdTextBackground = nullptr;
    QComboBox* cboPosition = nullptr;
    QWidget* picTextOrientation = nullptr;
    std::array<QRadioButton*, 2> OptTextOrientation{};
    QWidget* picTextAlignment = nullptr;
    std::array<QRadioButton*, 3> OptTextAlignment{};
    QWidget* picTextOrientationCustom = nullptr;
    NumberEdit* txtTextAngle = nullptr;
    QScrollBar* vsbTextAngle = nullptr;
    QComboBox* ComboFilter = nullptr;
    QCheckBox* chkAntiAlias = nullptr;
    LocationPicker location;

    // The size the size list's text stands for, settled by its rule.
    int fncFontSize() const;

  private:
    void subShowPosition(int index);
    void subApplyFontToEntry();
};

class WatermarkPanel : public TaskPanel {
    Q_OBJECT
  public:
    explicit WatermarkPanel(QWidget* parent);
    LoadMark fncLoad(const setup::TaskOptionSettings& o, const PanelContext& c) override;
    void subSave(setup::TaskOptionSettings& o) const override;
    std::optional<TaskRecord> fncRecord(const PanelContext& c) const override;
    // Needs the picked point for "Single".
    bool fncPreviewAvailable() const override;
    void cmdSelectMerge_Click();
    void subLoadWatermarkImage(const QString& path);
    QPushButton* cmdSelectMerge = nullptr;
    QFrame* picWatermarkImageContainer = nullptr;
    QLabel* picWatermarkImage = nullptr;
    QLabel* lblWatermarkResolution = nullptr;
    QComboBox* cboMergeStyle = nullptr;
    LocationPicker location;
    QCheckBox* chkWatermarkTransparent = nullptr;
    QWidget* picTransparentOptions = nullptr;
    ColourButton* picWatermarkTransparentColor = nullptr;
    QCheckBox* chkWatermarkTransparentColor = nullptr;
    QSlider* sldWatermarkTransparency = nullptr;
    QLabel* lblWatermarkTransparency = nullptr;
    QString mMergeImagePath;
    bool mPickMergeColour = false;
    // Written at once when a merge image is chosen (the remembered merge image).
    setup::TaskOptionSettings* options = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The empty panel with its hint, shown for no task and for invert.
class NothingPanel : public TaskPanel {
    Q_OBJECT
  public:
    explicit NothingPanel(QWidget* parent);
    QLabel* lblNothing = nullptr;
};

class RedEyePanel : public TaskPanel {
    Q_OBJECT
  public:
    explicit RedEyePanel(QWidget* parent);
    bool fncStartsEnabled() const override { return false; }
    QPushButton* chkRedEye = nullptr; // a picture check box
};

// All sixteen panels inside the option area picDialog, in the layout's order.
class TaskPanelSet : public QObject {
    Q_OBJECT
  public:
    explicit TaskPanelSet(QWidget* picDialog);
    // In the order of the window's layout: picContrast, picBrightness, picSharpen, picBlur,
    // picFlip, picResize, picRotate, picCrop, picWatermark, picText, picNothing, picCanvas,
    // picFrame, picMask, picShadow, picRedEye.
    std::array<TaskPanel*, 16> panels{};
    // The panel of a task kind (invert and no task: the empty panel).
    TaskPanel* fncPanel(TaskType kind) const;

    SharedBackColour backColour;
    FlipPanel* picFlip = nullptr;
    RotatePanel* picRotate = nullptr;
    ResizePanel* picResize = nullptr;
    CropPanel* picCrop = nullptr;
    CanvasPanel* picCanvas = nullptr;
    StrengthPanel* picBlur = nullptr;
    StrengthPanel* picSharpen = nullptr;
    ChannelPanel* picContrast = nullptr;
    ChannelPanel* picBrightness = nullptr;
    FramePanel* picFrame = nullptr;
    MaskPanel* picMask = nullptr;
    ShadowPanel* picShadow = nullptr;
    TextPanel* picText = nullptr;
    WatermarkPanel* picWatermark = nullptr;
    NothingPanel* picNothing = nullptr;
    RedEyePanel* picRedEye = nullptr;
};

// Names of the option buttons of an array: "optFlip0", "optFlip1", ...
QString fncIndexedName(const char* name, int index);
