/*
 * Builds a non-modal settings dialog that reads and writes the plugin's settings in a QSettings
 * store. It holds four number rows, a background colour button, five explosion-shape boxes, music
 * and desktop boxes, and links to the maker's site. The constructor lays out the widgets, then
 * Form_Load fills them from the store. Ok gathers the values with fncCurrentSettings and saves
 * them, while Cancel closes without saving. The background colour is kept as a 32-bit OLE colour
 * in backColor_ and converted to a QColor only for the colour button and the colour dialog.
 */
#include "frmSetting.h"

#include "DialogService.h"
#include "NumberSpinBox.h"
#include "VersionInfo.h"
#include "WebPages.h"
#include "modConvert.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace screensaver {

namespace {

// The colour dialog remembers its last colour and custom colours for the rest of the run.
QColor gLastColor = Qt::black;
// Every custom colour slot starts as near-white (254, 254, 254), whatever number of slots
// shell::CustomColors has.
shell::CustomColors gCustomColors = [] {
    shell::CustomColors colors;
    colors.fill(QColor(254, 254, 254));
    return colors;
}();

// The logo is drawn rather than loaded: a dark blue disc on a transparent 48×48 pixmap, with eight
// yellow rays 45° apart, each running from radius 6 to radius 16 around the centre (24, 24).
QPixmap makerLogo() {
    QPixmap logo(48, 48);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 60, 140));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 44, 44);
    painter.setPen(QPen(QColor(255, 210, 60), 3));
    for (int ray = 0; ray < 8; ++ray) {
        // Without save and restore, each translate and rotate would build on the last one. The
        // rays would then pile up away from the centre instead of turning by 45° each.
        painter.save();
        painter.translate(24, 24);
        painter.rotate(ray * 45);
        painter.drawLine(0, 6, 0, 16);
        painter.restore();
    }
    return logo;
}

// Whoever sees these settings got the screensaver in a package and has no program of the maker's.
constexpr auto kReader = shell::NoAddressReader::PackageRecipient;

// A link to a page of the maker's site (relative to its address).
QLabel* linkLabel(const QString& text, const QString& page, QWidget* parent) {
    // The address and the text are both HTML-escaped before going into the anchor. A click does
    // not follow the href itself: it hands only the relative page to subOpenWebPage.
    auto* label =
        new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg((shell::fncWebAddress() + page).toHtmlEscaped(), text.toHtmlEscaped()),
                   parent);
    QObject::connect(label, &QLabel::linkActivated,
                     [parent, page] { shell::subOpenWebPage(page, parent, kReader); });
    return label;
}

} // namespace

