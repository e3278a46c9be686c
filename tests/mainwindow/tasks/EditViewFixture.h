#pragma once
// The main window with a folder of photos listed and one of them on the preview, for the edit
// view's tests: scripted dialogs, recorded error reports, and helpers that work the chooser, the
// panels and the basket with real events.
#include "BatchSource.h"
#include "ImageBox.h"
#include "ScriptedDialogService.h"
#include "TaskPanels.h"
#include "TestSupport.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmMainTasks.h"
#include "isExplorerBar.h"
#include "modAppPaths.h"
#include "modGlobalErrorHandling.h"
#include "modProcessTasks.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

// Types over what a box holds, as the user does.
inline void typeOver(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClicks(box, text);
}

// The texts of a list's rows.
inline QStringList names(const QStandardItemModel& list) {
    QStringList result;
    for (int row = 0; row < list.rowCount(); ++row)
        result << list.index(row, 0).data().toString();
    return result;
}

// What the batch writes of the photo shown with every row of the list: its own read of the
// photo's file (a first shrink folded into the decode) and its own run on a fresh box.
inline QImage engineReplay(const frmMain& w) {
    ImageBox box;
    const QString& file = modProcessTasks::gOriginalFile;
    LoadedSource source = BatchSourcePipeline::read(file, fncFirstRowFold(w.lvEditBatch));
    QString failure;
    EXPECT_TRUE(fncLoadBatchImage(source, file, box, true, &failure)) << failure.toStdString();
    EXPECT_TRUE(source.runTasks(w.lvEditBatch, box, &failure)) << failure.toStdString();
    return box.Picture();
}

// Root mean square difference of two pictures of one size, in percent of full scale.
inline double rmsePercent(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const double d[] = {double(qRed(p[col]) - qRed(q[col])),
                                double(qGreen(p[col]) - qGreen(q[col])),
                                double(qBlue(p[col]) - qBlue(q[col]))};
            sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    }
    return 100.0 * std::sqrt(sum / (3.0 * x.width() * x.height())) / 255.0;
}

class EditViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousSink = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& r) {
                reports << r.routine + QStringLiteral(": ") + r.description;
            });
        // Every test starts from the remembered options of a first start.
        QFile::remove(modAppPaths::fncSettingsFilePath());
        photos = dir.filePath(QStringLiteral("photos"));
        QDir().mkpath(photos);
    }
    void TearDown() override {
        if (window)
            window->close();
        window.reset();
        modGlobalErrorHandling::subSetErrorSink(previousSink);
    }

    // Writes a JPEG photo of this size into the photo folder.
    QString writePhoto(const QString& name, int width, int height, unsigned seed = 1) {
        ImageBox box;
        EXPECT_TRUE(box.setBitmapHandle(testsupport::makePhoto(width, height, seed)));
        box.JpegQuality = 92;
        const QString path = photos + QLatin1Char('/') + name;
        EXPECT_TRUE(box.SaveFile(path));
        return path;
    }

    // Writes a picture of one colour (a watermark's merge image) into the test folder.
    QString writeSolidPicture(const QString& name, QSize size, QColor colour) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    // Starts the window, lists the photo folder and shows its first file with a click.
    frmMain& start() {
        window = std::make_unique<frmMain>();
        window->resize(1024, 768);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        frmMainBrowse* browse = window->browse();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !browse->fncListing() && !browse->fncListingDue(); }));
        browse->ftvBrowse_FolderSelected(photos);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !browse->fncListingDue() && !browse->fncListing() &&
                       browse->fncCurrentFolder() == photos && window->lvFolderModel.rowCount() > 0;
            },
            20000));
        QTreeView* folder = window->lvFolder;
        QTest::mouseClick(folder->viewport(), Qt::LeftButton, {},
                          folder->visualRect(window->lvFolderModel.index(0, 0)).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !browse->fncShownFile().isEmpty(); },
                                    testsupport::kWorkerWaitMs));
        return *window;
    }

    frmMainTasks& tasks() const { return *window->tasks(); }
    TaskPanelSet& panels() const { return *window->taskPanels; }
    QSize previewSize() const {
        return QSize(window->ibMainBox.ImageWidth(), window->ibMainBox.ImageHeight());
    }

    // Clicks a task of the chooser where the chooser shows it.
    void chooseTask(const QString& itemKey) {
        const explorerbar::GroupInfo* special = window->eb->model().group(-1);
        ASSERT_NE(special, nullptr);
        for (const explorerbar::ItemInfo& item : special->Items) {
            if (item.sKey != itemKey)
                continue;
            const QPoint at((item.rcItem.Left + item.rcItem.Right) / 2,
                            (item.rcItem.Top + item.rcItem.Bottom) / 2);
            QTest::mouseMove(window->eb, at);
            QTest::mouseClick(window->eb, Qt::LeftButton, {}, at);
            return;
        }
        FAIL() << "no chooser item " << itemKey.toStdString();
    }

    // Chooses Resize to a size, with "Retain Ratio" ticked or not, as the user does.
    ResizePanel* chooseResizeToSize(bool retainRatio) {
        chooseTask(QStringLiteral("Resize"));
        ResizePanel* resize = panels().picResize;
        resize->optResize[0]->click();
        if (resize->chkResizeRatio->isChecked() != retainRatio)
            resize->chkResizeRatio->click();
        return resize;
    }

    void click(QPushButton* button) {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QTemporaryDir dir;
    QString photos;
    shell::ScriptedDialogService dialogs;
    std::unique_ptr<frmMain> window;
    QStringList reports;
    modGlobalErrorHandling::ErrorSink previousSink;
};
