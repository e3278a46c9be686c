// The explorer bar control driven with real mouse and wheel events: hit rule, order of events,
// clicks, hosted bodies, the scroll bar and the wheel, the hover timer, and events that arrive
// while a handler or a paint lets events through.
#include "isExplorerBar.h"

#include "ExplorerBarFixtures.h"
#include "ExplorerBarTheme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace explorerbar;

namespace {

// Every event the bar raises, in order, as text.
struct EventLog {
    // Each lambda captures this and turns one signal into a fixed text, so tests can compare whole
    // event sequences as string lists; the log is made after the bar and records only what the bar
    // raises from then on.
    explicit EventLog(isExplorerBar& bar) {
        QObject::connect(&bar, &isExplorerBar::MouseOver, [this] { events << "MouseOver"; });
        QObject::connect(&bar, &isExplorerBar::MouseOut, [this] { events << "MouseOut"; });
        QObject::connect(&bar, &isExplorerBar::GroupHover,
                         [this](const QString& g) { events << "GroupHover " + g; });
        QObject::connect(&bar, &isExplorerBar::GroupOut,
                         [this](const QString& g) { events << "GroupOut " + g; });
        QObject::connect(
            &bar, &isExplorerBar::ItemHover,
            [this](const QString& g, const QString& k) { events << "ItemHover " + g + "/" + k; });
        QObject::connect(&bar, &isExplorerBar::ItemOut, [this](const QString& g, const QString& k) {
            events << "ItemOut " + g + "/" + k;
        });
        QObject::connect(
            &bar, &isExplorerBar::ItemClick,
            [this](const QString& g, const QString& k) { events << "ItemClick " + g + "/" + k; });
        // The slot only reads expanded, which the bar passes by reference; the clicks below show
        // the special group reported as -1, the details group as -2 and ordinary groups from 1.
        QObject::connect(&bar, &isExplorerBar::GroupClick, [this](std::int32_t g, bool& expanded) {
            events << QStringLiteral("GroupClick %1 %2").arg(g).arg(expanded ? "true" : "false");
        });
    }
    // The events so far except the hover timer's, which depend on where the pointer rests.
    QStringList take() {
        QStringList taken;
        for (const QString& event : events)
            if (event != "MouseOver" && event != "MouseOut")
                taken << event;
        // Clearing after the copy makes each take() return only what happened since the previous
        // one, so a test can check one step at a time.
        events.clear();
        return taken;
    }
    // Public so the hover-timer test can wait on MouseOver and MouseOut, which take() drops.
    QStringList events;
};

// A shown bar: special group with two items, group "G" with items "one" and "two", details.
struct BarFixture : ::testing::Test {
    void SetUp() override {
        // The scheme is shared by every bar in the run, so the fixture resets it to the classic
        // look whatever an earlier test left set.
        ExplorerBarStyles::instance().setCurrentScheme(QString());
        bar.resize(220, 600);
        // Updates stay off while the structure is built and are not switched back on here; the
        // tests read rectangles only after the bar has been shown.
        bar.DisableUpdates(true);
        bar.AddSpecialGroup(QStringLiteral("Tasks Chart"));
        // Items of the special group go under the key "Special Group", not under its caption
        // "Tasks Chart"; the click log reports them that way.
        bar.AddItem(QStringLiteral("Special Group"), QStringLiteral("Resize"),
                    QStringLiteral("Resize"));
        bar.AddItem(QStringLiteral("Special Group"), QStringLiteral("Crop"),
                    QStringLiteral("Crop"));
        bar.AddGroup(QStringLiteral("G"), QStringLiteral("Group"));
        bar.AddItem(QStringLiteral("G"), QStringLiteral("one"), QStringLiteral("One"));
        bar.AddItem(QStringLiteral("G"), QStringLiteral("two"), QStringLiteral("Two"));
        bar.AddDetailsGroup(QStringLiteral("Details"), QStringLiteral("Title"),
                            QStringLiteral("Some text"));
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        QCursor::setPos(bar.mapToGlobal(QPoint(2, 2)));
        // The pointer is parked inside the bar, off every header and item, before any test starts
        // its log.
        QCoreApplication::processEvents(); // the move the pointer's jump produces
    }

