/*
 * Gives each album test its own temporary folder, with a photos subfolder and an album subfolder,
 * the default settings pointed at the album subfolder, and an error sink that gathers every report
 * into `reports`. photo() writes a generated JPEG into the photos folder through writePhoto,
 * generate() hands the fixture's settings, task model and two image boxes to fncGenerateAlbum, and
 * read() gives back one written album file as text. SetUp installs the sink and TearDown puts back
 * the one it replaced, so the reports gathered belong to one test only.
 */
#include "AlbumFixtures.h"

#include "TestSupport.h"
#include "modINI.h"
#include "modMetadata.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace albumtest {

// A failed ASSERT here ends only this helper, not the calling test: the failure is recorded and
// the caller goes on with whatever path it was given.
void writePhoto(const QString& path, QSize size, unsigned seed,
                const std::function<void(ImageBox&)>& stamp) {
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(size.width(), size.height(), seed)));
    // The stamp runs after the pixels are in the box and before saving, so the EXIF and IPTC
    // values it sets are written with the file.
    if (stamp)
        stamp(box);
    box.JpegQuality = 90;
    ASSERT_TRUE(box.SaveFile(path)) << box.LastError().description.toStdString();
}

// The output is read whether or not the program finished within timeoutMs. It is trimmed, so a
// single value such as one printed by exiv2 -Pv compares directly with a string.
QString run(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(timeoutMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

setup::AlbumSettings defaultSettings(const QString& folder) {
    // Only the output folder differs from the first-use defaults; tests change other fields of
    // `settings` themselves before calling generate.
    setup::AlbumSettings s = modINI::fncDefaultSetup(modINI::fncDefaultsContext()).AlbumSettings;
    s.Output.Folder = folder;
    return s;
}

void AlbumFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    // Metadata is set up only while gSoftwareName is empty, so the first test in a process
    // initialises it and later tests reuse it. Tests compare the pictures' Software tag with this
    // name.
    if (modMetadata::gSoftwareName.isEmpty())
        modMetadata::subInitMetadata();
    photos = dir.filePath(QStringLiteral("photos"));
    album = dir.filePath(QStringLiteral("album"));
    ASSERT_TRUE(QDir().mkpath(photos));
    ASSERT_TRUE(QDir().mkpath(album));
    settings = defaultSettings(album);
    // The lambda captures this, so the previous sink has to be restored in TearDown before the
    // fixture is destroyed.
    previousSink = modGlobalErrorHandling::subSetErrorSink(
        [this](const modGlobalErrorHandling::ErrorReport& r) {
            reports << r.routine + QStringLiteral(": ") + r.description;
        });
}

void AlbumFixture::TearDown() {
    modGlobalErrorHandling::subSetErrorSink(previousSink);
}

QString AlbumFixture::photo(const QString& name, QSize size, unsigned seed,
                            const std::function<void(ImageBox&)>& stamp) {
    // The name may carry a subfolder, such as "other/same.jpg"; the caller has to create that
    // folder first.
    const QString path = photos + QLatin1Char('/') + name;
    writePhoto(path, size, seed, stamp);
    return path;
}

albumgenerator::AlbumOutcome
AlbumFixture::generate(const std::vector<albumgenerator::AlbumSource>& sources,
                       const QStringList& captions, albumgenerator::AlbumObserver* observer) {
    // Every test shares the same settings member, task model and boxes. The tasks stay empty
    // unless a test appends records to them.
    return albumgenerator::fncGenerateAlbum(settings, captions, sources, tasks, workBox,
                                            metadataBox, observer);
}

QString AlbumFixture::read(const QString& albumFile) const {
    QFile file(album + QLatin1Char('/') + albumFile);
    // A missing or unreadable file gives an empty string, so a test's contains() check fails
    // instead of the test stopping.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace albumtest
