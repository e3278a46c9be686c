#pragma once
// Splitter: a container that divides its area between two panes with a bar the user drags.
//
// The panes are widgets inside the splitter (LeftOrTopControl, RightOrBottomControl; another
// Splitter nests). The bar's place is kept as a percentage, so the split survives resizing; all
// lengths of the interface are twips (15 a pixel). While the user drags, the bar stays put and a
// grey indicator follows the pointer inside the limits; on release the bar and the panes jump to
// the indicator. A pane is laid out whenever the bar, the splitter's size or a setting changes;
// a side set to nullptr is left where it is. Panes whose computed width or height is negative
// are not moved, and the layout stops there, as the main window expects.
#include "PropertyBag.h"
#include "modConvert.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class Splitter : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kDefaultWidth = 70;
    static constexpr int kDefaultOrientation = 0;
    static constexpr int kDefaultPosition = 50;
    static constexpr int kDefaultMax = 90;
    static constexpr int kDefaultMin = 10;
    static constexpr modConvert::OleColor kDefaultColor = 0x8000000F; // button face

    explicit Splitter(QWidget* parent = nullptr);

    // The window that holds the splitter, and the splitter itself.
    QWidget* ContainerHwnd() const { return parentWidget(); }
    QWidget* hWnd() { return this; }

    // The bar's own enabled state ("Enabled"): a disabled bar cannot be dragged. The panes keep
    // theirs, which is why this is not QWidget::setEnabled.
    bool Enabled() const;
    void setBarEnabled(bool enabled);

    // Moves the bar onto the indicator's rectangle and lays out both panes.
    void Refresh();

    QWidget* LeftOrTopControl() const { return mLeftOrTop; }
    void setLeftOrTopControl(QWidget* pane);
    QWidget* RightOrBottomControl() const { return mRightOrBottom; }
    void setRightOrBottomControl(QWidget* pane);

    // 1: horizontal bar; any other value: vertical bar. Changing it moves the bar at once, the
    // panes only at the next Refresh.
    int Orientation() const { return mOrientation; }
    void setOrientation(int orientation);

    int SplitterWidth() const { return mSplitterWidth; }
    void setSplitterWidth(int twips);
    int SplitterPosition() const { return mPosition; }
    void setSplitterPosition(int percent);
    int SplitterMax() const { return mMax; }
    void setSplitterMax(int percent);
    int SplitterMin() const { return mMin; }
    void setSplitterMin(int percent);
    modConvert::OleColor SplitterColor() const { return mColor; }
    void setSplitterColor(modConvert::OleColor color);

    // The stored properties, defaults left out, panes by object name.
    void WriteProperties(PropertyBag& bag) const;
    // Loads them as a freshly placed control does. `running` false stands for a form designer:
    // the bar then moves but the panes are never touched.
    void ReadProperties(const PropertyBag& bag, bool running);

    // Rectangles in the splitter's twips, for the layout code and tests.
    QRect BarRect() const { return mBarRect; }
    QRect IndicatorRect() const { return mIndicatorRect; }
    bool IndicatorVisible() const;

  Q_SIGNALS:
    void Resize();
    void SplitComplete();
    void SplitMove();
    void SplitBegin();
    // A stored property was changed through its setter (the window's layout is then unsaved).
    void PropertyChanged(const QString& name);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QSize outerTwips() const;
    QSize innerTwips() const;
    void placeBar();
    void applyBar();
    void applyIndicator();
    void adoptPane(QWidget* pane);
    void updateCursor();
    void mousePressOnBar();
    void mouseMoveOnBar(const QPointF& position);
    void mouseReleaseOnBar();

    QWidget* mBar = nullptr;       // picSplitter
    QWidget* mIndicator = nullptr; // picMover
    QRect mBarRect;
    QRect mIndicatorRect;
    QPointer<QWidget> mLeftOrTop;
    QPointer<QWidget> mRightOrBottom;
    int mSplitterWidth = kDefaultWidth;
    int mOrientation = kDefaultOrientation;
    int mPosition = kDefaultPosition;
    int mMax = kDefaultMax;
    int mMin = kDefaultMin;
    modConvert::OleColor mColor = kDefaultColor;
    bool mRunning = true;
};
