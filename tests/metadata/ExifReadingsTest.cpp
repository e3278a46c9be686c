// The EXIF list reads what the camera stored. Each value is written into a photo of its own, then
// read by the list's reader and by exiftool: the table holds exiftool's reading beside ours, and
// the test holds exiftool to it, so every row is checked against a second reader on every run.
#include "ImageBox.h"
#include "MetadataList.h"
#include "MetadataTestSupport.h"
#include "modMetadata.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Reading {
    const char* tag;
    const char* stored;   // as the image box takes and gives it
    const char* exiftool; // exiftool's reading of the same file
    const char* shown;    // the list's reading
};

const Reading kReadings[] = {
    // Every Flash value the EXIF standard defines. The values its 2.2 table names keep that
    // table's words; the others are read by their bits.
    {"Flash", "0", "No Flash", "Flash did not fire"},
    {"Flash", "1", "Fired", "Flash fired"},
    {"Flash", "5", "Fired, Return not detected", "Strobe return light not detected"},
    {"Flash", "7", "Fired, Return detected", "Strobe return light detected"},
    {"Flash", "8", "On, Did not fire", "Flash did not fire, compulsory flash firing mode"},
    {"Flash", "9", "On, Fired", "Flash fired, compulsory flash mode"},
    {"Flash", "13", "On, Return not detected",
     "Flash fired, compulsory flash mode, return light not detected"},
    {"Flash", "15", "On, Return detected",
     "Flash fired, compulsory flash mode, return light detected"},
    {"Flash", "16", "Off, Did not fire", "Flash did not fire, compulsory flash mode"},
    {"Flash", "20", "Off, Did not fire, Return not detected",
     "Flash did not fire, compulsory flash suppression mode, return light not detected"},
    {"Flash", "24", "Auto, Did not fire", "Flash did not fire, auto mode"},
    {"Flash", "25", "Auto, Fired", "Flash fired, auto mode"},
    {"Flash", "29", "Auto, Fired, Return not detected",
     "Flash fired, auto mode, return light not detected"},
    {"Flash", "31", "Auto, Fired, Return detected",
     "Flash fired, auto mode, return light detected"},
    {"Flash", "32", "No flash function", "No flash function"},
    {"Flash", "48", "Off, No flash function",
     "No flash function, compulsory flash suppression mode"},
    {"Flash", "65", "Fired, Red-eye reduction", "Flash fired, red-eye reduction mode"},
    {"Flash", "69", "Fired, Red-eye reduction, Return not detected",
     "Flash fired, red-eye reduction mode, return light not detected"},
    {"Flash", "71", "Fired, Red-eye reduction, Return detected",
     "Flash fired, red-eye reduction mode, return light detected"},
    {"Flash", "73", "On, Red-eye reduction",
     "Flash fired, compulsory flash mode, red-eye reduction mode"},
    {"Flash", "77", "On, Red-eye reduction, Return not detected",
     "Flash fired, compulsory flash mode, red-eye reduction mode, return light not detected"},
    {"Flash", "79", "On, Red-eye reduction, Return detected",
     "Flash fired, compulsory flash mode, red-eye reduction mode, return light detected"},
    {"Flash", "80", "Off, Red-eye reduction",
     "Flash did not fire, compulsory flash suppression mode, red-eye reduction mode"},
    {"Flash", "88", "Auto, Did not fire, Red-eye reduction",
     "Flash did not fire, auto mode, red-eye reduction mode"},
    {"Flash", "89", "Auto, Fired, Red-eye reduction",
     "Flash fired, auto mode, red-eye reduction mode"},
    {"Flash", "93", "Auto, Fired, Red-eye reduction, Return not detected",
     "Flash fired, auto mode, return light not detected, red-eye reduction mode"},
    {"Flash", "95", "Auto, Fired, Red-eye reduction, Return detected",
     "Flash fired, auto mode, return light detected, red-eye reduction mode"},

    // Rationals as cameras store them: binary fractions, tenths, APEX values.
    {"FNumber", "9227469/4194304", "2.2", "f/2.2"},
    {"FNumber", "28/10", "2.8", "f/2.8"},
    {"FNumber", "11/1", "11.0", "f/11.0"},
    {"FNumber", "2/1", "2.0", "f/2.0"},
    {"FNumber", "19/20", "0.95", "f/0.95"},
    {"FocalLength", "673500/65536", "10.3 mm", "10.3 mm"},
    {"FocalLength", "250/32", "7.8 mm", "7.8 mm"},
    {"FocalLength", "50/1", "50.0 mm", "50.0 mm"},
    {"ExposureTime", "1/250", "1/250", "1/250 s"},
    {"ExposureTime", "10/1250", "1/125", "1/125 s"},
    {"ExposureTime", "1/8000", "1/8000", "1/8000 s"},
    {"ExposureTime", "3/10", "0.3", "0.3 s"},
    {"ExposureTime", "13/10", "1.3", "1.3 s"},
    {"ExposureTime", "8/1", "8", "8 s"},
    {"ExposureTime", "30/1", "30", "30 s"},
    // A third of a second stored as a fraction keeps it.
    {"ExposureTime", "1/3", "0.3", "1/3 s"},
    {"ShutterSpeedValue", "202/32", "1/79", "1/79 s"},
    {"ShutterSpeedValue", "7965784/1000000", "1/250", "1/250 s"},
    {"ShutterSpeedValue", "-3/1", "8", "8 s"},
    {"ApertureValue", "95/32", "2.8", "f/2.8"},
    {"ApertureValue", "2275007/1000000", "2.2", "f/2.2"},
    {"MaxApertureValue", "153/100", "1.7", "f/1.7"},
    {"CompressedBitsPerPixel", "5/2", "2.5", "2.5"},
    {"DigitalZoomRatio", "0/10", "0", "No digital zoom"},

    {"ExifVersion", "30,32,32,30", "0220", "2.2"},
    {"ExifVersion", "30,32,32,31", "0221", "2.21"},
    {"ExifVersion", "30,32,33,30", "0230", "2.3"},
    {"ExifVersion", "30,32,33,32", "0232", "2.32"},
    {"ExifVersion", "30,33,30,30", "0300", "3.0"},

    {"SceneCaptureType", "0", "Standard", "Standard"},
    {"SceneCaptureType", "1", "Landscape", "Landscape"},
    {"SceneCaptureType", "2", "Portrait", "Portrait"},
    {"SceneCaptureType", "3", "Night", "Night Scene"},
    {"SceneCaptureType", "4", "Other", "Other"},

    // Values the later standards added, at the precision they carry, codes in words.
    {"SensitivityType", "2", "Recommended Exposure Index", "Recommended Exposure Index"},
    {"SensitivityType", "4", "Standard Output Sensitivity and Recommended Exposure Index",
     "Standard Output Sensitivity and Recommended Exposure Index"},
    {"BrightnessValue", "13844/2560", "5.4078125", "5.41"},
    {"FocalPlaneXResolution", "3456000/874", "3954.23341", "3954.23"},
    {"SubjectDistance", "3350/100", "33.5 m", "33.5 m"},
    {"DigitalZoomRatio", "153/100", "1.53", "1.53:1"},
    {"LensSpecification", "50/1 50/1 0/0 0/0", "50mm f/?", "50mm f/?"},
    {"LensSpecification", "18/1 55/1 35/10 56/10", "18-55mm f/3.5-5.6", "18-55mm f/3.5-5.6"},
};

