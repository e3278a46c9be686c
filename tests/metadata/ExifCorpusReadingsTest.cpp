// The EXIF list of real camera and phone photos (../shared/corpus), read as the window reads a
// shown photo: every value reads in its meaning. No reading is a bare fraction, a list of byte
// codes or the stored code of a value the EXIF, TIFF and DCF standards name; no name runs its
// words together. Without the corpus the test skips.
#include "ImageBox.h"
#include "MetadataList.h"
#include "TestSupport.h"
#include "modMetadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The values each standard names, by tag: numbers and ranges of codes, letters, or "*" where
// every stored value has a reading (versions, texts in bytes). The Flash field's bits are read
// value by value in ExifReadingsTest.
const QHash<QString, QString> kNamedValues = {
    {"Orientation", "1-8"},
    {"ResolutionUnit", "1-3"},
    {"YCbCrPositioning", "1-2"},
    {"Compression", "1-8 32773"},
    {"PhotometricInterpretation", "0-6 8"},
    {"PlanarConfiguration", "1-2"},
    {"FillOrder", "1-2"},
    {"Threshholding", "1-3"},
    {"NewSubfileType", "0-2 4"},
    {"SubfileType", "1-3"},
    {"ExposureProgram", "0-8"},
    {"MeteringMode", "0-6 255"},
    {"LightSource", "0-4 9-24 255"},
    {"CalibrationIlluminant1", "0-4 9-24 255"},
    {"CalibrationIlluminant2", "0-4 9-24 255"},
    {"ColorSpace", "1 65535"},
    {"SensingMethod", "1-5 7-8"},
    {"FileSource", "*"},
    {"SceneType", "*"},
    {"CustomRendered", "0-1"},
    {"ExposureMode", "0-2"},
    {"WhiteBalance", "0-1"},
    {"SceneCaptureType", "0-3"},
    {"GainControl", "0-4"},
    {"Contrast", "0-2"},
    {"Saturation", "0-2"},
    {"Sharpness", "0-2"},
    {"SubjectDistanceRange", "0-3"},
    {"FocalPlaneResolutionUnit", "1-3"},
    {"SensitivityType", "0-7"},
    {"CompositeImage", "0-3"},
    {"GPSAltitudeRef", "0-1"},
    {"GPSDifferential", "0-1"},
    {"GPSLatitudeRef", "N S"},
    {"GPSDestLatitudeRef", "N S"},
    {"GPSLongitudeRef", "E W"},
    {"GPSDestLongitudeRef", "E W"},
    {"GPSStatus", "A V"},
    {"GPSMeasureMode", "2 3"},
    {"GPSSpeedRef", "K M N"},
    {"GPSTrackRef", "T M"},
    {"GPSImgDirectionRef", "T M"},
    {"GPSDestBearingRef", "T M"},
    {"GPSDestDistanceRef", "K M N"},
    {"InteroperabilityIndex", "R98 R03 THM"},
    {"GPSVersionID", "*"},
    {"DNGVersion", "*"},
    {"DNGBackwardVersion", "*"},
    {"TIFFEPStandardID", "*"},
    {"XPTitle", "*"},
    {"XPComment", "*"},
    {"XPAuthor", "*"},
    {"XPKeywords", "*"},
    {"XPSubject", "*"},
};

bool isNamed(const QString& tag, const QString& stored) {
    const QString named = kNamedValues.value(tag);
    if (named == QLatin1String("*"))
        return true;
    const QString value = stored.trimmed();
    for (const QString& entry : named.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList range = entry.split(QLatin1Char('-'));
        bool low = false;
        bool high = false;
        bool number = false;
        const long long code = value.toLongLong(&number);
        if (range.size() == 2 && number && code >= range[0].toLongLong(&low) &&
            code <= range[1].toLongLong(&high) && low && high)
            return true;
        if (entry == value)
            return true;
    }
    return false;
}

