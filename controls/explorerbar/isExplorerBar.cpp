// The control: its programming interface, stored properties, painting and style changes.
// Mouse handling is in isExplorerBarMouse.cpp, hosted bodies in isExplorerBarBodies.cpp.
#include "isExplorerBar.h"

#include "ExplorerBarLayout.h"
#include "ExplorerBarMessages.h"
#include "ExplorerBarTheme.h"
#include "ShellOpen.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

using namespace explorerbar;

namespace {

// The layout's view of the Qt scroll bar.
class QtScrollBar : public ebScrollBar {
  public:
    // Adapts the bar's QScrollBar to the layout's ebScrollBar interface; it keeps a plain pointer
    // to the scroll bar, which is a child of the control and outlives each paint that builds one
    // of these.
    explicit QtScrollBar(QScrollBar* bar) : m_bar(bar) {}
    bool isVisible() const override { return !m_bar->isHidden(); }
    void setVisible(bool visible) override {
        if (!visible) {
            // Layout puts the position back to the top when the bar goes; so does the bar.
            const QSignalBlocker quiet(m_bar);
            // The blocker keeps valueChanged from reaching m_ScrollBar_Change while the value goes
            // back to 0, so hiding the bar during layout does not start another paint.
            m_bar->setValue(0);
        }
        m_bar->setVisible(visible);
    }
    std::int32_t width() const override { return m_bar->width(); }
    void setRange(std::int32_t maximum, std::int32_t smallChange,
                  std::int32_t largeChange) override {
        m_bar->setSingleStep(smallChange);
        m_bar->setPageStep(largeChange);
        // The range always starts at 0. QScrollBar clamps its value into the new range and emits
        // valueChanged if it moves; that reaches m_ScrollBar_Change, whose paint request during a
        // paint is only recorded and runs afterwards.
        m_bar->setRange(0, maximum);
    }
    void place(std::int32_t left, std::int32_t top, std::int32_t width,
               std::int32_t height) override {
        m_bar->setGeometry(left, top, width, height);
    }

  private:
    QScrollBar* m_bar;
};

// The default for FontName when the property bag holds none: the parent widget's family, or the
// application's when the bar has no parent.
QString ambientFontName(const QWidget* bar) {
    return bar->parentWidget() ? bar->parentWidget()->font().family()
                               : QApplication::font().family();
}

} // namespace

// The font starts as Verdana 8 pt and is copied into the surface. The surface's invalidate
// callback turns each rectangle it reports into update() of that area. Opaque painting is possible
// because paintEvent fills every exposed rectangle itself.
isExplorerBar::isExplorerBar(QWidget* parent)
    : QWidget(parent), m_painter(m_model, m_surface), m_font(QStringLiteral("Verdana")) {
    m_font.setPointSize(8);
    m_surface.font = m_font;
    m_surface.textColor = fncSysColor(COLOR_BTNTEXT);
    m_surface.invalidate = [this](const QRect& rect) { update(rect); };
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);

    m_ScrollBar = new QScrollBar(Qt::Vertical, this);
    m_ScrollBar->hide();
    // The width comes from the current style's scroll bar extent; the height is replaced once the
    // layout places the bar through QtScrollBar::place.
    m_ScrollBar->resize(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_ScrollBar),
                        100);
    m_ScrollBar->installEventFilter(this);
    // Tracking is on, so dragging the box changes the value continuously: the pane follows.
    connect(m_ScrollBar, &QScrollBar::valueChanged, this, &isExplorerBar::m_ScrollBar_Change);

    // Every 10 ms a Tick goes through dispatch, the same path as mouse and key input, so a tick
    // that arrives while a handler runs waits until that handler finishes.
    m_timUpdate.setInterval(10);
    connect(&m_timUpdate, &QTimer::timeout, this, [this] {
        dispatch({Input::Kind::Tick, 0, 0, QPoint(), 0});
    });
    connect(&ExplorerBarStyles::instance(), &ExplorerBarStyles::schemeChanged, this,
            &isExplorerBar::styleChanged);
}

// Each hosted body still in m_bodyLooks loses its connections to this bar and its event filter, so
// no signal or filtered event reaches the bar after it is gone.
isExplorerBar::~isExplorerBar() {
    // Bodies that outlive the bar, or die with it as its children, forget it first.
    for (auto it = m_bodyLooks.keyBegin(); it != m_bodyLooks.keyEnd(); ++it) {
        disconnect(*it, nullptr, this, nullptr);
        (*it)->removeEventFilter(this);
    }
}

// --- painting ----------------------------------------------------------------------------------