    // The pointer goes there, and the bar sees it move there.
    void moveTo(QPoint point) {
        // The real pointer is moved as well as the synthetic event, because the hover timer judges
        // where the pointer really rests and would otherwise report it as gone.
        QCursor::setPos(bar.mapToGlobal(point));
        QTest::mouseMove(&bar, point);
    }

    const GroupInfo& special() const { return bar.model().m_SpecialGroup; }
    // Group 1 is "G", the first ordinary group; the special and details groups are held in their
    // own members of the model.
    const GroupInfo& group() const { return *bar.model().group(1); }
    QPoint centreOf(const ebRect& r) const {
        // Integer halves: Left 10 and Right 209 give x 109.
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }

    isExplorerBar bar;
    explorerbar::testing::BoxRecorder boxes;
};

} // namespace

// A point on the header's left or right column counts as outside, one on its top or bottom row as
// inside: Left is false, Left + 1 is true.
TEST_F(BarFixture, HitRuleOwnsTopAndBottomEdgesButNotLeftAndRight) {
    const ebRect header = group().rcHeader;
    struct Case {
        QPoint point;
        bool inside;
    } cases[] = {
        {{header.Left, header.Top + 5}, false},     {{header.Left + 1, header.Top + 5}, true},
        {{header.Right, header.Top + 5}, false},    {{header.Right - 1, header.Top + 5}, true},
        {{header.Left + 5, header.Top}, true},      {{header.Left + 5, header.Bottom}, true},
        {{header.Left + 5, header.Top - 1}, false}, {{header.Left + 5, header.Bottom + 1}, false},
    };
    for (const Case& c : cases) {
        // Starting each case from the parked point makes it a fresh entry rather than a move
        // within the header, so the previous case's hot state cannot carry over.
        moveTo(QPoint(2, 2));
        moveTo(c.point);
        EXPECT_EQ(group().bHot, c.inside) << c.point.x() << "," << c.point.y();
    }
}

TEST_F(BarFixture, HoverAndLeaveRaiseEventsInTheOrderOfExamination) {
    EventLog log(bar);
    const QPoint one = centreOf(group().item(1).rcItem);
    const QPoint two = centreOf(group().item(2).rcItem);
    moveTo(two);
    EXPECT_EQ(log.take(), QStringList{"ItemHover G/two"});
    // Over an item the pointer becomes the bitmap hand, with its hot spot at (6, 0), as
    // SetHandCur(true) gives it.
    EXPECT_EQ(bar.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(bar.cursor().hotSpot(), QPoint(6, 0));

    // Straight onto the item examined first: its hover comes before the other's leave, and the
    // later change (leaving) decides the pointer.
    moveTo(one);
    // The extra parentheses stop the comma in the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(log.take(), (QStringList{"ItemHover G/one", "ItemOut G/two"}));
    EXPECT_EQ(bar.cursor().shape(), Qt::ArrowCursor);

    moveTo(centreOf(group().rcHeader));
    // Onto the header, the same order holds: the header's hover is raised before the item's leave,
    // and the header's state becomes 2.
    EXPECT_EQ(log.take(), (QStringList{"GroupHover G", "ItemOut G/one"}));
    EXPECT_EQ(group().iState, 2);
}

TEST_F(BarFixture, ClicksToggleGroupsAndChooseItems) {
    EventLog log(bar);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(special().item(2).rcItem));
    EXPECT_TRUE(log.take().contains("ItemClick Special Group/Crop"));

    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(group().item(1).rcItem));
    EXPECT_TRUE(log.take().contains("ItemClick G/one"));

    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(special().rcHeader));
    // Clicking the special group's header collapses it, so the slot sees expanded as false.
    EXPECT_TRUE(log.take().contains("GroupClick -1 false"));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(bar.model().m_DetailsGroup.rcHeader));
    EXPECT_TRUE(log.take().contains("GroupClick -2 false"));

    // The press acts on nothing; only the release clicks, and only what is under it.
    const QPoint header = centreOf(group().rcHeader);
    QTest::mousePress(&bar, Qt::LeftButton, {}, header);
    // A press only marks the header, state 3, while the group stays expanded and nothing is
    // raised; the release at the same point toggles it.
    EXPECT_EQ(group().iState, 3);
    EXPECT_TRUE(group().bExpanded);
    EXPECT_TRUE(log.take().isEmpty());
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, header);
    EXPECT_FALSE(group().bExpanded);
    EXPECT_EQ(log.take().first(), "GroupClick 1 false");
}

