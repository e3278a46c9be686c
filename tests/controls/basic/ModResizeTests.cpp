// Fitting, centring and scrolling preview widgets, and the colour buttons.
#include "ImageBox.h"
#include "modGlobalErrorHandling.h"
#include "modResize.h"

#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A preview area with its two scroll bars, wired as the windows wire them.
struct PreviewArea {
    // The window parents the container and both bars, and the container parents the viewer, so the
    // whole set is destroyed with the window.
    QWidget window;
    QFrame* container = new QFrame(&window);
    QWidget* viewer = new QWidget(container);
    QScrollBar* hScroll = new QScrollBar(Qt::Horizontal, &window);
    QScrollBar* vScroll = new QScrollBar(Qt::Vertical, &window);

    // inner is the content size and frame the border's line width; the outer size adds the border
    // on each side, so {400, 300} with frame 2 gives 404 x 304. A frame of 0 selects no frame.
    explicit PreviewArea(QSize inner, int frame = 0) {
        container->setFrameStyle(frame ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
        container->setLineWidth(frame);
        container->setGeometry(0, 0, inner.width() + 2 * frame, inner.height() + 2 * frame);
        // The lambdas capture this and route each value change through the same scroll routines
        // the windows use, so setting a bar's value in a test moves the viewer.
        QObject::connect(vScroll, &QScrollBar::valueChanged,
                         [this] { modResize::subPreviewVScroll(viewer, vScroll); });
        QObject::connect(hScroll, &QScrollBar::valueChanged,
                         [this] { modResize::subPreviewHScroll(viewer, hScroll); });
        window.resize(1000, 800);
        // Shown because isVisible() reports false for any widget whose window is hidden, and the
        // tests check the viewer's visibility.
        window.show();
    }
    void fit(modResize::PreviewSizes sizes) {
        // The size callback ignores the box it is offered and answers with the given sizes every
        // time.
        modResize::subFitPreview(
            container, viewer, [sizes](QSize) { return sizes; }, hScroll, vScroll);
    }
    // The viewer's place in the container's inner area.
    QRect placed() const {
        // Subtracting the contents rectangle's corner removes the border, so a viewer at (53, 53)
        // inside a 3-pixel frame reads as (50, 50).
        return viewer->geometry().translated(-container->contentsRect().topLeft());
    }
};

modResize::PreviewSizes actualSize(QSize image) {
    // With the flag false the tests find the viewer placed at the third size, the image's own; the
    // middle size is left default.
    return {false, {}, image};
}

} // namespace

// Each case fits an unscaled image into a fresh area. Overflow gives 300 - 250 = 50 and 200 - 150
// = 50 as maxima; the huge case gives 60000 - 800 = 59200 and 45000 - 600 = 44400.
TEST(ModResize, FitPlacesTheViewerAndSetsTheBars) {
    struct Case {
        const char* what;
        QSize inner;
        int frame;
        QSize image;
        QRect viewer;
        bool hEnabled, vEnabled;
        int hMax, vMax;
    };
    const Case cases[] = {
        // A bar whose image fits is disabled with an empty range: Qt has no reversed range.
        {"fits", {400, 300}, 0, {300, 200}, {50, 50, 300, 200}, false, false, 0, 0},
        {"overflows", {250, 150}, 0, {300, 200}, {0, 0, 300, 200}, true, true, 50, 50},
        {"inside a border", {400, 300}, 3, {300, 200}, {50, 50, 300, 200}, false, false, 0, 0},
        {"far larger than the pane",
         {800, 600},
         0,
         {60000, 45000},
         {0, 0, 60000, 45000},
         true,
         true,
         59200,
         44400},
    };
    for (const Case& c : cases) {
        PreviewArea area(c.inner, c.frame);
        area.fit(actualSize(c.image));
        EXPECT_EQ(area.placed(), c.viewer) << c.what;
        EXPECT_TRUE(area.viewer->isVisible()) << c.what;
        EXPECT_EQ(area.hScroll->isEnabled(), c.hEnabled) << c.what;
        EXPECT_EQ(area.vScroll->isEnabled(), c.vEnabled) << c.what;
        EXPECT_EQ(area.hScroll->maximum(), c.hMax) << c.what;
        EXPECT_EQ(area.vScroll->maximum(), c.vMax) << c.what;
    }
}

// The callback records the box it was offered and the viewer's size at that moment, then answers
// with a best-fit display of 400 x 225; the 75 spare rows halve to 37.5, placed at 38.
TEST(ModResize, BestFitReadsTheDisplayedSizeForTheWholeContainer) {
    PreviewArea area({400, 300}, 2);
    QSize offered;
    QSize viewerSizeWhenAsked;
    modResize::subFitPreview(
        area.container, area.viewer,
        [&](QSize box) {
            offered = box;
            viewerSizeWhenAsked = area.viewer->size();
            EXPECT_FALSE(area.viewer->isVisible()) << "hidden while it is resized";
            return modResize::PreviewSizes{true, {400, 225}, {4000, 2250}};
        },
        area.hScroll, area.vScroll);
    EXPECT_EQ(offered, QSize(404, 304)) << "the container's outer size";
    EXPECT_EQ(viewerSizeWhenAsked, QSize(404, 304));
    EXPECT_EQ(area.placed(), QRect(0, 38, 400, 225)); // as wide as the area: left 0
    EXPECT_FALSE(area.hScroll->isEnabled());
}

