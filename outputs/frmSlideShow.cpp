#include "frmSlideShow.h"

#include "NumberSpinBox.h"
#include "PackageSettings.h"
#include "PackageStatusWindow.h"
#include "modCommonDialogAPI.h"
#include "modINI.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

using namespace packagesettings;

frmSlideShow::frmSlideShow(const modScreensaver::PackageJob& job, QWidget* owner)
    : QDialog(owner, Qt::Tool), mJob(job) {
    setObjectName(QStringLiteral("frmSlideShow"));
    setWindowTitle(QStringLiteral("Generate Slide show"));
    setModal(true);
    subBuildLayout();
    subSetUp();
}

void frmSlideShow::subBuildLayout() {
    cmdPageBackgroundColor = new QPushButton(this);
    cmdPageBackgroundColor->setObjectName(QStringLiteral("cmdPageBackgroundColor"));
    cmdPageBackgroundColor->setFixedSize(48, 22);
    cmdPageBackgroundColor->setAutoFillBackground(true);
    cmdPageBackgroundColor->setFlat(true);

    auto* intervalBox = new NumberSpinBox({"txtInterval",
                                           "vsInterval",
                                           kIntervalMinimum,
                                           kIntervalMaximum,
                                           kIntervalWhenEmpty,
                                           {},
                                           1,
                                           32},
                                          this);
    txtInterval = intervalBox->box();
    vsInterval = intervalBox->spin();

    sldQuality = new QSlider(Qt::Horizontal, this);
    sldQuality->setObjectName(QStringLiteral("sldQuality"));
    sldQuality->setRange(kQualityMinimum, kQualityMaximum);
    sldQuality->setSingleStep(1);
    sldQuality->setPageStep(5);
    lblQuality = new QLabel(this);
    lblQuality->setObjectName(QStringLiteral("lblQuality"));
    lblQuality->setMinimumWidth(28);

    chkProcessEditingList = new QCheckBox(QStringLiteral("Process Tasks Basket"), this);
    chkProcessEditingList->setObjectName(QStringLiteral("chkProcessEditingList"));
    cmdCreate = new QPushButton(QStringLiteral("&Generate"), this);
    cmdCreate->setObjectName(QStringLiteral("cmdCreate"));
    cmdCreate->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("C&ancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Background Color :"), this), 0, 0);
    grid->addWidget(cmdPageBackgroundColor, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Interval ( in secs) :"), this), 1, 0);
    grid->addWidget(intervalBox, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Image Quality :"), this), 2, 0);
    auto* quality = new QHBoxLayout;
    quality->addWidget(sldQuality, 1);
    quality->addWidget(lblQuality);
    grid->addLayout(quality, 2, 1);
    auto* note = new QLabel(
        QStringLiteral("NOTE: Choosing a higher quality will result in bigger file size."), this);
    note->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkProcessEditingList);
    buttons->addStretch();
    buttons->addWidget(cmdCreate);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdPageBackgroundColor, &QPushButton::clicked, this,
            &frmSlideShow::cmdPageBackgroundColor_Click);
    connect(sldQuality, &QSlider::valueChanged, this,
            [this](int value) { lblQuality->setText(QString::number(value)); });
    connect(cmdCreate, &QPushButton::clicked, this, &frmSlideShow::cmdCreate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSlideShow::cmdCancel_Click);
}

void frmSlideShow::subSetUp() {
    const setup::SlideShowSettings shown = fncShownSettings(modINI::gSetup.SlideShowSettings);
    mBackColor = shown.BackColor;
    subShowBackColor();
    txtInterval->setText(QString::number(shown.Interval));
    vsInterval->setValue(shown.Interval);
    sldQuality->setValue(shown.Quality);
    lblQuality->setText(QString::number(shown.Quality));
    chkProcessEditingList->setChecked(shown.ProcessTasks == 1);
}

void frmSlideShow::subShowBackColor() {
    QPalette palette = cmdPageBackgroundColor->palette();
    palette.setColor(QPalette::Button, modConvert::fncResolveOleColor(mBackColor));
    cmdPageBackgroundColor->setPalette(palette);
}

void frmSlideShow::cmdPageBackgroundColor_Click() {
    const modCommonDialogAPI::ColorChoice choice = modCommonDialogAPI::ShowColor(this, true);
    if (choice.Canceled)
        return;
    mBackColor = choice.Color;
    subShowBackColor();
}

void frmSlideShow::cmdCreate_Click() {
    hide();
    const int interval = fncIntervalFromText(txtInterval->text());
    modScreensaver::SlideShowOptions.BackColor = std::int32_t(mBackColor);
    modScreensaver::SlideShowOptions.Interval = std::int16_t(interval);
    setup::SlideShowSettings& settings = modINI::gSetup.SlideShowSettings;
    settings.BackColor = mBackColor;
    settings.Interval = setup::Integer(interval);
    settings.ProcessTasks = chkProcessEditingList->isChecked() ? 1 : 0;
    settings.Quality = setup::Integer(sldQuality->value());

    PackageStatusWindow status(parentWidget());
    modScreensaver::PackageJob job = mJob;
    job.observer = &status;
    if (!job.owner)
        job.owner = parentWidget();
    mOutcome = modScreensaver::MkSlideShow(job, settings.Quality, settings.ProcessTasks);
    accept();
}

void frmSlideShow::cmdCancel_Click() {
    reject();
}
