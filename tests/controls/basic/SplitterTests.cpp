// The splitter as a widget: pane layout in pixels, a drag with real mouse events, nested
// splitters following their window, and the stored properties.
#include "FivePaneWindow.h"
#include "Splitter.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window whose whole inside is one splitter with two plain panes; 300 x 200 pixels is
// 4500 x 3000 twips.
struct SplitterWindow {
    // The window is held by unique_ptr; the layout, splitter and panes are parented under it and
    // go with it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    Splitter* splitter = nullptr;
    QWidget* first = nullptr;
    QWidget* second = nullptr;

    // A zero-margin layout makes the splitter fill the window, and waiting for exposure lets the
    // layout give it its size before any geometry is read.
    explicit SplitterWindow(int orientation, QSize size = {300, 200}) {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        splitter = new Splitter;
        layout->addWidget(splitter);
        splitter->setOrientation(orientation);
        first = new QWidget(splitter);
        second = new QWidget(splitter);
        splitter->setLeftOrTopControl(first);
        splitter->setRightOrBottomControl(second);
        window->resize(size);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QWidget* bar() const { return splitter->findChild<QWidget*>(QStringLiteral("picSplitter")); }
    QWidget* indicator() const { return splitter->findChild<QWidget*>(QStringLiteral("picMover")); }
    // QTest's mouse calls on the QWindow take window coordinates, so points given in a child are
    // mapped up first.
    QPoint inWindow(QWidget* child, QPoint point) const {
        return child->mapTo(window.get(), point);
    }
};

} // namespace

TEST(Splitter, PanesFollowTheBarInPixels) {
    struct Case {
        const char* what;
        int orientation;
        int position;
        QRect bar, first, second;
    };
    // Vertical at 30: bar at 4500 x 30 / 100 = 1350 twips (90 px); right pane from 1420 (94.67, so
    // 95) and 4500 - 1350 + 70 = 3220 wide (214.67, so 215). Clamped to 90: 2700 twips is 180 px,
    // the bottom pane from 2770 (185) and 230 high (15.33, so 15).
    const Case cases[] = {
        // Bar at 1500 twips, 70 thick: 100 px, 4.67 px; bottom pane from 1570 (104.67 px).
        {"horizontal at 50", 1, 50, {0, 100, 300, 5}, {0, 0, 300, 100}, {0, 105, 300, 95}},
        // Bar at 2250 twips; the right pane is 4500 - 2250 + 70 wide and overhangs the edge.
        {"vertical at 50", 0, 50, {150, 0, 5, 200}, {0, 0, 150, 200}, {155, 0, 155, 200}},
        {"vertical at 30", 0, 30, {90, 0, 5, 200}, {0, 0, 90, 200}, {95, 0, 215, 200}},
        {"position clamped to the upper limit",
         1,
         95,
         {0, 180, 300, 5},
         {0, 0, 300, 180},
         {0, 185, 300, 15}},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, so nothing stays from the one before.
        SplitterWindow w(c.orientation);
        w.splitter->setSplitterPosition(c.position);
        EXPECT_EQ(w.bar()->geometry(), c.bar) << c.what;
        EXPECT_EQ(w.first->geometry(), c.first) << c.what;
        EXPECT_EQ(w.second->geometry(), c.second) << c.what;
    }
}

// Max 150 is stored as 99, min -3 as 1, and position 120 as the max, 99. Each setter emits one
// PropertyChanged, the third naming SplitterPosition.
TEST(Splitter, SettersStoreClampedValuesAndRecordTheChange) {
    SplitterWindow w(1);
    QSignalSpy changed(w.splitter, &Splitter::PropertyChanged);
    w.splitter->setSplitterMax(150);
    w.splitter->setSplitterMin(-3);
    w.splitter->setSplitterPosition(120);
    EXPECT_EQ(w.splitter->SplitterMax(), 99);
    EXPECT_EQ(w.splitter->SplitterMin(), 1);
    EXPECT_EQ(w.splitter->SplitterPosition(), 99);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(2).at(0).toString(), QStringLiteral("SplitterPosition"));

    // A wider bar: the panes give it room on both sides of its top edge.
    w.splitter->setSplitterPosition(50);
    w.splitter->setSplitterColor(0x0000FF);
    // Row 102 lies inside the 5-pixel bar from 100 to 104, and 0x0000FF is red in the stored
    // order.
    EXPECT_EQ(w.window->grab().toImage().pixel(150, 102), qRgb(255, 0, 0)) << "bar in its colour";
    w.splitter->setSplitterWidth(300);
    // 300 twips is 20 px; the bottom pane starts at 1500 + 300 = 1800 twips (120 px) and keeps
    // 1200 (80 px).
    EXPECT_EQ(w.bar()->geometry(), QRect(0, 100, 300, 20));
    EXPECT_EQ(w.second->geometry(), QRect(0, 120, 300, 80));
}