TEST_F(BarFixture, KeysWalkTheHeadersAndItemsAndClickTheOneTheyAreOn) {
    EventLog log(bar);
    bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    bar.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(bar.hasFocus());
    // keyFocus gives a group and an item, item 0 standing for the group's header; an empty string
    // means no focus.
    const auto at = [this] {
        const auto focus = bar.keyFocus();
        return focus ? QStringLiteral("%1/%2").arg(focus->group).arg(focus->item) : QString();
    };
    EXPECT_EQ(at(), "-1/0") << "the focus starts on the first header";
    // Down to the second item of the special group and Enter: chosen as a click chooses it.
    QTest::keyClick(&bar, Qt::Key_Down);
    // From the first header, two steps reach item 2 of the special group.
    QTest::keyClick(&bar, Qt::Key_Down);
    EXPECT_EQ(at(), "-1/2");
    QTest::keyClick(&bar, Qt::Key_Return);
    EXPECT_EQ(log.take(), QStringList{"ItemClick Special Group/Crop"});
    // On to group G's header, where Space collapses the group: its items leave the walk.
    QTest::keyClick(&bar, Qt::Key_Down);
    EXPECT_EQ(at(), "1/0");
    QTest::keyClick(&bar, Qt::Key_Space);
    EXPECT_EQ(log.take(), QStringList{"GroupClick 1 false"});
    EXPECT_FALSE(group().bExpanded);
    // With G collapsed, its items are skipped and the step lands on the details header.
    QTest::keyClick(&bar, Qt::Key_Down);
    EXPECT_EQ(at(), "-2/0") << "the details header follows the collapsed group's";
    QTest::keyClick(&bar, Qt::Key_Down);
    EXPECT_EQ(at(), "-2/0") << "the last stays the last";
    QTest::keyClick(&bar, Qt::Key_Home);
    EXPECT_EQ(at(), "-1/0");
    // Up on the first header leaves the focus where it is, as Down does on the last.
    QTest::keyClick(&bar, Qt::Key_Up);
    EXPECT_EQ(at(), "-1/0");
    // Keys the bar does not use go on to its window; Tab leaves it.
    QTest::keyClick(&bar, Qt::Key_Down, Qt::ControlModifier);
    // Control with Down moves nothing and raises nothing.
    EXPECT_EQ(at(), "-1/0");
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(BarFixture, TheKeyboardFocusIsDrawnAndScrolledIntoView) {
    // At 120 pixels high the content no longer fits, so the scroll bar shows.
    bar.resize(220, 120);
    ASSERT_TRUE(bar.scrollBar()->isVisible());
    bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    bar.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&bar, Qt::Key_End);
    const ebRect details = bar.model().m_DetailsGroup.rcHeader;
    // End puts the focus on the details header and scrolls until that header lies wholly inside
    // the bar; Home scrolls back to the top.
    EXPECT_GT(bar.scrollBar()->value(), 0);
    EXPECT_GE(details.Top, 0);
    EXPECT_LE(details.Bottom, bar.height());
    QTest::keyClick(&bar, Qt::Key_Home);
    EXPECT_EQ(bar.scrollBar()->value(), 0);

    // The frame shows on the header that has the focus, and goes with the focus.
    const ebRect header = special().rcHeader;
    // The right column is left out, the hit rule counting it outside the header; the two grabs
    // differ only by the focus frame.
    const QRect area(QPoint(header.Left, header.Top), QPoint(header.Right - 1, header.Bottom));
    const QImage focused = bar.grab(area).toImage();
    bar.clearFocus();
    const QImage unfocused = bar.grab(area).toImage();
    EXPECT_NE(focused, unfocused);
}

