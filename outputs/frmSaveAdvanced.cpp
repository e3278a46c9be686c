#include "frmSaveAdvanced.h"

#include "DialogService.h"
#include "FileFilters.h"
#include "NumberSpinBox.h"
#include "SaveAdvancedEncoding.h"
#include "SaveAdvancedModel.h"
#include "SaveAdvancedPictures.h"
#include "WholeWrite.h"
#include "modConvert.h"
#include "modINI.h"
#include "modResize.h"
#include "modTextBoxWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QThreadPool>

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kQualityMin = 1;
constexpr int kQualityMax = 100;

setup::InteractiveSaveSettings& settings() {
    return modINI::gSetup.InteractiveSaveSettings;
}

// A borderless options frame at the frames' common place in the strip.
QWidget* makeFrame(QWidget* strip, const char* name) {
    auto* frame = new QWidget(strip);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setGeometry(250, 6, 265, 90);
    frame->hide();
    return frame;
}

QRadioButton* makeOption(QWidget* frame, const char* name, const char* caption, QPoint at) {
    auto* option = new QRadioButton(QString::fromLatin1(caption), frame);
    option->setObjectName(QString::fromLatin1(name));
    option->move(at);
    option->adjustSize();
    return option;
}

QLabel* makeLabel(QWidget* parent, const char* caption, QPoint at) {
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->move(at);
    label->adjustSize();
    return label;
}

// The transparency row of the GIF and PNG frames: the check box, the colour button showing the
// transparent colour, and the toggle that arms picking the colour from the views.
void makeTransparencyControls(QWidget* frame, const char* format, QCheckBox*& transparent,
                              QPushButton*& colorButton, QPushButton*& pickToggle) {
    const QString name = QString::fromLatin1(format);
    transparent = new QCheckBox(QStringLiteral("Transparent"), frame);
    transparent->setObjectName(QStringLiteral("chk%1Transparent").arg(name));
    transparent->move(0, 34);
    transparent->adjustSize();
    colorButton = new QPushButton(frame);
    colorButton->setObjectName(QStringLiteral("cmd%1TransparentColor").arg(name));
    colorButton->setGeometry(120, 30, 40, 24);
    pickToggle = new QPushButton(frame);
    pickToggle->setIcon(saveadvancedpictures::fncEyedropper());
    pickToggle->setObjectName(QStringLiteral("chk%1PickColor").arg(name));
    pickToggle->setToolTip(QStringLiteral("Pick the transparent colour from the picture"));
    pickToggle->setCheckable(true);
    pickToggle->setGeometry(170, 30, 50, 24);
}

// The message of a save that failed.
QString fncNotSavedText(const QString& path, const QString& failure) {
    return QStringLiteral("The image could not be saved as '%1':\n%2")
        .arg(QDir::toNativeSeparators(path), failure);
}

} // namespace

frmSaveAdvanced::frmSaveAdvanced(const QImage& picture, QWidget* owner)
    : frmSaveAdvanced(picture, nullptr, owner) {}

frmSaveAdvanced::frmSaveAdvanced(const ImageBox& source, QWidget* owner)
    : frmSaveAdvanced(source.Picture(), source.MetadataSnapshot(), owner) {}

