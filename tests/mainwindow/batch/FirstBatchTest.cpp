// A photographer's first batch through the program's own window, with the options as they come:
// the name kept, the source folder, Overwrite on. The batch would replace the originals, so it
// asks first: No leaves every file as it was; Yes writes JPEGs that keep what the originals
// carried (XMP, comments, colour profile) with an EXIF thumbnail of their own pixels. A summary
// ends each batch, and the folder view and the basket show the files as they are afterwards.
#include "BasketItem.h"
#include "FolderRows.h"
#include "JpegFixtures.h"
#include "ListRoles.h"
#include "MainWindowOutputs.h"
#include "MainWindowWidgets.h"
#include "RoadSupport.h"
#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "frmHolders.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmSaveSinglePage.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modMetadata.h"
#include "modProcessTasks.h"

#include <QAction>
#include <QApplication>
#include <QColorSpace>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

using roadsupport::run;
using roadsupport::runBytes;

QByteArray md5(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Mean difference per channel of two images of one size, 0 to 255.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

class FirstBatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousSink = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& r) {
                reports << r.routine + QStringLiteral(": ") + r.description;
            });
        photos = dir.filePath(QStringLiteral("photos"));
        QDir().mkpath(photos);
        QFile camera(testsupport::dataPath(QStringLiteral("camera-canon-a80.jpg")));
        ASSERT_TRUE(camera.open(QIODevice::ReadOnly));
        const QByteArray original = camera.readAll();
        ASSERT_TRUE(writeFile(photos + QStringLiteral("/camera.jpg"), original));
        testsupport::JpegExtras extras;
        extras.xmpPacket = testsupport::keywordsXmpPacket(false);
        extras.iccProfile = icc;
        extras.comments = {"Licence: CC BY 4.0, Ann Example", "Second note"};
        ASSERT_TRUE(writeFile(photos + QStringLiteral("/extras.jpg"),
                              testsupport::withJpegExtras(original, extras)));
        testsupport::JpegExtras loose;
        loose.xmpPacket = testsupport::keywordsXmpPacket(true);
        ASSERT_TRUE(writeFile(photos + QStringLiteral("/loose.jpg"),
                              testsupport::withJpegExtras(original, loose)));

        window = roadsupport::startWindow();
    }
    void TearDown() override {
        if (window)
            window->close();
        window.reset();
        modGlobalErrorHandling::subSetErrorSink(previousSink);
    }

    QString photo(const char* name) const {
        return photos + QLatin1Char('/') + QLatin1String(name);
    }

    void fillBasket() { roadsupport::listAndAddAll(*window, photos, 3); }

    // Runs "Save images into JPEG files in batch", leaving the options as they are.
    void runBatch() {
        bool answered = false;
        roadsupport::whenModal([&answered](QWidget* modal) {
            auto* dialog = qobject_cast<frmSaveSinglePage*>(modal);
            ASSERT_NE(dialog, nullptr);
            answered = true;
            QTest::mouseClick(dialog->cmdStarConversion, Qt::LeftButton);
        });
        QTest::mouseClick(window->cmdBatch[0], Qt::LeftButton);
        EXPECT_TRUE(answered);
    }

    // The text of column `column` in the row of `model` whose tag is `path`.
    static QString rowText(const QStandardItemModel& model, const QString& path, int column) {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.index(r, 0).data(kTagRole).toString() == path)
                return model.index(r, column).data().toString();
        return QStringLiteral("(no row)");
    }

    const QByteArray icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    QTemporaryDir dir;
    QString photos;
    shell::ScriptedDialogService dialogs;
    std::unique_ptr<frmMain> window;
    QStringList reports;
    modGlobalErrorHandling::ErrorSink previousSink;
};

} // namespace