frmSetting::frmSetting(QSettings& store, QWidget* parent) : QDialog(parent), store_(store) {
    // A tool window with a title and a close button only, and it leaves the other windows usable.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setWindowTitle(QStringLiteral("Setting - Fireworks"));

    auto* numbers = new QGridLayout;
    // One table entry per number row. Only Transition turns off clamping while the user types.
    const struct {
        const char* label;
        const char* note;
        NumericPair* pair;
        const char* barName;
        const char* boxName;
        int maximum;
        bool clampWhileTyping;
    } rows[] = {
        {"Launch Rate (milli-secs)", "1000 = 1 sec", &launchRate_, "VLaunchRate", "tLaunchRate",
         pluginsettings::kMaxLaunchRate, true},
        {"Rocket Speed", "", &rocketSpeed_, "VRocketSpeed", "tRocketSpeed",
         pluginsettings::kMaxRocketSpeed, true},
        {"Tail Length", "", &tailLength_, "VTailLength", "tTailLength",
         pluginsettings::kMaxTailLength, true},
        {"Transition (in sec)", "Only for multi-images", &transition_, "vTransition", "tTransition",
         pluginsettings::kMaxTransition, false},
    };
    // The number rows take grid rows 0 to 3 and the colour button row 4. Each control spans
    // columns 1 and 2, and the note sits in column 3.
    int row = 0;
    for (const auto& r : rows) {
        *r.pair = subAddNumericPair(r.barName, r.boxName, r.maximum, r.clampWhileTyping);
        numbers->addWidget(new QLabel(QString::fromLatin1(r.label), this), row, 0);
        numbers->addWidget(r.pair->control, row, 1, 1, 2);
        numbers->addWidget(new QLabel(QString::fromLatin1(r.note), this), row, 3);
        ++row;
    }
    cmdbg_ = new QPushButton(this);
    cmdbg_->setObjectName(QStringLiteral("cmdbg"));
    cmdbg_->setFixedSize(60, 22);
    connect(cmdbg_, &QPushButton::clicked, this, &frmSetting::cmdbg_Click);
    numbers->addWidget(new QLabel(QStringLiteral("Background color"), this), row, 0);
    numbers->addWidget(cmdbg_, row, 1, 1, 2);

    auto* fItem = new QGroupBox(QStringLiteral("Firework explosions"), this);
    fItem->setObjectName(QStringLiteral("fItem"));
    auto* shapes = new QVBoxLayout(fItem);
    const char* shapeNames[] = {"Mono Color", "Smiley", "Star", "Spiral", "Multi Colors"};
    // Index order 0 to 4 must match the order used by Form_Load, fncCurrentSettings and the
    // fireworks patterns: Regular, Smiley, Star, Spiral, Random.
    for (int i = 0; i < 5; ++i) {
        chkShape_[i] = new QCheckBox(QString::fromLatin1(shapeNames[i]), fItem);
        chkShape_[i]->setObjectName(QStringLiteral("chkShape%1").arg(i));
        shapes->addWidget(chkShape_[i]);
    }
    chkPlayMusic_ = new QCheckBox(QStringLiteral("Play background music"), this);
    chkPlayMusic_->setObjectName(QStringLiteral("chkPlayMusic"));
    chkUseDesktop_ = new QCheckBox(QStringLiteral("Use desktop as background"), this);
    chkUseDesktop_->setObjectName(QStringLiteral("chkUseDesktop"));

    auto* SaveSettings = new QPushButton(QStringLiteral("Ok"), this);
    SaveSettings->setObjectName(QStringLiteral("SaveSettings"));
    // As the default button, Ok is pressed by Enter and so saves.
    SaveSettings->setDefault(true);
    auto* cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(SaveSettings, &QPushButton::clicked, this, &frmSetting::SaveSettings_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetting::cmdCancel_Click);

    const QString site = shell::fncWebAddress();
    auto* iQUORVIX = new QToolButton(this);
    iQUORVIX->setObjectName(QStringLiteral("iQUORVIX"));
    iQUORVIX->setAutoRaise(true);
    iQUORVIX->setIcon(makerLogo());
    iQUORVIX->setIconSize(QSize(48, 48));
    // An empty page opens the site's start page.
    connect(iQUORVIX, &QToolButton::clicked, [this] { shell::subOpenWebPage({}, this, kReader); });
    QLabel* lblQUORVIX =
        linkLabel(site.isEmpty() ? QStringLiteral("The maker's web site") : site, {}, this);
    lblQUORVIX->setObjectName(QStringLiteral("lblQUORVIX"));
    QLabel* lblSample =
        linkLabel(QStringLiteral("Learn more about other screensaver plugins available ..."),
                  QStringLiteral("screensavers/"), this);
    lblSample->setObjectName(QStringLiteral("lblSample"));

    auto* options = new QVBoxLayout;
    options->addWidget(fItem);
    options->addWidget(chkPlayMusic_);
    options->addWidget(chkUseDesktop_);
    auto* middle = new QHBoxLayout;
    middle->addLayout(numbers);
    middle->addLayout(options);
    auto* maker = new QHBoxLayout;
    maker->addWidget(iQUORVIX);
    auto* links = new QVBoxLayout;
    links->addWidget(lblQUORVIX);
    links->addWidget(lblSample);
    maker->addLayout(links, 1);
    maker->addWidget(SaveSettings);
    maker->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(middle);
    layout->addLayout(maker);

    // The size is fixed after the widgets are filled, so the dialog cannot be resized.
    Form_Load();
    setFixedSize(sizeHint());
}