TEST_F(BarFixture, GroupClickHandlerMayExpandTheGroupAgain) {
    // The handler sets expanded back to true, so the click that would collapse G leaves it
    // expanded.
    QObject::connect(&bar, &isExplorerBar::GroupClick,
                     [](std::int32_t, bool& expanded) { expanded = true; });
    const ebRect header = group().rcHeader;
    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(header));
    EXPECT_TRUE(group().bExpanded);
    bar.Refresh();
    EXPECT_GT(group().item(1).rcItem.Top, header.Bottom); // laid out again below the header
}

TEST_F(BarFixture, RightButtonOnlyUpdatesHover) {
    EventLog log(bar);
    const QPoint item = centreOf(group().item(1).rcItem);
    moveTo(item);
    // Discards the hover raised by the move, so only what the right click raises is checked.
    log.take();
    QTest::mouseClick(&bar, Qt::RightButton, {}, item);
    EXPECT_TRUE(log.take().isEmpty());
    EXPECT_TRUE(group().bExpanded);
}

TEST_F(BarFixture, CollapsingAGroupHidesItsHostedWidgetAndExpandingPlacesItUnderTheHeader) {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("picDialog"));
    panel->resize(100, 120);
    auto* label = new QLabel(QStringLiteral("Label"), panel);
    auto* edit = new QLineEdit(panel);
    // Taken before hosting, so the check after it shows that hosting gives the label the window
    // colour while the line edit keeps its own base colour.
    const QColor editBase = edit->palette().color(QPalette::Base);
    bar.AddGroup(QStringLiteral("Dialog"), QStringLiteral(" Task Options"));
    ASSERT_EQ(bar.SetGroupChild(QStringLiteral("Dialog"), panel), ebError::None);
    // Group 2, "G" being group 1.
    const GroupInfo& hosting = *bar.model().group(2);
    EXPECT_TRUE(panel->isVisible());
    // The panel sits at the header's left, just under its bottom, as wide as the header and as
    // high as itself; its height becomes the group's body height.
    EXPECT_EQ(panel->geometry(),
              QRect(hosting.rcHeader.Left, hosting.rcHeader.Bottom, hosting.rcHeader.width(), 120));
    EXPECT_EQ(hosting.lBodyHeight, 120);
    EXPECT_EQ(label->palette().color(QPalette::Window), fncSysColor(COLOR_WINDOW));
    EXPECT_EQ(edit->palette().color(QPalette::Base), editBase);

    // The first click collapses the group and hides the panel; the second expands it and puts the
    // panel under the header again.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(hosting.rcHeader));
    EXPECT_FALSE(panel->isVisible());
    QTest::mouseClick(&bar, Qt::LeftButton, {}, centreOf(hosting.rcHeader));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->pos(), QPoint(hosting.rcHeader.Left, hosting.rcHeader.Bottom));

    // Clearing the structure hides the hosted widget by its name and lets the group host again.
    bar.ClearStructure();
    EXPECT_FALSE(panel->isVisible());
    bar.AddGroup(QStringLiteral("Dialog"), QStringLiteral(" Task Options"));
    // After ClearStructure "Dialog" is group 1; hosting the same panel a second time gives
    // ObjectAlreadyLoaded.
    EXPECT_EQ(bar.SetGroupChild(ebIndex(1), panel), ebError::None);
    EXPECT_EQ(bar.SetGroupChild(ebIndex(1), panel), ebError::ObjectAlreadyLoaded);
}

TEST_F(BarFixture, ScrollBarAppearsExactlyWhenContentIsTallerThanTheControl) {
    // One group hosting a body of known height: the content is 10 + 24 + h - 10 + 12 high.
    bar.ClearStructure();
    auto* body = new QWidget(&bar);
    body->resize(50, 300);
    bar.AddGroup(QStringLiteral("H"), QStringLiteral("Hosted"));
    bar.SetGroupChild(QStringLiteral("H"), body);
    // With h 300 this is 336 pixels.
    const int content = 10 + 24 + 300 - 10 + 12;
    struct Case {
        int height;
        bool visible;
    } cases[] = {{content + 1, false}, {content, false}, {content - 1, true}, {content + 5, false}};
    for (const Case& c : cases) {
        bar.resize(220, c.height);
        EXPECT_EQ(bar.scrollBar()->isVisible(), c.visible) << c.height;
        if (c.visible) {
            EXPECT_EQ(bar.scrollBar()->maximum(), content - c.height);
        }
    }
}

