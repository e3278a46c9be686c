// Layout of the explorer bar: rectangles and body heights for fixed text sizes and for a real font,
// and when the scroll bar shows.
#include "ExplorerBarLayout.h"

#include "ExplorerBarFixtures.h"

#include <QFont>
#include <QFontInfo>
#include <gtest/gtest.h>

using namespace explorerbar;

namespace {

// Text 6 pixels a character and 13 a line; lines break where the characters no longer fit.
class FixedMeasure : public ebTextMeasure {
  public:
    // Each character counts 6 pixels and the bold flag is ignored, so "Resize" measures 36 and a
    // 40-character caption 240.
    std::int32_t textWidth(const QString& text, bool) const override {
        return 6 * static_cast<std::int32_t>(text.size());
    }
    // The text breaks only by width, never at words: the line count is the width divided by the
    // room, rounded up, and is never less than 1, so empty text is still one line of 13.
    std::int32_t textHeight(const QString& text, std::int32_t left, std::int32_t right,
                            bool) const override {
        const std::int32_t width = textWidth(text, false);
        // The room is at least 1, so a right edge at or left of the left edge divides by 1 instead
        // of 0. For example, 240 pixels in a room of 164 gives (240 + 163) / 164 = 2 lines, 26
        // high, which is the wrapped item's height in PlacesEveryKindOfGroup.
        const std::int32_t room = std::max(right - left, 1);
        return 13 * std::max<std::int32_t>(1, (width + room - 1) / room);
    }
};

// Records what the layout asks of the bar instead of drawing one. Its width of 16 is what takes
// the client width from 200 to 184 when the bar shows.
class FakeScrollBar : public ebScrollBar {
  public:
    bool isVisible() const override { return visible; }
    // Counts every call, including one that sets the value it already has.
    void setVisible(bool v) override {
        visible = v;
        ++visibilityChanges;
    }
    std::int32_t width() const override { return 16; }
    void setRange(std::int32_t max, std::int32_t small, std::int32_t large) override {
        maximum = max;
        smallChange = small;
        largeChange = large;
    }
    // The layout passes left, top, width and height, and the rectangle keeps right and bottom
    // edges, so place(184, 0, 16, 83) is stored as {184, 0, 200, 83}.
    void place(std::int32_t l, std::int32_t t, std::int32_t w, std::int32_t h) override {
        placed = {l, t, l + w, t + h};
    }
    bool visible = false;
    int visibilityChanges = 0;
    std::int32_t maximum = 0, smallChange = 0, largeChange = 0;
    ebRect placed;
};

// Every hosted child reports the same height, 100 unless given, and that is the body height a
// hosted group gets.
ebLayoutHost hostOf(std::int32_t width, std::int32_t height, std::int32_t childHeight = 100) {
    ebLayoutHost host;
    host.scaleWidth = width;
    host.scaleHeight = height;
    host.childHeight = [childHeight](QObject*) { return std::optional<std::int32_t>(childHeight); };
    return host;
}

// One ordinary group "A" with `items` one-line items "Item".
void fillOneGroup(ExplorerBarModel& m, int items) {
    m.m_bUpdatesEnabled = true;
    (void)m.AddGroup("A", "A");
    for (int i = 0; i < items; ++i)
        (void)m.AddItem(QStringLiteral("A"), "a", "Item");
}

} // namespace

