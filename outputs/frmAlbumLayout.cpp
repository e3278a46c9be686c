// frmAlbum: the controls and their placement.
#include "AlbumPictures.h"
#include "NumberSpinBox.h"
#include "frmAlbum.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace {

enum class ToolPicture { New, Open, Save, Remove };

// The tool-bar pictures: black line drawings on white, as picture buttons show them.
QPixmap toolPicture(ToolPicture kind) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    switch (kind) {
    case ToolPicture::New:
        p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
        p.drawLine(10, 1, 10, 4);
        p.drawLine(10, 4, 13, 4);
        break;
    case ToolPicture::Open:
        p.drawPolygon(QPolygon({{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 13}, {1, 13}}));
        p.drawLine(1, 7, 14, 7);
        break;
    case ToolPicture::Save:
        p.drawRect(1, 1, 13, 13);
        p.drawRect(4, 1, 7, 4);
        p.drawRect(3, 9, 9, 5);
        break;
    case ToolPicture::Remove:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    }
    return pixmap;
}

QLabel* pictureHolder(QWidget* parent, ToolPicture kind) {
    auto* label = new QLabel(parent);
    label->setPixmap(toolPicture(kind));
    label->hide();
    return label;
}

// A picture option shows its gradient as a small swatch.
QRadioButton* pictureOption(const QString& resourceName, QWidget* parent) {
    auto* option = new QRadioButton(parent);
    const QImage strip = albumpictures::fncPicture(resourceName);
    if (!strip.isNull()) {
        // A page strip changes over its first few hundred pixels only; show that part.
        const QImage swatch = strip.copy(0, 0, 1, std::min(strip.height(), 600))
                                  .scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        option->setIcon(QPixmap::fromImage(swatch));
        option->setIconSize(QSize(24, 24));
    }
    option->setToolTip(resourceName);
    return option;
}

QPushButton* colourButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoFillBackground(true);
    button->setMinimumWidth(60);
    return button;
}

// A number box with its spin at the left of its row.
QHBoxLayout* numberBox(QWidget* parent, QLineEdit*& box, QScrollBar*& spin, NumberSpinRule rule) {
    rule.boxWidth = 44;
    auto* number = new NumberSpinBox(rule, parent);
    box = number->box();
    spin = number->spin();
    auto* row = new QHBoxLayout;
    row->addWidget(number);
    row->addStretch(1);
    return row;
}

} // namespace

