#include "frmAlbum.h"

#include "AlbumGenerator.h"
#include "AlbumPictures.h"
#include "DialogService.h"
#include "OutputFolder.h"
#include "ReplaceQuestion.h"
#include "ShellOpen.h"
#include "frmInsertMetadata.h"
#include "frmStatus.h"
#include "modBrowseForFolder.h"
#include "modButtonPicture.h"
#include "modCommonDialog.h"
#include "modCommonDialogAPI.h"
#include "modFontsCombo.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modResize.h"
#include "modSaveOpenImageList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>

namespace {

const char* const kFaceColor = "faceColor";
const QString kMetadataFilter = QStringLiteral("Metadata basket file (*.mbf)|*.mbf");

// The album's progress in the status window, which lives only while photos are worked on.
class StatusWindow : public albumgenerator::AlbumObserver {
  public:
    explicit StatusWindow(QWidget* owner) : mOwner(owner) {}
    ~StatusWindow() override { finished(); }

    // The heading says the step under way: the album's own pictures, each photo, the pages.
    void started(int count) override {
        mCount = count;
        mStatus = new frmStatus(mOwner);
        mStatus->lblStatus->setText(QStringLiteral("Loading Template..."));
        mStatus->pbQueue->setVisible(true);
        mStatus->pbQueue->setMaximum(count);
        mStatus->pbQueue->setValue(0);
        mStatus->show();
    }
    void working(int number, const QString& text) override {
        if (!mStatus)
            return;
        mStatus->lblStatus->setText(QStringLiteral("Making the album's pictures of photo %1 of %2")
                                        .arg(QString::number(number), QString::number(mCount)));
        mStatus->lblMessage->setText(QStringLiteral("Working with - ") + text);
    }
    void writingPages() override {
        if (!mStatus)
            return;
        mStatus->lblStatus->setText(QStringLiteral("Writing the album's pages..."));
        mStatus->lblMessage->clear();
        // The photos are all in or left out by now: the pages of those in are written.
        mStatus->cmdCancel->setEnabled(false);
    }
    void progress(int done) override {
        if (mStatus)
            mStatus->pbQueue->setValue(done);
    }
    void finished() override {
        if (!mStatus)
            return;
        mStatus->pbQueue->hide();
        mStatus->close();
        delete mStatus;
        mStatus = nullptr;
    }

  private:
    QWidget* mOwner;
    frmStatus* mStatus = nullptr;
    int mCount = 0;
};

} // namespace

frmAlbum::frmAlbum(AlbumHost host, QWidget* owner) : QDialog(owner), mHost(std::move(host)) {
    setObjectName(QStringLiteral("frmAlbum"));
    setWindowTitle(QStringLiteral("Generate web album"));
    setModal(false);
    subBuildLayout();
    subConnect();
    subLoadAlbumSettings();
}

frmAlbum::~frmAlbum() {
    // The picture buttons are handed back before they go.
    for (QPushButton* b : {cmdNew, cmdOpen, cmdSave, cmdRemove})
        modButtonPicture::subRemoveButtonPicture(b);
}

modConvert::OleColor frmAlbum::fncFaceColor(const QPushButton* button) {
    return button->property(kFaceColor).toUInt();
}

void frmAlbum::subSetFaceColor(QPushButton* button, modConvert::OleColor color) {
    button->setProperty(kFaceColor, uint(color));
    const QColor face = modConvert::fncResolveOleColor(color);
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, face);
    // The caption stays readable on any face.
    palette.setColor(QPalette::ButtonText, face.lightness() < 128 ? Qt::white : Qt::black);
    button->setPalette(palette);
}

void frmAlbum::subConnect() {
    connect(sldQuality, &QSlider::valueChanged, this,
            [this](int value) { lblJPGQuality->setText(QString::number(value)); });
    for (int i = 0; i < 2; ++i)
        connect(optPageStyle[i], &QRadioButton::clicked, this,
                [this, i] { optPageStyle_Click(i); });
    for (int i = 0; i < 3; ++i)
        connect(optContainerBackground[i], &QRadioButton::clicked, this,
                [this, i] { optContainerBackground_Click(i); });
    for (int i = 0; i < 5; ++i) {
        connect(optPageImage[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optPageImage_Click(i);
        });
        connect(optContainerImage[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optContainerImage_Click(i);
        });
    }
    for (QPushButton* b : {BorderColor, AlbumBackground, cmdContainerBackground, CellBorderColor,
                           cmdFontColor, cmdMetadataFontColor})
        connect(b, &QPushButton::clicked, this, [this, b] { subColorButton_Click(b); });
    connect(cmdNew, &QPushButton::clicked, this, &frmAlbum::cmdNew_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frmAlbum::cmdOpen_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmAlbum::cmdSave_Click);
    connect(cmdRemove, &QPushButton::clicked, this, &frmAlbum::cmdRemove_Click);
    connect(cmdChooseMetadata, &QPushButton::clicked, this, &frmAlbum::cmdChooseMetadata_Click);
    connect(cmdFolder, &QPushButton::clicked, this, &frmAlbum::cmdFolder_Click);
    connect(cmdGenerate, &QPushButton::clicked, this, &frmAlbum::cmdGenerate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAlbum::cmdCancel_Click);
}

