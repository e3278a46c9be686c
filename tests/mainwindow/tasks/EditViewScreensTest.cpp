// Renders the edit view with the task chooser, and the option area with each of the sixteen
// option panels, for a look.
#include "EditViewFixture.h"

#include <QDir>

TEST_F(EditViewTest, RendersTheEditViewWithEveryPanel) {
    writePhoto(QStringLiteral("a.jpg"), 1200, 800);
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    const QDir screens(testsupport::screensDir());
    EXPECT_TRUE(w.grab().toImage().save(screens.filePath(QStringLiteral("editview.png"))));
    for (const TaskKind& kind : kTaskKinds) {
        if (kind.type == TaskType::Nothing)
            continue;
        chooseTask(QString::fromLatin1(kind.itemKey));
        QCoreApplication::processEvents();
        TaskPanel* panel = panels().fncPanel(kind.type);
        ASSERT_TRUE(panel->isVisible()) << kind.itemKey;
        // The panel and the buttons beneath it fit the option area.
        EXPECT_LE(panel->minimumSizeHint().width(), w.picDialog->width()) << kind.itemKey;
        EXPECT_GE(w.cmdApply->y(), panel->y() + panel->height()) << kind.itemKey;
        const QString name = QStringLiteral("editview-%1.png").arg(QLatin1String(kind.taskKey));
        EXPECT_TRUE(w.picDialog->grab().toImage().save(screens.filePath(name)));
    }
    const QString whole = screens.filePath(QStringLiteral("editview-window-text.png"));
    chooseTask(QStringLiteral("Text"));
    EXPECT_TRUE(w.grab().toImage().save(whole));
}
