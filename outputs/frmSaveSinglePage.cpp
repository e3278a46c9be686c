#include "frmSaveSinglePage.h"

#include "BatchSaveOptions.h"
#include "BoxEventFilters.h"
#include "DialogService.h"
#include "NumberSpinBox.h"
#include "modBrowseForFolder.h"
#include "modCommonDialog.h"
#include "modFileSystem.h"
#include "modINI.h"
#include "modTextBoxWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <functional>

namespace {

using namespace batchsaveoptions;

setup::BatchSaveSettings& record() {
    return modINI::gSetup.BatchSaveSettings;
}

void fileNameBox(QWidget* box) {
    filterKeys(box, [](int& code) { modFileSystem::subFileNameKeyFilter(code); });
}

QComboBox* editableCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

void fillList(QComboBox* combo, const QStringList& entries, const QString& text) {
    combo->clear();
    combo->addItems(entries);
    combo->setCurrentText(text);
}

} // namespace

frmSaveSinglePage::frmSaveSinglePage(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Save images to JPEG format in batch"));
    setModal(true);
    subBuildLayout();
    subConnect();
    subSetUp();
}

void frmSaveSinglePage::subBuildLayout() {
    auto* depthFrame = new QGroupBox(QStringLiteral("Color Depth"), this);
    auto* depthLayout = new QVBoxLayout(depthFrame);
    optJPEGDepth[0] = new QRadioButton(QStringLiteral("24 bit True Color"), depthFrame);
    optJPEGDepth[1] = new QRadioButton(QStringLiteral("8 bit Grayscale"), depthFrame);
    for (QRadioButton* option : optJPEGDepth)
        depthLayout->addWidget(option);

    auto* jpegFrame = new QGroupBox(QStringLiteral("JPEG Options"), this);
    auto* jpegLayout = new QGridLayout(jpegFrame);
    sldJPGQuality = new QSlider(Qt::Horizontal, jpegFrame);
    sldJPGQuality->setRange(kQualityMinimum, kQualityMaximum);
    sldJPGQuality->setSingleStep(1);
    sldJPGQuality->setPageStep(5);
    auto* quality = new NumberSpinBox(
        {"tJPGQuality", "tJPGQualityD", kQualityMinimum, kQualityMaximum, kQualityWhenEmpty, {}, 3},
        jpegFrame);
    tJPGQuality = quality->box();
    tJPGQualityD = quality->spin();
    chkJPGProgressive = new QCheckBox(QStringLiteral("Progressive"), jpegFrame);
    jpegLayout->addWidget(new QLabel(QStringLiteral("Quality"), jpegFrame), 0, 0);
    jpegLayout->addWidget(new QLabel(QStringLiteral("0"), jpegFrame), 0, 1);
    jpegLayout->addWidget(sldJPGQuality, 0, 2);
    jpegLayout->addWidget(new QLabel(QStringLiteral("100"), jpegFrame), 0, 3);
    jpegLayout->addWidget(quality, 0, 4);
    jpegLayout->addWidget(chkJPGProgressive, 1, 0, 1, 5);

    auto* importFrame =
        new QGroupBox(QStringLiteral("Import Metadata EXIF/IPTC to all output files "), this);
    auto* importLayout = new QGridLayout(importFrame);
    chkImportEXIF = new QCheckBox(QStringLiteral("Import a .XIFF (EXIF file info)"), importFrame);
    txtImportEXIF = new QLineEdit(importFrame);
    cmdImportEXIF = new QPushButton(QStringLiteral("Browse"), importFrame);
    chkImportIPTC = new QCheckBox(QStringLiteral("Import a .FFO (IPTC file info)"), importFrame);
    txtImportIPTC = new QLineEdit(importFrame);
    cmdImportIPTC = new QPushButton(QStringLiteral("Browse"), importFrame);
    for (QLineEdit* path : {txtImportEXIF, txtImportIPTC}) {
        // Only Browse fills a template's path: the box shows it on the dialog's own face, so it
        // does not look like a box to type into.
        path->setReadOnly(true);
        QPalette face = path->palette();
        face.setColor(QPalette::Base, face.color(QPalette::Window));
        path->setPalette(face);
    }
    importLayout->addWidget(chkImportEXIF, 0, 0, 1, 2);
    importLayout->addWidget(txtImportEXIF, 1, 0);
    importLayout->addWidget(cmdImportEXIF, 1, 1);
    importLayout->addWidget(chkImportIPTC, 2, 0, 1, 2);
    importLayout->addWidget(txtImportIPTC, 3, 0);
    importLayout->addWidget(cmdImportIPTC, 3, 1);

    auto* destinationFrame = new QGroupBox(QStringLiteral("Destination Folder"), this);
    auto* destinationLayout = new QGridLayout(destinationFrame);
    optDestinationFolder[0] = new QRadioButton(
        QStringLiteral("Place the output files to the source folder"), destinationFrame);
    optDestinationFolder[1] = new QRadioButton(
        QStringLiteral("Place the output files to the following folder"), destinationFrame);
    // The folder is typed or chosen with Browse; Save checks it.
    txtDestinationFolder = new QLineEdit(destinationFrame);
    cmdBrowseFolder = new QPushButton(QStringLiteral("Browse"), destinationFrame);
    chkOverwrite = new QCheckBox(QStringLiteral("Overwrite existing files"), destinationFrame);
    destinationLayout->addWidget(optDestinationFolder[0], 0, 0, 1, 2);
    destinationLayout->addWidget(optDestinationFolder[1], 1, 0, 1, 2);
    destinationLayout->addWidget(txtDestinationFolder, 2, 0);
    destinationLayout->addWidget(cmdBrowseFolder, 2, 1);
    destinationLayout->addWidget(chkOverwrite, 3, 0, 1, 2);

    chkProcessEditingList = new QCheckBox(QStringLiteral("Process task basket"), this);

    auto* nameFrame = new QGroupBox(QStringLiteral("File name"), this);
    auto* nameLayout = new QGridLayout(nameFrame);
    OptName[0] = new QRadioButton(
        QStringLiteral("Retain the original filename (extension will differ)"), nameFrame);
    OptName[1] = new QRadioButton(QStringLiteral("Hybrid"), nameFrame);
    OptName[2] = new QRadioButton(QStringLiteral("Generic "), nameFrame);
    cboRenamePrefix = editableCombo(nameFrame);
    cboSeparator1 = editableCombo(nameFrame);
    cboSeparator2 = editableCombo(nameFrame);
    cboRenameSuffix = editableCombo(nameFrame);
    txtRenameGeneric = new QLineEdit(nameFrame);
    cboRenameGeneric = editableCombo(nameFrame);
    auto label = [nameFrame](const char* text) {
        return new QLabel(QString::fromLatin1(text), nameFrame);
    };
    nameLayout->addWidget(OptName[0], 0, 0, 1, 5);
    nameLayout->addWidget(label("Eg. sample.jpg"), 1, 0, 1, 5);
    nameLayout->addWidget(OptName[1], 2, 0, 1, 5);
    nameLayout->addWidget(label("Prefix"), 3, 0);
    nameLayout->addWidget(label("Separator"), 3, 1);
    nameLayout->addWidget(label("Separator"), 3, 3);
    nameLayout->addWidget(label("Postfix"), 3, 4);
    nameLayout->addWidget(cboRenamePrefix, 4, 0);
    nameLayout->addWidget(cboSeparator1, 4, 1);
    nameLayout->addWidget(label("Original filename"), 4, 2);
    nameLayout->addWidget(cboSeparator2, 4, 3);
    nameLayout->addWidget(cboRenameSuffix, 4, 4);
    nameLayout->addWidget(label("Eg. Prefix_sample_Postfix.jpg"), 5, 0, 1, 5);
    nameLayout->addWidget(OptName[2], 6, 0, 1, 5);
    nameLayout->addWidget(label("Specify a generic name"), 7, 0, 1, 2);
    nameLayout->addWidget(label("Count (identity token)"), 7, 2, 1, 3);
    nameLayout->addWidget(txtRenameGeneric, 8, 0, 1, 2);
    nameLayout->addWidget(cboRenameGeneric, 8, 2, 1, 3);
    nameLayout->addWidget(label("Eg. Sample1.jpg"), 9, 0, 1, 5);

    cmdStarConversion = new QPushButton(QStringLiteral("Save"), this);
    cmdStarConversion->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("E&xit"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkProcessEditingList);
    buttons->addStretch();
    buttons->addWidget(cmdStarConversion);
    buttons->addWidget(cmdCancel);

    auto* left = new QVBoxLayout;
    left->addWidget(depthFrame);
    left->addWidget(jpegFrame);
    left->addWidget(importFrame);
    left->addWidget(destinationFrame);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(nameFrame, 0, Qt::AlignTop);
    auto* main = new QVBoxLayout(this);
    main->addLayout(columns);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);
}