void frmAlbum::subLoadAlbumSettings() {
    const setup::AlbumSettings& s = modINI::gSetup.AlbumSettings;
    modButtonPicture::subSetButtonPicture(cmdNew, pcmdNew);
    modButtonPicture::subSetButtonPicture(cmdOpen, pcmdOpen);
    modButtonPicture::subSetButtonPicture(cmdSave, pcmdSave);
    modButtonPicture::subSetButtonPicture(cmdRemove, pcmdRemove);
    cboFontSize->clear();
    cboFontSize->addItems({"1", "2", "3", "4", "5"});
    modFontsCombo::fncFillFontsCombo(cboFonts, false);
    cboFonts->model()->sort(0);

    // A value out of its control's range (only a damaged settings file holds one) takes the
    // control's nearest value.
    auto clamp = [](int value, int low, int high) { return std::clamp(value, low, high); };
    TableBorderSize->setText(QString::number(s.Container.TableBorder));
    TableBorderSizeD->setValue(s.Container.TableBorder);
    optContainerImage[clamp(s.Container.Image, 0, 4)]->setChecked(true);
    optContainerImage_Click(clamp(s.Container.Image, 0, 4));
    const int background = clamp(s.Container.Background, 0, 2);
    optContainerBackground[background]->setChecked(true);
    subSetFaceColor(CellBorderColor, s.Container.BorderColor);
    subSetFaceColor(cmdContainerBackground, s.Container.Color);
    optContainerBackground_Click(background);

    cboFontSize->setCurrentIndex(clamp(s.Font.Size, 0, 4));
    subSetFaceColor(cmdFontColor, s.Font.Color);
    cboFonts->setCurrentText(s.Font.Name);

    chkProcessTaskBasket->setChecked(s.Output.ProcessTasks != 0);
    chkOpenWhenOver->setChecked(s.Output.OpenWhenDone != 0);
    sldQuality->setValue(clamp(s.Output.Quality, 1, 100));
    chkJPGProgressive->setChecked(s.Output.Progressive != 0);
    lblJPGQuality->setText(QString::number(sldQuality->value()));

    txtFolder->setText(s.Output.Folder);
    TAlbumTitle->setText(s.Output.Title);
    subSetFaceColor(cmdMetadataFontColor, s.Metadata.FontColor);

    const int style = s.Page.Style == 1 ? 1 : 0;
    optPageStyle[style]->setChecked(true);
    optPageImage[clamp(s.Page.Image, 0, 4)]->setChecked(true);
    optPageImage_Click(clamp(s.Page.Image, 0, 4));
    subSetFaceColor(AlbumBackground, s.Page.Color);
    optPageStyle_Click(style);

    chkResample->setChecked(s.Thumbnail.Resample != 0);
    CShowFileName->setChecked(s.Thumbnail.ShowFileName != 0);
    CShowImageResolution->setChecked(s.Thumbnail.ShowResolution != 0);
    const std::pair<QScrollBar*, int> numbers[] = {{TBorderSizeD, s.Thumbnail.BorderSize},
                                                   {TthumbnailHeightD, s.Thumbnail.Height},
                                                   {TThumbnailWidthD, s.Thumbnail.Width},
                                                   {TPicturesPerRowD, s.Thumbnail.PerRow}};
    TBorderSize->setText(QString::number(s.Thumbnail.BorderSize));
    TthumbnailHeight->setText(QString::number(s.Thumbnail.Height));
    TThumbnailWidth->setText(QString::number(s.Thumbnail.Width));
    TPicturesPerRow->setText(QString::number(s.Thumbnail.PerRow));
    for (const auto& [spin, value] : numbers) {
        const QSignalBlocker quiet(spin); // the box keeps the stored text
        spin->setValue(value);
    }
    subSetFaceColor(BorderColor, s.Thumbnail.BorderColor);
}

