// What the explorer bar draws: named pixels of headers, bodies, items in each state, the
// expand/collapse button and hosted bodies, in the classic look and in the schemes we draw; and
// the colour helpers.
#include "ExplorerBarFixtures.h"
#include "ExplorerBarTheme.h"
#include "TestSupport.h"
#include "isExplorerBar.h"

#include <QLabel>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace explorerbar;

namespace {

// A pixel, compared with colours at the surface's 8 bits a channel.
struct Px {
    QRgb value;
    bool operator==(const QColor& colour) const { return value == colour.rgb(); }
    bool operator==(const Px& other) const { return value == other.value; }
};
void PrintTo(const Px& pixel, std::ostream* os) {
    *os << QColor(pixel.value).name().toStdString();
}

Px at(const QImage& image, int x, int y) {
    return {image.pixel(x, y)};
}

// How many pixels of the rectangle have exactly that colour.
int countColour(const QImage& image, const QRect& area, const QColor& colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                ++count;
    return count;
}

// A shown bar in the given scheme: a special group with one item and group "G" with one item.
struct Painted {
    explicit Painted(const QString& scheme) {
        ExplorerBarStyles::instance().setCurrentScheme(scheme);
        bar.resize(220, 400);
        explorerbar::testing::subAddSampleGroups(bar);
        bar.show();
        QCursor::setPos(bar.mapToGlobal(QPoint(2, 2)));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }
    ~Painted() { ExplorerBarStyles::instance().setCurrentScheme(QString()); }
    const GroupInfo& group() const { return *bar.model().group(1); }
    const GroupInfo& special() const { return bar.model().m_SpecialGroup; }
    const QImage& image() const { return bar.surface(); }
    // The button's corner: (client width - 32, header top).
    QPoint button(const GroupInfo& g) const {
        return {bar.model().m_lClientWidth - 32, g.rcHeader.Top};
    }

    isExplorerBar bar;
};

} // namespace

TEST(ExplorerBarColours, SoftColorLongToRgbAndGradient) {
    struct Case {
        QColor in, out;
    } cases[] = {
        {QColor(0, 0, 0), QColor(76, 76, 76)},
        {QColor(255, 255, 255), QColor(255, 255, 255)},
        {QColor(31, 95, 159), QColor(107, 152, 197)},
        {QColor(32, 96, 160), QColor(89, 134, 179)},
        {QColor(49, 106, 197), QColor(106, 144, 216)},
        {QColor(223, 0, 0), QColor(242, 76, 76)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fncRgb(SoftColor(fncToLong(c.in))), c.out) << c.in.name().toStdString();

    std::uint8_t r = 0, g = 0, b = 0;
    Long2RGB(0xAB123456u, r, g, b);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0x56, 0x34, 0x12}));

    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        EXPECT_TRUE(DoGradient(painter, 0x0000FF, 0xFF0000, 0, 0, 0, 10, 10));
        DoGradient(painter, 0xFFFFFF, 0xFFFFFF, 0, 10, 0, 0, 10); // no width: nothing
        DoGradient(painter, 0xFFFFFF, 0xFFFFFF);                  // no rectangle: nothing
        DoGradient(painter, 0x00FF00, 0x00FF00, 1, 12, 2, 4, 4);
    }
    EXPECT_EQ(at(image, 0, 5), QColor(255, 0, 0));  // red at the left edge
    EXPECT_EQ(at(image, 9, 5), QColor(26, 0, 229)); // most of the way to blue at the right
    EXPECT_EQ(at(image, 10, 5), QColor(0, 0, 0));
    EXPECT_EQ(at(image, 12, 2), QColor(0, 255, 0));
    EXPECT_EQ(countColour(image, QRect(10, 0, 10, 10), QColor(0, 255, 0)), 16);
}

