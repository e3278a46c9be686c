/*
 * Implements the splitter on two child strips, a bar and a hidden indicator, with every rectangle
 * kept in twips and converted to pixels only when applied. placeBar puts the indicator where the
 * stored position says, and Refresh copies the indicator onto the bar and, when running, lays out
 * the panes, so setters call the two in that order. The bar's mouse events come through this
 * widget's event filter: press shows the indicator, moves drag it, and release moves the bar and
 * panes onto it.
 */
#include "Splitter.h"

#include "SplitterGeometry.h"

#include <QMouseEvent>
#include <QPainter>

using namespace SplitterGeometry;

namespace {

// A strip painted in one colour: the bar and the drag indicator.
class ColorStrip : public QWidget {
  public:
    ColorStrip(QWidget* parent, modConvert::OleColor color) : QWidget(parent), mColor(color) {}
    void setColor(modConvert::OleColor color) {
        mColor = color;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), modConvert::fncResolveOleColor(mColor));
    }

  private:
    modConvert::OleColor mColor;
};

constexpr modConvert::OleColor kIndicatorGrey = 0x808080;

const QString kEnabled = QStringLiteral("Enabled");
const QString kLeftOrTop = QStringLiteral("LeftOrTopControl");
const QString kRightOrBottom = QStringLiteral("RightOrBottomControl");
const QString kOrientation = QStringLiteral("Orientation");
const QString kPosition = QStringLiteral("SplitterPosition");
const QString kMax = QStringLiteral("SplitterMax");
const QString kMin = QStringLiteral("SplitterMin");
const QString kColor = QStringLiteral("SplitterColor");
const QString kWidth = QStringLiteral("SplitterWidth");

} // namespace

Splitter::Splitter(QWidget* parent) : QWidget(parent) {
    mBar = new ColorStrip(this, mColor);
    mBar->setObjectName(QStringLiteral("picSplitter"));
    mBar->setMouseTracking(true); // moves over the bar count even without a button
    mBar->installEventFilter(this);
    mIndicator = new ColorStrip(this, kIndicatorGrey);
    mIndicator->setObjectName(QStringLiteral("picMover"));
    // Mouse events pass through the indicator lying over the bar, so the drag's moves and release
    // still reach the bar.
    mIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    mIndicator->hide();
    updateCursor();
    placeBar();
    Refresh();
}

bool Splitter::Enabled() const {
    return mBar->isEnabled();
}

void Splitter::setBarEnabled(bool enabled) {
    mBar->setEnabled(enabled);
    Q_EMIT PropertyChanged(kEnabled);
}

bool Splitter::IndicatorVisible() const {
    return !mIndicator->isHidden();
}

QSize Splitter::outerTwips() const {
    return QSize(fncPixelsToTwips(width()), fncPixelsToTwips(height()));
}

QSize Splitter::innerTwips() const {
    const QRect inner = contentsRect();
    return QSize(fncPixelsToTwips(inner.width()), fncPixelsToTwips(inner.height()));
}

// Only the indicator moves here; every caller then calls Refresh to bring the bar and panes onto
// it.
void Splitter::placeBar() {
    mIndicatorRect = fncBarRect(mOrientation, outerTwips(), mPosition, mSplitterWidth);
    applyIndicator();
}

void Splitter::applyBar() {
    mBar->setGeometry(fncTwipsToPixels(mBarRect));
}

void Splitter::applyIndicator() {
    mIndicator->setGeometry(fncTwipsToPixels(mIndicatorRect));
}

void Splitter::Refresh() {
    mBarRect = mIndicatorRect;
    applyBar();
    if (!mRunning)
        return;
    const PaneRects panes =
        fncPaneRects(mOrientation, mBarRect, outerTwips(), innerTwips(), mSplitterWidth);
    // A pane that would get a negative size is not moved, and the layout ends there.
    const auto move = [](QWidget* pane, const QRect& twips) {
        if (twips.width() < 0 || twips.height() < 0)
            return false;
        pane->setGeometry(fncTwipsToPixels(twips));
        return true;
    };
    // If the left or top pane is not moved, the right or bottom one is skipped too; a null side
    // does not stop the other.
    if (mLeftOrTop && !move(mLeftOrTop, panes.leftOrTop))
        return;
    if (mRightOrBottom)
        move(mRightOrBottom, panes.rightOrBottom);
}

