#pragma once
// Drawing of the explorer bar: background, headers, bodies, items, buttons and details.
//
// The bar draws into a surface whose drawing persists between repaints: an image the size of the
// control, with a current text colour and the font's bold and underline switches. Each routine
// draws straight into it and invalidates what it touched, so a header or an item can be redrawn
// on its own (hover, press) without a full paint. Hosted bodies are widgets: the control paints
// them through the two callbacks of paintAll.
#include "ExplorerBarModel.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <functional>
#include <optional>

namespace explorerbar {

struct ebSurface {
    // The control's drawing: the control's size in logical pixels times its device pixel ratio,
    // that ratio set on the image, so every routine paints in the control's own coordinates.
    QImage image;
    QColor textColor; // current text colour
    QFont font;       // the control's font with its bold and underline switches
    std::function<void(const QRect&)> invalidate;

    QRect rect() const { return QRect(QPoint(0, 0), image.deviceIndependentSize().toSize()); }
};

// A back buffer for a widget of `size` logical pixels on a screen of `ratio`, filled with `fill`.
QImage fncBackBuffer(const QSize& size, qreal ratio, const QColor& fill);
// Copies the logical rectangle `area` of a back buffer onto the same place of a widget.
void subDrawBackBuffer(QPainter& painter, const QRect& area, const QImage& buffer);

// The request record of the style drawing routine.
struct ThemeDrawParams {
    QString sClass;
    std::int32_t lPart = 0;
    std::int32_t lState = 0;
    QPaintDevice* hDC = nullptr; // the surface drawn on
    std::int32_t lLeft = 0;
    std::int32_t lTop = 0;
    std::int32_t lWidth = 0;
    std::int32_t lHeight = 0;
    QString sText;
    std::int32_t lTextFlags = 0;
    bool bDrawn = false;
    std::int32_t lTextIndent = 0;
    std::int32_t lTextRightMargin = 0;
};

class ExplorerBarPainter {
  public:
    ExplorerBarPainter(ExplorerBarModel& model, ebSurface& surface);

    ThemeDrawParams m_ThemeParams;

    // Sets m_sThemeStyle from the style provider.
    void GetThemeStyle();
    // Draws the part described by m_ThemeParams; sets m_ThemeParams.bDrawn.
    void DrawThemePart();

    // state: 1 normal, 2 hot, 3 pressed, 4 grey, anything else keeps the text colour.
    void DrawItem(std::int16_t group, std::int16_t item, std::int16_t state);
    void DrawGroupHeader(std::int16_t group);
    void DrawSpecialGroupHeader();
    void DrawDetailsGroupHeader();
    // Draws word-wrapped text into rect, cutting rect's bottom to the text; returns 0.
    std::int32_t DrawTextIn(ebRect& rect, const QString& text);

    struct HostedBodies {
        std::function<void(std::int16_t group)> paint; // expanded group with a hosted body
        std::function<void(std::int16_t group)> hide;  // collapsed group with a hosted body
    };
    // Everything after layout and style detection: steps of the full paint in order.
    void paintAll(const HostedBodies& hosted);

    // The body of an expanded group (special, ordinary or details) in the current style.
    void drawBody(const GroupInfo& group, bool special);
    // Resets the shared record to the control's own surface, as every full paint starts.
    void resetThemeParams();

  private:
    enum class HeaderKind { Normal, Special, Details };
    void drawHeader(GroupInfo& group, HeaderKind kind);
    void drawCaption(const GroupInfo& group, const QColor& colour, std::int32_t leftEdge);
    void drawButton(const GroupInfo& group, HeaderKind kind);
    void drawDetailsTexts();
    // The pane's background (part 1 of the style, or the classic face colour) under m_clip.
    void paintPaneBackground();
    void setSwitches(bool bold, bool underline);

    ExplorerBarModel& m_model;
    ebSurface& m_surface;
    std::optional<QRect> m_clip; // limits body drawing while one item is restored
};

} // namespace explorerbar
