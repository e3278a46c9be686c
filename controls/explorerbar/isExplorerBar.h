#pragma once
// isExplorerBar: the task pane. From top to bottom an optional special group, the ordinary groups
// and an optional details group; each group has a header with an expand/collapse button and,
// while expanded, a body of clickable items or a hosted widget of the host window.
//
// How a host uses it: switch painting off (DisableUpdates(true)), build the structure with
// AddSpecialGroup, AddGroup, AddItem and SetGroupChild, and show the bar, which switches painting
// on. Groups are designated by key (text) or by number (a qint16, see ebIndex); the signals report
// hover and clicks. Every operation that changes what is shown repaints the whole bar; operations
// that cannot address their group return an ebError and change nothing.
//
// The keyboard reaches it with Tab (a click leaves the focus where it was): Up, Down, Home and End
// move the focus over the headers and items in their order, Space or Enter clicks the one it is
// on, as the mouse does, and the pane scrolls to keep it in view.
//
// The bar draws into a persistent surface (see ExplorerBarPainter). Mouse handling and layout let
// pending events run, as the host expects to stay responsive; an event that arrives meanwhile is
// handled after the current one has finished, and a repaint asked for during a paint runs once the
// paint is done, so neither ever re-enters half-way.
#include "ExplorerBarImageList.h"
#include "ExplorerBarModel.h"
#include "ExplorerBarPainter.h"
#include "ExplorerBarProperties.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QScrollBar;

class isExplorerBar : public QWidget {
    Q_OBJECT
  public:
    using ebError = explorerbar::ebError;

    explicit isExplorerBar(QWidget* parent = nullptr);
    ~isExplorerBar() override;

    // --- programming interface, in the control's order ------------------------------------
    void Refresh();
    static std::uint32_t SoftColor(std::uint32_t lColor);
    bool DoGradient(std::uint32_t FromColor, std::uint32_t ToColor, std::int32_t DrawHorVer = 0,
                    std::int32_t Left = 0, std::int32_t Top = 0, std::int32_t Width = 0,
                    std::int32_t Height = 0);
    static void Long2RGB(std::uint32_t nColor, std::uint8_t& Red, std::uint8_t& Green,
                         std::uint8_t& Blue);
    void SetHandCur(bool Hand);
    // iType, imgIcon, imgBackground and lMaskColor are accepted and not used.
    void AddGroup(const QString& sKey, const QString& sCaption, std::int16_t iType = 0,
                  const QImage& imgIcon = {}, const QImage& imgBackground = {},
                  std::int32_t lMaskColor = 0);
    ebError AddItem(const QVariant& Group, const QString& sKey, const QString& sCaption,
                    const QVariant& iIcon = {});
    void SetImageList(std::shared_ptr<const explorerbar::ebImageList> ImageListObj);
    void AddSpecialGroup(const QString& Caption, const QImage& Icon = {},
                         const QImage& background = {});
    void HideSpecialGroup();
    void AddDetailsGroup(const QString& Caption, const QString& sTittle, const QString& sDetails);
    void SetDetailsText(const QString& sDetails);
    void HideDetailsGroup();
    // Opens a web address or a file with the user's default handler; returns 33 when the
    // handler took it, 0 otherwise.
    std::int32_t OpenLink(const QString& sLink);
    void About();
    void ClearStructure();
    ebError ClearGroup(const QVariant& Group);
    // pChildPointer: the hosted widget's pointer shape (0 default, 1 arrow, 2 cross, 3 I-beam,
    // 11 hourglass, 12 no drop, 13 arrow and hourglass, 15 size all).
    ebError SetGroupChild(const QVariant& Group, QWidget* pChild, std::int16_t pChildPointer = 0);
    ebError ExpandGroup(const QVariant& Group, std::optional<bool> bExpand = std::nullopt);
    ebError SetGroupCaption(const QVariant& Group, const QString& sNewCaption);
    // bUpdate is accepted and not used.
    void SetItemIcon(const QVariant& Group, const QVariant& Item, const QVariant& iNewIcon,
                     bool bUpdate = true);
    void SetItemText(const QVariant& Group, const QVariant& Item, const QString& sNewCaption);
    void DisableUpdates(bool bDisable = false);
    void SetDetailsImage(const QImage& detailsImage = {});
    QString GetControlVersion() const { return QStringLiteral("1.91"); }
    // The bar's own font; setting it takes the family and the character set only.
    QFont Font() const { return m_font; }
    void SetFont(const QFont& newFont, std::int16_t charset = 0);
    std::int16_t FontCharset() const { return m_fontCharset; }
    bool UseUxThemeText() const { return m_model.m_bUseUxThemeText; }
    void SetUseUxThemeText(bool bNewUseUxThemeText);
    QVariant EnablevbAcceleratorImagelist(bool bEnable);