void frmSaveSinglePage::subConnect() {
    for (int i = 0; i < int(OptName.size()); ++i)
        connect(OptName[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                OptName_Click(i);
        });
    for (int i = 0; i < int(optDestinationFolder.size()); ++i)
        connect(optDestinationFolder[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optDestinationFolder_Click(i);
        });
    connect(chkImportEXIF, &QCheckBox::toggled, this, [this](bool on) {
        txtImportEXIF->setVisible(on);
        cmdImportEXIF->setVisible(on);
    });
    connect(chkImportIPTC, &QCheckBox::toggled, this, [this](bool on) {
        txtImportIPTC->setVisible(on);
        cmdImportIPTC->setVisible(on);
    });

    // Quality: slider, text and spin bar show one value; only the slider's is stored.
    connect(sldJPGQuality, &QSlider::valueChanged, tJPGQualityD, &QScrollBar::setValue);
    connect(tJPGQualityD, &QScrollBar::valueChanged, sldJPGQuality, &QSlider::setValue);

    for (QComboBox* combo : {cboRenamePrefix, cboRenameSuffix, cboSeparator1, cboSeparator2})
        fileNameBox(combo);
    fileNameBox(txtRenameGeneric);
    filterKeys(cboRenameGeneric, [](int& code) { modGenericFunctions::subNumericKeyPress(code); });
    new FocusOutHook(cboRenameGeneric, [this] {
        cboRenameGeneric->setCurrentText(fncClampCounter(cboRenameGeneric->currentText()));
    });

    connect(cmdStarConversion, &QPushButton::clicked, this, [this] { cmdStarConversion_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdImportEXIF, &QPushButton::clicked, this, [this] { cmdImportEXIF_Click(); });
    connect(cmdImportIPTC, &QPushButton::clicked, this, [this] { cmdImportIPTC_Click(); });
    connect(cmdBrowseFolder, &QPushButton::clicked, this, [this] { cmdBrowseFolder_Click(); });
}

void frmSaveSinglePage::subSetUp() {
    setup::BatchSaveSettings& settings = record();
    // Nothing may start from this opening unless its own Save passes.
    settings.Proceed = false;
    const BatchSaveForm form = fncFormFromRecord(settings);

    sldJPGQuality->setValue(form.quality);
    tJPGQuality->setText(QString::number(form.quality));
    tJPGQualityD->setValue(form.quality);
    chkJPGProgressive->setChecked(form.progressive);
    optJPEGDepth[form.grayscale ? 1 : 0]->setChecked(true);

    if (form.namingMode >= 0 && form.namingMode < int(OptName.size()))
        OptName[form.namingMode]->setChecked(true);

    fillList(cboRenamePrefix, fncNamingTokens(), form.prefix);
    fillList(cboRenameSuffix, fncNamingTokens(), form.suffix);
    fillList(cboSeparator1, fncSeparators(), form.separator1);
    fillList(cboSeparator2, fncSeparators(), form.separator2);
    txtRenameGeneric->setText(form.genericName);
    fillList(cboRenameGeneric, fncCounterTokens(), form.counter);

    if (form.destinationMode >= 0 && form.destinationMode < int(optDestinationFolder.size()))
        optDestinationFolder[form.destinationMode]->setChecked(true);
    txtDestinationFolder->setText(form.destinationFolder);

    chkOverwrite->setChecked(form.overwrite);
    chkProcessEditingList->setChecked(form.processTasks);
    chkImportEXIF->setChecked(form.importExif);
    chkImportIPTC->setChecked(form.importIptc);
    txtImportEXIF->setVisible(form.importExif);
    cmdImportEXIF->setVisible(form.importExif);
    txtImportIPTC->setVisible(form.importIptc);
    cmdImportIPTC->setVisible(form.importIptc);
    txtImportEXIF->setText(form.exifTemplate);
    txtImportIPTC->setText(form.iptcTemplate);
}

void frmSaveSinglePage::OptName_Click(int index) {
    record().NamingMode = setup::Integer(index);
    subApplyNamingRule(index);
}

void frmSaveSinglePage::optDestinationFolder_Click(int index) {
    record().UseDestinationFolder = setup::Byte(index);
    subApplyDestinationRule(index);
}

void frmSaveSinglePage::subApplyNamingRule(int index) {
    if (index < 0 || index > 2)
        return;
    const bool hybrid = index == 1;
    const bool generic = index == 2;
    for (QWidget* box :
         {static_cast<QWidget*>(cboRenamePrefix), static_cast<QWidget*>(cboRenameSuffix),
          static_cast<QWidget*>(cboSeparator1), static_cast<QWidget*>(cboSeparator2)})
        box->setEnabled(hybrid);
    txtRenameGeneric->setEnabled(generic);
    cboRenameGeneric->setEnabled(generic);
}

void frmSaveSinglePage::subApplyDestinationRule(int index) {
    if (index < 0 || index > 1)
        return;
    txtDestinationFolder->setEnabled(index == 1);
    cmdBrowseFolder->setEnabled(index == 1);
}

void frmSaveSinglePage::cmdStarConversion_Click() {
    BatchSaveForm form;
    form.quality = sldJPGQuality->value();
    form.progressive = chkJPGProgressive->isChecked();
    form.grayscale = !optJPEGDepth[0]->isChecked();
    form.prefix = cboRenamePrefix->currentText();
    form.suffix = cboRenameSuffix->currentText();
    form.separator1 = cboSeparator1->currentText();
    form.separator2 = cboSeparator2->currentText();
    form.genericName = txtRenameGeneric->text();
    cboRenameGeneric->setCurrentText(fncClampCounter(cboRenameGeneric->currentText()));
    form.counter = cboRenameGeneric->currentText();
    form.destinationMode = optDestinationFolder[1]->isChecked() ? 1 : 0;
    form.destinationFolder = txtDestinationFolder->text();
    form.overwrite = chkOverwrite->isChecked();
    form.processTasks = chkProcessEditingList->isChecked();
    form.importExif = chkImportEXIF->isChecked();
    form.importIptc = chkImportIPTC->isChecked();
    form.exifTemplate = txtImportEXIF->text();
    form.iptcTemplate = txtImportIPTC->text();

    const SaveProblem problem = fncApplySave(form, record());
    if (problem.fncStopped()) {
        shell::fncMsgBox(problem.fncMessage(), shell::MsgButtons::OK,
                         problem.folder.isEmpty() ? shell::MsgIcon::Information
                                                  : shell::MsgIcon::Exclamation,
                         {}, this);
        if (!problem.folder.isEmpty())
            txtDestinationFolder->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

void frmSaveSinglePage::cmdCancel_Click() {
    record().Proceed = false;
    reject();
}

void frmSaveSinglePage::subBrowseTemplate(const QString& title, const QString& filter,
                                          QLineEdit* target) {
    modCommonDialog::cdOwner = this;
    modCommonDialog::cdDialogTitle = title;
    modCommonDialog::cdFilter = filter;
    modCommonDialog::cdFlags = 5;
    modCommonDialog::cdFileName.clear();
    modCommonDialog::ShowOpen();
    if (!modCommonDialog::cdFileName.isEmpty())
        target->setText(modCommonDialog::cdFileName);
}

void frmSaveSinglePage::cmdImportEXIF_Click() {
    subBrowseTemplate(QStringLiteral("Open EXIF .xiff file"),
                      QStringLiteral("EXIF file (*.xiff)|*.xiff"), txtImportEXIF);
}

void frmSaveSinglePage::cmdImportIPTC_Click() {
    subBrowseTemplate(QStringLiteral("Open IPTC .ffo file"),
                      QStringLiteral("IPTC file (*.ffo)|*.ffo"), txtImportIPTC);
}

void frmSaveSinglePage::cmdBrowseFolder_Click() {
    const QString folder =
        modBrowseForFolder::fncBrowseForFolder(this, txtDestinationFolder->text());
    if (!folder.isEmpty())
        txtDestinationFolder->setText(folder);
}