void Splitter::adoptPane(QWidget* pane) {
    if (!pane || pane->parentWidget() == this)
        return;
    // Panes lie inside the splitter, since their places are in its coordinates.
    const bool keepHidden = pane->isHidden() && pane->testAttribute(Qt::WA_WState_ExplicitShowHide);
    // Reparenting hides a widget in Qt, so a pane that was visible, or was never hidden on
    // purpose, is shown again afterwards.
    pane->setParent(this);
    if (!keepHidden)
        pane->show();
}

void Splitter::setLeftOrTopControl(QWidget* pane) {
    adoptPane(pane);
    // QPointer clears itself when the pane is deleted, so a deleted pane counts as an unset side.
    mLeftOrTop = pane;
    Q_EMIT PropertyChanged(kLeftOrTop);
    Refresh();
}

void Splitter::setRightOrBottomControl(QWidget* pane) {
    adoptPane(pane);
    mRightOrBottom = pane;
    Q_EMIT PropertyChanged(kRightOrBottom);
    Refresh();
}

void Splitter::updateCursor() {
    mBar->setCursor(fncIsHorizontal(mOrientation) ? Qt::SizeVerCursor : Qt::SizeHorCursor);
}

// The bar and indicator move at once, without Refresh, so the panes keep their old layout.
void Splitter::setOrientation(int orientation) {
    mOrientation = orientation;
    updateCursor();
    mBarRect = fncBarRect(mOrientation, outerTwips(), mPosition, mSplitterWidth);
    applyBar();
    mIndicatorRect = mBarRect;
    applyIndicator();
    Q_EMIT PropertyChanged(kOrientation);
}

void Splitter::setSplitterWidth(int twips) {
    mSplitterWidth = twips;
    Q_EMIT PropertyChanged(kWidth);
    placeBar();
    Refresh();
}

void Splitter::setSplitterPosition(int percent) {
    // Max is checked before min, so with min 10 and max 90 a value of 95 becomes 90 and 5 becomes
    // 10.
    mPosition = fncClampPosition(percent, mMin, mMax);
    Q_EMIT PropertyChanged(kPosition);
    placeBar();
    Refresh();
}

void Splitter::setSplitterMax(int percent) {
    // The position is not clamped again, so changing a limit leaves the bar where it was.
    mMax = fncClampMax(percent, mMin);
    Q_EMIT PropertyChanged(kMax);
    placeBar();
    Refresh();
}

void Splitter::setSplitterMin(int percent) {
    mMin = fncClampMin(percent, mMax);
    Q_EMIT PropertyChanged(kMin);
    placeBar();
    Refresh();
}

void Splitter::setSplitterColor(modConvert::OleColor color) {
    mColor = color;
    static_cast<ColorStrip*>(mBar)->setColor(color);
    Q_EMIT PropertyChanged(kColor);
}

void Splitter::WriteProperties(PropertyBag& bag) const {
    // An unset pane writes an empty name, equal to the default, so nothing is stored for it.
    const auto paneName = [](const QWidget* pane) { return pane ? pane->objectName() : QString(); };
    bag.WriteProperty(kEnabled, Enabled(), true);
    bag.WriteProperty(kLeftOrTop, paneName(mLeftOrTop), QString());
    bag.WriteProperty(kRightOrBottom, paneName(mRightOrBottom), QString());
    bag.WriteProperty(kOrientation, mOrientation, kDefaultOrientation);
    bag.WriteProperty(kPosition, mPosition, kDefaultPosition);
    bag.WriteProperty(kMax, mMax, kDefaultMax);
    bag.WriteProperty(kMin, mMin, kDefaultMin);
    bag.WriteProperty(kColor, mColor, kDefaultColor);
    bag.WriteProperty(kWidth, mSplitterWidth, kDefaultWidth);
}