// Where exiftool names a tag otherwise.
QString exiftoolName(const QString& tag) {
    return tag == QLatin1String("LensSpecification") ? QStringLiteral("LensInfo") : tag;
}

// The value of the row of that tag, as the list shows it.
QString listed(const MetadataList& list, const QString& tag) {
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.RowTag(row) == tag)
            return list.RowValue(row);
    return QStringLiteral("(no row)");
}

// The photo holds the stored value: exiftool's number for it is the same. Its numbers of APEX
// values are already converted, so only their readings are compared.
bool storedAsExiftoolReadsIt(const Reading& r, const QString& number) {
    const QString stored = QLatin1String(r.stored);
    if (stored.contains(QLatin1Char(','))) {
        QString characters;
        for (const QString& byte : stored.split(QLatin1Char(',')))
            characters += QChar(byte.toInt(nullptr, 16));
        return number == characters;
    }
    if (QLatin1String(r.tag).endsWith(QLatin1String("ApertureValue")) ||
        QLatin1String(r.tag) == QLatin1String("ShutterSpeedValue"))
        return !number.isEmpty();
    // Each component: exiftool's number for a rational, "undef" for one of 0/0.
    const QStringList components = stored.split(QLatin1Char(' '));
    const QStringList numbers = number.split(QLatin1Char(' '));
    if (numbers.size() != components.size())
        return false;
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (!components[i].contains(QLatin1Char('/'))) {
            if (numbers[i] != components[i])
                return false;
            continue;
        }
        const double n = components[i].section('/', 0, 0).toDouble();
        const double d = components[i].section('/', 1).toDouble();
        if (n == 0 && d == 0) {
            if (numbers[i] != QLatin1String("undef"))
                return false;
            continue;
        }
        const double value = n / d;
        if (std::fabs(numbers[i].toDouble() - value) > 1e-8 * std::max(1.0, std::fabs(value)))
            return false;
    }
    return true;
}

} // namespace

