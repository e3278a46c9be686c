#include "ExplorerBarLayout.h"

#include <QFontMetrics>
#include <QRect>

namespace explorerbar {
namespace {

constexpr std::int32_t kSpecialTopGap = 16;
constexpr std::int32_t kGroupTopGap = 10;
constexpr std::int32_t kDetailsTopGap = 8;
constexpr std::int32_t kItemGap = 8;
constexpr std::int32_t kCaptionLeft = 40;

enum class Next { Done, Again };

// Places one item at y and returns the running position below it.
std::int32_t placeItem(ItemInfo& item, std::int32_t y, std::int32_t clientWidth,
                       const ebTextMeasure& measure) {
    item.rcItem.Top = y;
    item.rcItem.Left = kItemLeft;
    const std::int32_t captionWidth = measure.textWidth(item.sCaption, false) + 1;
    const std::int32_t room = clientWidth - 56;
    item.rcItem.Right = kCaptionLeft + (captionWidth < room ? captionWidth : room);
    item.rcItem.Bottom =
        y + measure.textHeight(item.sCaption, kCaptionLeft, clientWidth - 16, false);
    return item.rcItem.Bottom + kItemGap;
}

// Places the items of an expanded body that starts at y; the body ends `bottomMargin` below the
// running position after the last item. Returns the running position after the body.
std::int32_t placeItemBody(GroupInfo& group, std::int32_t y, std::int32_t bottomMargin,
                           std::int32_t clientWidth, const ebTextMeasure& measure) {
    y += 10;
    for (ItemInfo& item : group.Items)
        y = placeItem(item, y, clientWidth, measure);
    group.lBodyHeight = y - group.rcHeader.Bottom + bottomMargin;
    return y + 6;
}

ebRect headerAt(std::int32_t y, std::int32_t clientWidth) {
    return {kHeaderInset, y, clientWidth - kHeaderInset, y + kHeaderHeight};
}

Next layoutPass(ExplorerBarModel& model, const ebTextMeasure& measure, ebScrollBar& scrollBar,
                const ebLayoutHost& host) {
    model.m_lClientWidth = host.scaleWidth - (scrollBar.isVisible() ? scrollBar.width() : 0);
    const std::int32_t clientWidth = model.m_lClientWidth;
    std::int32_t y = -model.m_iScrollPos;

    if (model.m_bSpecialGroupVisible) {
        GroupInfo& special = model.m_SpecialGroup;
        y += kSpecialTopGap;
        special.rcHeader = headerAt(y, clientWidth);
        y = special.rcHeader.Bottom;
        if (special.bExpanded)
            y = placeItemBody(special, y, 8, clientWidth, measure);
        y += 6;
    }

    for (std::int16_t g = 1; g <= model.groupCount(); ++g) {
        GroupInfo& group = *model.group(g);
        y += kGroupTopGap;
        group.rcHeader = headerAt(y, clientWidth);
        y += kHeaderHeight;
        if (group.bExpanded && group.pChild) {
            // A body whose height cannot be read is skipped; the rest of the layout goes on.
            if (const auto height = host.childHeight ? host.childHeight(group.pChild)
                                                     : std::optional<std::int32_t>()) {
                y += *height;
                group.lBodyHeight = *height;
                y -= 10;
            }
        } else if (group.bExpanded) {
            y = placeItemBody(group, y, 12, clientWidth, measure);
        }
        y += 12;
    }

    if (model.m_bDetailsGroupVisible) {
        GroupInfo& details = model.m_DetailsGroup;
        y += kDetailsTopGap;
        details.rcHeader = headerAt(y, clientWidth);
        y = details.rcHeader.Bottom;
        if (details.bExpanded) {
            const bool hasImage = !model.m_imgDetailsImage.isNull();
            if (hasImage)
                y += 12 + (host.scaleWidth - 128);
            const std::int32_t titleHeight =
                measure.textHeight(model.m_sDetailsTitle, 20, host.scaleWidth - 32, true);
            const std::int32_t textHeight =
                measure.textHeight(model.m_sDetailsText, 20, host.scaleWidth - 32, false);
            details.lBodyHeight = titleHeight + textHeight + 24;
            const std::int32_t titleHeightInClient =
                measure.textHeight(model.m_sDetailsTitle, 20, clientWidth - 24, true);
            model.m_rcDetailsText = {20, y + titleHeightInClient + 12, clientWidth - 24,
                                     y + 20 + details.lBodyHeight};
            y = model.m_rcDetailsText.Bottom;
            if (hasImage)
                details.lBodyHeight = y - details.rcHeader.Bottom - 12;
        }
    }

    // The scroll bar: its maximum is the number of hidden pixels.
    const std::int32_t excess = y - host.scaleHeight + model.m_iScrollPos;
    const auto placeAtRightEdge = [&] {
        scrollBar.place(host.scaleWidth - scrollBar.width(), 0, scrollBar.width(),
                        host.scaleHeight);
    };
    if (excess == 0) {
        scrollBar.setRange(1, kScrollSmallChange, host.scaleHeight);
        placeAtRightEdge();
        model.m_iScrollPos = 0;
        if (scrollBar.isVisible()) {
            scrollBar.setVisible(false);
            return Next::Again;
        }
        return Next::Done;
    }
    if (excess < 0) {
        if (scrollBar.isVisible()) {
            scrollBar.setVisible(false);
            model.m_iScrollPos = 0;
            return Next::Again;
        }
        return Next::Done;
    }
    scrollBar.setRange(excess, kScrollSmallChange, host.scaleHeight);
    placeAtRightEdge();
    if (scrollBar.isVisible() || !host.controlVisible)
        return Next::Done;
    scrollBar.setVisible(true);
    if (host.pumpEvents)
        host.pumpEvents();
    return model.m_bUpdatesEnabled ? Next::Again : Next::Done;
}

} // namespace

QFont FontTextMeasure::fontFor(bool bold) const {
    QFont font = m_font;
    font.setBold(bold);
    return font;
}

std::int32_t FontTextMeasure::textWidth(const QString& text, bool bold) const {
    return QFontMetrics(fontFor(bold)).horizontalAdvance(text);
}

std::int32_t FontTextMeasure::textHeight(const QString& text, std::int32_t left, std::int32_t right,
                                         bool bold) const {
    const QRect bounds(left, 0, std::max(right - left, 0), m_scaleHeight);
    return QFontMetrics(fontFor(bold)).boundingRect(bounds, Qt::TextWordWrap, text).height();
}

void CalcLayout(ExplorerBarModel& model, const ebTextMeasure& measure, ebScrollBar& scrollBar,
                const ebLayoutHost& host) {
    // Showing the scroll bar narrows the pane and hiding it widens it, so one pass follows at
    // most one re-run; the bound only guards against a host that changes its size meanwhile.
    for (int pass = 0; pass < 3; ++pass)
        if (layoutPass(model, measure, scrollBar, host) == Next::Done)
            return;
}

QString fncWordEllipsis(const QString& text, const QFont& font, std::int32_t width) {
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis = QStringLiteral("...");
    QStringList words = text.split(QLatin1Char(' '));
    while (words.size() > 1) {
        words.removeLast();
        const QString candidate = words.join(QLatin1Char(' ')) + ellipsis;
        if (metrics.horizontalAdvance(candidate) <= width)
            return candidate;
    }
    return metrics.elidedText(text, Qt::ElideRight, std::max(width, 0));
}

} // namespace explorerbar