    // --- persisted properties -------------------------------------------------------------
    void ReadProperties(const explorerbar::ebPropertyBag& bag);
    void WriteProperties(explorerbar::ebPropertyBag& bag) const;

    // --- read access ----------------------------------------------------------------------
    const explorerbar::ExplorerBarModel& model() const { return m_model; }
    const explorerbar::ThemeDrawParams& themeParams() const { return m_painter.m_ThemeParams; }
    // The bar's drawing as it stands (hosted widgets not included).
    const QImage& surface() const { return m_surface.image; }
    QScrollBar* scrollBar() const { return m_ScrollBar; }
    bool hoverTimerActive() const { return m_timUpdate.isActive(); }
    // Deepest nesting of full paints seen so far (1 when paints never re-entered).
    int deepestPaintNesting() const { return m_deepestPaint; }
    // The header (item 0) or item the keyboard focus is on: its group number and item index;
    // nullopt before the bar first had the focus or when the structure no longer has it.
    struct KeyFocus {
        std::int16_t group = 0;
        std::int16_t item = 0;
        bool operator==(const KeyFocus&) const = default;
    };
    std::optional<KeyFocus> keyFocus() const;

  Q_SIGNALS:
    void MouseOver();
    void MouseOut();
    void GroupHover(const QString& sGroup);
    void GroupOut(const QString& sGroup);
    void ItemClick(const QString& sGroup, const QString& sItemKey);
    // bExpanded is the group's own field: a handler that assigns it changes the group.
    void GroupClick(std::int32_t group, bool& bExpanded);
    void ItemHover(const QString& sGroup, const QString& sItemKey);
    void ItemOut(const QString& sGroup, const QString& sItemKey);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether the wheel turned over `watched` moves the pane rather than the control.
    bool fncWheelScrollsPane(QObject* watched) const;
    // Watches a control of a hosted body for the wheel.
    void watchBodyControl(QWidget* control);

  private:
    // One mouse or wheel event as the handlers take it, kept when it arrives mid-handler.
    struct Input {
        enum class Kind { Press, Move, Release, Wheel, Tick, Key } kind;
        int button = 0; // 1 left, 2 right, 4 middle; for moves the buttons held; for keys the key
        int shift = 0;  // 1 Shift, 2 Ctrl, 4 Alt
        QPoint pos;
        int delta = 0;
    };
    // The Shift argument of the handlers: 1 Shift, 2 Ctrl, 4 Alt.
    static int fncShiftOf(Qt::KeyboardModifiers modifiers);
    void dispatch(const Input& input);
    // Handles the events kept while a handler or a paint was running.
    void handlePendingInput();
    void handle(const Input& input);

    void UserControl_Paint();
    void paintOnce();
    void repaintAfter(const explorerbar::ebOutcome& outcome);
    void UserControl_MouseDown(int Button, int Shift, int X, int Y);
    void UserControl_MouseMove(int Button, int Shift, int X, int Y);
    void UserControl_MouseUp(int Button, int Shift, int X, int Y);
    void UserControl_MouseWheel(int delta, int buttons, int shift);
    void UserControl_KeyDown(int key);
    // A click on a group's header (expands or collapses it) or on an item, by mouse or key.
    void clickHeader(std::int16_t number);
    void clickItem(std::int16_t number, std::int16_t item);
    // The headers and items in the handlers' order, and where one of them stands.
    std::vector<KeyFocus> fncFocusableElements();
    std::optional<explorerbar::ebRect> fncElementRect(const KeyFocus& element) const;
    void subScrollIntoView(const explorerbar::ebRect& rect);
    void subDrawKeyFocus(QPainter& painter);
    void timUpdate_Timer();
    bool IsMouseOverControl() const;
    void redrawHeader(std::int16_t number);
    void drawItem(std::int16_t number, std::int16_t item, std::int16_t state);
    void m_ScrollBar_Change(int value);
    void styleChanged();
    void m_pChild_Paint(std::int16_t index);
    void hideHostedBody(std::int16_t index);
    void paintHostedBody(QWidget* body, QPaintEvent* event);
    void pumpEvents();

    explorerbar::ExplorerBarModel m_model;
    explorerbar::ebSurface m_surface;
    explorerbar::ExplorerBarPainter m_painter;
    QFont m_font;
    std::int16_t m_fontCharset = 0;
    QScrollBar* m_ScrollBar = nullptr;
    QTimer m_timUpdate;
    bool m_bMouseInside = false;
    // The look painted under each hosted body.
    QHash<QWidget*, QImage> m_bodyLooks;

    bool m_inHandler = false;
    std::deque<Input> m_pendingInput;
    int m_paintDepth = 0;
    int m_deepestPaint = 0;
    bool m_repaintPending = false;
    std::optional<KeyFocus> m_keyFocus;
};