namespace {

void turnWheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButtons buttons = {}) {
    // Sent synchronously with a vertical angle delta at local point (10, 10); 120 is one notch,
    // negative scrolling down.
    QWheelEvent event(QPointF(10, 10), QPointF(target->mapToGlobal(QPoint(10, 10))), QPoint(),
                      QPoint(0, delta), buttons, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST_F(BarFixture, WheelMovesThirtyTwoPixelsPerNotchWithinTheRange) {
    turnWheel(&bar, -120); // scroll bar hidden: nothing moves
    EXPECT_EQ(bar.model().m_iScrollPos, 0);

    bar.resize(220, 150);
    QScrollBar* scroll = bar.scrollBar();
    ASSERT_TRUE(scroll->isVisible());
    const int maximum = scroll->maximum();
    ASSERT_GT(maximum, 100);
    struct Case {
        int start;
        int delta;
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButtons buttons;
        int expected;
    } cases[] = {
        {0, -120, {}, {}, 32},
        {40, 120, {}, {}, 8},
        {10, 120, {}, {}, 0},
        {0, 120, {}, {}, 0},
        {maximum, -120, {}, {}, maximum},
        {maximum - 5, -120, {}, {}, maximum},
        {40, -120, Qt::ControlModifier, {}, 40},
        {40, -120, Qt::ShiftModifier, {}, 40},
        {40, -120, {}, Qt::LeftButton, 40},
        {40, -60, {}, {}, 40},
        {40, -240, {}, {}, 40},
    };
    for (const Case& c : cases) {
        scroll->setValue(c.start);
        turnWheel(&bar, c.delta, c.modifiers, c.buttons);
        EXPECT_EQ(scroll->value(), c.expected) << c.start << " " << c.delta;
        // The model's scroll position follows the scroll bar's value in every case.
        EXPECT_EQ(bar.model().m_iScrollPos, c.expected);
    }
    // Over the scroll bar itself the wheel keeps the bar's step.
    scroll->setValue(0);
    // Sent to the scroll bar itself, the notch moves by 32 as well.
    turnWheel(scroll, -120);
    EXPECT_EQ(scroll->value(), 32);
    // Dragging the box scrolls the pane while it moves, not only on release.
    const int headerTopAtZero = group().rcHeader.Top + scroll->value();
    scroll->setSliderDown(true);
    // While the slider is held down, moving it to 50 already scrolls the pane: a header whose top
    // was T at position 0 is now at T - 50.
    scroll->setSliderPosition(50);
    EXPECT_EQ(bar.model().m_iScrollPos, 50);
    EXPECT_EQ(group().rcHeader.Top, headerTopAtZero - 50);
    scroll->setSliderDown(false);
}

TEST_F(BarFixture, HoverTimerReportsEnteringAndLeaving) {
    EventLog log(bar);
    const QPoint item = centreOf(group().item(1).rcItem);
    QCursor::setPos(bar.mapToGlobal(QPoint(bar.width() + 50, 10)));
    // Waiting until the timer stops means any leave from the earlier pointer position has been
    // raised before the log is cleared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar.hoverTimerActive(); }, 1000));
    log.events.clear();
    moveTo(item);
    // Entering starts the timer, and the timer raises MouseOver.
    EXPECT_TRUE(bar.hoverTimerActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.events.contains("MouseOver"); }, 1000));
    EXPECT_TRUE(group().item(1).bHot);

    // Only the real pointer moves and the bar gets no mouse event, so it is the timer that
    // notices: it raises MouseOut and ItemOut and clears the item's hot state.
    QCursor::setPos(bar.mapToGlobal(QPoint(bar.width() + 50, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.events.contains("MouseOut"); }, 1000));
    EXPECT_FALSE(group().item(1).bHot);
    EXPECT_TRUE(log.events.contains("ItemOut G/one"));
    log.take();

    // After leaving, entering again raises MouseOver once more.
    moveTo(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.events.contains("MouseOver"); }, 1000));
}

