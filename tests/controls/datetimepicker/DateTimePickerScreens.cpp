// Renders the open calendar for January 2005 with the 30th selected, with and without a visual
// style, into the screens folder for a look by eye; checks a few named pixels.
#include "PickerFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QPainter>

namespace {

// The control and its open panel as they stand on screen, on the host's background.
QImage renderOpenPicker(QWidget* host, ucDateTimePicker* picker) {
    QWidget* panel = picker->dropDownPanel();
    const QPoint controlAt = picker->mapTo(host, QPoint(0, 0));
    const QPoint panelAt = controlAt + QPoint(0, picker->height() - 1);
    QImage image(panelAt.x() + panel->width() + 20, panelAt.y() + panel->height() + 20,
                 QImage::Format_RGB32);
    image.fill(host->palette().color(QPalette::Window));
    QPainter painter(&image);
    painter.drawPixmap(controlAt, picker->grab());
    painter.drawPixmap(panelAt, panel->grab());
    return image;
}

using ScreensTest = PickerFixture;

TEST_F(ScreensTest, OpenCalendarJanuary2005) {
    struct Look {
        const char* name;
        const char* scheme;
    };
    const Look looks[] = {
        {"blue", "Blue"}, {"olive", "HomeStead"}, {"silver", "Metallic"}, {"classic", ""}};
    // As the attribute dialogs place it.
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    picker->setFont(font);
    for (const Look& look : looks) {
        explorerbar::ExplorerBarStyles::instance().setCurrentScheme(look.scheme);
        host->show();
        picker->setDateSelected(QDateTime(QDate(2005, 1, 30), QTime(0, 0)));
        QTest::mouseClick(picker->dropPart(), Qt::LeftButton);
        ASSERT_TRUE(picker->isDropDownOpen());
        const QImage image = renderOpenPicker(host.get(), picker);
        const QString path =
            QDir(testsupport::screensDir())
                .filePath(QStringLiteral("datetimepicker-january-2005-%1.png").arg(look.name));
        ASSERT_TRUE(image.save(path)) << path.toStdString();

        // The 30th (cell 35: January 2005 from Sunday) carries the selection colour inside its
        // brown outline; the day-name strip has the theme colour.
        const auto& l = PickerGeometry::fncCalendarLayoutPixels();
        const QPoint panelAt = picker->mapTo(host.get(), QPoint(0, picker->height() - 1));
        const QRect cell = l.cells[35].translated(panelAt);
        EXPECT_EQ(image.pixelColor(cell.topLeft()), PickerTheme::fncSelectionBorderColour());
        EXPECT_EQ(image.pixelColor(cell.topLeft() + QPoint(2, 2)),
                  PickerTheme::fncSelectionColour());
        EXPECT_EQ(image.pixelColor(l.daysHeader.translated(panelAt).topLeft() + QPoint(1, 1)),
                  picker->themeColour());
        QTest::keyClick(picker->dropPart(), Qt::Key_Escape);
        ASSERT_FALSE(picker->isDropDownOpen());
    }
}

} // namespace