TEST(ExplorerBarPainting, MetallicHeaderGradientBodyAndButtonTile) {
    Painted p(QStringLiteral("Metallic"));
    const QImage& image = p.image();
    const ebRect h = p.group().rcHeader;
    // The gradient runs white to RGB(214, 215, 224) from left to right...
    EXPECT_EQ(at(image, h.Left + 2, h.Top), QColor(255, 255, 255));
    EXPECT_EQ(at(image, h.Left, h.Top + 2), QColor(255, 255, 255));
    const QColor nearRight(image.pixel(h.Right - 1, h.Bottom - 1));
    EXPECT_NEAR(nearRight.red(), 214, 2);
    EXPECT_NEAR(nearRight.blue(), 224, 2);
    // ...with both upper corners left to the background beneath.
    const Px behind = at(image, h.Left - 1, h.Top);
    EXPECT_EQ(at(image, h.Left, h.Top), behind);
    EXPECT_EQ(at(image, h.Left + 1, h.Top), behind);
    EXPECT_EQ(at(image, h.Left, h.Top + 1), behind);
    EXPECT_EQ(at(image, h.Right - 1, h.Top), at(image, h.Right, h.Top));
    // The body: RGB(240, 241, 245) inside a white outline.
    EXPECT_EQ(at(image, h.Left, h.Bottom + 5), QColor(255, 255, 255));
    EXPECT_EQ(at(image, h.Left + 2, h.Bottom + p.group().lBodyHeight - 2), QColor(240, 241, 245));
    // Expanded: the tile at x offset 51 of the strip's first row sits at (X + 4, Y + 4).
    const QPoint b = p.button(p.group());
    EXPECT_EQ(image.copy(b.x() + 4, b.y() + 4, 17, 17), fncButtonStrip().copy(51, 0, 17, 17));
    p.bar.ExpandGroup(QStringLiteral("G"), false);
    EXPECT_EQ(image.copy(b.x() + 4, b.y() + 4, 17, 17), fncButtonStrip().copy(34, 0, 17, 17));
    // The special header has its own dark gradient.
    const ebRect s = p.special().rcHeader;
    EXPECT_EQ(at(image, s.Left + 2, s.Top), QColor(119, 119, 146));
}