frmSaveAdvanced::frmSaveAdvanced(const QImage& picture,
                                 std::shared_ptr<const MetadataStore> metadata, QWidget* owner)
    : QWidget(owner, Qt::Window), mMetadata(std::move(metadata)) {
    setObjectName(QStringLiteral("frmSaveAdvanced"));
    setWindowTitle(QStringLiteral("Save with interactive preview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(9500 / kTwipsPerPixel, 6000 / kTwipsPerPixel);
    cPicker = QCursor(Qt::CrossCursor);
    cRelease = QCursor(Qt::ClosedHandCursor);
    subBuildViews();
    subBuildOptions();
    subBuildStatusBar();
    subLoadSaveSettings(picture);
}

frmSaveAdvanced::~frmSaveAdvanced() = default;

QString frmSaveAdvanced::fncFormat() const {
    return modSaveAdvanced::fncFormatText(cboFormat->currentIndex());
}

void frmSaveAdvanced::subBuildOptions() {
    picOptions = new QWidget(this);
    picOptions->setObjectName(QStringLiteral("picOptions"));
    picOptions->resize(600, 104);

    makeLabel(picOptions, "Format", {8, 10});
    cboFormat = new QComboBox(picOptions);
    cboFormat->setObjectName(QStringLiteral("cboFormat"));
    cboFormat->setGeometry(90, 6, 140, 24);
    picColorDepth = new QWidget(picOptions);
    picColorDepth->setObjectName(QStringLiteral("picColorDepth"));
    picColorDepth->setGeometry(0, 36, 240, 30);
    makeLabel(picColorDepth, "Color Depth", {8, 6});
    cboColorFormat = new QComboBox(picColorDepth);
    cboColorFormat->setObjectName(QStringLiteral("cboColorFormat"));
    cboColorFormat->setGeometry(90, 2, 140, 24);

    picFrameGIF = makeFrame(picOptions, "picFrameGIF");
    makeLabel(picFrameGIF, "Compression:", {0, 4});
    optGIFCompression[1] = makeOption(picFrameGIF, "optGIFCompressionLZW", "LZW", {90, 2});
    optGIFCompression[0] = makeOption(picFrameGIF, "optGIFCompressionNone", "None", {160, 2});
    makeTransparencyControls(picFrameGIF, "GIF", chkGIFTransparent, cmdGIFTransparentColor,
                             chkGIFPickColor);

    picFramePNG = makeFrame(picOptions, "picFramePNG");
    makeTransparencyControls(picFramePNG, "PNG", chkPNGTransparent, cmdPNGtransprentColor,
                             chkPNGpickColor);
    cmdPNGtransprentColor->setObjectName(QStringLiteral("cmdPNGtransprentColor"));
    chkPNGpickColor->setObjectName(QStringLiteral("chkPNGpickColor"));

    picFrameJPG = makeFrame(picOptions, "picFrameJPG");
    makeLabel(picFrameJPG, "Encoding:", {0, 4});
    optJPGEncoding[0] = makeOption(picFrameJPG, "optJPGEncodingStandard", "Standard", {70, 2});
    optJPGEncoding[1] =
        makeOption(picFrameJPG, "optJPGEncodingProgressive", "Progressive", {160, 2});
    makeLabel(picFrameJPG, "Quality", {0, 36});
    // An emptied box shows the stored quality as it stands now, selected.
    auto* quality = new NumberSpinBox(
        {.boxName = "txtJPGQuality",
         .spinName = "txtJPGQualityD",
         .minimum = kQualityMin,
         .maximum = kQualityMax,
         .emptyText = QString::number(kQualityMax),
         .emptyTextNow = [this] { return QString::number(settings().JPG.Quality); },
         .maxLength = 2,
         .pageStep = 5},
        picFrameJPG);
    quality->setGeometry(70, 32, 56, 24);
    txtJPGQuality = quality->box();
    txtJPGQualityD = quality->spin();
    sldJPGQuality = new QSlider(Qt::Horizontal, picFrameJPG);
    sldJPGQuality->setObjectName(QStringLiteral("sldJPGQuality"));
    sldJPGQuality->setRange(kQualityMin, kQualityMax);
    sldJPGQuality->setSingleStep(1);
    sldJPGQuality->setPageStep(10);
    sldJPGQuality->setTickInterval(5);
    sldJPGQuality->setTickPosition(QSlider::TicksBelow);
    sldJPGQuality->setTracking(false); // no computation while the thumb is dragged
    sldJPGQuality->setGeometry(0, 60, 265, 28);

    picFrameTiff = makeFrame(picOptions, "picFrameTiff");
    makeLabel(picFrameTiff, "Compression", {0, 4});
    cboTIFFCompression = new QComboBox(picFrameTiff);
    cboTIFFCompression->setObjectName(QStringLiteral("cboTIFFCompression"));
    cboTIFFCompression->setGeometry(90, 0, 170, 24);

    picBottom = new QWidget(picOptions);
    picBottom->setObjectName(QStringLiteral("picBottom"));
    picBottom->resize(130, 80);
    cmdSave = new QPushButton(QStringLiteral("Save Optimized"), picBottom);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setGeometry(6, 6, 118, 28);
    cmdCancel = new QPushButton(QStringLiteral("Exit"), picBottom);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(6, 42, 118, 28);

    connect(cboFormat, &QComboBox::currentIndexChanged, this, [this] { cboFormat_Click(); });
    connect(cboColorFormat, &QComboBox::activated, this, [this] { cboColorFormat_Click(); });
    for (QRadioButton* option : optGIFCompression)
        connect(option, &QRadioButton::clicked, this, [this] { subOptimizePreview("gif"); });
    connect(chkGIFTransparent, &QCheckBox::clicked, this, [this] { subOptimizePreview("gif"); });
    connect(cmdGIFTransparentColor, &QPushButton::clicked, this,
            [this] { subChooseColor(cmdGIFTransparentColor, GifTransparentColor, "gif"); });
    connect(chkPNGTransparent, &QCheckBox::clicked, this, [this] { subOptimizePreview("png"); });
    connect(cmdPNGtransprentColor, &QPushButton::clicked, this,
            [this] { subChooseColor(cmdPNGtransprentColor, PngTransparentColor, "png"); });
    for (QRadioButton* option : optJPGEncoding)
        connect(option, &QRadioButton::clicked, this, [this] { subOptimizePreview("jpg"); });
    connect(cboTIFFCompression, &QComboBox::activated, this, [this] { subOptimizePreview("tif"); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Quality: every path ends at the slider's change, which alone computes.
    connect(sldJPGQuality, &QSlider::valueChanged, this, [this](int value) {
        txtJPGQualityD->setValue(value);
        subOptimizePreview("jpg");
    });
    connect(txtJPGQualityD, &QScrollBar::valueChanged, sldJPGQuality, &QSlider::setValue);
    connect(txtJPGQuality, &QLineEdit::editingFinished, this, [this] {
        modGenericFunctions::subClampValue(txtJPGQuality, kQualityMin, kQualityMax);
        const int value = txtJPGQuality->text().toInt();
        txtJPGQualityD->setValue(value);
        sldJPGQuality->setValue(value);
    });
}

void frmSaveAdvanced::subBuildStatusBar() {
    sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(false);
    for (const char* key : {"zoom", "resolution", "format", "size"}) {
        auto* panel = new QLabel(sb);
        panel->setObjectName(QString::fromLatin1(key));
        const bool wide = QLatin1String(key) == QLatin1String("size");
        if (!wide)
            panel->setMinimumWidth(90);
        sb->addWidget(panel, wide ? 1 : 0);
        sbPanels.insert(QString::fromLatin1(key), panel);
    }
    pbEncoding = new QProgressBar(sb);
    pbEncoding->setObjectName(QStringLiteral("pbEncoding"));
    pbEncoding->setRange(0, 0); // busy: an encoder tells no fraction done
    pbEncoding->setMaximumWidth(120);
    pbEncoding->hide();
    sb->addPermanentWidget(pbEncoding);
}

void frmSaveAdvanced::subSetStatus(const QString& key, const QString& text) {
    if (QLabel* panel = sbPanels.value(key))
        panel->setText(text);
}

void frmSaveAdvanced::subSetButtonColor(QPushButton* button, modConvert::OleColor color) {
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, modConvert::fncResolveOleColor(color));
    button->setPalette(palette);
    button->setStyleSheet(
        QStringLiteral("background-color: %1").arg(modConvert::fncResolveOleColor(color).name()));
}

void frmSaveAdvanced::subLoadSaveSettings(const QImage& picture) {
    mLoading = true;
    const auto& s = settings();
    resize(std::max<int>(s.FormWidth / kTwipsPerPixel, minimumWidth()),
           std::max<int>(s.FormHeight / kTwipsPerPixel, minimumHeight()));
    for (const char* text : modSaveAdvanced::kFormatTexts)
        cboFormat->addItem(QString::fromLatin1(text).toUpper());
    for (const char* text : {"None", "Packbits", "CCITT Group 4 Fax"})
        cboTIFFCompression->addItem(QString::fromLatin1(text));
    cboTIFFCompression->setCurrentIndex(std::clamp<int>(s.TIFF.Compression, 0, 2));
    // Every option control from the settings, so that storing writes back what was not touched.
    chkGIFTransparent->setChecked(s.GIF.Transparent != 0);
    GifTransparentColor = s.GIF.TransparentColor;
    subSetButtonColor(cmdGIFTransparentColor, GifTransparentColor);
    optGIFCompression[s.GIF.LZW ? 1 : 0]->setChecked(true);
    chkPNGTransparent->setChecked(s.PNG.Transparent != 0);
    PngTransparentColor = s.PNG.TransparentColor;
    subSetButtonColor(cmdPNGtransprentColor, PngTransparentColor);
    subShowQuality(s.JPG.Quality);
    optJPGEncoding[s.JPG.Progressive ? 1 : 0]->setChecked(true);

    ibOriginalBox.setBitmapHandle(picture);
    ibOptimizedBox.setBitmapHandle(picture);
    mnuPreview_Click(s.PreviewZoom == 1 ? 1 : 0);
    mLoading = false;
    // A damaged record's position outside the list opens on JPG.
    const int format =
        s.FormatIndex >= 0 && s.FormatIndex < modSaveAdvanced::kFormatCount ? s.FormatIndex : 2;
    const QSignalBlocker quiet(cboFormat);
    cboFormat->setCurrentIndex(format);
    cboFormat_Click();
}

void frmSaveAdvanced::subStoreSaveSettings() {
    auto& s = settings();
    // The size the window is opened at again: its own, without the frame the window manager adds.
    s.FormHeight = height() * kTwipsPerPixel;
    s.FormWidth = width() * kTwipsPerPixel;
    s.GIF.Transparent = chkGIFTransparent->isChecked() ? 1 : 0;
    s.GIF.TransparentColor = GifTransparentColor;
    s.GIF.LZW = optGIFCompression[0]->isChecked() ? 0 : 1;
    s.JPG.Quality = qint16(sldJPGQuality->value());
    s.JPG.Progressive = optJPGEncoding[0]->isChecked() ? 0 : 1;
    s.PNG.Transparent = chkPNGTransparent->isChecked() ? 1 : 0;
    s.PNG.TransparentColor = PngTransparentColor;
    s.TIFF.Compression = qint16(cboTIFFCompression->currentIndex());
    s.FormatIndex = qint16(cboFormat->currentIndex());
}

void frmSaveAdvanced::subFillColorFormats(const std::array<bool, 7>& offered) {
    cboColorFormat->clear();
    for (int i = 0; i < modSaveAdvanced::kDepthCount; ++i)
        if (offered[std::size_t(i)])
            cboColorFormat->addItem(QString::fromLatin1(modSaveAdvanced::kDepthEntries[i]));
    cboColorFormat->setCurrentIndex(-1);
}

void frmSaveAdvanced::subShowQuality(int quality) {
    quality = std::clamp(quality, kQualityMin, kQualityMax);
    txtJPGQuality->setText(QString::number(quality));
    txtJPGQualityD->setValue(quality);
    if (sldJPGQuality->value() == quality)
        emit sldJPGQuality->valueChanged(quality); // showing JPG always ends in a computation
    else
        sldJPGQuality->setValue(quality);
}

void frmSaveAdvanced::cboFormat_Click() {
    if (mLoading)
        return;
    const auto& s = settings();
    for (QWidget* frame : {picFrameGIF, picFrameJPG, picFramePNG, picFrameTiff})
        frame->hide();
    picColorDepth->show();
    const QString format = fncFormat();
    const auto offered = modSaveAdvanced::fncOfferedDepths(format);
    const auto selectDepth = [this](int position) {
        cboColorFormat->setCurrentIndex(
            position >= 0 && position < cboColorFormat->count() ? position : 0);
    };
    if (format == QLatin1String("gif")) {
        subFillColorFormats(offered);
        selectDepth(s.GIF.ColorFormat);
        chkGIFTransparent->setChecked(s.GIF.Transparent != 0);
        GifTransparentColor = s.GIF.TransparentColor;
        subSetButtonColor(cmdGIFTransparentColor, GifTransparentColor);
        optGIFCompression[s.GIF.LZW ? 1 : 0]->setChecked(true);
        picFrameGIF->show();
    } else if (format == QLatin1String("jpg")) {
        subFillColorFormats(offered);
        selectDepth(s.JPG.ColorFormat);
        optJPGEncoding[s.JPG.Progressive ? 1 : 0]->setChecked(true);
        picFrameJPG->show();
        subShowQuality(s.JPG.Quality); // ends in the computation
        return;
    } else if (format == QLatin1String("png")) {
        subFillColorFormats(offered);
        selectDepth(s.PNG.ColorFormat);
        chkPNGTransparent->setChecked(s.PNG.Transparent != 0);
        PngTransparentColor = s.PNG.TransparentColor;
        subSetButtonColor(cmdPNGtransprentColor, PngTransparentColor);
        picFramePNG->show();
    } else if (format == QLatin1String("tif")) {
        subFillColorFormats(offered);
        selectDepth(s.TIFF.ColorFormat);
        cboTIFFCompression->setCurrentIndex(std::clamp<int>(s.TIFF.Compression, 0, 2));
        picFrameTiff->show();
    } else if (format == QLatin1String("wbmp") || format == QLatin1String("psd")) {
        picColorDepth->hide();
    } else {
        subFillColorFormats(offered);
        selectDepth(s.BMPColorFormat);
    }
    subOptimizePreview(format);
}

void frmSaveAdvanced::cboColorFormat_Click() {
    auto& s = settings();
    const QString format = fncFormat();
    const qint32 position = cboColorFormat->currentIndex();
    if (format == QLatin1String("gif"))
        s.GIF.ColorFormat = position;
    else if (format == QLatin1String("jpg"))
        s.JPG.ColorFormat = position;
    else if (format == QLatin1String("png"))
        s.PNG.ColorFormat = position;
    else if (format == QLatin1String("tif"))
        s.TIFF.ColorFormat = position;
    else
        s.BMPColorFormat = qint16(position);
    subOptimizePreview(format);
}

void frmSaveAdvanced::subChooseColor(QPushButton* button, modConvert::OleColor& color,
                                     const QString& format) {
    modConvert::OleColor chosen = color;
    const bool confirmed = modResize::fncShowColorDialog(
        this, button, [&chosen](QWidget* owner, bool) -> std::pair<modConvert::OleColor, bool> {
            shell::ColorRequest request;
            request.owner = owner;
            request.initial = modConvert::fncResolveOleColor(chosen);
            const shell::ColorAnswer answer = shell::dialogs().chooseColor(request);
            if (!answer.accepted)
                return {chosen, true};
            chosen = modConvert::fncToOleColor(answer.color);
            return {chosen, false};
        });
    if (confirmed) {
        color = chosen;
        subSetButtonColor(button, color);
    }
    subOptimizePreview(format);
}

void frmSaveAdvanced::subOptimizePreview(const QString& formatText) {
    if (mLoading)
        return;
    // Every option of the format is taken explicitly for each encoding.
    modSaveAdvanced::EncodeOptions options;
    options.formatText = formatText;
    options.colorFormat =
        modSaveAdvanced::fncColorFormatCode(formatText, cboColorFormat->currentIndex());
    if (formatText == QLatin1String("gif")) {
        options.useLzw = optGIFCompression[1]->isChecked();
        options.transparent = chkGIFTransparent->isChecked();
        options.transparentColor = modConvert::fncResolveOleColor(GifTransparentColor).rgb();
    } else if (formatText == QLatin1String("jpg")) {
        options.jpegQuality = sldJPGQuality->value();
        options.jpegProgressive = optJPGEncoding[1]->isChecked();
    } else if (formatText == QLatin1String("png")) {
        options.transparent = chkPNGTransparent->isChecked();
        options.transparentColor = modConvert::fncResolveOleColor(PngTransparentColor).rgb();
    } else if (formatText == QLatin1String("tif")) {
        options.tiffCompression = cboTIFFCompression->currentIndex();
    }

    const quint64 generation = ++mGeneration;
    mEncoding = true;
    mEncoded.clear();
    subOfferSave();
    lblSize->setText(QStringLiteral("Encoding..."));
    lblSize->setToolTip({});
    lblSize->adjustSize();
    subSetStatus(QStringLiteral("format"), formatText.toUpper());
    subSetStatus(QStringLiteral("size"), QStringLiteral("Encoding..."));
    subArrangeViews();

    // One encoding at a time; one asked for earlier and not started yet is no longer wanted.
    static QThreadPool encoders;
    encoders.setMaxThreadCount(1);
    encoders.clear();
    const QPointer<frmSaveAdvanced> window(this);
    encoders.start(
        [window, generation, picture = ibOriginalBox.Picture(), metadata = mMetadata, options] {
            const modSaveAdvanced::EncodeResult result =
                modSaveAdvanced::fncEncode(picture, metadata, options);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [window, generation, result] {
                    if (window)
                        window->subShowEncoding(generation, result);
                },
                Qt::QueuedConnection);
        });
}

void frmSaveAdvanced::subShowEncoding(quint64 generation,
                                      const modSaveAdvanced::EncodeResult& result) {
    if (generation != mGeneration)
        return; // the user has changed the options since
    mEncoding = false;
    subOfferSave();
    mEncoded = result.bytes;
    const QString& failure = result.failure;
    ImageBox& box = ibOptimizedBox;
    // Never show a stale or unencoded picture as the result.
    if (!failure.isEmpty() || result.shown.isNull() || !box.setBitmapHandle(result.shown))
        box.ClearImage();

    const QString size = failure.isEmpty() ? modSaveAdvanced::fncSizeText(mEncoded.size())
                                           : QStringLiteral("Not encoded");
    lblSize->setText(size);
    lblSize->adjustSize();
    lblSize->setToolTip(failure.isEmpty() ? result.readBack : failure);
    subSetStatus(QStringLiteral("zoom"), modSaveAdvanced::fncZoomText(ibOriginalBox.Zoom()));
    subSetStatus(QStringLiteral("resolution"),
                 modConvert::fncSizeText(ibOriginalBox.ImageWidth(), ibOriginalBox.ImageHeight()));
    subSetStatus(QStringLiteral("size"), failure.isEmpty()
                                             ? QStringLiteral("Optimized size - ") + size
                                             : QStringLiteral("Encoding failed - ") + failure);
    box.Redraw();
    subArrangeViews();
}

void frmSaveAdvanced::subOfferSave() {
    const bool busy = mEncoding || mSaving;
    cmdSave->setEnabled(!busy);
    pbEncoding->setVisible(busy);
    if (busy)
        picContainerOptimized->setCursor(Qt::BusyCursor);
    else
        picContainerOptimized->unsetCursor();
}

void frmSaveAdvanced::cmdSave_Click() {
    if (mEncoding || mSaving)
        return; // offered again once the bytes to write are in, and the last save is written
    subStoreSaveSettings();
    const QString format = fncFormat();
    shell::FileRequest request;
    request.owner = this;
    request.title = QStringLiteral("Save Optimized image");
    request.filters = shell::fncQtFilters(modSaveAdvanced::fncSaveFilter(format));
    // The question about an existing file is asked about the name with its extension, the name
    // that is written.
    const shell::FileAnswer answer = shell::dialogs().askSaveFile(request);
    if (!answer.accepted || answer.fileName.isEmpty())
        return;
    const QString path = modSaveAdvanced::fncNameWithExtension(answer.fileName, format);
    if (mEncoded.isEmpty()) {
        subSaved(path, QStringLiteral("the picture could not be encoded in this format."));
        return;
    }
    // A large picture takes a while to write: the window answers meanwhile, and a closed window
    // still has its failure told.
    mSaving = true;
    subOfferSave();
    static QThreadPool writers;
    writers.setMaxThreadCount(1);
    const QPointer<frmSaveAdvanced> window(this);
    writers.start([window, path, bytes = mEncoded] {
        QString failure;
        wholewrite::replace(path, bytes, &failure);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window, path, failure] {
                if (window) {
                    window->subSaved(path, failure);
                } else if (!failure.isEmpty()) {
                    shell::fncMsgBox(fncNotSavedText(path, failure), shell::MsgButtons::OK,
                                     shell::MsgIcon::Exclamation, {}, nullptr);
                }
            },
            Qt::QueuedConnection);
    });
}

void frmSaveAdvanced::subSaved(const QString& path, const QString& failure) {
    mSaving = false;
    subOfferSave();
    if (!failure.isEmpty())
        shell::fncMsgBox(fncNotSavedText(path, failure), shell::MsgButtons::OK,
                         shell::MsgIcon::Exclamation, {}, this);
}

void frmSaveAdvanced::cmdCancel_Click() {
    subStoreSaveSettings();
    close();
}