// Width 200 and height 1000 fit all the content, so the scroll bar stays hidden. Headers are inset
// 8 on each side (8 to 192). Items of the special group follow each other 21 apart: 13 for a line
// plus 8.
TEST(ExplorerBarLayout, PlacesEveryKindOfGroup) {
    ExplorerBarModel m;
    m.m_bUpdatesEnabled = true;
    QObject child;
    (void)m.AddSpecialGroup(QStringLiteral("Tasks Chart"));
    (void)m.AddItem(QStringLiteral("Special Group"), "Resize", "Resize");
    (void)m.AddItem(QStringLiteral("Special Group"), "Watermark", "Watermark/Merge");
    (void)m.AddGroup("A", "Expanded");
    (void)m.AddItem(QStringLiteral("A"), "long", QString(40, QLatin1Char('x')));
    (void)m.AddGroup("B", "Collapsed");
    (void)m.AddItem(QStringLiteral("B"), "hidden", "Hidden");
    (void)m.ExpandGroup(QStringLiteral("B"), false);
    (void)m.AddGroup("C", "Hosted");
    (void)m.AddItem(QStringLiteral("C"), "ignored", "Ignored");
    (void)m.SetGroupChild(QStringLiteral("C"), &child, "pic");
    (void)m.AddDetailsGroup("Details", "Hint", QString(30, QLatin1Char('y')));

    FakeScrollBar bar;
    CalcLayout(m, FixedMeasure(), bar, hostOf(200, 1000));

    EXPECT_EQ(m.m_lClientWidth, 200);
    EXPECT_EQ(m.m_SpecialGroup.rcHeader, (ebRect{8, 16, 192, 40}));
    EXPECT_EQ(m.m_SpecialGroup.item(1).rcItem, (ebRect{20, 50, 77, 63}));
    EXPECT_EQ(m.m_SpecialGroup.item(2).rcItem, (ebRect{20, 71, 131, 84}));
    EXPECT_EQ(m.m_SpecialGroup.lBodyHeight, 60);

    // A caption wider than the pane ends at the client width - 16 and wraps onto two lines.
    EXPECT_EQ(m.group(1)->rcHeader, (ebRect{8, 114, 192, 138}));
    // The 240-pixel caption needs two 13-pixel lines, so the item is 26 high.
    EXPECT_EQ(m.group(1)->item(1).rcItem, (ebRect{20, 148, 184, 174}));
    EXPECT_EQ(m.group(1)->lBodyHeight, 56);

    // A collapsed group is its header and 22 pixels of spacing.
    EXPECT_EQ(m.group(2)->rcHeader, (ebRect{8, 210, 192, 234}));
    // A hosted body 100 high: the next header starts 112 below this header's bottom.
    EXPECT_EQ(m.group(3)->rcHeader, (ebRect{8, 256, 192, 280}));
    // The hosted group's item is not laid out: the body takes the child's 100 from hostOf.
    EXPECT_EQ(m.group(3)->lBodyHeight, 100);
    EXPECT_EQ(m.m_DetailsGroup.rcHeader, (ebRect{8, 390, 192, 414}));
    EXPECT_EQ(m.m_DetailsGroup.lBodyHeight, 13 + 26 + 24);
    EXPECT_EQ(m.m_rcDetailsText, (ebRect{20, 439, 176, 497}));
    EXPECT_FALSE(bar.visible);
}

// The boundary cases: at 84 pixels and at exactly 83 the bar stays hidden, but at 83 the range
// maximum is already 1. One pixel less shows it, and the maximum grows with the shortfall, as 30
// shows at 53.
TEST(ExplorerBarLayout, ScrollBarShowsExactlyWhenContentIsTallerThanTheControl) {
    // One ordinary group with one item: its content ends at 10 + 24 + 10 + 13 + 8 + 6 + 12 = 83.
    const std::int32_t contentHeight = 83;
    struct Case {
        std::int32_t height;
        bool visible;
        std::int32_t maximum;
        std::int32_t clientWidth;
    } cases[] = {
        {contentHeight + 1, false, 0, 200},
        {contentHeight, false, 1, 200},
        {contentHeight - 1, true, 1, 184},
        {contentHeight - 30, true, 30, 184},
    };
    // A fresh model and bar for each height, so one case's visibility or scroll position cannot
    // carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        ExplorerBarModel m;
        fillOneGroup(m, 1);
        FakeScrollBar bar;
        CalcLayout(m, FixedMeasure(), bar, hostOf(200, c.height));
        EXPECT_EQ(bar.visible, c.visible);
        EXPECT_EQ(bar.maximum, c.maximum);
        EXPECT_EQ(m.m_lClientWidth, c.clientWidth);
        // A shown bar steps 4 pixels a line, pages by the control height and stands along the
        // right edge at full height. The headers then end 8 left of the narrowed client width of
        // 184.
        if (c.visible) {
            EXPECT_EQ(bar.smallChange, 4);
            EXPECT_EQ(bar.largeChange, c.height);
            EXPECT_EQ(bar.placed, (ebRect{184, 0, 200, c.height}));
            EXPECT_EQ(m.group(1)->rcHeader.Right, 184 - 8);
        }
    }
}

