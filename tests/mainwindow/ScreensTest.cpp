// Renders the main window as the user first sees it, for a look at the layout.
#include "MainWindowFixture.h"
#include "MainWindowWidgets.h"
#include "TestSupport.h"

#include <QDir>

TEST_F(MainWindowTest, RendersTheMainWindowAt1024x768) {
    frmMain& w = start();
    w.lvPagesModel.appendRow({new QStandardItem("holiday_001.jpg"),
                              new QStandardItem("3000 x 2000"), new QStandardItem("2.1 MB"),
                              new QStandardItem("JPEG"),
                              new QStandardItem("/photos/holiday_001.jpg")});
    w.sbPanel("queue")->setText("1 file in basket");
    QCoreApplication::processEvents();
    const QImage shot = w.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    const QString path = QDir(testsupport::screensDir()).filePath("mainwindow.png");
    EXPECT_TRUE(shot.save(path));
}
