#pragma once
// Colours, gradients and the look of the explorer bar's styles.
//
// There is no system visual style here. The style provider stands in for it: its current scheme
// name is empty ("Classic": nothing is drawn by a style, the bar draws its classic look in system
// colours) or one of the schemes we draw ourselves: "Blue", "Metallic" and "HomeStead". The bar
// asks the provider for its scheme at every paint and draws the style parts through it, so every
// look of the bar can be chosen, drawn and tested on any machine.
//
// Colours passed as numbers are plain 0x00BBGGRR values; system colours are named by their index
// and resolved through the application palette when used.
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <cstdint>

class QPainter;

namespace explorerbar {

// System colour indices the bar draws with.
enum SysColor : int {
    COLOR_WINDOW = 5,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_GRADIENTACTIVECAPTION = 27,
};
QColor fncSysColor(int index);

// Parts of the style class "Explorerbar".
enum ExplorerBarPart : int {
    EBP_HEADERBACKGROUND = 1,
    EBP_NORMALGROUPBACKGROUND = 5,
    EBP_NORMALGROUPCOLLAPSE = 6,
    EBP_NORMALGROUPEXPAND = 7,
    EBP_NORMALGROUPHEAD = 8,
    EBP_SPECIALGROUPBACKGROUND = 9,
    EBP_SPECIALGROUPCOLLAPSE = 10,
    EBP_SPECIALGROUPEXPAND = 11,
    EBP_SPECIALGROUPHEAD = 12,
};

// Text format flags of the system's text drawing, as the bar stores them.
enum TextFlag : std::int32_t {
    DT_CENTER = 0x1,
    DT_VCENTER = 0x4,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_WORD_ELLIPSIS = 0x40000,
};

QColor fncRgb(std::uint32_t color); // 0x00BBGGRR to QColor
std::uint32_t fncToLong(const QColor& color);

// Lightens each channel by a step that shrinks as the channel grows (never above 255).
std::uint32_t SoftColor(std::uint32_t lColor);
// Splits a colour into its bytes; the top byte is ignored.
void Long2RGB(std::uint32_t nColor, std::uint8_t& Red, std::uint8_t& Green, std::uint8_t& Blue);
// Fills (Left, Top, Width, Height) with a linear gradient: mode 0 left to right, 1 top to bottom.
// Pixel columns (rows) run from FromColor at the first towards ToColor at the far edge.
bool DoGradient(QPainter& painter, std::uint32_t FromColor, std::uint32_t ToColor,
                std::int32_t DrawHorVer = 0, std::int32_t Left = 0, std::int32_t Top = 0,
                std::int32_t Width = 0, std::int32_t Height = 0);

// A header-shaped gradient from left to right: the rectangle with both upper corners cut back by
// a two-pixel step, so they keep what lies beneath.
void subHeadGradient(QPainter& painter, const QColor& from, const QColor& to, const QRect& rect);

// Draws one line of text (or word-wrapped text with DT_WORDBREAK) into rect with the flags above.
void subDrawText(QPainter& painter, const QRect& rect, const QString& text, std::int32_t flags);

// A frame one logical pixel wide along the inside of rect: filled rather than stroked, so it
// covers whole logical pixels on a scaled screen as on a plain one.
void subFrame(QPainter& painter, const QRect& rect, const QColor& colour);

// A one-pixel line from its first point up to, not including, its last, as the system's line
// drawing does; the classic button and the chevron are drawn with it.
void subLineTo(QPainter& painter, int x1, int y1, int x2, int y2);

// The bar's two-stroke-wide double chevron of its classic button; the glyph lies within
// x + 9 .. x + 15 and y + 7 .. y + 16.
void DrawChevron(QPainter& painter, int X, int Y, bool expanded, const QColor& colour);

// The button strip: 4 x 2 tiles of 17 x 17 logical pixels (special collapsed, special expanded,
// normal collapsed, normal expanded), row 0 for "Metallic", row 1 for "HomeStead"; drawn for a
// screen of `ratio` device pixels to each logical one, that ratio set on the image.
QImage fncButtonStrip(qreal ratio = 1.0);

// Device pixels to each logical pixel of what the painter draws on.
qreal fncSurfaceRatio(const QPainter& painter);

// The bar's pointing hand, hot spot on its fingertip (column 6, row 0 of its 32 x 32 form). On a
// screen of `ratio` device pixels to each logical one it is drawn that many times larger, whole
// pixels for each of its points, so it keeps its size and stays crisp.
QCursor fncHandCursor(qreal ratio = 1.0);

// The style provider.
class ExplorerBarStyles : public QObject {
    Q_OBJECT
  public:
    static ExplorerBarStyles& instance();

    // The current scheme; empty while no style is active.
    QString currentScheme() const { return m_scheme; }
    // Switches the scheme; every bar repaints in the new look.
    void setCurrentScheme(const QString& scheme);
    // The schemes drawn here.
    static QStringList schemes();

    // True when the scheme has style data (it is one of schemes()).
    static bool hasStyle(const QString& scheme);
    // Draws a part; false when the scheme or the part has no drawing.
    static bool drawPart(QPainter& painter, const QString& scheme, int part, int state,
                         const QRect& rect);
    // Where a part's text begins and ends.
    static QRect contentRect(const QString& scheme, int part, const QRect& rect);
    // The colour the style writes a part's text in.
    static QColor textColor(const QString& scheme, int part, int state);

  Q_SIGNALS:
    void schemeChanged();

  private:
    ExplorerBarStyles() = default;
    QString m_scheme;
};

} // namespace explorerbar