TEST_F(FirstBatchTest, AsksBeforeReplacingTheOriginalsAndKeepsTheirMetadata) {
    fillBasket();
    const QStringList names{QStringLiteral("camera.jpg"), QStringLiteral("extras.jpg"),
                            QStringLiteral("loose.jpg")};
    QMap<QString, QByteArray> before;
    for (const QString& name : names)
        before[name] = md5(photos + QLatin1Char('/') + name);
    const QString sizeBefore = rowText(window->lvPagesModel, photo("camera.jpg"), BasketItem::Size);

    // No: every original stays, byte for byte; the summary says nothing was saved.
    dialogs.answerMessage(shell::MsgAnswer::No);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    runBatch();
    const auto& settings = modINI::gSetup.BatchSaveSettings;
    EXPECT_EQ(settings.NamingMode, 0);
    EXPECT_EQ(settings.UseDestinationFolder, 0);
    EXPECT_EQ(settings.Overwrite, 1);
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messageTexts().join("\n").toStdString();
    const shell::MessageRequest question = dialogs.messages[0];
    EXPECT_TRUE(question.text.contains(QStringLiteral("3 of your original photos")))
        << question.text.toStdString();
    EXPECT_EQ(question.buttons, shell::MsgButtons::YesNo);
    EXPECT_EQ(question.defaultButton, 1) << "No is the default";
    EXPECT_TRUE(dialogs.messages[1].text.contains(QStringLiteral("Nothing was saved")))
        << dialogs.messages[1].text.toStdString();
    EXPECT_EQ(QDir(photos).entryList(QDir::Files), names);
    for (const QString& name : names)
        EXPECT_EQ(md5(photos + QLatin1Char('/') + name), before[name]) << name.toStdString();

    // Yes: the originals are replaced by the new JPEGs.
    dialogs.messages.clear();
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    runBatch();
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messageTexts().join("\n").toStdString();
    const QString summary = dialogs.messages[1].text;
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Saved 3, skipped 0, failed 0.")))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains(photos)) << summary.toStdString();
    EXPECT_EQ(dialogs.messages[1].icon, shell::MsgIcon::Information);
    EXPECT_EQ(QDir(photos).entryList(QDir::Files), names);
    for (const QString& name : names)
        EXPECT_NE(md5(photos + QLatin1Char('/') + name), before[name]) << name.toStdString();

    // What the originals carried, read back by the exiv2 program.
    const QString extras = photo("extras.jpg");
    const QString xmp = run(QStringLiteral("exiv2"), {QStringLiteral("-px"), extras});
    EXPECT_TRUE(xmp.contains(QStringLiteral("holiday"))) << xmp.toStdString();
    EXPECT_TRUE(
        xmp.contains(QRegularExpression(QStringLiteral("Xmp.xmp.Rating\\s+\\S+\\s+1\\s+5"))))
        << xmp.toStdString();
    EXPECT_TRUE(run(QStringLiteral("exiv2"), {QStringLiteral("-pc"), extras})
                    .contains(QStringLiteral("Licence: CC BY 4.0")));
    const QString structure = run(QStringLiteral("exiv2"), {QStringLiteral("-pS"), extras});
    EXPECT_TRUE(structure.contains(QStringLiteral("Second note"))) << structure.toStdString();
    EXPECT_TRUE(runBytes(QStringLiteral("exiv2"), {QStringLiteral("-pC"), extras}) == icc)
        << "the colour profile, byte for byte";
    EXPECT_TRUE(run(QStringLiteral("exiv2"), {QStringLiteral("-pX"), photo("loose.jpg")})
                    .contains(QStringLiteral("holiday")))
        << "an XMP packet strict parsers refuse is kept as it was";

    // The EXIF thumbnail is made from the output.
    for (const char* name : {"camera.jpg", "extras.jpg"}) {
        SCOPED_TRACE(name);
        const QString file = photo(name);
        run(QStringLiteral("exiv2"),
            {QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("-et"),
             QStringLiteral("-l"), dir.path(), file});
        const QString thumbFile =
            dir.filePath(QFileInfo(file).completeBaseName() + QStringLiteral("-thumb.jpg"));
        const QImage thumbnail(thumbFile);
        ASSERT_FALSE(thumbnail.isNull());
        const QImage output(file);
        EXPECT_EQ(thumbnail.size(), output.size().scaled(160, 120, Qt::KeepAspectRatio));
        EXPECT_LT(meanDifference(thumbnail, output.scaled(thumbnail.size(), Qt::IgnoreAspectRatio,
                                                          Qt::SmoothTransformation)),
                  6.0);
        QFile::remove(thumbFile);
    }

    // The folder view and the basket show the files as they are now.
    const QString sizeAfter = rowText(window->lvFolderModel, photo("camera.jpg"), FolderItem::Size);
    EXPECT_NE(sizeAfter, sizeBefore);
    EXPECT_EQ(rowText(window->lvPagesModel, photo("camera.jpg"), BasketItem::Size), sizeAfter);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

// A destination folder that does not exist yet is made; the batch then writes into it without a
// question, since no original is in the way.
TEST_F(FirstBatchTest, AMissingDestinationFolderIsMade) {
    fillBasket();
    modINI::gSetup.BatchSaveSettings.UseDestinationFolder = 1;
    modINI::gSetup.BatchSaveSettings.DestinationFolder = dir.filePath(QStringLiteral("new/out/"));
    dialogs.answerMessage(shell::MsgAnswer::OK);
    runBatch();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messageTexts().join("\n").toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Saved 3,")));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("new/out"))).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
}

// A batch that writes over the photo on the preview: the preview, the status bar and the
// metadata panel show the new file at once, without a second click.
TEST_F(FirstBatchTest, TheShownPhotoIsReadAgainWhenTheBatchReplacesIt) {
    fillBasket();
    const QString camera = photo("camera.jpg");
    int row = -1;
    for (int r = 0; r < window->lvPagesModel.rowCount(); ++r)
        if (window->lvPagesModel.index(r, 0).data(kTagRole).toString() == camera)
            row = r;
    ASSERT_GE(row, 0);
    const QModelIndex index = window->lvPagesModel.index(row, 0);
    QTest::mouseClick(window->lvPages->viewport(), Qt::LeftButton, {},
                      window->lvPages->visualRect(index).center());
    frmMainBrowse* browse = window->browse();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browse->fncShownFile() == camera; },
                                testsupport::kWorkerWaitMs));
    ASSERT_EQ(window->ibMainBox.ImageWidth(), 160);
    const auto softwareShown = [&] {
        for (int r = 0; r < browse->lvExifList.rowCount(); ++r)
            if (browse->lvExifList.RowTag(r) == QLatin1String("Software"))
                return browse->lvExifList.RowValue(r);
        return QString();
    };
    ASSERT_EQ(softwareShown(), QString());

    roadsupport::openHalvingTaskList(*window, dir.filePath(QStringLiteral("half.tbf")));
    modINI::gSetup.BatchSaveSettings.ProcessTasks = 1;
    dialogs.answerMessage(shell::MsgAnswer::Yes);
    dialogs.answerMessage(shell::MsgAnswer::OK);
    runBatch();

    EXPECT_EQ(browse->fncShownFile(), camera);
    // The preview starts from the new file (and shows it with the task list applied).
    EXPECT_EQ(modProcessTasks::gOriginalImage.width(), 80);
    EXPECT_TRUE(window->sbPanel(QStringLiteral("resolution"))->text().startsWith("80 x 60"))
        << window->sbPanel(QStringLiteral("resolution"))->text().toStdString();
    EXPECT_EQ(softwareShown(), modMetadata::gSoftwareName);
    EXPECT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}