TEST_F(BarFixture, MouseEventArrivingWhileAHandlerPumpsIsHandledAfterIt) {
    // The move handler lets pending events run; a move posted before it must not run inside it,
    // or the first move's pass would undo the later one.
    EventLog log(bar);
    const QPoint one = centreOf(group().item(1).rcItem);
    const QPoint two = centreOf(group().item(2).rcItem);
    // Posted, so it waits in the queue while the first move is sent straight to the bar.
    QCoreApplication::postEvent(&bar, new QMouseEvent(QEvent::MouseMove, QPointF(two),
                                                      QPointF(bar.mapToGlobal(two)), Qt::NoButton,
                                                      Qt::NoButton, Qt::NoModifier));
    QMouseEvent first(QEvent::MouseMove, QPointF(one), QPointF(bar.mapToGlobal(one)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&bar, &first);
    // The posted move runs only after the first move's handler ends: hover on one, then the leave
    // of one and the hover on two.
    EXPECT_EQ(log.take(), (QStringList{"ItemHover G/one", "ItemOut G/one", "ItemHover G/two"}));
    EXPECT_FALSE(group().item(1).bHot);
    EXPECT_TRUE(group().item(2).bHot);
}

TEST_F(BarFixture, StructureChangedWhileLayoutPumpsIsPaintedAfterwardsWithoutNesting) {
    // Growing the content shows the scroll bar, and layout lets events run then: an item added
    // by a queued call at that moment is laid out and drawn by a paint that follows, not inside.
    QMetaObject::invokeMethod(
        &bar,
        [this] {
            bar.AddItem(QStringLiteral("G"), QStringLiteral("late"), QStringLiteral("Late"));
        },
        Qt::QueuedConnection);
    bar.resize(220, 120);
    EXPECT_TRUE(bar.scrollBar()->isVisible());
    ASSERT_EQ(group().iItemCount(), 3);
    const ebRect late = group().item(3).rcItem;
    // The late item is laid out 8 pixels below the item before it.
    EXPECT_EQ(late.Top, group().item(2).rcItem.Bottom + 8);
    // A nesting of 1 shows that no paint started inside another.
    EXPECT_EQ(bar.deepestPaintNesting(), 1);
}

TEST_F(BarFixture, MouseEventArrivingWhileLayoutPumpsIsHandledAfterThePaint) {
    // Showing the scroll bar narrows the pane, and layout lets events run right after showing it.
    // A move handled then would see the old width; handled after the paint, it sees the new one.
    const QPoint centre = centreOf(group().item(1).rcItem);
    // Stays empty if no hover is ever raised, so a hover that never came is told apart from a
    // wrong width.
    std::optional<int> widthSeen;
    QObject::connect(&bar, &isExplorerBar::ItemHover,
                     [&] { widthSeen = bar.model().m_lClientWidth; });
    QCoreApplication::postEvent(&bar, new QMouseEvent(QEvent::MouseMove, QPointF(centre),
                                                      QPointF(bar.mapToGlobal(centre)),
                                                      Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    bar.resize(220, 120);
    ASSERT_TRUE(bar.scrollBar()->isVisible());
    EXPECT_TRUE(group().item(1).bHot);
    ASSERT_TRUE(widthSeen.has_value());
    // The hover saw the pane already narrowed by the scroll bar's width.
    EXPECT_EQ(*widthSeen, 220 - bar.scrollBar()->width());
}

TEST_F(BarFixture, DisabledUpdatesDrawNothingUntilClearStructureOrReenabled) {
    bar.DisableUpdates(true);
    const QImage before = bar.surface();
    bar.AddGroup(QStringLiteral("New"), QStringLiteral("New group"));
    EXPECT_EQ(bar.surface(), before);
    // Added with updates off, the new group's header is never laid out and keeps an empty
    // rectangle.
    EXPECT_EQ(bar.model().group(2)->rcHeader, ebRect{});
    bar.ClearStructure(); // draws the empty bar once
    EXPECT_NE(bar.surface(), before);
    // ClearStructure draws but leaves updates off; only DisableUpdates(false) turns them back on.
    EXPECT_FALSE(bar.model().m_bUpdatesEnabled);
    bar.DisableUpdates(false);
    EXPECT_TRUE(bar.model().m_bUpdatesEnabled);
}

TEST(isExplorerBarProperties, WrittenAndReadBack) {
    isExplorerBar bar;
    ebPropertyBag bag;
    bar.WriteProperties(bag);
    EXPECT_FALSE(bag.contains(QStringLiteral("FontName"))); // "Verdana" is the writing default
    EXPECT_TRUE(bag.contains(QStringLiteral("FontCharset")));
    // Written from defaults, the bag holds FontCharset but neither FontName nor UxThemeText.
    EXPECT_FALSE(bag.contains(QStringLiteral("UxThemeText")));

    QWidget container;
    container.setFont(QFont(QStringLiteral("DejaVu Serif")));
    isExplorerBar loaded(&container);
    // With no FontName in the bag, the loaded bar keeps the font of its parent.
    loaded.ReadProperties(bag);
    EXPECT_EQ(loaded.Font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(loaded.themeParams().lWidth, 120);
    EXPECT_EQ(loaded.themeParams().lTextFlags, 0x40024);

    ebPropertyBag stored;
    stored.WriteProperty(QStringLiteral("FontName"), QStringLiteral("DejaVu Sans Mono"));
    // FontCharset holds text that is not a number.
    stored.WriteProperty(QStringLiteral("FontCharset"), QStringLiteral("not a number"));
    stored.WriteProperty(QStringLiteral("UxThemeText"), false);
    isExplorerBar restored;
    restored.ReadProperties(stored);
    EXPECT_EQ(restored.Font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(restored.FontCharset(), 0); // the bad value was skipped, the next one still read
    EXPECT_FALSE(restored.UseUxThemeText());
    ebPropertyBag again;
    // Values that differ from the defaults, the font name and UxThemeText false, are written back
    // out.
    restored.WriteProperties(again);
    EXPECT_EQ(again.ReadProperty(QStringLiteral("FontName")).toString(),
              QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(again.ReadProperty(QStringLiteral("UxThemeText")), QVariant(false));
}

TEST(isExplorerBarInterface, SmallMembers) {
    isExplorerBar bar;
    explorerbar::testing::BoxRecorder boxes;
    EXPECT_EQ(bar.GetControlVersion(), QStringLiteral("1.91"));
    // Returns an invalid value.
    EXPECT_FALSE(bar.EnablevbAcceleratorImagelist(true).isValid());
    QFont bold(QStringLiteral("DejaVu Serif"), 14, QFont::Bold);
    // Only the family is taken: the size stays 8 and the weight normal, whatever the font passed.
    bar.SetFont(bold);
    EXPECT_EQ(bar.Font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(bar.Font().pointSize(), 8);
    EXPECT_FALSE(bar.Font().bold());
    bar.About();
    // About shows one information box, captioned "isExplorerBar", which the recorder counts.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().icon, shell::MsgIcon::Information);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("isExplorerBar"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("isExplorerBar Control.\r\n")));
    bar.SetHandCur(true);
    EXPECT_EQ(bar.cursor().hotSpot(), QPoint(6, 0));
    // Turning the hand off gives back the arrow.
    bar.SetHandCur(false);
    EXPECT_EQ(bar.cursor().shape(), Qt::ArrowCursor);
}

TEST(isExplorerBarHosting, BodyOwnedByTheHostWindowIsPlacedOverTheBar) {
    QWidget window;
    window.resize(400, 500);
    auto* panel = new QWidget(&window); // made before the bar, so beneath it until raised
    panel->resize(120, 80);
    auto* bar = new isExplorerBar(&window);
    bar->setGeometry(10, 20, 220, 400);
    bar->AddGroup(QStringLiteral("Dialog"), QStringLiteral("Options"));
    // The panel belongs to the host window, not the bar, so its place is worked out in the
    // window's coordinates.
    bar->SetGroupChild(QStringLiteral("Dialog"), panel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const ebRect header = bar->model().group(1)->rcHeader;
    // The bar's offset (10, 20) is added to the header's left and bottom; the panel's centre
    // finding the panel shows it was raised above the bar.
    EXPECT_EQ(panel->geometry(), QRect(10 + header.Left, 20 + header.Bottom, header.width(), 80));
    EXPECT_EQ(window.childAt(panel->geometry().center()), panel);
}