TEST(ExifReadings, PhotosReadAsExiftoolReadsThem) {
    // One photo, encoded once; each copy of it takes one value into its metadata.
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(metadatatest::makePhotoFile(photo));
    ImageBox box;
    ASSERT_TRUE(box.LoadFile(photo));
    QStringList files;
    QStringList tags;
    for (const Reading& r : kReadings) {
        const QString path = dir.filePath(QString::number(files.size()) + QStringLiteral(".jpg"));
        ASSERT_TRUE(QFile::copy(photo, path));
        ASSERT_TRUE(box.ReadMetadata(path));
        ASSERT_TRUE(box.ExifSetTag(r.tag, r.stored) && box.WriteMetadata(path))
            << r.tag << " " << r.stored;
        files << path;
        if (!tags.contains(QLatin1String(r.tag)))
            tags << QLatin1String(r.tag);
    }
    // One exiftool run for all photos: a line per photo, each tag's reading and its stored value
    // (exiftool -n) split by tabs.
    QStringList format;
    for (const QString& tag : tags)
        format << QLatin1Char('$') + exiftoolName(tag)
               << QStringLiteral("${%1#}").arg(exiftoolName(tag));
    const QStringList lines =
        metadatatest::run("exiftool", QStringList{"-q", "-f", "-p", format.join('\t')} + files)
            .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), files.size());

    for (qsizetype i = 0; i < files.size(); ++i) {
        const Reading& r = kReadings[i];
        SCOPED_TRACE(std::string(r.tag) + " " + r.stored);
        const QStringList fields = lines[i].split('\t');
        const qsizetype column = 2 * tags.indexOf(QLatin1String(r.tag));
        EXPECT_EQ(fields.value(column), r.exiftool);
        EXPECT_TRUE(storedAsExiftoolReadsIt(r, fields.value(column + 1)))
            << fields.value(column + 1).toStdString();

        ASSERT_TRUE(box.ReadMetadata(files[i]));
        MetadataList list;
        modMetadata::ReadFileEXIFInfo(box, list, files[i]);
        EXPECT_EQ(listed(list, r.tag), r.shown);
    }
}

// Values written by exiv2 as its types store them: RATIONAL parts are unsigned 32-bit numbers and
// read as exiftool reads them; SRATIONAL parts stay signed. An APEX value whose power is no
// sensible number (beyond the parts' range, infinite) is no reading: the value is unknown.
TEST(ExifReadings, UnsignedPartsAndAbsurdValuesAsAnotherWriterStoresThem) {
    const struct {
        const char* tag;
        const char* type;
        const char* stored;
        const char* exiftool; // exiftool's number (-n), or nullptr where it reads none sensibly
        const char* shown;
    } readings[] = {
        {"ExposureTime", "Rational", "4000000000/1000000000", "4", "4 s"},
        {"FNumber", "Rational", "4000000000/1000000000", "4", "f/4.0"},
        {"FocalLength", "Rational", "3000000000/100000000", "30", "30.0 mm"},
        {"DigitalZoomRatio", "Rational", "4000000000/2000000000", nullptr, "2:1"},
        {"ExposureBiasValue", "SRational", "-2/3", nullptr, "-0.67 EV"},
        {"ShutterSpeedValue", "SRational", "-3/1", "8", "8 s"},
        {"ShutterSpeedValue", "SRational", "1000/1", nullptr, "Unknown"},
        {"ShutterSpeedValue", "SRational", "-1023/1", nullptr, "Unknown"},
        {"ShutterSpeedValue", "SRational", "1030/1", nullptr, "Unknown"},
        {"ApertureValue", "Rational", "2000/1", nullptr, "Unknown"},
        {"ApertureValue", "Rational", "2147483648/1", nullptr, "Unknown"},
    };
    QTemporaryDir dir;
    int made = 0;
    for (const auto& r : readings) {
        SCOPED_TRACE(std::string(r.tag) + " " + r.stored);
        const QString path = dir.filePath(QString::number(++made) + QStringLiteral(".jpg"));
        ASSERT_TRUE(metadatatest::copyCameraJpeg(path));
        metadatatest::run(
            QStringLiteral("exiv2"),
            {QStringLiteral("-M") +
                 QStringLiteral("set Exif.Photo.%1 %2 %3")
                     .arg(QLatin1String(r.tag), QLatin1String(r.type), QLatin1String(r.stored)),
             path});
        ASSERT_EQ(metadatatest::exiv2Value(path, QStringLiteral("Exif.Photo.") + r.tag), r.stored);
        if (r.exiftool) {
            EXPECT_EQ(metadatatest::run(QStringLiteral("exiftool"),
                                        {QStringLiteral("-n"), QStringLiteral("-s3"),
                                         QLatin1Char('-') + QLatin1String(r.tag), path})
                          .trimmed(),
                      r.exiftool);
        }
        ImageBox box;
        ASSERT_TRUE(box.LoadFile(path));
        MetadataList list;
        modMetadata::ReadFileEXIFInfo(box, list, path);
        EXPECT_EQ(listed(list, r.tag), r.shown);
    }
}
