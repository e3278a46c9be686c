#pragma once
// frmSaveAdvanced: saves one picture in one of nine formats while showing, side by side, the
// picture unchanged and as it comes back out of the chosen encoding, with the encoded size.
//
// The window copies the picture and its metadata once when it is made. Every option change
// encodes that unchanged picture, with the metadata the format can hold, off the GUI thread; the
// window answers meanwhile, and a result the user has moved past is dropped. The decoded result is
// shown on the right and the encoded bytes are kept: "Save Optimized" writes exactly those bytes,
// so the file is what the user saw and its size is the figure shown; it is offered once the
// encoding of the current options is in. The window keeps its choices in the live settings record
// (InteractiveSaveSettings). Questions go through the dialog service.
#include "ImageBox.h"
#include "ImageBoxView.h"
#include "modConvert.h"

#include <QByteArray>
#include <QCursor>
#include <QMap>
#include <QWidget>
#include <array>
#include <memory>

struct MetadataStore;
namespace modSaveAdvanced {
struct EncodeResult;
}
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QStatusBar;

class frmSaveAdvanced : public QWidget {
    Q_OBJECT

  public:
    // A window of its own (modeless) owned by `owner`, holding a copy of `picture`.
    explicit frmSaveAdvanced(const QImage& picture, QWidget* owner = nullptr);
    // The same for the picture of a box, with the box's metadata kept in what is saved.
    explicit frmSaveAdvanced(const ImageBox& source, QWidget* owner = nullptr);
    ~frmSaveAdvanced() override;

    // Controls, named as the rest of the program and the tests know them.
    ImageBox ibOriginalBox;
    ImageBox ibOptimizedBox;
    ImageBoxView* ibOriginal = nullptr;
    ImageBoxView* ibOptimized = nullptr;
    QWidget* picContainer = nullptr;
    QWidget* picLeft = nullptr;
    QWidget* picRight = nullptr;
    QWidget* picContainerOriginal = nullptr;
    QWidget* picContainerOptimized = nullptr;
    QLabel* lblOriginal = nullptr;
    QLabel* lblOptimized = nullptr;
    QLabel* lblSize = nullptr;
    QScrollBar* hsOriginal = nullptr;
    QScrollBar* vsOriginal = nullptr;
    QScrollBar* hsOptimized = nullptr;
    QScrollBar* vsOptimized = nullptr;
    QPushButton* cmdZoom = nullptr;
    QMenu* mnuPreviewParent = nullptr;
    std::array<QAction*, 2> mnuPreview{};

    QWidget* picOptions = nullptr;
    QComboBox* cboFormat = nullptr;
    QWidget* picColorDepth = nullptr;
    QComboBox* cboColorFormat = nullptr;
    QWidget* picFrameGIF = nullptr;
    QWidget* picFrameJPG = nullptr;
    QWidget* picFramePNG = nullptr;
    QWidget* picFrameTiff = nullptr;
    std::array<QRadioButton*, 2> optGIFCompression{}; // 0 "None", 1 "LZW"
    QCheckBox* chkGIFTransparent = nullptr;
    QPushButton* cmdGIFTransparentColor = nullptr;
    QPushButton* chkGIFPickColor = nullptr;
    QCheckBox* chkPNGTransparent = nullptr;
    QPushButton* cmdPNGtransprentColor = nullptr;
    QPushButton* chkPNGpickColor = nullptr;
    std::array<QRadioButton*, 2> optJPGEncoding{}; // 0 "Standard", 1 "Progressive"
    QSlider* sldJPGQuality = nullptr;
    QLineEdit* txtJPGQuality = nullptr;
    QScrollBar* txtJPGQualityD = nullptr;
    QComboBox* cboTIFFCompression = nullptr;
    QWidget* picBottom = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QStatusBar* sb = nullptr;
    QProgressBar* pbEncoding = nullptr; // shown while an encoding is under way
    QMap<QString, QLabel*> sbPanels;    // "zoom", "resolution", "format", "size"

    // The current format text ("jpg").
    QString fncFormat() const;
    // The transparent colours the buttons stand for (a system colour until one is chosen).
    modConvert::OleColor GifTransparentColor = 0;
    modConvert::OleColor PngTransparentColor = 0;
    // The bytes of the last computation; empty when it failed.
    const QByteArray& EncodedBytes() const { return mEncoded; }
    // True while the encoding of the current options is under way.
    bool fncEncoding() const { return mEncoding; }
    // True while "Save Optimized" writes its file, beside the window.
    bool fncSaving() const { return mSaving; }

    void subOptimizePreview(const QString& formatText);
    void subArrangeViews();
    void mnuPreview_Click(int index);
    void cmdZoom_Click();
    void cmdSave_Click();
    void cmdCancel_Click();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    frmSaveAdvanced(const QImage& picture, std::shared_ptr<const MetadataStore> metadata,
                    QWidget* owner);
    void subShowEncoding(quint64 generation, const modSaveAdvanced::EncodeResult& result);
    // The file of "Save Optimized" written, or why not.
    void subSaved(const QString& path, const QString& failure);
    // Save is offered while the bytes of the current options are in and no save is under way.
    void subOfferSave();
    void subBuildViews();
    void subBuildOptions();
    void subBuildStatusBar();
    void subLoadSaveSettings(const QImage& picture);
    void subStoreSaveSettings();
    void subFillColorFormats(const std::array<bool, 7>& offered);
    void cboFormat_Click();
    void cboColorFormat_Click();
    void subShowQuality(int quality);
    void subChooseColor(QPushButton* button, modConvert::OleColor& color, const QString& format);
    void subSetButtonColor(QPushButton* button, modConvert::OleColor color);
    void subSetStatus(const QString& key, const QString& text);
    // The views' mouse events (both views call the same handlers).
    void View_MouseDown(int button, int x, int y);
    void View_MouseMove(int x, int y);
    void View_MouseUp();
    bool fncPickColor(int x, int y);

    QByteArray mEncoded;
    std::shared_ptr<const MetadataStore> mMetadata;
    quint64 mGeneration = 0; // of the encoding the window waits for; older results are dropped
    bool mEncoding = false;
    bool mSaving = false;
    QString mEncodedFormat; // the format the bytes are in
    bool mLoading = false;
    QCursor cPicker;
    QCursor cRelease;
};