// Switching to vertical moves the bar to 150 px and changes its cursor at once, but the panes stay
// until Refresh lays them out.
TEST(Splitter, ChangingTheOrientationMovesTheBarButNotThePanes) {
    SplitterWindow w(1);
    const QRect firstBefore = w.first->geometry();
    w.splitter->setOrientation(0);
    EXPECT_EQ(w.bar()->geometry(), QRect(150, 0, 5, 200));
    EXPECT_EQ(w.bar()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_EQ(w.first->geometry(), firstBefore) << "panes wait for the next layout";
    w.splitter->Refresh();
    EXPECT_EQ(w.first->geometry(), QRect(0, 0, 150, 200));
    w.splitter->setOrientation(1);
    EXPECT_EQ(w.bar()->cursor().shape(), Qt::SizeVerCursor);
}

// A drag on a vertical bar: the press emits SplitBegin once and shows the indicator over the bar;
// moves update the indicator and SplitterPosition but not the bar or panes, which change only on
// release.
TEST(Splitter, DraggingMovesTheIndicatorAndTheBarLandsWhereItShowed) {
    SplitterWindow w(0);
    QWindow* handle = w.window->windowHandle();
    QSignalSpy begin(w.splitter, &Splitter::SplitBegin);
    QSignalSpy moved(w.splitter, &Splitter::SplitMove);
    QRect firstWhenComplete;
    QObject::connect(w.splitter, &Splitter::SplitComplete,
                     [&] { firstWhenComplete = w.first->geometry(); });

    QTest::mousePress(handle, Qt::LeftButton, {}, w.inWindow(w.bar(), QPoint(2, 100)));
    ASSERT_EQ(begin.count(), 1);
    EXPECT_TRUE(w.splitter->IndicatorVisible());
    EXPECT_EQ(w.indicator()->geometry(), w.bar()->geometry());

    // 48 px right of the bar's left edge: n = 2250 + 720 = 2970 twips, position Int(66) = 66.
    QTest::mouseMove(handle, w.inWindow(w.bar(), QPoint(48, 100)));
    // 2970 twips / 15 = 198 px.
    EXPECT_EQ(w.indicator()->geometry(), QRect(198, 0, 5, 200));
    EXPECT_EQ(w.bar()->geometry(), QRect(150, 0, 5, 200)) << "the bar waits for the release";
    EXPECT_EQ(w.first->geometry(), QRect(0, 0, 150, 200));
    EXPECT_EQ(w.splitter->SplitterPosition(), 66);
    // Column 200 lies inside the 5-pixel indicator from 198.
    EXPECT_EQ(w.window->grab().toImage().pixel(200, 50), qRgb(128, 128, 128)) << "grey indicator";

    // Past the upper limit (Int(4500 * 90 / 100) = 4050 twips, 270 px) the indicator stays put.
    QTest::mouseMove(handle, QPoint(290, 100));
    EXPECT_EQ(w.indicator()->geometry(), QRect(198, 0, 5, 200));
    EXPECT_EQ(w.splitter->SplitterPosition(), 66);
    EXPECT_GE(moved.count(), 2);

    const QRect shown = w.indicator()->geometry();
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(290, 100));
    EXPECT_FALSE(w.splitter->IndicatorVisible());
    // On release the bar lands exactly where the indicator was shown, the first pane ends at 198
    // and the second starts after the 5-pixel bar at 203.
    EXPECT_EQ(w.bar()->geometry(), shown);
    EXPECT_EQ(w.first->geometry(), QRect(0, 0, 198, 200));
    EXPECT_EQ(firstWhenComplete, QRect(0, 0, 198, 200)) << "panes are laid out before the event";
    EXPECT_EQ(w.second->geometry().x(), 203);
}