void isExplorerBar::Refresh() {
    UserControl_Paint();
}

void isExplorerBar::UserControl_Paint() {
    // While updates are disabled nothing is drawn. showEvent and DisableUpdates(false) switch
    // painting back on and paint at once.
    if (!m_model.m_bUpdatesEnabled)
        return;
    if (m_paintDepth > 0) {
        // Asked for while a paint is under way (events run during layout): paint again after.
        m_repaintPending = true;
        return;
    }
    // The nesting depth is recorded for deepestPaintNesting.
    ++m_paintDepth;
    m_deepestPaint = std::max(m_deepestPaint, m_paintDepth);
    // Repeats while a request came in during the last pass. For example, pumpEvents inside
    // CalcLayout runs a scroll that calls UserControl_Paint; that call only sets m_repaintPending,
    // and the loop then paints once more at the new position. It stops early if updates were
    // disabled meanwhile.
    do {
        m_repaintPending = false;
        paintOnce();
    } while (m_repaintPending && m_model.m_bUpdatesEnabled);
    --m_paintDepth;
    // Input kept while the paint ran is handled only after the depth is back to 0.
    handlePendingInput();
}

void isExplorerBar::paintOnce() {
    // The back buffer is rebuilt, filled with the button face colour, when the widget size (taken
    // as at least 1 x 1) or the device pixel ratio no longer match it.
    const qreal ratio = devicePixelRatioF();
    if (m_surface.rect().size() != size().expandedTo(QSize(1, 1)) ||
        m_surface.image.devicePixelRatio() != ratio)
        m_surface.image = fncBackBuffer(size(), ratio, fncSysColor(COLOR_BTNFACE));
    // Each paint starts from a regular face, whatever an earlier paint left bold; layout measures
    // text with the regular copy below.
    m_surface.font.setBold(false);
    QtScrollBar bar(m_ScrollBar);
    ebLayoutHost host;
    host.scaleWidth = width();
    host.scaleHeight = height();
    host.controlVisible = !isHidden();
    // Only widget children report a height; any other object gives nullopt.
    host.childHeight = [](QObject* child) -> std::optional<std::int32_t> {
        if (const auto* body = qobject_cast<QWidget*>(child))
            return body->height();
        return std::nullopt;
    };
    // Layout may call this, and it is the point where re-entrant paints and queued input arise.
    host.pumpEvents = [this] { pumpEvents(); };
    QFont regular = m_surface.font;
    regular.setBold(false);
    // The order matters: layout first, then the painter reads the current scheme, then paintAll
    // draws, painting or hiding each hosted body through the two callbacks.
    CalcLayout(m_model, FontTextMeasure(regular, height()), bar, host);
    m_painter.GetThemeStyle();
    m_painter.paintAll({[this](std::int16_t g) { m_pChild_Paint(g); },
                        [this](std::int16_t g) { hideHostedBody(g); }});
    // Keeps the scroll bar on top of the bar's other child widgets.
    m_ScrollBar->raise();
    // paintOnce only draws into the image; this schedules paintEvent to copy it to the screen.
    update();
}

void isExplorerBar::repaintAfter(const ebOutcome& outcome) {
    if (outcome.repaint)
        UserControl_Paint();
}

void isExplorerBar::pumpEvents() {
    QCoreApplication::processEvents();
}

// Only the exposed rectangle is copied. Before the first paint it is filled with the button face
// colour. The keyboard focus mark is drawn over it each time.
void isExplorerBar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (m_surface.image.isNull())
        painter.fillRect(event->rect(), fncSysColor(COLOR_BTNFACE));
    else
        subDrawBackBuffer(painter, event->rect(), m_surface.image);
    subDrawKeyFocus(painter);
}

void isExplorerBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UserControl_Paint();
}

void isExplorerBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the bar switches updates on, so a host that built the structure with updates off
    // sees it painted here.
    m_model.m_bUpdatesEnabled = true;
    UserControl_Paint();
}

void isExplorerBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
    // Palette, style and theme changes go through styleChanged, which lets pending events run
    // before the full repaint.
    case QEvent::PaletteChange: // system colours changed
    case QEvent::StyleChange:
    case QEvent::ThemeChange:
        styleChanged();
        break;
    case QEvent::FontChange: // an ambient property of the container
    case QEvent::ParentChange:
        UserControl_Paint();
        break;
    default:
        break;
    }
}

void isExplorerBar::styleChanged() {
    pumpEvents();
    UserControl_Paint();
}