void frmAlbum::subSaveAlbumSettings() {
    setup::AlbumSettings& s = modINI::gSetup.AlbumSettings;
    s.Container.TableBorder = setup::Integer(TableBorderSize->text().toInt());
    s.Thumbnail.BorderSize = setup::Integer(TBorderSize->text().toInt());
    s.Thumbnail.Height = setup::Integer(TthumbnailHeight->text().toInt());
    s.Thumbnail.Width = setup::Integer(TThumbnailWidth->text().toInt());
    s.Thumbnail.PerRow = setup::Integer(TPicturesPerRow->text().toInt());
    s.Container.Background = optContainerBackground[0]->isChecked()   ? 0
                             : optContainerBackground[1]->isChecked() ? 1
                                                                      : 2;
    s.Page.Style = optPageStyle[0]->isChecked() ? 0 : 1;
    s.Container.Image = setup::Integer(mContainerImage);
    s.Page.Image = setup::Integer(mPageImage);
    s.Thumbnail.BorderColor = fncFaceColor(BorderColor);
    s.Page.Color = fncFaceColor(AlbumBackground);
    s.Container.Color = fncFaceColor(cmdContainerBackground);
    s.Container.BorderColor = fncFaceColor(CellBorderColor);
    s.Font.Color = fncFaceColor(cmdFontColor);
    s.Metadata.FontColor = fncFaceColor(cmdMetadataFontColor);
    s.Font.Size = setup::Integer(cboFontSize->currentIndex());
    s.Font.Name = cboFonts->currentText();
    s.Output.Quality = setup::Integer(sldQuality->value());
    s.Output.Progressive = chkJPGProgressive->isChecked() ? 1 : 0;
    s.Output.ProcessTasks = chkProcessTaskBasket->isChecked() ? 1 : 0;
    s.Output.OpenWhenDone = chkOpenWhenOver->isChecked() ? 1 : 0;
    s.Thumbnail.Resample = chkResample->isChecked() ? 1 : 0;
    s.Thumbnail.ShowFileName = CShowFileName->isChecked() ? 1 : 0;
    s.Thumbnail.ShowResolution = CShowImageResolution->isChecked() ? 1 : 0;
    s.Output.Title = TAlbumTitle->text();
    s.Output.Folder = txtFolder->text();
}

QStringList frmAlbum::fncCaptions() const {
    QStringList captions;
    for (int row = 0; row < lstMetadataModel.rowCount(); ++row)
        captions << lstMetadataModel.index(row, 0).data().toString();
    return captions;
}

void frmAlbum::fncGenerateAlbum() {
    if (!mHost.lvPages || !mHost.lvEditBatch || !mHost.ibTemp)
        return;
    if (mHost.beginJob)
        mHost.beginJob();
    albumgenerator::AlbumOutcome outcome;
    {
        StatusWindow status(parentWidget());
        // The settings were stored from the controls just before, so they hold the same values.
        outcome = albumgenerator::fncGenerateAlbum(modINI::gSetup.AlbumSettings, fncCaptions(),
                                                   albumgenerator::fncBasketSources(*mHost.lvPages),
                                                   *mHost.lvEditBatch, *mHost.ibTemp, ib, &status);
    }
    if (mHost.endJob)
        mHost.endJob();
    // An album short of photos is never passed off as the whole basket.
    QStringList told{outcome.cancelledText(), outcome.failureText()};
    told.removeAll(QString());
    if (!told.isEmpty())
        shell::fncMsgBox(told.join(QStringLiteral("\n\n")), shell::MsgButtons::OK,
                         shell::MsgIcon::Exclamation, {}, parentWidget());
    if (outcome.indexWritten && chkOpenWhenOver->isChecked())
        shell::subShellOpen(outcome.indexPath);
}

bool frmAlbum::fncMayReplaceAlbum() {
    setup::AlbumSettings chosen = modINI::gSetup.AlbumSettings;
    chosen.Output.Title = TAlbumTitle->text();
    chosen.Output.Folder = txtFolder->text();
    const QStringList existing = albumgenerator::fncExistingAlbumFiles(chosen);
    return existing.isEmpty() ||
           replacequestion::fncMayReplace(QStringLiteral("Web Album"), existing.first(),
                                          QStringLiteral("Would You Like To Replace It?"), this);
}

void frmAlbum::cmdGenerate_Click() {
    // A folder the album cannot be placed in is told while the dialog is open, before any photo
    // is read; the dialog stays with what was typed.
    const outputfolder::ReadyFolder ready = outputfolder::fncReadyFolder(txtFolder->text());
    if (!ready.problem.isEmpty()) {
        shell::fncMsgBox(ready.problem, shell::MsgButtons::OK, shell::MsgIcon::Exclamation, {},
                         this);
        txtFolder->setFocus(Qt::OtherFocusReason);
        return;
    }
    txtFolder->setText(ready.folder);
    // The dialog stays open on No, so another folder or title can be chosen.
    if (!fncMayReplaceAlbum())
        return;
    mGenerating = true;
    hide();
    subSaveAlbumSettings();
    fncGenerateAlbum();
    mGenerating = false;
    close();
}