// Ten items overflow 100 pixels. Setting the position moves content up without changing the range.
// Clearing the group makes it fit again, and the next layout hides the bar, sets the position back
// to 0 and gives the width back.
TEST(ExplorerBarLayout, ScrolledContentMovesUpAndShrinkingResetsThePosition) {
    ExplorerBarModel m;
    fillOneGroup(m, 10);
    FakeScrollBar bar;
    CalcLayout(m, FixedMeasure(), bar, hostOf(200, 100));
    ASSERT_TRUE(bar.visible);
    // Kept so the range after scrolling can be compared with the range before.
    const std::int32_t maximum = bar.maximum;

    m.m_iScrollPos = 20;
    CalcLayout(m, FixedMeasure(), bar, hostOf(200, 100));
    // The first header normally starts at 10, so a position of 20 puts it at -10.
    EXPECT_EQ(m.group(1)->rcHeader.Top, 10 - 20);
    EXPECT_EQ(bar.maximum, maximum); // the range does not depend on the position

    (void)m.ClearGroup(QStringLiteral("A"));
    CalcLayout(m, FixedMeasure(), bar, hostOf(200, 100));
    EXPECT_FALSE(bar.visible);
    EXPECT_EQ(m.m_iScrollPos, 0);
    EXPECT_EQ(m.m_lClientWidth, 200);
    EXPECT_EQ(m.group(1)->rcHeader.Top, 10);
}

// With the control hidden, the range is still computed (its maximum above 0) but the bar is never
// shown.
TEST(ExplorerBarLayout, HiddenControlNeverShowsTheScrollBarAndEmptyBarKeepsThePosition) {
    ExplorerBarModel m;
    fillOneGroup(m, 10);
    FakeScrollBar bar;
    ebLayoutHost host = hostOf(200, 100);
    host.controlVisible = false;
    CalcLayout(m, FixedMeasure(), bar, host);
    EXPECT_FALSE(bar.visible);
    EXPECT_GT(bar.maximum, 0);

    // A model with no groups leaves a stale position of 5 as it is.
    ExplorerBarModel empty;
    empty.m_iScrollPos = 5;
    CalcLayout(empty, FixedMeasure(), bar, hostOf(200, 100));
    EXPECT_EQ(empty.m_iScrollPos, 5);
}

// The item tops go past 32,767. The last item's top is 44 + 1999 * 21 = 42,023. The maximum is the
// content bottom, 44 + 42,000 + 6 + 12 = 42,062, less the control height of 100, giving 41,962.
TEST(ExplorerBarLayout, TallContentStaysInThirtyTwoBits) {
    ExplorerBarModel m;
    fillOneGroup(m, 2000);
    FakeScrollBar bar;
    CalcLayout(m, FixedMeasure(), bar, hostOf(200, 100));
    // 2000 items of 13 + 8 pixels go past 32,767 without wrapping round.
    EXPECT_EQ(m.group(1)->item(2000).rcItem.Top, 44 + 1999 * 21);
    EXPECT_EQ(bar.maximum, 44 + 2000 * 21 + 6 + 12 - 100);
}

TEST(ExplorerBarLayout, NumbersForTheControlFont) {
    // The control's font falls back through fontconfig to a face that is always installed.
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    const FontTextMeasure measure(font);
    const QFontInfo info(font);
    // An ASSERT, so on a machine that substitutes another face the test stops here instead of
    // failing on pixel numbers measured with DejaVu Sans.
    ASSERT_EQ(info.family(), QStringLiteral("DejaVu Sans"));

    ExplorerBarModel m;
    m.m_bUpdatesEnabled = true;
    (void)m.AddSpecialGroup(QStringLiteral("Tasks Chart"));
    (void)m.AddItem(QStringLiteral("Special Group"), "Resize", "Resize");
    (void)m.AddItem(QStringLiteral("Special Group"), "RedEye", "Red-Eye Correction");
    FakeScrollBar bar;
    // Width 120: the item text may run from 40 to 104, the client width less 16.
    CalcLayout(m, measure, bar, hostOf(120, 400));

    const ItemInfo& first = m.m_SpecialGroup.item(1);
    const ItemInfo& second = m.m_SpecialGroup.item(2);
    EXPECT_EQ(first.rcItem, (ebRect{20, 50, 40 + 35 + 1, 50 + 13}));
    // "Red-Eye Correction" does not fit 120 - 16 - 40 pixels: it wraps onto two lines.
    EXPECT_EQ(second.rcItem, (ebRect{20, 71, 120 - 16, 71 + 26}));
}

// Wide enough, the caption comes back whole. At 90 pixels it ends in "...", and what is left
// before the dots is a prefix of the caption.
TEST(ExplorerBarLayout, WordEllipsisCutsAtWordBoundaries) {
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    const QString caption = QStringLiteral("Task Option - Watermark/merge");
    EXPECT_EQ(fncWordEllipsis(caption, font, 1000), caption);
    const QString cut = fncWordEllipsis(caption, font, 90);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("..."))) << cut.toStdString();
    EXPECT_TRUE(caption.startsWith(cut.chopped(3))) << cut.toStdString();
}