// A value equal to the stored position, such as one the layout already set, causes no repaint.
void isExplorerBar::m_ScrollBar_Change(int value) {
    if (value == m_model.m_iScrollPos)
        return;
    m_model.m_iScrollPos = value;
    UserControl_Paint();
}

// --- colours and pointer -----------------------------------------------------------------------

std::uint32_t isExplorerBar::SoftColor(std::uint32_t lColor) {
    return explorerbar::SoftColor(lColor);
}

bool isExplorerBar::DoGradient(std::uint32_t FromColor, std::uint32_t ToColor,
                               std::int32_t DrawHorVer, std::int32_t Left, std::int32_t Top,
                               std::int32_t Width, std::int32_t Height) {
    // Draws straight into the surface image. The painter ends with its scope before update marks
    // just the filled rectangle for the screen.
    bool done = false;
    {
        QPainter painter(&m_surface.image);
        done = explorerbar::DoGradient(painter, FromColor, ToColor, DrawHorVer, Left, Top, Width,
                                       Height);
    }
    update(Left, Top, Width, Height);
    return done;
}

void isExplorerBar::Long2RGB(std::uint32_t nColor, std::uint8_t& Red, std::uint8_t& Green,
                             std::uint8_t& Blue) {
    explorerbar::Long2RGB(nColor, Red, Green, Blue);
}

void isExplorerBar::SetHandCur(bool Hand) {
    // The hand is built for the current device pixel ratio, so it keeps its size on a scaled
    // screen.
    if (Hand)
        setCursor(fncHandCursor(devicePixelRatioF()));
    else
        unsetCursor();
}

// --- structure ---------------------------------------------------------------------------------

void isExplorerBar::AddGroup(const QString& sKey, const QString& sCaption, std::int16_t,
                             const QImage&, const QImage&, std::int32_t) {
    // The type, images and mask colour are ignored; only key and caption reach the model.
    repaintAfter(m_model.AddGroup(sKey, sCaption));
}

isExplorerBar::ebError isExplorerBar::AddItem(const QVariant& Group, const QString& sKey,
                                              const QString& sCaption, const QVariant& iIcon) {
    const ebOutcome outcome = m_model.AddItem(Group, sKey, sCaption, iIcon);
    repaintAfter(outcome);
    return outcome.error;
}

void isExplorerBar::SetImageList(std::shared_ptr<const ebImageList> ImageListObj) {
    m_model.SetImageList(std::move(ImageListObj));
}

void isExplorerBar::AddSpecialGroup(const QString& Caption, const QImage& Icon,
                                    const QImage& background) {
    repaintAfter(m_model.AddSpecialGroup(Caption, Icon, background));
}

void isExplorerBar::HideSpecialGroup() {
    repaintAfter(m_model.HideSpecialGroup());
    update();
}

void isExplorerBar::AddDetailsGroup(const QString& Caption, const QString& sTittle,
                                    const QString& sDetails) {
    repaintAfter(m_model.AddDetailsGroup(Caption, sTittle, sDetails));
}

void isExplorerBar::SetDetailsText(const QString& sDetails) {
    repaintAfter(m_model.SetDetailsText(sDetails));
}

void isExplorerBar::HideDetailsGroup() {
    repaintAfter(m_model.HideDetailsGroup());
}

std::int32_t isExplorerBar::OpenLink(const QString& sLink) {
    // 33 when subShellOpen reports that the handler took the link, 0 otherwise.
    return shell::subShellOpen(sLink) ? 33 : 0;
}

void isExplorerBar::About() {
    subShowMessageBox(BoxIcon::Information, QStringLiteral("isExplorerBar"),
                      QStringLiteral("isExplorerBar Control.\r\n"
                                     "Description: this is a control that emulates almost all "
                                     "the functionality of the standard \r\n"
                                     "Windows Explorer Bar. Uses the Windows Theme currently "
                                     "installed."));
}

void isExplorerBar::ClearStructure() {
    pumpEvents();
    const QStringList hostedNames = m_model.ClearStructure();
    for (const QString& name : hostedNames) {
        // An empty name is skipped because findChildren with an empty name matches every widget of
        // the window, which would hide them all.
        if (name.isEmpty())
            continue;
        for (QWidget* hosted : window()->findChildren<QWidget*>(name))
            hosted->hide();
    }
    SetHandCur(false);
    // Updates are forced on for this one paint, so the cleared bar is shown even while the host
    // has painting disabled; the host's setting is restored afterwards.
    const bool enabled = m_model.m_bUpdatesEnabled;
    m_model.m_bUpdatesEnabled = true;
    UserControl_Paint();
    update();
    m_model.m_bUpdatesEnabled = enabled;
}