void Splitter::ReadProperties(const PropertyBag& bag, bool running) {
    // Only direct children are searched; an empty or unmatched name leaves that side unset.
    const auto pane = [&](const QString& key) -> QWidget* {
        const QString name = bag.ReadProperty(key, QString()).toString();
        if (name.isEmpty())
            return nullptr;
        return findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    };
    mRunning = running;
    // Enabled state and panes are set directly: no PropertyChanged, no adoption and no layout yet.
    mBar->setEnabled(bag.ReadProperty(kEnabled, true).toBool());
    mLeftOrTop = pane(kLeftOrTop);
    mRightOrBottom = pane(kRightOrBottom);
    // A control being loaded starts from blank limits, so the stored pair is taken as it was
    // saved whatever order the limits are read in.
    mMin = 0;
    // Example: a control with min 85 loads stored limits 20 and 80. Zeroed, max 80 passes
    // fncClampMax(80, 0) and min 20 passes fncClampMin(20, 80); without zeroing, max 80 below min
    // 85 would become 86.
    mMax = 0;
    setSplitterColor(bag.ReadProperty(kColor, kDefaultColor).toUInt());
    setSplitterWidth(bag.ReadProperty(kWidth, kDefaultWidth).toInt());
    setSplitterMax(bag.ReadProperty(kMax, kDefaultMax).toInt());
    setSplitterMin(bag.ReadProperty(kMin, kDefaultMin).toInt());
    // Position comes after both limits so it is clamped by the loaded pair, and orientation comes
    // last so the bar is recomputed from the final position and width.
    setSplitterPosition(bag.ReadProperty(kPosition, kDefaultPosition).toInt());
    setOrientation(bag.ReadProperty(kOrientation, kDefaultOrientation).toInt());
    static_cast<ColorStrip*>(mBar)->setColor(mColor);
}

void Splitter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Q_EMIT Resize();
    placeBar();
    Refresh();
}

bool Splitter::eventFilter(QObject* watched, QEvent* event) {
    // Filters see the events of a disabled bar too; a disabled bar takes no mouse input.
    if (watched != mBar || !mBar->isEnabled())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePressOnBar();
        return true;
    case QEvent::MouseMove:
        // position() is in the bar's own coordinates, so it is an offset from the bar's top or
        // left edge.
        mouseMoveOnBar(static_cast<QMouseEvent*>(event)->position());
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleaseOnBar();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void Splitter::mousePressOnBar() {
    mIndicatorRect = mBarRect;
    applyIndicator();
    mIndicator->show();
    mIndicator->raise();
    Q_EMIT SplitBegin();
}

void Splitter::mouseMoveOnBar(const QPointF& position) {
    const bool horizontal = fncIsHorizontal(mOrientation);
    const QSize outer = outerTwips();
    // Example: a horizontal bar with its top at 1500 twips and the pointer 4 pixels below that
    // edge gives offset 60, so the indicator would start at 1560.
    const double offset = (horizontal ? position.y() : position.x()) * kTwipsPerPixel;
    const int barStart = horizontal ? mBarRect.y() : mBarRect.x();
    const int extent = horizontal ? outer.height() : outer.width();
    // Outside the limits the indicator and position stay as they were, but SplitMove is still
    // emitted.
    if (const auto step = fncDragStep(barStart, offset, extent, mMin, mMax)) {
        mIndicatorRect = horizontal
                             ? QRect(0, step->indicatorStart, outer.width(), mSplitterWidth)
                             : QRect(step->indicatorStart, 0, mSplitterWidth, outer.height());
        applyIndicator();
        mPosition = step->position; // as dragged: neither clamped nor laid out until release
    }
    Q_EMIT SplitMove();
}

void Splitter::mouseReleaseOnBar() {
    // Without any move the indicator still equals the bar rectangle set at press, so a click
    // leaves the bar where it was.
    mBarRect = mIndicatorRect;
    applyBar();
    mIndicator->hide();
    Refresh();
    Q_EMIT SplitComplete();
}
