// Renders the edit view with the task chooser, the option area with each of the sixteen option
// panels, and the window with the preview of each task that draws into the photo, for a look.
#include "EditViewFixture.h"
#include "ImageBoxView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <functional>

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

TEST_F(EditViewTest, RendersTheDrawingTasksWithTheirPreviews) {
    writePhoto(QStringLiteral("a.jpg"), 1200, 800);
    const QString logo =
        writeSolidPicture(QStringLiteral("logo.png"), QSize(160, 60), QColor(230, 200, 40));
    frmMain& w = start();
    click(w.CmdPreviewEdit);
    TaskPanelSet& p = panels();
    struct Case {
        const char* item;
        std::function<void()> options;
    };
    const Case cases[] = {
        {"Text",
         [&] {
             p.picText->txtDraw->setPlainText(QStringLiteral("Lake shore, May"));
             p.picText->comboFontSize->setCurrentText(QStringLiteral("48"));
             p.picText->cboPosition->setCurrentIndex(8);
             p.picText->OptTextAlignment[2]->click();
         }},
        {"Watermark",
         [&] {
             dialogs.answerOpen(logo);
             QTest::mouseClick(p.picWatermark->cmdSelectMerge, Qt::LeftButton);
             p.picWatermark->cboMergeStyle->setCurrentIndex(0); // Single, at a clicked point
             QTest::mouseClick(p.picWatermark->location.chkSelectLocation, Qt::LeftButton);
             QTest::mouseMove(w.ibMain, QPoint(40, 30));
             QTest::mouseClick(w.ibMain, Qt::LeftButton, {}, QPoint(40, 30));
         }},
        {"Frame",
         [&] {
             p.picFrame->OptFrameStyle[0]->click();
             p.picFrame->OptFrameImage->button(4)->click();
         }},
        {"Mask", [&] { p.picMask->OptMask->button(2)->click(); }},
        {"Shadow", [&] { p.picShadow->OptShadow->button(3)->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        if (&c != cases)
            dialogs.answerMessage(shell::MsgAnswer::No); // back to the confirmed image
        chooseTask(QString::fromLatin1(c.item));
        c.options();
        click(w.cmdApply);
        QCoreApplication::processEvents();
        const QString name =
            QStringLiteral("editview-preview-") + QString::fromLatin1(c.item).toLower();
        EXPECT_TRUE(testsupport::renderScreen(w, name));
    }
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}
