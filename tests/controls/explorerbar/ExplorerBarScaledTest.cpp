// The explorer bar on a display scaled twice (two screen pixels to each of Qt's), in every look:
// its expand/collapse button, its header gradients and its details picture are drawn with the
// screen's own pixels, not drawn at one pixel per logical pixel and blown up, and they keep the
// shape and weight they have on a plain display. The plain drawing is made in the same run by
// painting the bar's laid-out model onto a surface of one pixel per logical pixel.
#include <QByteArray>
#include <QtGlobal>

namespace {
// Set before the test program makes its application, which reads it once.
const bool kScaleSet = qputenv("QT_SCALE_FACTOR", "2");
} // namespace

#include "ExplorerBarFixtures.h"
#include "ExplorerBarPainter.h"
#include "ExplorerBarTheme.h"
#include "ScreenChecks.h"
#include "isExplorerBar.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace explorerbar;

namespace {

constexpr int kScale = 2;

// How many logical pixels of `area` look unlike the plain drawing once their device pixels are
// averaged: a line drawn thinner than on a plain display, or a shape out of place, shows here.
int unlikePlain(const QImage& scaled, const QImage& plain, const QRect& area) {
    int unlike = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            int sum[3] = {0, 0, 0};
            for (int d = 0; d < kScale * kScale; ++d) {
                const QRgb p = scaled.pixel(x * kScale + d % kScale, y * kScale + d / kScale);
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
            }
            const QRgb want = plain.pixel(x, y);
            const int n = kScale * kScale;
            const int worst =
                std::max({std::abs(sum[0] / n - qRed(want)), std::abs(sum[1] / n - qGreen(want)),
                          std::abs(sum[2] / n - qBlue(want))});
            // Edges smoothed differently at each scale stay well within this.
            unlike += worst > 96 ? 1 : 0;
        }
    return unlike;
}

bool isFlat(const QImage& plain, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (plain.pixel(x, y) != plain.pixel(area.topLeft()))
                return false;
    return true;
}

// The bar's model painted at one pixel per logical pixel.
QImage plainDrawing(const isExplorerBar& bar) {
    ExplorerBarModel model = bar.model();
    ebSurface surface;
    surface.image = fncBackBuffer(bar.size(), 1.0, fncSysColor(COLOR_BTNFACE));
    surface.font = bar.font();
    surface.textColor = fncSysColor(COLOR_BTNTEXT);
    ExplorerBarPainter painter(model, surface);
    painter.GetThemeStyle();
    painter.paintAll({});
    return surface.image;
}

class ExplorerBarScaled : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(ExplorerBarScaled, ButtonsGradientsAndDetailsPictureUseTheScreensPixels) {
    ASSERT_TRUE(kScaleSet);
    ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), kScale);
    const QString look = QString::fromLatin1(GetParam());
    ExplorerBarStyles::instance().setCurrentScheme(look);
    explorerbar::testing::BoxRecorder boxes;
    isExplorerBar bar;
    bar.resize(220, 480);
    explorerbar::testing::subAddSampleGroups(bar);
    bar.AddGroup(QStringLiteral("Shut"), QStringLiteral("Shut"));
    bar.AddItem(QStringLiteral("Shut"), QStringLiteral("two"), QStringLiteral("Item two"));
    bar.ExpandGroup(QStringLiteral("Shut"), false);
    bar.AddDetailsGroup(QStringLiteral("Details"), QStringLiteral("Title"), QStringLiteral("Text"));
    // A picture with a detail for each screen pixel of its square: one pixel on, one off.
    const int side = bar.width() - 128;
    QImage fine(side * kScale, side * kScale, QImage::Format_RGB32);
    for (int y = 0; y < fine.height(); ++y)
        for (int x = 0; x < fine.width(); ++x)
            fine.setPixel(x, y, (x + y) % 2 ? qRgb(200, 0, 0) : qRgb(255, 255, 255));
    bar.SetDetailsImage(fine);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    const QImage& scaled = bar.surface();
    ASSERT_EQ(scaled.devicePixelRatio(), kScale);
    const QImage plain = plainDrawing(bar);
    const ExplorerBarModel& model = bar.model();
    const auto button = [&](const GroupInfo& group) {
        return QRect(model.m_lClientWidth - 32 + 4, group.rcHeader.Top + 4, 17, 17);
    };
    // The header's far end, clear of its caption and of its button.
    const auto headerEnd = [&](const GroupInfo& group) {
        return QRect(QPoint(model.m_lClientWidth - 60, group.rcHeader.Top + 3),
                     QPoint(model.m_lClientWidth - 34, group.rcHeader.Bottom - 1));
    };
    const GroupInfo& details = model.m_DetailsGroup;
    const struct {
        const char* what;
        QRect area;
    } areas[] = {
        {"special button", button(model.m_SpecialGroup)},
        {"expanded button", button(*model.group(1))},
        {"collapsed button", button(*model.group(2))},
        {"special header", headerEnd(model.m_SpecialGroup)},
        {"header", headerEnd(*model.group(1))},
        {"details picture", QRect(64, details.rcHeader.Bottom + 8, side, side)},
    };
    for (const auto& [what, area] : areas) {
        SCOPED_TRACE(what);
        // Where the plain drawing has any detail, the scaled one has detail finer than it...
        if (!isFlat(plain, area)) {
            EXPECT_GT(testsupport::fncFinerThanLogicalPixels(scaled, area, kScale), 0);
        }
        // ...and, seen from afar, the same drawing.
        if (QLatin1String(what) != QLatin1String("details picture")) {
            EXPECT_LE(unlikePlain(scaled, plain, area), 2);
        }
    }
    // The pointing hand over an item is drawn for the screen's pixels too, its hot spot still on
    // the fingertip (the X server reads it in the picture's own pixels).
    bar.SetHandCur(true);
    const QPixmap hand = bar.cursor().pixmap();
    EXPECT_EQ(hand.devicePixelRatio(), kScale);
    EXPECT_EQ(hand.size(), QSize(32, 32) * kScale);
    const QPoint hotSpot = bar.cursor().hotSpot();
    EXPECT_EQ(hotSpot, QPoint(6 * kScale, 0));
    EXPECT_EQ(hand.toImage().pixel(hotSpot), qRgb(0, 0, 0)) << "the fingertip's outline";
    bar.SetHandCur(false);
    EXPECT_EQ(boxes.count(), 0);
    ExplorerBarStyles::instance().setCurrentScheme(QString());
}

INSTANTIATE_TEST_SUITE_P(EveryLook, ExplorerBarScaled,
                         ::testing::Values("", "Blue", "Metallic", "HomeStead"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? info.param : "Classic");
                         });