// Every number accepts 1 up to its row's maximum from pluginsettings. Returned are the whole
// control, its spin part and its text box.
frmSetting::NumericPair frmSetting::subAddNumericPair(const char* barName, const char* boxName,
                                                      int maximum, bool clampWhileTyping) {
    // An emptied box shows the bar's value.
    auto* number = new NumberSpinBox({.boxName = boxName,
                                      .spinName = barName,
                                      .minimum = 1,
                                      .maximum = maximum,
                                      .emptyText = QString::number(maximum),
                                      .boxWidth = 60,
                                      .emptyShowsSpinValue = true,
                                      .clampWhileTyping = clampWhileTyping},
                                     this);
    return {number, number->spin(), number->box()};
}

void frmSetting::Form_Load() {
    using namespace pluginsettings;
    // The settings are read as the dialog's reader sees them.
    const PluginSettings s = fncLoad(store_, Reader::Dialog);
    // The text follows the bar; setting it too keeps a value equal to the bar's start visible.
    auto load = [](NumericPair& pair, int value) {
        pair.bar->setValue(value);
        // The box shows what the bar holds after setValue, not the stored number, so the two agree
        // even if the bar did not take the value as given.
        pair.box->setText(QString::number(pair.bar->value()));
    };
    load(launchRate_, s.LaunchRate);
    load(rocketSpeed_, s.RocketSpeed);
    load(tailLength_, s.TailLength);
    load(transition_, s.Transition);
    backColor_ = s.BgColor;
    // The raw OLE value is kept as it is; subShowBackColor resolves it only for display.
    subShowBackColor();
    const bool shapes[] = {s.ShowRegular, s.ShowSmiley, s.ShowStar, s.ShowSpiral, s.ShowRandom};
    for (int i = 0; i < 5; ++i)
        chkShape_[i]->setChecked(shapes[i]);
    chkPlayMusic_->setChecked(s.PlayMusic);
    chkUseDesktop_->setChecked(s.UseDesktop);
}

void frmSetting::subShowBackColor() {
    const QColor colour = modConvert::fncResolveOleColor(modConvert::OleColor(backColor_));
    // The button's face shows the colour through a style sheet, using the colour's #rrggbb name.
    cmdbg_->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray;").arg(colour.name()));
}

// Numbers are read from the bars only, so text in a box reaches the settings only through its bar.
pluginsettings::PluginSettings frmSetting::fncCurrentSettings() const {
    pluginsettings::PluginSettings s;
    s.TailLength = tailLength_.bar->value();
    s.LaunchRate = launchRate_.bar->value();
    s.RocketSpeed = rocketSpeed_.bar->value();
    s.Transition = transition_.bar->value();
    s.ShowRegular = chkShape_[0]->isChecked();
    s.ShowSmiley = chkShape_[1]->isChecked();
    s.ShowStar = chkShape_[2]->isChecked();
    s.ShowSpiral = chkShape_[3]->isChecked();
    s.ShowRandom = chkShape_[4]->isChecked();
    s.UseDesktop = chkUseDesktop_->isChecked();
    s.BgColor = backColor_;
    s.PlayMusic = chkPlayMusic_->isChecked();
    return s;
}

void frmSetting::SaveSettings_Click() {
    pluginsettings::subSave(store_, fncCurrentSettings());
    // Saving happens before closing; Cancel only closes, and the store is left as it was.
    close();
}

void frmSetting::cmdCancel_Click() {
    close();
}

void frmSetting::cmdbg_Click() {
    const shell::ColorAnswer answer =
        shell::dialogs().chooseColor({this, gLastColor, gCustomColors});
    // Custom colours are kept even when the dialog is cancelled. The last colour and backColor_
    // change only when a valid colour is accepted.
    gCustomColors = answer.customColors;
    if (!answer.accepted || !answer.color.isValid())
        return;
    gLastColor = answer.color;
    // The chosen colour is stored back as an OLE colour, the form the settings keep.
    backColor_ = std::int32_t(modConvert::fncToOleColor(answer.color));
    subShowBackColor();
}

} // namespace screensaver
