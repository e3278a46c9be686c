/*
 * Builds and runs the modal acquire dialog. The constructor lays out the option panel, the preview
 * and the fit menu, wires every control and then loads the stored settings. "Acquire" searches for
 * devices in the background and hands the result to subAcquireFrom, which runs the box's
 * acquisition. Each page the box delivers reaches ImageBox1_ImageAcquired, which passes it to the
 * target with the current choices and adds basket pages to the main window. mListing blocks a
 * second search while one is running, mStopped lets one failed page drop the rest of the run, and
 * the settings are written back after every attempt and on Exit.
 */
#include "frmTwain.h"

#include "DialogService.h"
#include "ImageBoxView.h"
#include "ScannerDevices.h"
#include "SourcePictures.h"
#include "frmMain.h"
#include "modBrowseForFolder.h"
#include "modButtonPicture.h"
#include "modConvert.h"
#include "modFileSystem.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modSourceBasket.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Used both as the window title and as the caption of every message box this dialog shows.
const QString kCaption = QStringLiteral("Acquire");
// Passed to the error reporter with each acquisition failure reported here.
constexpr int kNoDeviceError = 1;
} // namespace

// The dialog has no Qt parent; frmMain is held only by reference, so it must outlive the dialog
// because basket pages are added through it.
frmTwain::frmTwain(frmMain& main) : QDialog(nullptr), mMain(main) {
    setWindowTitle(kCaption);
    setObjectName(QStringLiteral("frmTwain"));
    setModal(true);
    FrameTwain = new QGroupBox(QStringLiteral("Options"), this);
    picAcquire = new QWidget(FrameTwain);
    auto* acquire = new QVBoxLayout(picAcquire);
    acquire->setContentsMargins(0, 0, 0, 0);
    const char* acquireCaptions[] = {"Put acquired images to queue",
                                     "Save acquired images to disk"};
    // Each lambda captures i by value, so each button reports its own index: 0 puts pages in the
    // queue, 1 saves them to disk.
    for (int i = 0; i < 2; ++i) {
        optAcquire[i] = new QRadioButton(QString::fromLatin1(acquireCaptions[i]), picAcquire);
        optAcquire[i]->setObjectName(QStringLiteral("optAcquire%1").arg(i));
        acquire->addWidget(optAcquire[i]);
        connect(optAcquire[i], &QRadioButton::clicked, this, [this, i] { optAcquire_Click(i); });
    }
    picSave = new QWidget(FrameTwain);
    auto* save = new QGridLayout(picSave);
    save->setContentsMargins(16, 0, 0, 0);
    const char* fileCaptions[] = {"Save as single-page files", "Save as multi-page file"};
    for (int i = 0; i < 2; ++i) {
        optFile[i] = new QRadioButton(QString::fromLatin1(fileCaptions[i]), picSave);
        optFile[i]->setObjectName(QStringLiteral("optFile%1").arg(i));
        connect(optFile[i], &QRadioButton::clicked, this, [this, i] { optFile_Click(i); });
    }
    cboSinglepage = new QComboBox(picSave);
    cboMultipage = new QComboBox(picSave);
    lblFileName = new QLabel(QStringLiteral("File name:"), picSave);
    txtFileName = new QLineEdit(picSave);
    Label1 = new QLabel(QStringLiteral("Saved in:"), picSave);
    txtFolder = new QLineEdit(picSave);
    cmdBrowse = new QPushButton(QStringLiteral("Browse"), picSave);
    chkOverwrite = new QCheckBox(QStringLiteral("Overwrite if file exists"), picSave);
    // Both format boxes sit in column 2 of rows 0 and 1; optFile_Click keeps only one of them
    // visible at a time.
    save->addWidget(optFile[0], 0, 0, 1, 2);
    save->addWidget(optFile[1], 1, 0, 1, 2);
    save->addWidget(cboSinglepage, 0, 2);
    save->addWidget(cboMultipage, 1, 2);
    save->addWidget(lblFileName, 2, 0);
    save->addWidget(txtFileName, 2, 1, 1, 2);
    save->addWidget(Label1, 3, 0);
    save->addWidget(txtFolder, 3, 1);
    save->addWidget(cmdBrowse, 3, 2);
    save->addWidget(chkOverwrite, 4, 0, 1, 3);
    auto* frame = new QVBoxLayout(FrameTwain);
    frame->addWidget(picAcquire);
    frame->addWidget(picSave);
    frame->addStretch();

    cmdAcquire = new QPushButton(QStringLiteral("Acquire"), this);
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    // The leading spaces belong to the caption, which subSetButtonPicture pads further when the
    // picture is set in subSetUp.
    cmdfit = new QPushButton(QStringLiteral("       Best Fit"), this);
    cmdfit->setMinimumWidth(110);
    lblSize = new QLabel(this);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    // ibBox is declared before ImageBox1 in the class, so the box already exists when the view is
    // given its address.
    ImageBox1 = new ImageBoxView(&ibBox, this);
    ImageBox1->setObjectName(QStringLiteral("ImageBox1"));
    ImageBox1->setMinimumSize(320, 300);
    // Auto zoom is on from the start, to match "Best Fit" being the checked fit item below.
    ibBox.setAutoZoom(true);
    mnuFitParent = new QMenu(QStringLiteral("Fit"), this);
    const char* fitCaptions[] = {"Best Fit", "Actual Size"};
    for (int i = 0; i < 2; ++i) {
        mnuFit[i] = mnuFitParent->addAction(QString::fromLatin1(fitCaptions[i]));
        mnuFit[i]->setCheckable(true);
        connect(mnuFit[i], &QAction::triggered, this, [this, i] { mnuFit_Click(i); });
    }
    mnuFit[0]->setChecked(true);

    auto* left = new QVBoxLayout;
    left->addWidget(FrameTwain, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdAcquire);
    buttons->addWidget(cmdExit);
    left->addLayout(buttons);
    auto* right = new QVBoxLayout;
    auto* viewBar = new QHBoxLayout;
    viewBar->addWidget(cmdfit);
    viewBar->addStretch();
    viewBar->addWidget(lblSize);
    right->addLayout(viewBar);
    right->addWidget(ImageBox1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    // Stretch factor 1 gives all extra width to the preview side.
    layout->addLayout(right, 1);

    connect(cmdAcquire, &QPushButton::clicked, this, &frmTwain::cmdAcquire_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmTwain::cmdExit_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmTwain::cmdBrowse_Click);
    connect(cmdfit, &QPushButton::clicked, this, &frmTwain::cmdfit_Click);
    // The box emits ImageAcquired once for each page it delivers during an acquisition.
    connect(&ibBox, &ImageBox::ImageAcquired, this, &frmTwain::ImageBox1_ImageAcquired);
    // Must run last: subSetUp fills the combo boxes and calls the click handlers, which need every
    // control to exist.
    Form_Load();
}

frmTwain::~frmTwain() {
    // The button's picture is removed here, while the button still exists.
    modButtonPicture::subRemoveButtonPicture(cmdfit);
}

void frmTwain::Form_Load() {
    subSetUp();
}

void frmTwain::subSetUp() {
    const auto& settings = modINI::gSetup.TwainSettings;
    // The item order is the stored code, because saveSetUp stores currentIndex; reordering these
    // items changes what saved settings mean.
    cboSinglepage->addItems({QStringLiteral("BMP"), QStringLiteral("JPG"), QStringLiteral("TIF"),
                             QStringLiteral("PDF"), QStringLiteral("PSD"), QStringLiteral("GIF")});
    // Out-of-range stored values are clamped, e.g. 9 selects GIF and -1 selects BMP.
    cboSinglepage->setCurrentIndex(std::clamp(int(settings.SinglePageFormat), 0, 5));
    cboMultipage->addItems({QStringLiteral("TIF"), QStringLiteral("PDF")});
    cboMultipage->setCurrentIndex(std::clamp(int(settings.MultiPageFormat), 0, 1));
    picFit = sourcepictures::fncPicture(QStringLiteral("picFit"), this);
    modButtonPicture::subSetButtonPicture(cmdfit, picFit);
    chkOverwrite->setChecked(settings.Overwrite != 0);
    // Any stored value other than 1 means 0, so a stored 7 selects the queue.
    const int acquire = settings.AcquireMode == 1 ? 1 : 0;
    const int file = settings.FileMode == 1 ? 1 : 0;
    optAcquire[acquire]->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly to set mAcquireMode and
    // the save panel's visibility.
    optAcquire_Click(acquire);
    optFile[file]->setChecked(true);
    optFile_Click(file);
    txtFileName->setText(settings.GenericName);
    QString folder = settings.Folder;
    // fncAddBackslash works on this copy; the stored setting stays as loaded until saveSetUp
    // writes the text box back.
    modFileSystem::fncAddBackslash(folder);
    txtFolder->setText(folder);
}

void frmTwain::saveSetUp() {
    auto& settings = modINI::gSetup.TwainSettings;
    // Indexes, not texts, are stored; fncChoices passes the texts on for writing pages.
    settings.SinglePageFormat = qint16(cboSinglepage->currentIndex());
    settings.MultiPageFormat = qint16(cboMultipage->currentIndex());
    settings.Overwrite = chkOverwrite->isChecked() ? 1 : 0;
    // The two modes come from the click handlers, while fncChoices reads the radio buttons
    // themselves.
    settings.AcquireMode = quint8(mAcquireMode);
    settings.FileMode = quint8(mFileMode);
    settings.GenericName = txtFileName->text();
    settings.Folder = txtFolder->text();
}

void frmTwain::optAcquire_Click(int Index) {
    mAcquireMode = Index;
    // The save options are shown only in mode 1, saving to disk.
    picSave->setVisible(Index == 1);
}

void frmTwain::optFile_Click(int Index) {
    mFileMode = Index;
    cboSinglepage->setVisible(Index == 0);
    // Any index other than 0 shows the multi-page formats.
    cboMultipage->setVisible(Index != 0);
}

AcquireChoices frmTwain::fncChoices() const {
    AcquireChoices c;
    c.acquireMode = optAcquire[0]->isChecked() ? 0 : 1;
    c.fileMode = optFile[0]->isChecked() ? 0 : 1;
    c.singleFormat = cboSinglepage->currentText();
    c.multiFormat = cboMultipage->currentText();
    c.genericName = txtFileName->text();
    c.folder = txtFolder->text();
    c.overwrite = chkOverwrite->isChecked();
    return c;
}

void frmTwain::cmdAcquire_Click() {
    // A click while a search or an acquisition is running is ignored; mListing is cleared only at
    // the end of subAcquireFrom.
    if (mListing)
        return;
    // SANE may search the network for seconds: the window stays answering meanwhile.
    mListing = true;
    cmdAcquire->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // The current size text is kept so that subAcquireFrom can put it back once the search ends.
    mShownSize = lblSize->text();
    lblSize->setText(QStringLiteral("Looking for scanners and cameras..."));
    // The callback runs subAcquireFrom with the device list, with this dialog as the context
    // object.
    scanner::subListDevicesInBackground(
        this, [this](const QList<scanner::DeviceInfo>& devices) { subAcquireFrom(devices); });
}

void frmTwain::subAcquireFrom(const QList<scanner::DeviceInfo>& devices) {
    unsetCursor();
    lblSize->setText(mShownSize);
    if (devices.isEmpty()) {
        shell::fncMsgBox(QStringLiteral("No scanner or camera was found. Connect the device, "
                                        "switch it on and try again."),
                         shell::MsgButtons::OK, shell::MsgIcon::Information, kCaption, this);
    } else {
        // Cleared for each run, so a page failure in an earlier run does not drop new pages.
        mStopped = false;
        ibBox.TwainOption267 = true;
        ibBox.TwainOption266 = true;
        ibBox.TwainOption195 = true;
        // Pages arrive through ImageAcquired, connected in the constructor, and are written by
        // ImageBox1_ImageAcquired.
        const bool acquired = ibBox.TwainAcquire();
        const ImageBoxError& error = ibBox.LastError();
        // Reported only when the acquisition failed, the dialog did not stop it itself (the user
        // was already told why), and the user did not cancel.
        if (!acquired && !mStopped && error.number != long(ImageBoxErrorCode::Cancelled))
            modGlobalErrorHandling::subReportError(error.description, error.number, kNoDeviceError,
                                                   QStringLiteral("FrmTwain.cmdAcquire_Click"));
    }
    // Reached on both branches, so the button comes back even when no device was found.
    cmdAcquire->setEnabled(true);
    mListing = false;
    // Settings are stored after every attempt, including one that found no device.
    saveSetUp();
}

void frmTwain::ImageBox1_ImageAcquired() {
    // After a write failure, any pages the box still delivers before the stop takes effect are
    // dropped.
    if (mStopped)
        return;
    // The choices are read from the controls again for every page.
    const AcquiredPage page = target.fncWritePage(ibBox, ibBox.TwainImageNumber(), fncChoices());
    if (!page.ok) {
        mStopped = true;
        // The acquisition is stopped before the message box, so no more pages are written while
        // the message waits.
        ibBox.TwainStop();
        shell::fncMsgBox(QStringLiteral("Page %1 could not be saved, so the acquisition was "
                                        "stopped.\n%2")
                             .arg(QString::number(ibBox.TwainImageNumber()), page.error),
                         shell::MsgButtons::OK, shell::MsgIcon::Exclamation, kCaption, this);
    } else if (page.toBasket) {
        subAddItemToBasket(page.path);
    }
    // Also runs for the page that just failed to be written.
    lblSize->setText(modConvert::fncSizeText(ibBox.ImageWidth(), ibBox.ImageHeight()));
}

void frmTwain::subAddItemToBasket(const QString& tempfile) {
    // The main window is resized only when a row was actually added.
    if (modSourceBasket::fncAddFileToBasket(mMain, tempfile,
                                            QStringLiteral("FrmTwain.subAddItemToBasket")))
        mMain.subResize();
}

void frmTwain::cmdBrowse_Click() {
    const QString folder = modBrowseForFolder::fncBrowseForFolder(this, txtFolder->text());
    // An empty or all-blank result, such as a cancelled browse, keeps the current folder.
    if (!folder.trimmed().isEmpty())
        txtFolder->setText(folder);
}

void frmTwain::cmdExit_Click() {
    // Settings are stored before the dialog closes.
    saveSetUp();
    accept();
}

void frmTwain::cmdfit_Click() {
    cmdfit->update();
    // The menu opens at the button's bottom-left corner.
    mnuFitParent->popup(cmdfit->mapToGlobal(QPoint(0, cmdfit->height())));
}

void frmTwain::mnuFit_Click(int Index) {
    // A click on the checked item leaves everything as it is (the menu unchecked it: undo that).
    if (!mnuFit[Index]->isChecked()) {
        mnuFit[Index]->setChecked(true);
        return;
    }
    // The two items act as a radio pair: 1 - Index picks the other one.
    mnuFit[1 - Index]->setChecked(false);
    // E.g. "Actual Size" becomes "    Actual Size" before subSetButtonPicture pads it.
    cmdfit->setText(QStringLiteral("    ") + mnuFit[Index]->text());
    modButtonPicture::subSetButtonPicture(cmdfit, picFit); // pads the new caption
    cmdfit->update();
    ibBox.setAutoZoom(Index == 0);
    // With auto zoom off, Actual Size also sets the zoom to 100.
    if (Index == 1)
        ibBox.setZoom(100);
}
