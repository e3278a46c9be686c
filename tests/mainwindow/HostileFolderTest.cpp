// The program started on a last folder of hostile files (PSDs that crash the decoding library,
// a size bomb, a FIFO and a link to /dev/urandom named like photos) lists it, shows each row's
// details and preview, and stays up.
#include "FolderRows.h"
#include "ImageBox.h"
#include "MainWindowFixture.h"
#include "MainWindowWidgets.h"
#include "TestSupport.h"
#include "frmMainBrowse.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <sys/stat.h>

namespace {

// ASSERT_TRUE inside this void helper only returns from the helper on failure; the test goes on
// and fails later when the file is missing or short.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray psdHeader(quint16 channels, quint32 side) {
    // The byte count is given explicitly so the embedded zero bytes are kept instead of ending the
    // literal at the first zero.
    QByteArray header = "8BPS" + QByteArray("\x00\x01", 2) + QByteArray(6, '\0');
    header += char(channels >> 8);
    header += char(channels & 0xFF);
    // The same side value is written twice, each time as four big-endian bytes from qToBigEndian.
    for (int i = 0; i < 2; ++i) {
        QByteArray value(4, '\0');
        qToBigEndian(side, value.data());
        header += value;
    }
    // The finished header is 26 bytes: 4 signature, 2, 6 zeros, 2 channel bytes, 8 for the two
    // side fields and these 4.
    return header + QByteArray("\x00\x08\x00\x03", 4);
}

TEST_F(MainWindowTest, StartsOnAFolderOfHostileFilesListsItAndStaysUp) {
    QTemporaryDir dir;
    testsupport::makePhoto(320, 240, 1).save(dir.filePath(QStringLiteral("good.jpg")), "JPEG");
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(96, 64, 2)));
    const QString psd = dir.filePath(QStringLiteral("whole.psd"));
    // whole.psd is a complete file the program writes itself, so it gives the truncated copy below
    // a real body to cut.
    ASSERT_TRUE(box.SaveFile(psd));
    QFile whole(psd);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // Only the first half of the valid file is kept, e.g. 1000 bytes become 500, so decoding runs
    // out of data partway.
    write(dir.filePath(QStringLiteral("half.psd")), bytes.left(bytes.size() / 2));
    QByteArray hostile = psdHeader(65535, 0xFFFFFFFF) + QByteArray(14, '\0');
    // The 26-byte header plus 14 zeros is 40 bytes, so 64 bytes of 0x01 pad the file to 104.
    hostile.append(104 - hostile.size(), '\x01');
    write(dir.filePath(QStringLiteral("channels.psd")), hostile);
    write(dir.filePath(QStringLiteral("bomb.bmp")),
          "BM" +
              QByteArray("\x76\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x20\x4E\0\0\x20\x4E\0\0\1\0\x18\0",
                         28) +
              QByteArray(88, '\0'));
    // Opening a FIFO for reading blocks until a writer appears, and none ever does, so the program
    // must not wait on this jpg name.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("p.jpg"))).constData(), 0600),
              0);
    // Reading the link gives endless random bytes under a tif name.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/dev/urandom"), dir.filePath(QStringLiteral("scan.tif"))));

    SetupRecord setup = defaults();
    setup.FolderTreeSettings.LastFolder = dir.path();
    setup.FolderViewSettings.ViewMode = 0;
    writeSettings(setup);
    frmMain& w = start();
    frmMainBrowse* b = w.browse();
    // The listing is done when the shown folder is the temporary one and no listing is running or
    // waiting to run.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return b->fncCurrentFolder() == dir.path() && !b->fncListing() && !b->fncListingDue();
        },
        testsupport::kWorkerWaitMs));
    QStringList names;
    for (int r = 0; r < w.lvFolderModel.rowCount(); ++r)
        names << w.lvFolderModel.item(r, FolderItem::FileName)->text();
    // Only the two readable files are required in the list; the hostile ones may be left out.
    EXPECT_TRUE(names.contains(QStringLiteral("good.jpg"))) << names.join(u' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("whole.psd"))) << names.join(u' ').toStdString();

    // Each row's details and preview, as a click shows them.
    for (int r = 0; r < w.lvFolderModel.rowCount(); ++r) {
        b->subShowFileInfo(w.lvFolderModel, r);
        // Lets any queued work from showing this row run before the next row is shown.
        QCoreApplication::processEvents();
    }
    // The details view reads the same files again.
    modINI::gSetup.FolderViewSettings.ViewMode = 3;
    // Selecting the same folder again starts a fresh listing that reads every file once more.
    b->ftvBrowse_FolderSelected(dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b->fncListingDue() && !b->fncListing(); },
                                testsupport::kWorkerWaitMs));
    // Still visible after all of this is the sign the program stayed up.
    EXPECT_TRUE(w.isVisible());
}

} // namespace
