#include "PackageDemoDialog.h"

#include "DialogService.h"
#include "FileFilters.h"
#include "NumberSpinBox.h"
#include "PackageSettings.h"
#include "VersionInfo.h"
#include "WebPages.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

using namespace packagesettings;

PackageDemoDialog::PackageDemoDialog(const QString& title, setup::PackageBuildSettings& settings,
                                     const QString& samplesPage,
                                     const modScreensaver::PackageJob& job, QWidget* owner)
    : QDialog(owner), mSettings(settings), mJob(job) {
    setWindowTitle(title);
    setModal(true);
    subBuildLayout(samplesPage);
    lstTemplate->setCurrentRow(0);
    subSetupCommon();
}

void PackageDemoDialog::subBuildLayout(const QString& samplesPage) {
    lstTemplate = new QListWidget(this);
    lstTemplate->setObjectName(QStringLiteral("lstTemplate"));
    lstTemplate->addItem(QStringLiteral("Fireworks!"));
    lstTemplate->setFixedHeight(lstTemplate->sizeHintForRow(0) * 3 + 4);

    fMultipages = new QGroupBox(QStringLiteral("Options"), this);
    fMultipages->setObjectName(QStringLiteral("fMultipages"));
    chkProcessTaskBasket = new QCheckBox(QStringLiteral("Process task basket"), fMultipages);
    chkProcessTaskBasket->setObjectName(QStringLiteral("chkProcessTaskBasket"));
    sldQuality = new QSlider(Qt::Horizontal, fMultipages);
    sldQuality->setObjectName(QStringLiteral("sldQuality"));
    sldQuality->setRange(kQualityMinimum, kQualityMaximum);
    sldQuality->setSingleStep(1);
    sldQuality->setPageStep(5);
    auto* quality = new NumberSpinBox(
        {"tTransition", "tTransitionD", kQualityMinimum, kQualityMaximum, kQualityWhenEmpty, {}, 3},
        fMultipages);
    tTransition = quality->box();
    tTransitionD = quality->spin();
    auto* options = new QGridLayout(fMultipages);
    options->addWidget(chkProcessTaskBasket, 0, 0, 1, 3);
    options->addWidget(new QLabel(QStringLiteral("Image Quality :"), fMultipages), 1, 0);
    options->addWidget(sldQuality, 1, 1);
    options->addWidget(quality, 1, 2);

    const QString page = shell::fncWebAddress() + samplesPage;
    lblKessrel = new QLabel(
        QStringLiteral("<a href=\"%1\" style=\"color:blue\">Click here to learn more...</a>")
            .arg(page.toHtmlEscaped()),
        this);
    lblKessrel->setObjectName(QStringLiteral("lblKessrel"));
    lblKessrel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lblKessrel->setCursor(Qt::PointingHandCursor);
    connect(lblKessrel, &QLabel::linkActivated, this,
            [this, samplesPage] { shell::subOpenWebPage(samplesPage, this); });
    auto* note = new QLabel(QStringLiteral("Each package is a program of its own: copy it to any "
                                           "computer with the same system and run it there."),
                            this);
    note->setWordWrap(true);

    cmdGenerate = new QPushButton(QStringLiteral("Generate"), this);
    cmdGenerate->setObjectName(QStringLiteral("cmdGenerate"));
    cmdGenerate->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Exit"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblKessrel);
    buttons->addStretch();
    buttons->addWidget(cmdGenerate);
    buttons->addWidget(cmdCancel);

    mExtraLines = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select a plugin"), this));
    layout->addWidget(lstTemplate);
    layout->addWidget(fMultipages);
    layout->addWidget(note);
    layout->addLayout(mExtraLines);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // One value in three controls: the slider moves the number box's spin, which writes the box
    // and moves the slider back.
    connect(sldQuality, &QSlider::valueChanged, tTransitionD, &QScrollBar::setValue);
    connect(tTransitionD, &QScrollBar::valueChanged, sldQuality, &QSlider::setValue);
    connect(cmdGenerate, &QPushButton::clicked, this, [this] { cmdGenerate_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &PackageDemoDialog::cmdCancel_Click);
}

void PackageDemoDialog::subSetupCommon() {
    const setup::PackageBuildSettings shown = fncShownSettings(mSettings);
    sldQuality->setValue(shown.Quality);
    tTransitionD->setValue(shown.Quality);
    tTransition->setText(QString::number(shown.Quality));
    chkProcessTaskBasket->setChecked(shown.ProcessTasks == 1);
}

void PackageDemoDialog::saveSetupCommon() {
    mSettings.Quality = setup::Integer(sldQuality->value());
    mSettings.ProcessTasks = chkProcessTaskBasket->isChecked() ? 1 : 0;
}

void PackageDemoDialog::cmdCancel_Click() {
    reject();
}

QString PackageDemoDialog::fncAskOutputFile(const QString& title, const QString& filter,
                                            const QString& extension) {
    shell::FileRequest request;
    request.owner = parentWidget();
    request.title = title;
    request.filters = shell::fncQtFilters(filter);
    const shell::FileAnswer answer = shell::dialogs().saveFile(request);
    if (!answer.accepted || answer.fileName.isEmpty())
        return {};
    return fncPackageFileName(answer.fileName, extension);
}

QString PackageDemoDialog::fncExtractTemplate(modScreensaver::PluginTemplate which) {
    const QString path =
        modScreensaver::fncGetExtractPluginPath(modScreensaver::fncTemplateName(which));
    if (path.isEmpty())
        shell::fncMsgBox(QStringLiteral("There was an error!\r\nPlease try again."),
                         shell::MsgButtons::OK, shell::MsgIcon::Information, {}, parentWidget());
    return path;
}

modScreensaver::PackageJob PackageDemoDialog::fncJob(PackageObserver* observer) const {
    modScreensaver::PackageJob job = mJob;
    job.observer = observer;
    if (!job.owner)
        job.owner = parentWidget();
    return job;
}