// A move with no button held, sent straight to the bar, changes only the stored position; the bar,
// panes and indicator stay as they were.
TEST(Splitter, HoveringUpdatesThePositionOnlyAndADisabledBarIgnoresTheMouse) {
    SplitterWindow w(1);
    QWidget* bar = w.bar();
    const QPointF point(10, 3); // 45 twips below the bar's top of 1500
    QMouseEvent hover(QEvent::MouseMove, point, bar->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &hover);
    EXPECT_EQ(w.splitter->SplitterPosition(), 51); // 100 / (3000 / 1545) = 51.5
    EXPECT_EQ(bar->geometry(), QRect(0, 100, 300, 5));
    EXPECT_EQ(w.first->geometry(), QRect(0, 0, 300, 100));
    EXPECT_FALSE(w.splitter->IndicatorVisible());

    // With the bar disabled a full press, move and release emits no SplitBegin and leaves the bar
    // at 100.
    w.splitter->setBarEnabled(false);
    QSignalSpy begin(w.splitter, &Splitter::SplitBegin);
    QWindow* handle = w.window->windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, w.inWindow(bar, QPoint(10, 2)));
    QTest::mouseMove(handle, QPoint(10, 150));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 150));
    EXPECT_EQ(begin.count(), 0);
    EXPECT_EQ(bar->geometry(), QRect(0, 100, 300, 5));
}

TEST(Splitter, NestedSplittersFollowTheirWindow) {
    FivePaneWindow w;
    QWidget& window = w.window;
    // Panes sit inside nested splitters, so each origin is mapped up to the window before
    // comparing.
    const auto place = [&](QWidget* pane) {
        return QRect(pane->mapTo(&window, QPoint(0, 0)), pane->size());
    };
    struct Expected {
        QSize window;
        QRect browse, preview, metadata, folder, basket;
    };
    // 600 x 400: main's bar at 4200 twips (280 px); the bottom row starts at 4270 (284.67).
    // right: bar at Int(9000 * 30 / 100) = 2700 (180 px); view from 2770 (184.67 -> 185) and
    // 9000 - 2700 + 70 = 6370 twips (424.67 -> 425 px) wide, reaching past the window's edge.
    // view (6375 twips): bar at 3187 (212.47 -> 212 px), metadata 6375 - 3187 + 70 = 3258 wide.
    const Expected sizes[] = {
        {{600, 400},
         {0, 0, 180, 280},
         {185, 0, 212, 280},
         {402, 0, 217, 280},
         {0, 285, 300, 115},
         {305, 285, 305, 115}},
        // 900 x 500: main's bar at 5250 (350 px); right's at 4050 (270 px); view 9520 twips
        // (635 px) wide with its bar at Int(9525 / 2) = 4762 (317 px).
        {{900, 500},
         {0, 0, 270, 350},
         {275, 0, 317, 350},
         {597, 0, 322, 350},
         {0, 355, 450, 145},
         {455, 355, 455, 145}},
    };
    window.resize(sizes[0].window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const Expected& e : sizes) {
        window.resize(e.window);
        // The resize reaches the nested splitters through events, so they are processed before any
        // place is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(place(w.browse), e.browse) << e.window.width();
        EXPECT_EQ(place(w.preview), e.preview) << e.window.width();
        EXPECT_EQ(place(w.metadata), e.metadata) << e.window.width();
        EXPECT_EQ(place(w.folder), e.folder) << e.window.width();
        EXPECT_EQ(place(w.basket), e.basket) << e.window.width();
    }
}