isExplorerBar::ebError isExplorerBar::ClearGroup(const QVariant& Group) {
    const ebOutcome outcome = m_model.ClearGroup(Group);
    repaintAfter(outcome);
    return outcome.error;
}

isExplorerBar::ebError isExplorerBar::ExpandGroup(const QVariant& Group,
                                                  std::optional<bool> bExpand) {
    const ebOutcome outcome = m_model.ExpandGroup(Group, bExpand);
    repaintAfter(outcome);
    return outcome.error;
}

isExplorerBar::ebError isExplorerBar::SetGroupCaption(const QVariant& Group,
                                                      const QString& sNewCaption) {
    const ebOutcome outcome = m_model.SetGroupCaption(Group, sNewCaption);
    repaintAfter(outcome);
    return outcome.error;
}

void isExplorerBar::SetItemIcon(const QVariant& Group, const QVariant& Item,
                                const QVariant& iNewIcon, bool) {
    repaintAfter(m_model.SetItemIcon(Group, Item, iNewIcon));
}

void isExplorerBar::SetItemText(const QVariant& Group, const QVariant& Item,
                                const QString& sNewCaption) {
    repaintAfter(m_model.SetItemText(Group, Item, sNewCaption));
}

void isExplorerBar::DisableUpdates(bool bDisable) {
    // DisableUpdates(true) makes the paint below return at once; false turns painting on and
    // repaints.
    m_model.m_bUpdatesEnabled = !bDisable;
    UserControl_Paint();
}

void isExplorerBar::SetDetailsImage(const QImage& detailsImage) {
    repaintAfter(m_model.SetDetailsImage(detailsImage));
}

void isExplorerBar::SetFont(const QFont& newFont, std::int16_t charset) {
    // Only the family changes, in both copies; the size stays as set. The charset is only stored,
    // and nothing repaints until the next paint.
    m_font.setFamily(newFont.family());
    m_surface.font.setFamily(newFont.family());
    m_fontCharset = charset;
}

void isExplorerBar::SetUseUxThemeText(bool bNewUseUxThemeText) {
    m_model.m_bUseUxThemeText = bNewUseUxThemeText;
    UserControl_Paint();
}

QVariant isExplorerBar::EnablevbAcceleratorImagelist(bool) {
    return {};
}

// --- stored properties -------------------------------------------------------------------------

void isExplorerBar::ReadProperties(const ebPropertyBag& bag) {
    // The theme parameters get their target image, a 120 x 24 size and single-line, vertically
    // centred, word-ellipsis text flags before any property is read.
    ThemeDrawParams& params = m_painter.m_ThemeParams;
    params.hDC = &m_surface.image;
    params.lWidth = 120;
    params.lHeight = 24;
    params.lTextFlags = DT_WORD_ELLIPSIS | DT_SINGLELINE | DT_VCENTER;

    // Each value of the wrong kind is skipped; the next one is still read.
    const QVariant fontName = bag.ReadProperty(QStringLiteral("FontName"), ambientFontName(this));
    // Only a string value sets the family.
    if (fontName.typeId() == QMetaType::QString) {
        m_font.setFamily(fontName.toString());
        m_surface.font.setFamily(fontName.toString());
    }
    bool ok = false;
    // A charset that does not convert to an int leaves the current one unchanged.
    const int charset = bag.ReadProperty(QStringLiteral("FontCharset"), 0).toInt(&ok);
    if (ok)
        m_fontCharset = static_cast<std::int16_t>(charset);
    const QVariant uxThemeText = bag.ReadProperty(QStringLiteral("UxThemeText"), true);
    // Bool, int and short values are accepted; any other kind keeps the current setting.
    if (uxThemeText.typeId() == QMetaType::Bool || uxThemeText.typeId() == QMetaType::Int ||
        uxThemeText.typeId() == QMetaType::Short)
        m_model.m_bUseUxThemeText = uxThemeText.toBool();
    (void)bag.ReadProperty(QStringLiteral("EnableVBAcIml"), false);
}

void isExplorerBar::WriteProperties(ebPropertyBag& bag) const {
    // FontName and UxThemeText are written with the defaults they start with, Verdana and true;
    // FontCharset is written without a default, as a 16-bit value.
    bag.WriteProperty(QStringLiteral("FontName"), m_font.family(), QStringLiteral("Verdana"));
    bag.WriteProperty(QStringLiteral("FontCharset"), QVariant::fromValue<qint16>(m_fontCharset));
    bag.WriteProperty(QStringLiteral("UxThemeText"), m_model.m_bUseUxThemeText, true);
}
