// Renders the edit view with the task chooser, the option area with each of the sixteen option
// panels, and the window with the preview of each task that draws into the photo, for a look.
#include "EditViewFixture.h"
#include "ExplorerBarLayout.h"
#include "ImageBoxView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <functional>

namespace {

// The caption of the option group as the chooser draws it: whole, or cut with "...".
QString shownOptionCaption(const isExplorerBar& eb) {
    const explorerbar::ExplorerBarModel& model = eb.model();
    for (std::int32_t i = 1; i <= model.groupCount(); ++i) {
        const explorerbar::GroupInfo* group = model.group(i);
        if (!group || group->sKey != QLatin1String("Dialog"))
            continue;
        QFont bold = eb.Font();
        bold.setBold(true);
        const int left = group->rcHeader.Left + 12;
        const int right = group->rcHeader.Right - 25 - 1;
        return explorerbar::fncWordEllipsis(group->sCaption, bold, right - left);
    }
    return {};
}

// The thumbnails of a panel's picture options.
QList<QImage> thumbnails(const QButtonGroup& group) {
    QList<QImage> pictures;
    for (QAbstractButton* button : group.buttons())
        pictures << button->icon().pixmap(static_cast<QToolButton*>(button)->iconSize()).toImage();
    return pictures;
}

// The share of a picture that stands out from the white and light grey of a button's face.
double inkShare(const QImage& picture) {
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += qGray(picture.pixel(x, y)) < 230 ? 1 : 0;
    return picture.isNull() ? 0.0 : double(ink) / (picture.width() * picture.height());
}

// The share of pixels where two pictures of one size differ visibly.
double differingShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 12 ? 1 : 0;
    return double(differing) / (a.width() * a.height());
}

} // namespace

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
        // The panel and the buttons beneath it fit the option area, under its whole caption.
        EXPECT_LE(panel->minimumSizeHint().width(), w.picDialog->width()) << kind.itemKey;
        EXPECT_GE(w.cmdApply->y(), panel->y() + panel->height()) << kind.itemKey;
        EXPECT_FALSE(shownOptionCaption(*w.eb).endsWith(QStringLiteral("...")))
            << shownOptionCaption(*w.eb).toStdString();
        const QString name = QStringLiteral("editview-%1.png").arg(QLatin1String(kind.taskKey));
        EXPECT_TRUE(w.picDialog->grab().toImage().save(screens.filePath(name)));
    }
    // Masks and shadows are told apart by their pictures: each shows something on the button's
    // face, and no two of one panel are alike.
    for (const QButtonGroup* group : {panels().picMask->OptMask, panels().picShadow->OptShadow}) {
        SCOPED_TRACE(group->objectName().toStdString());
        const QList<QImage> pictures = thumbnails(*group);
        ASSERT_EQ(pictures.size(), 8);
        for (int i = 0; i < pictures.size(); ++i) {
            EXPECT_GT(inkShare(pictures[i]), 0.2) << "picture " << i;
            for (int j = 0; j < i; ++j)
                EXPECT_GT(differingShare(pictures[i], pictures[j]), 0.05)
                    << "pictures " << j << " and " << i;
        }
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
