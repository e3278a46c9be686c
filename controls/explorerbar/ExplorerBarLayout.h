#pragma once
// Layout of the explorer bar: where each header, item, hosted body and the details text go, how
// high every expanded body is, and whether the vertical scroll bar is needed.
//
// CalcLayout writes the rectangles of the model (already scrolled by m_iScrollPos), its client
// width and, through the ebScrollBar interface, the scroll bar's range, place and visibility. It
// measures text through ebTextMeasure, so it runs with a real font or with fixed test numbers.
#include "ExplorerBarModel.h"

#include <QFont>
#include <functional>
#include <optional>

namespace explorerbar {

class ebTextMeasure {
  public:
    virtual ~ebTextMeasure() = default;
    // Width of one line of text.
    virtual std::int32_t textWidth(const QString& text, bool bold) const = 0;
    // Height of the text broken into lines at word boundaries between x = left and x = right.
    virtual std::int32_t textHeight(const QString& text, std::int32_t left, std::int32_t right,
                                    bool bold) const = 0;
};

// Measures with a font, as the control's surface draws it.
class FontTextMeasure : public ebTextMeasure {
  public:
    explicit FontTextMeasure(const QFont& font, std::int32_t scaleHeight = 32767)
        : m_font(font), m_scaleHeight(scaleHeight) {}
    std::int32_t textWidth(const QString& text, bool bold) const override;
    std::int32_t textHeight(const QString& text, std::int32_t left, std::int32_t right,
                            bool bold) const override;

  private:
    QFont fontFor(bool bold) const;
    QFont m_font;
    std::int32_t m_scaleHeight;
};

// The scroll bar as layout drives it.
class ebScrollBar {
  public:
    virtual ~ebScrollBar() = default;
    virtual bool isVisible() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual std::int32_t width() const = 0;
    virtual void setRange(std::int32_t maximum, std::int32_t smallChange,
                          std::int32_t largeChange) = 0;
    virtual void place(std::int32_t left, std::int32_t top, std::int32_t width,
                       std::int32_t height) = 0;
};

// What layout reads of the control besides the model.
struct ebLayoutHost {
    std::int32_t scaleWidth = 0;
    std::int32_t scaleHeight = 0;
    bool controlVisible = true; // the control is visible on its container
    // Height of a hosted body; nullopt when it cannot be read.
    std::function<std::optional<std::int32_t>(QObject*)> childHeight;
    // Lets pending events run (after the scroll bar was shown).
    std::function<void()> pumpEvents;
};

// Geometry constants of the layout.
inline constexpr std::int32_t kHeaderHeight = 24;
inline constexpr std::int32_t kHeaderInset = 8;
inline constexpr std::int32_t kItemLeft = 20;
inline constexpr std::int32_t kWheelStep = 32;
inline constexpr std::int32_t kScrollSmallChange = 4;

void CalcLayout(ExplorerBarModel& model, const ebTextMeasure& measure, ebScrollBar& scrollBar,
                const ebLayoutHost& host);

// Shortens one line with an ellipsis at a word boundary so that it fits `width` pixels.
QString fncWordEllipsis(const QString& text, const QFont& font, std::int32_t width);

} // namespace explorerbar
