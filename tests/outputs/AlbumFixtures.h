#pragma once
// Photos, a basket and settings for the web album tests.
#include "AlbumGenerator.h"
#include "ImageBox.h"
#include "modGlobalErrorHandling.h"

#include <QStandardItemModel>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace albumtest {

// Writes a JPEG photo of the given size; `stamp` may set EXIF and IPTC values in the box first.
void writePhoto(const QString& path, QSize size, unsigned seed = 1,
                const std::function<void(ImageBox&)>& stamp = {});

// Runs an external program and gives its standard output, trimmed.
QString run(const QString& program, const QStringList& arguments, int timeoutMs = 30000);

// The album settings as on first use, the album going into `folder`.
setup::AlbumSettings defaultSettings(const QString& folder);

// A folder for photos and one for the album, the run's boxes, and the error reports gathered.
class AlbumFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    QString photo(const QString& name, QSize size = QSize(640, 480), unsigned seed = 1,
                  const std::function<void(ImageBox&)>& stamp = {});
    albumgenerator::AlbumOutcome generate(const std::vector<albumgenerator::AlbumSource>& sources,
                                          const QStringList& captions = {},
                                          albumgenerator::AlbumObserver* observer = nullptr);
    QString read(const QString& albumFile) const; // a file of the album folder as text

    QTemporaryDir dir;
    QString photos;
    QString album;
    setup::AlbumSettings settings;
    QStandardItemModel tasks;
    ImageBox workBox;
    ImageBox metadataBox;
    QStringList reports;
    modGlobalErrorHandling::ErrorSink previousSink;
};

} // namespace albumtest
