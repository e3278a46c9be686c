// Metadata read and written on several threads at once, as the batch's workers do.
#include "TestSupport.h"
#include "metadata/ImageMetadata.h"

#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

struct Photo {
    QString name;
    QByteArray file;
    QByteArray written; // what one thread alone writes back
};

QByteArray writtenBack(const QByteArray& file, QString* error) {
    MetadataStore store;
    imagemetadata::read(file, store);
    return imagemetadata::embed(file, store, nullptr, error);
}

} // namespace

// Camera photos with XMP packets, read and written back by eight threads at once, come out as one
// thread alone writes them, without an error: the packets' parser keeps state of its own that
// concurrent callers garbled.
TEST(MetadataThreads, PhotosWithXmpComeOutAsOneThreadWritesThem) {
    std::vector<Photo> photos;
    for (const char* name :
         {"exiv2-bug884a.jpg", "exiv2-bug884b.jpg", "exiv2-bug884c.jpg", "FurnaceCreekInn.jpg",
          "Reagan.jpg", "exiv2-bug1026.jpg", "exiv2-bug937.jpg", "DSC_3079.jpg"}) {
        QFile file(testsupport::corpusPath(QStringLiteral("exiv2-test-data/") + name));
        if (!file.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "the corpus is not there: " << file.fileName().toStdString();
        Photo photo{QString::fromLatin1(name), file.readAll(), {}};
        QString error;
        photo.written = writtenBack(photo.file, &error);
        ASSERT_TRUE(error.isEmpty()) << name << ": " << error.toStdString();
        ASSERT_FALSE(photo.written.isEmpty()) << name;
        photos.push_back(std::move(photo));
    }

    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    std::atomic<int> differing{0};
    std::vector<QString> faults(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const Photo& photo = photos[std::size_t(t + round) % photos.size()];
                QString error;
                if (writtenBack(photo.file, &error) == photo.written && error.isEmpty())
                    continue;
                ++differing;
                faults[std::size_t(t)] +=
                    photo.name + QStringLiteral(" (\"") + error + QStringLiteral("\") ");
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(differing.load(), 0) << faults[0].toStdString() << faults[1].toStdString();
}