void frmAlbum::cmdCancel_Click() {
    close();
}

void frmAlbum::closeEvent(QCloseEvent* event) {
    // The album under way reads this dialog; it closes when the album is done.
    if (mGenerating)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void frmAlbum::cmdNew_Click() {
    lstMetadataModel.removeRows(0, lstMetadataModel.rowCount());
}

void frmAlbum::cmdOpen_Click() {
    modCommonDialog::cdOwner = this;
    modCommonDialog::cdDialogTitle = QStringLiteral("Open Metadata basket");
    modCommonDialog::cdFileName.clear();
    modCommonDialog::cdFilter = kMetadataFilter;
    modCommonDialog::cdFlags = 5;
    modCommonDialog::ShowOpen();
    if (modCommonDialog::cdFileName.isEmpty())
        return;
    if (!modSaveOpenImageList::fncOpenMetadataBasket(modCommonDialog::cdFileName, lstMetadataModel))
        shell::fncMsgBox(QStringLiteral("Error opening metadata basket !\nPlease select a valid "
                                        "file."),
                         shell::MsgButtons::OK, shell::MsgIcon::Information, {}, this);
}

void frmAlbum::cmdSave_Click() {
    if (lstMetadataModel.rowCount() == 0) {
        shell::fncMsgBox(QStringLiteral("The caption list is empty: there is nothing to save.\n"
                                        "Choose captions with \"Choose ..\" first."),
                         shell::MsgButtons::OK, shell::MsgIcon::Information, {}, this);
        return;
    }
    modCommonDialog::cdOwner = this;
    modCommonDialog::cdDialogTitle = QStringLiteral("Save Metadata Basket");
    modCommonDialog::cdFileName.clear();
    modCommonDialog::cdFilter = kMetadataFilter;
    modCommonDialog::cdFlags = 5;
    modCommonDialog::ShowSave();
    QString name = modCommonDialog::cdFileName;
    if (name.isEmpty())
        return;
    QString why;
    if (!modSaveOpenImageList::fncSaveMetadataBasket(name, lstMetadataModel, &why))
        shell::fncMsgBox(QStringLiteral("Error saving metadata basket!\n") +
                             modSaveOpenImageList::fncNotWrittenText(name, why),
                         shell::MsgButtons::OK, shell::MsgIcon::Information, {}, this);
}

void frmAlbum::cmdRemove_Click() {
    const QModelIndex selected = lstMetadata->currentIndex();
    if (selected.isValid() && lstMetadata->selectionModel()->isSelected(selected))
        lstMetadataModel.removeRow(selected.row());
}

void frmAlbum::cmdChooseMetadata_Click() {
    frmInsertMetadata chooser(this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    const QStringList listed = fncCaptions();
    for (const QString& caption : chooser.fncSelectedCaptions())
        if (!listed.contains(caption))
            lstMetadataModel.appendRow(new QStandardItem(caption));
}

void frmAlbum::cmdFolder_Click() {
    const QString folder = modBrowseForFolder::fncBrowseForFolder(this, txtFolder->text());
    if (!folder.isEmpty())
        txtFolder->setText(folder);
}

void frmAlbum::optContainerBackground_Click(int index) {
    picContainerBackgroundImage->setVisible(index == 0);
    picContainerBackgroundColor->setVisible(index == 2);
}

void frmAlbum::optPageStyle_Click(int index) {
    picPageColor->setVisible(index == 1);
    picPageImage->setVisible(index != 1);
}

void frmAlbum::optContainerImage_Click(int index) {
    mContainerImage = index;
    mCellPictureName = albumpictures::fncCellPictureName(index);
}

void frmAlbum::optPageImage_Click(int index) {
    mPageImage = index;
    mPagePictureName = albumpictures::fncPagePictureName(index);
}

void frmAlbum::subColorButton_Click(QPushButton* button) {
    modConvert::OleColor chosen = 0;
    const bool confirmed =
        modResize::fncShowColorDialog(this, button, [&chosen](QWidget* owner, bool centre) {
            const modCommonDialogAPI::ColorChoice choice =
                modCommonDialogAPI::ShowColor(owner, centre);
            chosen = choice.Color;
            return std::pair<modConvert::OleColor, bool>(choice.Color, choice.Canceled);
        });
    if (confirmed)
        subSetFaceColor(button, chosen);
}
