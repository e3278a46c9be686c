// The option panel of the watermark (merge) task: the merge image with its thumbnail, the
// placement, the transparent colour (typed in the dialog or picked from the thumbnail) and the
// transparency.
#include "ImageBox.h"
#include "ScreenPixels.h"
#include "TaskPanels.h"
#include "modCommonDialog.h"
#include "modConvert.h"
#include "modKindrel.h"
#include "modProcessTasks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The colour handed to LoadPic when the thumbnail is made.
constexpr modConvert::OleColor kWhite = 0x00FFFFFF;

// The placement code the engine takes, by item of the style list ("Single", "Centre", "Tile",
// "Wrap").
int mergeStyleCode(int listIndex) {
    // Example: list item 0 ("Single") gives code 1 and item 1 ("Centre") gives 0; an index outside
    // 0..3, such as -1 from an empty list, is clamped first, so -1 gives 1.
    static constexpr std::array<int, 4> kCodes{1, 0, 2, 3};
    return kCodes[std::clamp(listIndex, 0, 3)];
}

} // namespace

WatermarkPanel::WatermarkPanel(QWidget* parent)
    : TaskPanel(TaskType::Watermark, "picWatermark", parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(5);
    auto* top = new QHBoxLayout;
    picWatermarkImageContainer = new QFrame(this);
    picWatermarkImageContainer->setObjectName(QStringLiteral("picWatermarkImageContainer"));
    picWatermarkImageContainer->setFrameShape(QFrame::StyledPanel);
    // The thumbnail is loaded to fit this fixed box's contents, and subLoadWatermarkImage centres
    // it there.
    picWatermarkImageContainer->setFixedSize(80, 60);
    picWatermarkImage = new QLabel(picWatermarkImageContainer);
    picWatermarkImage->setObjectName(QStringLiteral("picWatermarkImage"));
    // Tracking makes moves arrive with no button held, and the filter routes the thumbnail's mouse
    // events through eventFilter, where the colour pick happens.
    picWatermarkImage->setMouseTracking(true);
    picWatermarkImage->installEventFilter(this);
    top->addWidget(picWatermarkImageContainer);
    auto* side = new QVBoxLayout;
    cmdSelectMerge = new QPushButton(QStringLiteral("Select Image"), this);
    cmdSelectMerge->setObjectName(QStringLiteral("cmdSelectMerge"));
    side->addWidget(cmdSelectMerge);
    lblWatermarkResolution = new QLabel(this);
    lblWatermarkResolution->setObjectName(QStringLiteral("lblWatermarkResolution"));
    side->addWidget(lblWatermarkResolution);
    side->addStretch(1);
    top->addLayout(side, 1);
    layout->addLayout(top);

    auto* style = new QHBoxLayout;
    style->addWidget(new QLabel(QStringLiteral("Style:"), this));
    cboMergeStyle = new QComboBox(this);
    cboMergeStyle->setObjectName(QStringLiteral("cboMergeStyle"));
    for (const char* item : taskpanels::kMergeStyles)
        cboMergeStyle->addItem(QString::fromLatin1(item));
    style->addWidget(cboMergeStyle, 1);
    layout->addLayout(style);
    location = fncMakeLocationPicker(this);
    layout->addWidget(location.picLocation);

    chkWatermarkTransparent = new QCheckBox(QStringLiteral("Transparent"), this);
    chkWatermarkTransparent->setObjectName(QStringLiteral("chkWatermarkTransparent"));
    layout->addWidget(chkWatermarkTransparent);
    picTransparentOptions = new QWidget(this);
    picTransparentOptions->setObjectName(QStringLiteral("picTransparentOptions"));
    auto* transparent = new QHBoxLayout(picTransparentOptions);
    transparent->setContentsMargins(16, 0, 0, 0);
    picWatermarkTransparentColor =
        new ColourButton("picWatermarkTransparentColor", QString(), picTransparentOptions);
    picWatermarkTransparentColor->setFixedWidth(48);
    picWatermarkTransparentColor->setToolTip(QStringLiteral("Choose the transparent colour"));
    transparent->addWidget(picWatermarkTransparentColor);
    chkWatermarkTransparentColor =
        new QCheckBox(QStringLiteral("Pick from image"), picTransparentOptions);
    chkWatermarkTransparentColor->setObjectName(QStringLiteral("chkWatermarkTransparentColor"));
    transparent->addWidget(chkWatermarkTransparentColor);
    transparent->addStretch(1);
    layout->addWidget(picTransparentOptions);

    // The slider and its value label come as a pair built from kTransparencySlider.
    const ValueSlider made = fncMakeSlider(taskpanels::kTransparencySlider, this);
    sldWatermarkTransparency = made.slider;
    lblWatermarkTransparency = made.value;
    lblWatermarkTransparency->setObjectName(QStringLiteral("lblWatermarkTransparency"));
    auto* amount = new QHBoxLayout;
    amount->addWidget(new QLabel(QStringLiteral("Transparency:"), this));
    amount->addWidget(lblWatermarkTransparency);
    amount->addStretch(1);
    layout->addLayout(amount);
    layout->addWidget(sldWatermarkTransparency);
    layout->addStretch(1);

    connect(cmdSelectMerge, &QPushButton::clicked, this, &WatermarkPanel::cmdSelectMerge_Click);
    // A new style clears the pick box and shows the point picker only for item 0, the style placed
    // at a point.
    connect(cboMergeStyle, &QComboBox::currentIndexChanged, this, [this](int index) {
        location.chkSelectLocation->setChecked(false);
        location.picLocation->setVisible(index == 0);
        // Another placement is another task: Confirm must not keep the last preview's.
        Q_EMIT markChanged();
    });
    connect(chkWatermarkTransparent, &QCheckBox::toggled, this, [this](bool on) {
        picTransparentOptions->setVisible(on);
        Q_EMIT markChanged();
    });
    // Ticking arms the pick; eventFilter disarms it and unticks the box when the mouse is released
    // over the thumbnail.
    connect(chkWatermarkTransparentColor, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            mPickMergeColour = true;
    });
    connect(picWatermarkTransparentColor, &ColourButton::chosen, this, &TaskPanel::markChanged);
    connect(sldWatermarkTransparency, &QSlider::valueChanged, this, &TaskPanel::markChanged);
}

