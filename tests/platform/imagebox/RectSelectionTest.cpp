// The region window's rectangle: drawing in any direction, the handles and the pointer over
// them, resizing and moving, and a crop that holds exactly the chosen pixels and no frame.
#include "RectSelection.h"

#include "ImageBox.h"

#include <gtest/gtest.h>

using State = RectSelection::State;
using Pointer = RectSelection::Pointer;

namespace {

class RectSelectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QImage picture(400, 300, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
        original = picture;
        ASSERT_TRUE(box.setBitmapHandle(picture));
    }

    void drag(QPoint from, QPoint to) {
        selection.subMouseDown(from.x(), from.y());
        selection.fncMouseMove((from.x() + to.x()) / 2, (from.y() + to.y()) / 2);
        selection.fncMouseMove(to.x(), to.y());
        selection.subMouseUp();
    }

    ImageBox box;
    QImage original;
    RectSelection selection{box};
};

} // namespace

TEST_F(RectSelectionTest, ARectangleDrawnInAnyDirectionCropsToTheSamePixels) {
    const QRect expected(QPoint(50, 40), QPoint(149, 119));
    const std::pair<QPoint, QPoint> drags[] = {{{50, 40}, {150, 120}},
                                               {{150, 120}, {50, 40}},
                                               {{150, 40}, {50, 120}},
                                               {{50, 120}, {150, 40}}};
    for (const auto& [from, to] : drags) {
        SCOPED_TRACE(testing::Message()
                     << from.x() << "," << from.y() << " to " << to.x() << "," << to.y());
        ASSERT_TRUE(box.setBitmapHandle(original));
        selection.subStartSelecting();
        EXPECT_EQ(selection.state(), State::Armed);
        drag(from, to);
        EXPECT_EQ(selection.state(), State::Selected);
        EXPECT_EQ(selection.fncCropRect(), expected);
        EXPECT_FALSE(box.Overlay().empty()); // frame and handles are shown
        ASSERT_TRUE(selection.fncCropSelection());
        EXPECT_EQ(selection.state(), State::Idle);
        EXPECT_TRUE(box.Overlay().empty());
        EXPECT_EQ(box.image(), original.copy(expected));
    }
}

TEST_F(RectSelectionTest, NothingIsCroppedWithoutARectangle) {
    selection.subStartSelecting();
    EXPECT_FALSE(selection.fncCropSelection()); // ready, nothing drawn
    drag({60, 60}, {60, 90});                   // a line has no pixels inside
    EXPECT_FALSE(selection.fncHasRectangle());
    EXPECT_FALSE(selection.fncCropSelection());
    EXPECT_EQ(box.image(), original);
}

TEST_F(RectSelectionTest, MiddleHandlesOnlyOnSidesLongerThanFifteenPixels) {
    selection.subStartSelecting();
    drag({10, 10}, {25, 26}); // 15 wide, 16 high
    for (int h = 1; h <= 4; ++h)
        EXPECT_TRUE(selection.handle(h).on) << h;
    EXPECT_FALSE(selection.handle(5).on);
    EXPECT_FALSE(selection.handle(6).on);
    EXPECT_TRUE(selection.handle(7).on);
    EXPECT_EQ(QPoint(selection.handle(8).x, selection.handle(8).y), QPoint(25, 18));
}

TEST_F(RectSelectionTest, PointerFollowsWhereTheCornerLies) {
    struct Case {
        QPoint from, to, at;
        Pointer pointer;
        int hovered;
    };
    // Top-left and bottom-right corners show the north-west/south-east arrows, the other two the
    // north-east/south-west ones, whichever way the rectangle was drawn; within 2 pixels hits.
    const Case cases[] = {
        {{100, 100}, {200, 180}, {100, 100}, Pointer::SizeNWSE, 1},
        {{100, 100}, {200, 180}, {202, 178}, Pointer::SizeNWSE, 4},
        {{100, 100}, {200, 180}, {200, 100}, Pointer::SizeNESW, 2},
        {{200, 180}, {100, 100}, {200, 180}, Pointer::SizeNWSE, 1}, // reversed on both axes
        {{200, 180}, {100, 100}, {200, 100}, Pointer::SizeNESW, 3},
        {{200, 100}, {100, 180}, {200, 100}, Pointer::SizeNESW, 1}, // reversed across only
        {{100, 100}, {200, 180}, {150, 100}, Pointer::SizeNS, 5},
        {{100, 100}, {200, 180}, {200, 140}, Pointer::SizeWE, 8},
        {{100, 100}, {200, 180}, {150, 150}, Pointer::SizeAll, RectSelection::kInside},
        {{100, 100}, {200, 180}, {203, 100}, Pointer::Default, 0},
        {{100, 100}, {103, 104}, {101, 101}, Pointer::SizeNESW, 2}, // 1 and 2 hit: 2 wins
        // The start corner's edges are inside, the end corner's outside, in either direction.
        {{100, 100}, {200, 180}, {100, 120}, Pointer::SizeAll, RectSelection::kInside},
        {{100, 100}, {200, 180}, {200, 120}, Pointer::Default, 0},
        {{200, 180}, {100, 100}, {200, 120}, Pointer::SizeAll, RectSelection::kInside},
        {{200, 180}, {100, 100}, {100, 120}, Pointer::Default, 0},
        {{100, 100}, {200, 180}, {300, 250}, Pointer::Default, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hover " << c.at.x() << "," << c.at.y());
        selection.subClearSelection();
        selection.subStartSelecting();
        drag(c.from, c.to);
        EXPECT_EQ(selection.fncMouseMove(c.at.x(), c.at.y()), c.pointer);
        EXPECT_EQ(selection.hovered(), c.hovered);
    }
}

TEST_F(RectSelectionTest, HandlesResizeAndTheInsideMoves) {
    selection.subStartSelecting();
    drag({100, 100}, {200, 180});
    // Bottom-right corner dragged out.
    selection.fncMouseMove(200, 180);
    selection.subMouseDown(200, 180);
    EXPECT_EQ(selection.state(), State::Resizing);
    EXPECT_EQ(selection.fncMouseMove(240, 220), Pointer::SizeNWSE) << "kept while dragged";
    selection.subMouseUp();
    EXPECT_EQ(selection.fncCropRect(), QRect(QPoint(100, 100), QPoint(239, 219)));
    // Moved by its inside, keeping its size.
    selection.fncMouseMove(150, 150);
    selection.subMouseDown(150, 150);
    EXPECT_EQ(selection.state(), State::Moving);
    selection.fncMouseMove(160, 130);
    selection.subMouseUp();
    EXPECT_EQ(selection.fncCropRect(), QRect(QPoint(110, 80), QPoint(249, 199)));
    // A press outside every handle changes nothing and brings the handles back on release.
    selection.fncMouseMove(350, 280);
    selection.subMouseDown(350, 280);
    selection.fncMouseMove(360, 290);
    selection.subMouseUp();
    EXPECT_EQ(selection.fncCropRect(), QRect(QPoint(110, 80), QPoint(249, 199)));
    EXPECT_TRUE(selection.handle(1).on);
    // Starting anew clears the rectangle and everything drawn for it.
    selection.subStartSelecting();
    EXPECT_EQ(selection.state(), State::Armed);
    EXPECT_TRUE(box.Overlay().empty());
}
