// A photo's image resources made to go with a new picture: the IPTC record's digest follows the
// record written, the thumbnail is the new picture's or goes, and every other resource stays.
#include "ImageResources.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using imageresources::Resource;

const QByteArray kResolution("\x01\x2C\0\0\0\x01\0\x01\x01\x2C\0\0\0\x01\0\x01", 16);
const QByteArray kStoredIptc("\x1C\x02\x19\0\x07harbour", 12);

QByteArray md5(const QByteArray& data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// The run a converter writes: resolution, IPTC record, its digest, an old thumbnail.
QByteArray converterRun() {
    const QByteArray empty(2, '\0');
    return imageresources::joined(
        {{"8BIM", 0x03ED, empty, kResolution},
         {"8BIM", imageresources::kIptcRecord, empty, kStoredIptc},
         {"8BIM", imageresources::kIptcDigest, empty, md5(kStoredIptc)},
         {"8BIM", imageresources::kThumbnail, empty, QByteArray(40, 'o')}});
}

const Resource* find(const QList<Resource>& resources, quint16 id) {
    for (const Resource& resource : resources)
        if (resource.id == id)
            return &resource;
    return nullptr;
}

} // namespace

TEST(ImageResources, TheDigestFollowsTheRecordAndTheThumbnailThePicture) {
    const QByteArray changed("\x1C\x02\x19\0\x04quay", 9);
    const QByteArray thumbnail("\xFF\xD8 new \xFF\xD9", 9);
    const struct {
        const char* name;
        std::optional<QByteArray> iptc;
        QByteArray thumbnail;
    } cases[] = {
        {"unchanged", kStoredIptc, thumbnail},
        {"changed", changed, thumbnail},
        {"record gone, no thumbnail", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto made =
            imageresources::forNewPicture(converterRun(), c.iptc, c.thumbnail, QSize(160, 120));
        const QList<Resource> resources = imageresources::blocks(made.run);
        ASSERT_TRUE(find(resources, 0x03ED));
        EXPECT_EQ(find(resources, 0x03ED)->data, kResolution);
        const Resource* record = find(resources, imageresources::kIptcRecord);
        const Resource* digest = find(resources, imageresources::kIptcDigest);
        ASSERT_EQ(record != nullptr, c.iptc.has_value());
        ASSERT_EQ(digest != nullptr, c.iptc.has_value());
        if (c.iptc) {
            EXPECT_EQ(record->data, *c.iptc);
            EXPECT_EQ(digest->data, md5(*c.iptc));
        }
        const Resource* picture = find(resources, imageresources::kThumbnail);
        EXPECT_EQ(made.thumbnailLeftOut, c.thumbnail.isEmpty());
        ASSERT_EQ(picture != nullptr, !c.thumbnail.isEmpty());
        if (picture) {
            // Stored as a JPEG of three colours, 160 x 120, then the JPEG itself.
            const auto* header = reinterpret_cast<const uchar*>(picture->data.constData());
            EXPECT_EQ(qFromBigEndian<quint32>(header), 1u);
            EXPECT_EQ(qFromBigEndian<quint32>(header + 4), 160u);
            EXPECT_EQ(qFromBigEndian<quint32>(header + 8), 120u);
            EXPECT_EQ(qFromBigEndian<quint32>(header + 20), quint32(thumbnail.size()));
            EXPECT_EQ(picture->data.mid(28), thumbnail);
        }
    }
}