// At 90 the bar starts at 2700 twips; a 600-twip bar ends at 3300, past the 3000-twip height, so
// the bottom pane keeps its old geometry while the top pane still gets 180 px.
TEST(Splitter, PanesKeepTheirPlaceWhenTheyWouldGetANegativeSize) {
    SplitterWindow w(1);
    w.splitter->setSplitterPosition(90);
    const QRect bottom = w.second->geometry();
    w.splitter->setSplitterWidth(600); // 2700 + 600 > 3000: the bottom pane cannot be placed
    EXPECT_EQ(w.first->geometry(), QRect(0, 0, 300, 180));
    EXPECT_EQ(w.second->geometry(), bottom);

    // A side set to nothing is left where it is; the bar still moves.
    w.splitter->setSplitterWidth(70);
    // With no left-or-top control set, that pane keeps its 180 px while the bar moves to 50 and
    // the bottom pane follows to 105.
    w.splitter->setLeftOrTopControl(nullptr);
    w.splitter->setSplitterPosition(50);
    EXPECT_EQ(w.first->geometry(), QRect(0, 0, 300, 180));
    EXPECT_EQ(w.second->geometry(), QRect(0, 105, 300, 95));
}

// A fresh splitter writes no entries; changed values are written in the listed order, and
// orientation 0 is not among the keys. Controls are written by object name and matched by name to
// the loading splitter's own children.
TEST(Splitter, StoredPropertiesRoundTripWithDefaultsLeftOut) {
    SplitterWindow w(0);
    PropertyBag defaults;
    Splitter fresh;
    fresh.WriteProperties(defaults);
    EXPECT_TRUE(defaults.Entries().isEmpty());

    w.first->setObjectName(QStringLiteral("picBrowse"));
    w.second->setObjectName(QStringLiteral("splView"));
    w.splitter->setSplitterMax(40);
    w.splitter->setSplitterMin(20);
    w.splitter->setSplitterPosition(30);
    w.splitter->setSplitterColor(0x0000FF);
    w.splitter->setBarEnabled(false);
    PropertyBag bag;
    w.splitter->WriteProperties(bag);
    QStringList keys;
    for (const auto& entry : bag.Entries())
        keys << entry.first;
    EXPECT_EQ(keys,
              (QStringList{"Enabled", "LeftOrTopControl", "RightOrBottomControl",
                           "SplitterPosition", "SplitterMax", "SplitterMin", "SplitterColor"}));

    // A maximum below the default minimum loads as stored: limits start blank when loading.
    SplitterWindow loaded(1);
    loaded.first->setObjectName(QStringLiteral("picBrowse"));
    loaded.second->setObjectName(QStringLiteral("splView"));
    // The loaded splitter was built horizontal, so reading Orientation 0 shows the absent key
    // loads as 0.
    loaded.splitter->ReadProperties(bag, true);
    EXPECT_EQ(loaded.splitter->SplitterMax(), 40);
    EXPECT_EQ(loaded.splitter->SplitterMin(), 20);
    EXPECT_EQ(loaded.splitter->SplitterPosition(), 30);
    EXPECT_EQ(loaded.splitter->Orientation(), 0);
    EXPECT_EQ(loaded.splitter->SplitterColor(), 0x0000FFu);
    EXPECT_FALSE(loaded.splitter->Enabled());
    EXPECT_EQ(loaded.splitter->LeftOrTopControl(), loaded.first);
    EXPECT_EQ(loaded.splitter->RightOrBottomControl(), loaded.second);
    loaded.splitter->Refresh();
    // Vertical at 30: 4500 x 30 / 100 = 1350 twips, 90 px.
    EXPECT_EQ(loaded.first->geometry(), QRect(0, 0, 90, 200));
}

// WriteProperty takes a name, a value and its default. Read with false, the bar follows the new
// height, 4500 x 20 / 100 = 900 twips or 60 px, while the first pane keeps its geometry.
TEST(Splitter, InADesignerTheBarMovesButThePanesStay) {
    SplitterWindow w(1);
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Orientation"), 1, 0);
    bag.WriteProperty(QStringLiteral("SplitterPosition"), 20, 50);
    const QRect first = w.first->geometry();
    w.splitter->ReadProperties(bag, false);
    w.window->resize(400, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.bar()->geometry(), QRect(0, 60, 400, 5));
    EXPECT_EQ(w.first->geometry(), first);
}