// A 400 x 200 image in a 200 x 200 area: with auto-zoom it halves to 200 x 100, centred at top 50;
// without it only the horizontal bar is needed, with a maximum of 400 - 200 = 200.
TEST(ModResize, FitsTheImageBoxInBothZoomModes) {
    PreviewArea area({200, 200});
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(QImage(400, 200, QImage::Format_RGB32)));
    box.setAutoZoom(true);
    modResize::subFitPreview(area.container, area.viewer, box, area.hScroll, area.vScroll);
    EXPECT_EQ(QSize(box.BoxWidth(), box.BoxHeight()), QSize(200, 200));
    EXPECT_EQ(area.placed(), QRect(0, 50, 200, 100));
    EXPECT_FALSE(area.hScroll->isEnabled());

    box.setAutoZoom(false);
    modResize::subFitPreview(area.container, area.viewer, box, area.hScroll, area.vScroll);
    EXPECT_EQ(area.placed(), QRect(0, 0, 400, 200));
    EXPECT_TRUE(area.hScroll->isEnabled());
    EXPECT_FALSE(area.vScroll->isEnabled());
    EXPECT_EQ(area.hScroll->maximum(), 200);
}

// Area 250 x 150 in a 2-pixel border, image 300 x 200: both ranges are 50. The vertical bar at 50
// puts the top at -50, so the bottom row is -50 + 200 - 1 = 149.
TEST(ModResize, ScrollBarsMoveTheViewerAcrossTheWholeImage) {
    PreviewArea area({250, 150}, 2);
    area.fit(actualSize({300, 200}));
    area.vScroll->setValue(area.vScroll->maximum());
    area.hScroll->setValue(20);
    EXPECT_EQ(area.placed().topLeft(), QPoint(-20, -50));
    EXPECT_EQ(area.placed().bottom(), area.container->contentsRect().height() - 1)
        << "at the maximum the image's bottom meets the area's bottom";

    // A refit keeps the values the new ranges allow.
    area.fit(actualSize({260, 160}));
    // The new image leaves ranges of 10 and 10, so the values 50 and 20 are both cut to 10, and
    // the viewer follows the cut values.
    EXPECT_EQ(area.vScroll->value(), 10);
    EXPECT_EQ(area.hScroll->value(), 10);
    EXPECT_EQ(area.placed().topLeft(), QPoint(-10, -10));
}

// The 202 x 102 container with a 1-pixel box has a 200 x 100 inner area, so a 50 x 30 picture sits
// at (200 - 50) / 2 = 75 and (100 - 30) / 2 = 35.
TEST(ModResize, CenterPictureUsesTheInnerAreas) {
    struct Case {
        const char* what;
        QSize picture;
        QPoint place;
    };
    const Case cases[] = {
        {"fits", {50, 30}, {75, 35}},
        {"wider: left 0, still centred in height", {300, 30}, {0, 35}},
        {"odd difference halves to even", {49, 27}, {76, 36}}, // 75.5 -> 76, 36.5 -> 36
    };
    for (const Case& c : cases) {
        QFrame container;
        container.setFrameStyle(QFrame::Box | QFrame::Plain);
        container.setLineWidth(1);
        container.resize(202, 102);
        QWidget picture(&container);
        picture.resize(c.picture);
        modResize::subCenterPicture(&container, &picture);
        // The position counts from the container's outer corner, so the 1-pixel border is taken
        // off before comparing.
        EXPECT_EQ(picture.pos() - QPoint(1, 1), c.place) << c.what;
        EXPECT_EQ(picture.size(), c.picture) << c.what;
    }
}

// The dialog is an injected callback returning a colour and a cancelled flag. Only an uncancelled
// answer the code accepts as a colour changes the Button role and returns true; the other cases
// keep the colour read before.
TEST(ModResize, ColorButtonTakesAChosenColourOnly) {
    QWidget owner;
    QPushButton button(&owner);
    const QColor before = button.palette().color(QPalette::Button);
    struct Case {
        const char* what;
        modConvert::OleColor color;
        bool cancelled;
        bool answer;
        QColor shown;
    };
    const Case cases[] = {
        {"cancelled", 0x0000FF, true, false, before},
        {"a system colour is no colour", 0x8000000F, false, false, before},
        {"red (stored as BGR)", 0x0000FF, false, true, QColor(255, 0, 0)},
        {"black is a colour", 0x000000, false, true, QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        QWidget* askedOwner = nullptr;
        bool centred = false;
        const bool answer =
            modResize::fncShowColorDialog(&owner, &button, [&](QWidget* o, bool centre) {
                askedOwner = o;
                centred = centre;
                return std::pair{c.color, c.cancelled};
            });
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(button.palette().color(QPalette::Button), c.shown) << c.what;
        EXPECT_EQ(askedOwner, &owner) << c.what;
        EXPECT_TRUE(centred) << c.what;
    }

    std::vector<modGlobalErrorHandling::ErrorReport> reports;
    const auto previous = modGlobalErrorHandling::subSetErrorSink(
        [&](const modGlobalErrorHandling::ErrorReport& r) { reports.push_back(r); });
    EXPECT_FALSE(modResize::fncShowColorDialog(&owner, nullptr, {}));
    // The previous sink goes back before the ASSERT, because a failing ASSERT leaves the test at
    // once and the sink would still write into the local vector.
    modGlobalErrorHandling::subSetErrorSink(previous);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].routine, QStringLiteral("fncShowColorDialog"));
}
