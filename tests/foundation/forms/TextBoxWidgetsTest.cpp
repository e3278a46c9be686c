#include "modTextBoxWidgets.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace modGenericFunctions;

TEST(NumericField, AngleFieldsLetTheMinusThroughAndTheCaretGoesToTheEnd) {
    QWidget form;
    auto* angle = new QLineEdit(&form);
    auto* other = new QLineEdit(&form);
    subMakeNumericField(angle, "0", -360, 360, true);
    form.show();
    form.activateWindow();
    angle->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(angle->cursorPosition(), 0); // empty: the caret stays at 0
    angle->setText("12");
    angle->setCursorPosition(0);
    other->setFocus();
    angle->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(angle->cursorPosition(), 2);
    QTest::keyClicks(angle, "-a4.");
    EXPECT_EQ(angle->text(), "12-4");
    angle->setText("-500");
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(angle->text(), "-360");
}

TEST(HandPanning, TheGrabbedPointStaysUnderTheCursorWithinTheBarsRange) {
    QScrollBar h(Qt::Horizontal), v(Qt::Vertical);
    h.setRange(0, 100);
    v.setRange(0, 100);
    h.setValue(50);
    v.setValue(50);
    v.setEnabled(false);
    // The caller passes positions on the image, which moves left as the bar's value grows.
    const auto onImage = [&](int viewX) { return viewX + h.value(); };
    subBeginPan(nullptr, QCursor(Qt::ClosedHandCursor), onImage(200), 200);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    subPanMove(nullptr, onImage(230), 170, &h, &v); // dragged right: towards the minimum
    EXPECT_EQ(h.value(), 20);
    EXPECT_EQ(v.value(), 50);                       // disabled
    subPanMove(nullptr, onImage(230), 170, &h, &v); // the same place: no further movement
    EXPECT_EQ(h.value(), 20);
    subPanMove(nullptr, onImage(300), 170, &h, &v); // beyond the range: the bar keeps its value
    EXPECT_EQ(h.value(), 20);
    subPanMove(nullptr, onImage(240), 170, &h, &v);
    EXPECT_EQ(h.value(), 10);
    subEndPan(nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    subPanMove(nullptr, 0, 0, &h, &v); // no drag any more
    EXPECT_EQ(h.value(), 10);

    subBeginPan(nullptr, QCursor(Qt::ClosedHandCursor), 5, 5);
    subEndPan(nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
