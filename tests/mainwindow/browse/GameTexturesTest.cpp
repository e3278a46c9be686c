// Game textures, read by DevIL in the decoder helper: each shows its picture the right way up on
// every road, a model its first texture whatever it holds after; what DevIL's readers would take
// wrongly (sides it cannot reduce, levels past the file's end, a model with no texture) is refused
// before they see it, with its reason. Palettes, and kinds the DevIL here cannot read, are refused
// by name.
#include "GameTextureFiles.h"
#include "ImageClaim.h"
#include "ImagingFixtures.h"
#include "RoadReadings.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

constexpr QSize kThumbnail(32, 32);
constexpr QSize kPane(16, 12);

std::string text(const QString& s) {
    return s.toStdString();
}

class GameTextures : public ::testing::Test {
  protected:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        fixtures::writeAll(path, bytes);
        return path;
    }

    // The picture every road reads of the file, as the image box reads it.
    QImage readOnEveryRoad(const QString& name, const QByteArray& bytes) {
        const QString path = write(name, bytes);
        roads::expectOnePicture(path, kThumbnail, kPane);
        return roads::readOnEveryRoad(path).back().picture;
    }

    QString refusal(const QString& name, const QByteArray& bytes) {
        return roads::expectOneRefusal(write(name, bytes), kThumbnail, kPane);
    }

    QTemporaryDir m_dir;
};

TEST_F(GameTextures, EachShowsItsPictureTheRightWayUp) {
    const QImage homeworld =
        readOnEveryRoad(QStringLiteral("q.lif"), gametextures::homeworld(24, 16));
    EXPECT_EQ(homeworld.size(), QSize(24, 16));
    EXPECT_TRUE(fixtures::showsQuadrants(homeworld, 0)) << fixtures::dumpName(homeworld, "lif");

    // A model's texture is stored top row first, as the model draws it.
    const QImage model =
        readOnEveryRoad(QStringLiteral("q.mdl"), gametextures::halfLifeModel({QSize(24, 16)}));
    EXPECT_EQ(model.size(), QSize(24, 16));
    EXPECT_TRUE(fixtures::showsQuadrants(model, 0)) << fixtures::dumpName(model, "mdl");

    // A Quake II texture's colours are the game's palette: four of them, a quadrant each.
    const QImage quake2 = readOnEveryRoad(QStringLiteral("q.wal"), gametextures::quake2(24, 16));
    ASSERT_EQ(quake2.size(), QSize(24, 16));
    QList<QRgb> seen;
    for (const QPoint corner : {QPoint(0, 0), QPoint(12, 0), QPoint(0, 8), QPoint(12, 8)}) {
        const QRgb colour = quake2.pixel(corner);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(quake2.pixel(corner + QPoint(x, y)), colour) << x << "," << y;
        EXPECT_FALSE(seen.contains(colour));
        seen << colour;
    }
}

// DevIL's reader of models fails on every texture after the first, writing through a null image:
// it is given the model as holding its first texture alone.
TEST_F(GameTextures, AModelOfSeveralTexturesShowsItsFirst) {
    const QImage first =
        readOnEveryRoad(QStringLiteral("several.mdl"),
                        gametextures::halfLifeModel({QSize(24, 16), QSize(8, 8), QSize(64, 32)}));
    EXPECT_EQ(first.size(), QSize(24, 16));
    EXPECT_TRUE(fixtures::showsQuadrants(first, 0)) << fixtures::dumpName(first, "several");
}

// DevIL's reader of Quake II textures frees its memory twice wherever it cannot read a level, and
// its readers go on with pictures of no size: such files are refused by their claims' weighing.
TEST_F(GameTextures, WhatDevilsReadersWouldTakeWronglyIsRefusedBeforeThem) {
    const QByteArray wal = gametextures::quake2(24, 16);
    QByteArray levelPastTheEnd = wal;
    qToLittleEndian<quint32>(0xFFFFFFF0, levelPastTheEnd.data() + 44);
    QByteArray noTextureTable = gametextures::halfLifeModel({QSize(24, 16)});
    qToLittleEndian<quint32>(quint32(noTextureTable.size()), noTextureTable.data() + 184);
    QByteArray pixelsInTheHeader = gametextures::halfLifeModel({QSize(24, 16)});
    qToLittleEndian<quint32>(0, pixelsInTheHeader.data() + 244 + 76);
    const struct {
        const char* name;
        QByteArray bytes;
        QString why;
    } cases[] = {
        {"small.wal", gametextures::quake2(4, 4),
         imageclaim::kindNotRead(QLatin1StringView("Quake II texture smaller than 8 x 8 pixels"))},
        {"no-width.wal", gametextures::quake2(0, 16),
         imageclaim::damaged(QStringLiteral("its header gives the picture no size."))},
        {"last-level-cut.wal", wal.chopped(2), imageclaim::endsEarly()},
        {"level-past-the-end.wal", levelPastTheEnd, imageclaim::endsEarly()},
        {"no-size.lif", gametextures::homeworld(0, 0),
         imageclaim::damaged(QStringLiteral("its header gives the picture no size."))},
        {"no-texture.mdl", gametextures::halfLifeModel({}),
         QStringLiteral(
             "The file is a Half-Life model that holds no texture: there is no picture in it.")},
        {"table-past-the-end.mdl", noTextureTable, imageclaim::endsEarly()},
        {"pixels-in-the-header.mdl", pixelsInTheHeader,
         imageclaim::damaged(QStringLiteral("its textures are not where its header says."))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(refusal(QLatin1String(c.name), c.bytes)), text(c.why));
    }
}

// A palette holds colours for other pictures and none of its own; a Quake lump picture has no
// reader in the DevIL of this system. Each is refused, named, whatever the file holds.
TEST_F(GameTextures, PalettesAndLumpPicturesAreRefusedByName) {
    QByteArray colourTable;
    for (int i = 0; i < 256; ++i)
        colourTable += QByteArray(3, char(i));
    const QByteArray jasc = "JASC-PAL\r\n0100\r\n2\r\n255 0 0\r\n0 0 255\r\n";
    const QByteArray riff = "RIFF" + fixtures::le32(16) + "PAL data" + fixtures::le32(4) +
                            fixtures::le16(0x300) + fixtures::le16(1) + QByteArray(4, '\x7F');
    const QString palette = imageclaim::holdsNoPicture(QLatin1StringView("colour palette"));
    const QString lump = imageclaim::kindNotRead(QLatin1StringView("Quake lump picture"));
    const struct {
        const char* name;
        QByteArray bytes;
        QString why;
    } cases[] = {
        {"colours.act", colourTable, palette},
        {"colours.pal", jasc, palette},
        {"colours.dat", jasc, palette},
        {"riff.dat", riff, palette},
        {"wall.lmp", fixtures::le32(24) + fixtures::le32(16) + QByteArray(24 * 16, '\x40'), lump},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(refusal(QLatin1String(c.name), c.bytes)), text(c.why));
    }
}

} // namespace