TEST(ExplorerBarPainting, ClassicHeadersButtonsAndBodies) {
    Painted p{QString()};
    const QImage& image = p.image();
    EXPECT_EQ(p.bar.model().m_sThemeStyle, QStringLiteral("Classic"));
    const QColor face = fncSysColor(COLOR_BTNFACE);
    const QColor text = fncSysColor(COLOR_BTNTEXT);
    const QColor highlight = fncSysColor(COLOR_HIGHLIGHT);
    // The special header is a highlight box, the body an outline in the highlight colour.
    const ebRect s = p.special().rcHeader;
    EXPECT_EQ(at(image, s.Left, s.Top), highlight);
    EXPECT_EQ(at(image, s.Left + 2, s.Bottom), highlight);
    EXPECT_EQ(at(image, s.Left, s.Bottom + p.special().lBodyHeight), highlight);
    EXPECT_EQ(at(image, s.Left + 4, s.Bottom + 4), face);
    // The chevron of an expanded normal group points up; its strokes stop short of their ends,
    // so the two sides meet in one apex.
    const QPoint b = p.button(p.group());
    EXPECT_EQ(at(image, b.x() + 9, b.y() + 11), text);
    EXPECT_EQ(at(image, b.x() + 12, b.y() + 8), text);
    EXPECT_EQ(at(image, b.x() + 13, b.y() + 7), face);
    EXPECT_EQ(at(image, b.x() + 11, b.y() + 7), face);
    EXPECT_EQ(at(image, b.x() + 12, b.y() + 13), text);
    EXPECT_EQ(at(image, b.x() + 12, b.y() + 15), face);
    const QRect glyph(b.x() + 9, b.y() + 7, 7, 10);
    EXPECT_EQ(countColour(image, QRect(b, QSize(24, 24)), text), countColour(image, glyph, text));
    // Idle, the button shows no edges; hot, a light top and a dark bottom; pressed, the reverse.
    EXPECT_EQ(at(image, b.x() + 10, b.y() + 4), face);
    QTest::mouseMove(&p.bar, QPoint(p.group().rcHeader.Left + 20, p.group().rcHeader.Top + 5));
    EXPECT_EQ(at(image, b.x() + 10, b.y() + 4), fncSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(image, b.x() + 10, b.y() + 20), fncSysColor(COLOR_BTNSHADOW));
    QTest::mousePress(&p.bar, Qt::LeftButton, {},
                      QPoint(p.group().rcHeader.Left + 20, p.group().rcHeader.Top + 5));
    EXPECT_EQ(at(image, b.x() + 10, b.y() + 4), fncSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(at(image, b.x() + 10, b.y() + 20), fncSysColor(COLOR_BTNHIGHLIGHT));
    // Released: collapsed, the chevron points down.
    QTest::mouseRelease(&p.bar, Qt::LeftButton, {},
                        QPoint(p.group().rcHeader.Left + 20, p.group().rcHeader.Top + 5));
    EXPECT_EQ(at(image, b.x() + 9, b.y() + 8), text);
    EXPECT_EQ(at(image, b.x() + 12, b.y() + 15), text);
    EXPECT_EQ(at(image, b.x() + 12, b.y() + 8), face);
}

TEST(ExplorerBarPainting, ItemCaptionColourFollowsItsState) {
    for (const QString& scheme : {QString(), QStringLiteral("Metallic")}) {
        SCOPED_TRACE(scheme.toStdString());
        Painted p(scheme);
        const ItemInfo& item = p.group().item(1);
        const QRect caption = QRect(QPoint(item.rcItem.Left + 20, item.rcItem.Top),
                                    QPoint(p.bar.model().m_lClientWidth - 12, item.rcItem.Bottom));
        const QPoint centre((item.rcItem.Left + item.rcItem.Right) / 2,
                            (item.rcItem.Top + item.rcItem.Bottom) / 2);
        struct Step {
            const char* name;
            std::function<void()> act;
            QColor expected;
        } steps[] = {
            {"normal", [] {}, fncSysColor(COLOR_BTNTEXT)},
            {"hot", [&] { QTest::mouseMove(&p.bar, centre); }, fncSysColor(COLOR_HIGHLIGHT)},
            {"pressed", [&] { QTest::mousePress(&p.bar, Qt::LeftButton, {}, centre); },
             fncSysColor(COLOR_GRADIENTACTIVECAPTION)},
            {"clicked", [&] { QTest::mouseRelease(&p.bar, Qt::LeftButton, {}, centre); },
             fncSysColor(COLOR_HIGHLIGHT)},
            {"left", [&] { QTest::mouseMove(&p.bar, QPoint(2, 2)); }, fncSysColor(COLOR_BTNTEXT)},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.act();
            // The caption is underlined: a full row of its colour, and no pixel of another state.
            EXPECT_GE(countColour(p.image(), caption, step.expected), 20);
            for (int other : {COLOR_BTNTEXT, COLOR_HIGHLIGHT, COLOR_GRADIENTACTIVECAPTION}) {
                if (fncSysColor(other) != step.expected) {
                    EXPECT_EQ(countColour(p.image(), caption, fncSysColor(other)), 0);
                }
            }
        }
    }
}

TEST(ExplorerBarPainting, StyleHeadersOfTheBlueSchemeAndThemeTextSwitch) {
    Painted p(QStringLiteral("Blue"));
    const ebRect h = p.group().rcHeader;
    EXPECT_TRUE(p.bar.themeParams().bDrawn);
    // The style's head: white at the left end, no classic box.
    EXPECT_EQ(at(p.image(), h.Left + 2, h.Top + 5), QColor(255, 255, 255));
    // Without the style's text function a normal head is written in the highlight colour.
    p.bar.SetUseUxThemeText(false);
    p.bar.ExpandGroup(QStringLiteral("G"), true); // header state 0: the lightened highlight
    const QRect caption(h.Left + 12, h.Top, 80, h.height());
    const QColor soft = fncRgb(SoftColor(fncToLong(fncSysColor(COLOR_HIGHLIGHT))));
    EXPECT_GT(countColour(p.image(), caption, soft), 0);
}

TEST(ExplorerBarPainting, HostedBodyTakesTheBodyLookOfTheStyle) {
    struct Case {
        QString scheme;
        QColor fill;
    } cases[] = {{QStringLiteral("Metallic"), QColor(240, 241, 245)},
                 {QStringLiteral("HomeStead"), QColor(246, 246, 236)},
                 {QString(), fncSysColor(COLOR_WINDOW)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme.toStdString());
        Painted p(c.scheme);
        auto* panel = new QWidget;
        panel->resize(200, 100);
        auto* label = new QLabel(QStringLiteral("Option"), panel);
        label->move(100, 60);
        auto* inner = new QWidget(panel);
        auto* nested = new QLabel(QStringLiteral("Nested"), inner);
        const QColor nestedBefore = nested->palette().color(QPalette::Window);
        p.bar.AddGroup(QStringLiteral("Dialog"), QStringLiteral("Options"));
        p.bar.SetGroupChild(QStringLiteral("Dialog"), panel);
        const QImage shot = panel->grab().toImage();
        EXPECT_EQ(at(shot, 30, 50), c.fill);
        EXPECT_EQ(label->palette().color(QPalette::Window), c.fill);
        EXPECT_EQ(nested->palette().color(QPalette::Window), nestedBefore);
        if (c.scheme == QStringLiteral("Metallic")) {
            EXPECT_EQ(at(shot, 0, 50), QColor(255, 255, 255));
        }
    }
}

TEST(ExplorerBarPainting, SpecialBackgroundDarkensTheBodyLikeAWatermark) {
    Painted p(QStringLiteral("Metallic"));
    QImage watermark(10, 10, QImage::Format_RGB32);
    watermark.fill(QColor(255, 255, 255));
    watermark.setPixel(0, 0, qRgb(0, 0, 0));
    p.bar.AddSpecialGroup(QStringLiteral("Tasks Chart"), QImage(), watermark);
    const ebRect s = p.special().rcHeader;
    const QImage& image = p.image();
    EXPECT_EQ(at(image, s.Left + 1, s.Bottom + 1), QColor(0, 0, 0));
    EXPECT_EQ(at(image, s.Left + 60, s.Bottom + p.special().lBodyHeight - 3),
              QColor(240, 241, 245));
}

TEST(ExplorerBarPainting, DetailsPictureFillsItsSquareWhateverItsProportions) {
    Painted p(QStringLiteral("Metallic"));
    QImage wide(40, 10, QImage::Format_RGB32);
    wide.fill(QColor(200, 0, 0));
    p.bar.AddDetailsGroup(QStringLiteral("Details"), QStringLiteral("Title"),
                          QStringLiteral("A few words of text"));
    p.bar.SetDetailsImage(wide);
    const GroupInfo& details = p.bar.model().m_DetailsGroup;
    const int side = p.bar.width() - 128;
    const int top = details.rcHeader.Bottom + 8;
    const QImage& image = p.image();
    EXPECT_EQ(at(image, 64, top), QColor(200, 0, 0));
    EXPECT_EQ(at(image, 64 + side - 1, top + side - 1), QColor(200, 0, 0));
    EXPECT_NE(at(image, 63, top + side / 2), QColor(200, 0, 0));
    EXPECT_NE(at(image, 64, top + side), QColor(200, 0, 0));
    // The text goes below the picture and the title.
    EXPECT_GT(p.bar.model().m_rcDetailsText.Top, top + side);
}