void WatermarkPanel::cmdSelectMerge_Click() {
    // The open dialog is driven through modCommonDialog's shared fields, which are all set before
    // ShowOpen.
    modCommonDialog::cdDialogTitle = QStringLiteral("Load Image for Merging");
    // Cleared first, so a name found afterwards was filled in by this dialog, not left over from
    // an earlier one.
    modCommonDialog::cdFileName.clear();
    modCommonDialog::cdFlags = 5;
    modCommonDialog::cdFilter = QStringLiteral(
        "All Image Files|*.bmp;*.jpg;*.jpeg;*.pcx;*.png;*.gif;*.wbm;*.wbmp;*.psd;*.tif;*.tiff"
        "|Bitmap Files (*.bmp)|*.bmp|JPEG Files (*.jpg, *.jpeg)|*.jpg;*.jpeg"
        "|PCX Files (*.pcx)|*.pcx|PNG Files (*.png)|*.png"
        "|GIF Files (*.gif)|*.gif"
        "|Wireless Bitmap Files (*.wbm, *.wbmp)|*.wbm;*.wbmp"
        "|Adobe Photoshop Files (*.psd)|*.psd"
        "|TIFF Files (*.tif, *.tiff)|*.tif;*.tiff");
    modCommonDialog::cdOwner = fncContext().owner;
    modCommonDialog::ShowOpen();
    if (!modCommonDialog::cdFileName.isEmpty()) {
        mMergeImagePath = modCommonDialog::cdFileName;
        // The choice also goes into the stored options when the panel has them.
        if (options)
            options->Watermark.ImageFile = mMergeImagePath;
    }
    // Runs whether or not a file was chosen, so the thumbnail is reloaded from the current path
    // and markChanged fires either way.
    subLoadWatermarkImage(mMergeImagePath);
}

void WatermarkPanel::subLoadWatermarkImage(const QString& path) {
    // An empty path gives a null picture: no pixmap, a zero size and a blank resolution label.
    mMergeImagePath = path;
    int width = 0;
    int height = 0;
    const QSize box = picWatermarkImageContainer->contentsRect().size();
    const QImage picture = path.isEmpty()
                               ? QImage()
                               : modKindrel::LoadPic(path, LoadMode::Box, box.width(), box.height(),
                                                     kWhite, width, height);
    picWatermarkImage->setPixmap(QPixmap::fromImage(picture));
    // The tag keeps the path shown; subSave writes it back, and fncLoad reads it to tell whether a
    // picture is already loaded.
    picWatermarkImage->setProperty("tag", path);
    picWatermarkImage->resize(picture.isNull() ? QSize() : picture.size());
    // width and height come back from LoadPic through its reference parameters and are shown here.
    lblWatermarkResolution->setText(picture.isNull() ? QString()
                                                     : modConvert::fncSizeText(width, height));
    // Centred in its container.
    const QRect inside = picWatermarkImageContainer->contentsRect();
    // Example: contents of 78x58 at (1, 1) and a 78x40 thumbnail put the thumbnail's corner at (1,
    // 10).
    picWatermarkImage->move(inside.x() + (inside.width() - picWatermarkImage->width()) / 2,
                            inside.y() + (inside.height() - picWatermarkImage->height()) / 2);
    Q_EMIT markChanged();
}

