// Renders the nested splitter layout (at rest and mid-drag) and a row of picture buttons in their
// states to PNG files under the screens folder, for a person to look at.
#include "FivePaneWindow.h"
#include "TestSupport.h"
#include "modButtonPicture.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Auto-fill is needed for the palette's Window colour to be painted, so each pane shows as a
// coloured block in the PNG.
QLabel* pane(QWidget* parent, const QString& caption, const QColor& color) {
    auto* label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, color);
    label->setPalette(palette);
    return label;
}

// Small black-on-white pictures, drawn here.
QPixmap picture(int kind) {
    // Each picture is 16 x 16 on white; kind i is drawn for caption i in PictureButtonRow.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 2));
    // Any kind above 2 draws the frame.
    switch (kind) {
    case 0: // next
        painter.setBrush(Qt::black);
        painter.drawPolygon(QPolygon({QPoint(4, 2), QPoint(12, 8), QPoint(4, 14)}));
        break;
    case 1: // zoom
        painter.drawEllipse(QRect(2, 2, 8, 8));
        painter.drawLine(9, 9, 14, 14);
        break;
    case 2: // remove
        painter.drawLine(3, 3, 13, 13);
        painter.drawLine(13, 3, 3, 13);
        break;
    default: // frame
        painter.drawRect(QRect(2, 3, 11, 9));
        break;
    }
    return QPixmap::fromImage(image);
}

} // namespace

TEST(BasicControlsScreens, NestedSplitterLayout) {
    const QColor colors[] = {QColor(0xdd, 0xe8, 0xf4), QColor(0xf6, 0xf0, 0xe0),
                             QColor(0xe4, 0xf2, 0xe4), QColor(0xec, 0xe4, 0xf2),
                             QColor(0xf4, 0xe0, 0xe0)};
    // next counts the panes in the order FivePaneWindow makes them: Browse, Preview, Metadata,
    // Folders, Basket, one colour each.
    int next = 0;
    FivePaneWindow w(
        [&](QWidget* parent, const QString& name) { return pane(parent, name, colors[next++]); });
    QWidget& window = w.window;
    window.resize(640, 420);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString rest = testsupport::screensDir() + QStringLiteral("/splitter-layout.png");
    ASSERT_TRUE(window.grab().save(rest));

    // Mid-drag: the grey indicator shows where the vertical bar of the bottom row will land.
    QWidget* bar = w.left->findChild<QWidget*>(QStringLiteral("picSplitter"));
    QWindow* handle = window.windowHandle();
    // The press lands 2 pixels into the bar and 20 pixels down from its top.
    const QPoint start = bar->mapTo(&window, QPoint(2, 20));
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    // The button is still held here, so the grab below shows the drag before the bar lands.
    QTest::mouseMove(handle, start + QPoint(150, 0));
    const QString drag = testsupport::screensDir() + QStringLiteral("/splitter-drag.png");
    ASSERT_TRUE(window.grab().save(drag));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(150, 0));
    // The position is checked only after the release.
    EXPECT_EQ(w.left->SplitterPosition(), 73);
}

TEST(BasicControlsScreens, PictureButtonRow) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Picture buttons"));
    const QString captions[] = {QStringLiteral("Next image"), QStringLiteral("&Zoom"),
                                QStringLiteral("Remove"), QStringLiteral("Frame")};
    QPushButton* buttons[4];
    for (int i = 0; i < 4; ++i) {
        buttons[i] = new QPushButton(captions[i], &window);
        // Buttons are 120 pixels wide at 130-pixel steps, so the last one ends at 520, inside the
        // 540-pixel window.
        buttons[i]->setGeometry(10 + i * 130, 10, 120, 28);
        auto* label = new QLabel(&window);
        label->setPixmap(picture(i));
        modButtonPicture::subSetButtonPicture(buttons[i], label);
    }
    // Together with the disabled button and the focused one below, the row shows normal, pressed,
    // disabled and focused states in one image.
    buttons[1]->setDown(true);
    buttons[2]->setEnabled(false);
    window.resize(540, 48);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    buttons[3]->setFocus();
    const QString path = testsupport::screensDir() + QStringLiteral("/picture-buttons.png");
    ASSERT_TRUE(window.grab().save(path));
    // The pictures are removed while the buttons still exist, before the window and its children
    // are destroyed.
    for (QPushButton* button : buttons)
        modButtonPicture::subRemoveButtonPicture(button);
}