// Values damaged on purpose (the security reports' proofs of concept): nothing in them has a
// reading, so they are shown as stored.
const QSet<QString> kDamaged = {
    "1-string-format.jpg Flash",              // a code stored as a fraction
    "exiv2-bug495.jpg CFAPattern",            // a pattern of no columns
    "exiv2-bug937.jpg XPAuthor",              // control codes, no text
    "issue_1912_poc.jpg GPSProcessingMethod", // no character code, no text
};

// Data no standard gives a reading of: the camera's own note, a printer's settings, and tags that
// stand where no standard names them, known only by their number.
bool isOpaque(const QString& tag) {
    return tag == QLatin1String("MakerNote") || tag == QLatin1String("PrintImageMatching") ||
           tag.startsWith(QLatin1String("0x"));
}

QString problemOf(const QString& tag, const QString& stored, const QString& shown) {
    static const QRegularExpression fractions(
        QStringLiteral(R"(^\s*[+-]?\d+/[+-]?\d+(\s+[+-]?\d+/[+-]?\d+)*\s*$)"));
    static const QRegularExpression byteCodes(
        QStringLiteral(R"(^[0-9A-Fa-f]{2}(,[0-9A-Fa-f]{2})+$)"));
    if (fractions.match(shown).hasMatch())
        return QStringLiteral("a bare fraction");
    if (!isOpaque(tag) && byteCodes.match(shown).hasMatch())
        return QStringLiteral("byte codes");
    if (kNamedValues.contains(tag) && shown.trimmed() == stored.trimmed() && isNamed(tag, stored))
        return QStringLiteral("the stored code");
    return {};
}

// Words run together: a small letter before a capital, "YCbCr" and tags known only by their
// number aside.
bool runsTogether(const QString& name) {
    static const QRegularExpression smallThenCapital(QStringLiteral("[a-z][A-Z]"));
    return !name.contains(QLatin1String("0x")) &&
           smallThenCapital.match(QString(name).remove(QStringLiteral("YCbCr"))).hasMatch();
}

} // namespace

TEST(ExifCorpusReadings, EveryValueReadsInItsMeaning) {
    QStringList photos;
    for (const char* folder : {"camera-photos", "exiv2-test-data"}) {
        const QDir dir(testsupport::corpusPath(QString::fromLatin1(folder)));
        for (const QString& name : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files))
            photos << dir.filePath(name);
    }
    if (photos.isEmpty())
        GTEST_SKIP() << "no corpus at " << testsupport::corpusPath({}).toStdString();

    int readings = 0;
    QStringList problems;
    for (const QString& path : photos) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // The picture does not matter here: one pixel stands for it, the metadata is the file's.
        ImageBox box;
        QImage pixel(1, 1, QImage::Format_RGB32);
        pixel.fill(Qt::gray);
        if (!box.LoadDecoded(path, file.readAll(), pixel))
            continue;
        MetadataList list;
        modMetadata::ReadFileEXIFInfo(box, list, path);
        // The rows: the photo's attributes, then its thumbnail's.
        QStringList stored;
        for (int i = 0; i < box.ExifCount(); ++i)
            stored << box.ExifValue(i);
        for (const ImageBox::ExifAttribute& attribute : box.ExifThumbnailAttributes())
            stored << attribute.value;
        ASSERT_EQ(list.rowCount(), stored.size()) << path.toStdString();

        const QString photo = QFileInfo(path).fileName();
        for (int row = 0; row < list.rowCount(); ++row) {
            const QString tag = list.RowTag(row);
            const QString name = list.index(row, MetadataList::Attribute).data().toString();
            const QString shown = list.RowValue(row);
            ++readings;
            QString problem = kDamaged.contains(photo + QLatin1Char(' ') + tag)
                                  ? QString()
                                  : problemOf(tag, stored[row], shown);
            if (problem.isEmpty() && runsTogether(name))
                problem = QStringLiteral("a name without spaces");
            if (!problem.isEmpty())
                problems << QStringLiteral("%1: %2 \"%3\": %4")
                                .arg(photo, name, shown.left(80), problem);
        }
    }
    EXPECT_GT(readings, 4000);
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " readings:\n"
                                    << problems.join('\n').toStdString();
}