bool WatermarkPanel::eventFilter(QObject* watched, QEvent* event) {
    // Only the thumbnail, and only while a pick is armed, gets the picking behaviour; everything
    // else goes straight to the base filter.
    if (watched != picWatermarkImage || !mPickMergeColour)
        return TaskPanel::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The pointer's position is turned into a pixel of the pixmap, taking the device pixel
        // ratio into account.
        const QPoint at = screenpixels::fncPixelUnderPointer(
            screenpixels::fncUnroundedPosition(mouse->position(), mouse->scenePosition()),
            picWatermarkImage->devicePixelRatioF());
        const QImage picture = picWatermarkImage->pixmap().toImage();
        const modConvert::OleColor before = picWatermarkTransparentColor->fncColour();
        // A pointer over the label but outside the picture leaves the colour as it was.
        if (picture.rect().contains(at))
            picWatermarkTransparentColor->subSetColour(
                modConvert::fncToOleColor(QColor(picture.pixel(at))));
        // A colour picked is an option changed, as one chosen in the dialog is.
        if (picWatermarkTransparentColor->fncColour() != before)
            Q_EMIT markChanged();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Releasing the button ends the pick and clears its box; the colour last read on a move
        // stays.
        mPickMergeColour = false;
        chkWatermarkTransparentColor->setChecked(false);
    }
    // Every event is passed on, so the thumbnail still receives the mouse.
    return TaskPanel::eventFilter(watched, event);
}

LoadMark WatermarkPanel::fncLoad(const setup::TaskOptionSettings& o, const PanelContext&) {
    const setup::WatermarkOptions& w = o.Watermark;
    // A stored style outside 0..3 is clamped into the list.
    cboMergeStyle->setCurrentIndex(std::clamp<int>(w.MergeStyle, 0, 3));
    location.picLocation->setVisible(cboMergeStyle->currentIndex() == 0);
    sldWatermarkTransparency->setValue(w.Transparency);
    chkWatermarkTransparent->setChecked(w.Transparent != 0);
    picTransparentOptions->setVisible(chkWatermarkTransparent->isChecked());
    picWatermarkTransparentColor->subSetColour(w.TransparentColor);
    const bool exists = !w.ImageFile.isEmpty() && QFileInfo(w.ImageFile).isFile();
    // The file is loaded only when it exists and no thumbnail has been loaded yet, so one chosen
    // during this session is kept.
    if (exists && picWatermarkImage->property("tag").toString().isEmpty())
        subLoadWatermarkImage(w.ImageFile);
    // Changed only when the stored merge file exists; otherwise Leave.
    return exists ? LoadMark::Changed : LoadMark::Leave;
}

void WatermarkPanel::subSave(setup::TaskOptionSettings& o) const {
    setup::WatermarkOptions& w = o.Watermark;
    w.MergeStyle = qint16(cboMergeStyle->currentIndex());
    w.Transparency = qint16(sldWatermarkTransparency->value());
    w.Transparent = chkWatermarkTransparent->isChecked() ? 1 : 0;
    w.TransparentColor = picWatermarkTransparentColor->fncColour();
    // The path saved is the one last loaded into the thumbnail, empty when there is none.
    w.ImageFile = picWatermarkImage->property("tag").toString();
}

bool WatermarkPanel::fncPreviewAvailable() const {
    // Only item 0, the point placement, needs a point before a preview.
    return cboMergeStyle->currentIndex() != 0 || location.picked.has_value();
}

std::optional<TaskRecord> WatermarkPanel::fncRecord(const PanelContext& c) const {
    const int code = mergeStyleCode(cboMergeStyle->currentIndex());
    const bool single = code == int(MergeStyleCode::AtPoint);
    // No record for the point placement until a point is picked.
    if (single && !location.picked)
        return std::nullopt;
    QPoint at = location.picked.value_or(QPoint());
    // Picked on the preview as shown: in image pixels whenever the preview is scaled.
    if (single && c.view.width() > 0 && c.view.height() > 0 && c.view != c.image)
        at = QPoint(
            modConvert::fncRoundClamped(double(c.image.width()) / c.view.width() * at.x()),
            modConvert::fncRoundClamped(double(c.image.height()) / c.view.height() * at.y()));
    auto truth = [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); };
    // The point is written y first, then x.
    TaskRecord record = fncMakeRecord(
        {truth(chkWatermarkTransparent->isChecked()),
         QString::number(sldWatermarkTransparency->value()), QString::number(code), mMergeImagePath,
         QString::number(qint32(picWatermarkTransparentColor->fncColour())),
         QString::number(at.y()), QString::number(at.x()), truth(c.previewFitted)});
    // The point keeps its share of every photo: the row keeps the size of the picture it was
    // picked on.
    if (single)
        record.p[8] = modProcessTasks::fncPickedOnSizeText(c.image);
    return record;
}