void frmAlbum::subBuildLayout() {
    auto* titleRow = new QHBoxLayout;
    TAlbumTitle = new QLineEdit(this);
    titleRow->addWidget(new QLabel(QStringLiteral("Project Title"), this));
    titleRow->addWidget(TAlbumTitle, 1);

    auto* thumbnails = new QGroupBox(QStringLiteral("Thumbnails"), this);
    auto* thumbGrid = new QGridLayout(thumbnails);
    chkResample = new QCheckBox(QStringLiteral("Resample"), thumbnails);
    CShowFileName = new QCheckBox(QStringLiteral("Show File Name"), thumbnails);
    CShowImageResolution = new QCheckBox(QStringLiteral("Show Image Resolution"), thumbnails);
    thumbGrid->addWidget(chkResample, 0, 0, 1, 2);
    thumbGrid->addWidget(CShowFileName, 1, 0, 1, 2);
    thumbGrid->addWidget(CShowImageResolution, 2, 0, 1, 2);
    thumbGrid->addWidget(new QLabel(QStringLiteral("Width"), thumbnails), 3, 0);
    thumbGrid->addLayout(numberBox(thumbnails, TThumbnailWidth, TThumbnailWidthD,
                                   {"TThumbnailWidth", "TThumbnailWidthD", 30, 300, "80"}),
                         3, 1);
    thumbGrid->addWidget(new QLabel(QStringLiteral("Height"), thumbnails), 4, 0);
    thumbGrid->addLayout(numberBox(thumbnails, TthumbnailHeight, TthumbnailHeightD,
                                   {"TthumbnailHeight", "TthumbnailHeightD", 30, 300, "80"}),
                         4, 1);
    thumbGrid->addWidget(new QLabel(QStringLiteral("Thumbnails Per Row:"), thumbnails), 5, 0);
    thumbGrid->addLayout(numberBox(thumbnails, TPicturesPerRow, TPicturesPerRowD,
                                   {"TPicturesPerRow", "TPicturesPerRowD", 2, 8, "8", {}, 1}),
                         5, 1);

    auto* border = new QGroupBox(QStringLiteral("Border"), this);
    auto* borderGrid = new QGridLayout(border);
    BorderColor = colourButton(QStringLiteral("Border Color"), border);
    borderGrid->addWidget(BorderColor, 0, 0, 1, 2);
    borderGrid->addWidget(new QLabel(QStringLiteral("Size"), border), 1, 0);
    borderGrid->addLayout(numberBox(border, TBorderSize, TBorderSizeD,
                                    {"TBorderSize", "TBorderSizeD", 0, 8, "8", {}, 1}),
                          1, 1);

    auto* page = new QGroupBox(QStringLiteral("Page Background"), this);
    auto* pageLayout = new QVBoxLayout(page);
    optPageStyle[0] = new QRadioButton(QStringLiteral("Gradient"), page);
    optPageStyle[1] = new QRadioButton(QStringLiteral("Plain color"), page);
    auto* pageStyles = new QHBoxLayout;
    pageStyles->addWidget(optPageStyle[0]);
    pageStyles->addWidget(optPageStyle[1]);
    pageLayout->addLayout(pageStyles);
    picPageImage = new QWidget(page);
    auto* pageImages = new QHBoxLayout(picPageImage);
    pageImages->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 5; ++i) {
        optPageImage[i] = pictureOption(albumpictures::fncPagePictureName(i), picPageImage);
        pageImages->addWidget(optPageImage[i]);
    }
    picPageColor = new QWidget(page);
    auto* pageColor = new QHBoxLayout(picPageColor);
    pageColor->setContentsMargins(0, 0, 0, 0);
    AlbumBackground = colourButton(QString(), picPageColor);
    pageColor->addWidget(new QLabel(QStringLiteral("Specify a background color"), picPageColor));
    pageColor->addWidget(AlbumBackground);
    pageLayout->addWidget(picPageImage);
    pageLayout->addWidget(picPageColor);

    auto* container = new QGroupBox(QStringLiteral("Thumbnail container background"), this);
    auto* containerLayout = new QVBoxLayout(container);
    auto* containerStyles = new QHBoxLayout;
    const char* styles[] = {"Gradient", "Transparent", "Color"};
    for (int i = 0; i < 3; ++i) {
        optContainerBackground[i] = new QRadioButton(QString::fromLatin1(styles[i]), container);
        containerStyles->addWidget(optContainerBackground[i]);
    }
    containerLayout->addLayout(containerStyles);
    picContainerBackgroundImage = new QWidget(container);
    auto* cellImages = new QHBoxLayout(picContainerBackgroundImage);
    cellImages->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 5; ++i) {
        optContainerImage[i] =
            pictureOption(albumpictures::fncCellPictureName(i), picContainerBackgroundImage);
        cellImages->addWidget(optContainerImage[i]);
    }
    picContainerBackgroundColor = new QWidget(container);
    auto* cellColor = new QHBoxLayout(picContainerBackgroundColor);
    cellColor->setContentsMargins(0, 0, 0, 0);
    cmdContainerBackground = colourButton(QString(), picContainerBackgroundColor);
    cellColor->addWidget(
        new QLabel(QStringLiteral("Specify a background color"), picContainerBackgroundColor));
    cellColor->addWidget(cmdContainerBackground);
    containerLayout->addWidget(picContainerBackgroundImage);
    containerLayout->addWidget(picContainerBackgroundColor);

    auto* cellBorder = new QGroupBox(QStringLiteral("Container Border"), this);
    auto* cellBorderRow = new QHBoxLayout(cellBorder);
    cellBorderRow->addWidget(new QLabel(QStringLiteral("Size"), cellBorder));
    cellBorderRow->addLayout(numberBox(cellBorder, TableBorderSize, TableBorderSizeD,
                                       {"TableBorderSize", "TableBorderSizeD", 0, 8, "8", {}, 1}));
    CellBorderColor = colourButton(QStringLiteral("color"), cellBorder);
    cellBorderRow->addWidget(CellBorderColor);

    auto* font = new QGroupBox(QStringLiteral("Font"), this);
    auto* fontGrid = new QGridLayout(font);
    cboFonts = new QComboBox(font);
    cboFonts->setEditable(true);
    cboFonts->setInsertPolicy(QComboBox::NoInsert);
    cboFontSize = new QComboBox(font);
    cmdFontColor = colourButton(QStringLiteral("Forecolor"), font);
    fontGrid->addWidget(new QLabel(QStringLiteral("Family"), font), 0, 0);
    fontGrid->addWidget(cboFonts, 0, 1);
    fontGrid->addWidget(new QLabel(QStringLiteral("Size"), font), 1, 0);
    fontGrid->addWidget(cboFontSize, 1, 1);
    fontGrid->addWidget(cmdFontColor, 2, 1);

    auto* metadata = new QGroupBox(QStringLiteral("Insert Metadata"), this);
    auto* metadataLayout = new QVBoxLayout(metadata);
    auto* tools = new QHBoxLayout;
    cmdNew = new QPushButton(metadata);
    cmdOpen = new QPushButton(metadata);
    cmdSave = new QPushButton(metadata);
    cmdRemove = new QPushButton(metadata);
    cmdNew->setToolTip(QStringLiteral("Make a new metadata basket"));
    cmdOpen->setToolTip(QStringLiteral("Open an existing metadata basket (*.mbf)"));
    cmdSave->setToolTip(QStringLiteral("Save the metadata basket to file (*.mbf)"));
    cmdRemove->setToolTip(QStringLiteral("Remove the selected basket item"));
    pcmdNew = pictureHolder(metadata, ToolPicture::New);
    pcmdOpen = pictureHolder(metadata, ToolPicture::Open);
    pcmdSave = pictureHolder(metadata, ToolPicture::Save);
    pcmdRemove = pictureHolder(metadata, ToolPicture::Remove);
    for (QPushButton* b : {cmdNew, cmdOpen, cmdSave, cmdRemove}) {
        b->setFixedSize(26, 24);
        tools->addWidget(b);
    }
    tools->addStretch(1);
    lstMetadata = new QListView(metadata);
    lstMetadata->setModel(&lstMetadataModel);
    lstMetadata->setSelectionMode(QAbstractItemView::SingleSelection);
    lstMetadata->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* hint = new QLabel(
        QStringLiteral("These will be inserted to individual page of the image."), metadata);
    hint->setWordWrap(true);
    cmdMetadataFontColor = colourButton(QStringLiteral("Forecolor"), metadata);
    cmdChooseMetadata = new QPushButton(QStringLiteral("Choose .."), metadata);
    auto* metadataButtons = new QHBoxLayout;
    metadataButtons->addWidget(cmdMetadataFontColor);
    metadataButtons->addWidget(cmdChooseMetadata);
    metadataLayout->addLayout(tools);
    metadataLayout->addWidget(lstMetadata, 1);
    metadataLayout->addWidget(hint);
    metadataLayout->addLayout(metadataButtons);

    auto* where =
        new QGroupBox(QStringLiteral("Specify a folder location to place your album"), this);
    auto* whereRow = new QHBoxLayout(where);
    // The folder is typed or chosen with " ..."; Generate checks it.
    txtFolder = new QLineEdit(where);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    cmdFolder = new QPushButton(QStringLiteral(" ..."), where);
    whereRow->addWidget(new QLabel(QStringLiteral("Folder Path"), where));
    whereRow->addWidget(txtFolder, 1);
    whereRow->addWidget(cmdFolder);

    auto* result = new QGroupBox(QStringLiteral("Resulting Image"), this);
    auto* resultGrid = new QGridLayout(result);
    sldQuality = new QSlider(Qt::Horizontal, result);
    sldQuality->setRange(1, 100);
    sldQuality->setSingleStep(1);
    sldQuality->setPageStep(5);
    sldQuality->setTickInterval(1);
    sldQuality->setTickPosition(QSlider::TicksBelow);
    lblJPGQuality = new QLabel(result);
    lblJPGQuality->setMinimumWidth(28);
    chkJPGProgressive = new QCheckBox(QStringLiteral("Progressive"), result);
    chkProcessTaskBasket = new QCheckBox(QStringLiteral("Process task basket"), result);
    chkOpenWhenOver = new QCheckBox(QStringLiteral("View the web album when done"), result);
    resultGrid->addWidget(new QLabel(QStringLiteral("Image Quality :"), result), 0, 0);
    resultGrid->addWidget(sldQuality, 0, 1);
    resultGrid->addWidget(lblJPGQuality, 0, 2);
    resultGrid->addWidget(chkJPGProgressive, 1, 0, 1, 3);
    resultGrid->addWidget(chkProcessTaskBasket, 2, 0, 1, 3);
    resultGrid->addWidget(chkOpenWhenOver, 3, 0, 1, 3);

    cmdGenerate = new QPushButton(QStringLiteral("Generate"), this);
    cmdGenerate->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdGenerate);
    buttons->addWidget(cmdCancel);

    auto* left = new QVBoxLayout;
    left->addWidget(thumbnails);
    left->addWidget(border);
    left->addWidget(cellBorder);
    left->addWidget(font);
    auto* middle = new QVBoxLayout;
    middle->addWidget(page);
    middle->addWidget(container);
    middle->addWidget(result);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addWidget(metadata, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(titleRow);
    layout->addLayout(columns, 1);
    layout->addWidget(where);
    layout->addLayout(buttons);
}
