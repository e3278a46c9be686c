#include "AlbumCaptions.h"

#include "ImageBox.h"
#include "modFileSystem.h"
#include "modGlobalErrorHandling.h"
#include "modMetadata.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <functional>
#include <vector>

namespace albumcaptions {

namespace {

const QString kExif = QStringLiteral("EXIF - ");
const QString kIptc = QStringLiteral("IPTC - ");

struct ExifCaption {
    const char* label;
    const char* tag;
};

constexpr ExifCaption kExifCaptions[] = {
    {"Make", "Make"},
    {"Model", "Model"},
    {"Date/Time", "DateTime"},
    {"Image Description", "ImageDescription"},
    {"Artist", "Artist"},
    {"Copyright", "Copyright"},
    {"Date/Time Original", "DateTimeOriginal"},
    {"Date/Time Digitized", "DateTimeDigitized"},
    {"User Comment", "UserComment"},
    {"Pixel X Dimension", "PixelXDimension"},
    {"Pixel Y Dimension", "PixelYDimension"},
};

using Reader = std::function<QString(const ImageBox&)>;

// What a caption reads, so that a picture can keep exactly that.
using Keeper = std::function<void(ImageBox::WebMetadata&)>;

struct IptcCaption {
    QString label;
    Reader read;
    Keeper keep;
};

IptcCaption field(const QString& label, IptcField field) {
    return {label, [field](const ImageBox& box) { return box.IptcText(field); },
            [field](ImageBox::WebMetadata& keep) { keep.iptcFields << field; }};
}

IptcCaption value(const QString& label, IptcValue value, Reader read) {
    return {label, std::move(read),
            [value](ImageBox::WebMetadata& keep) { keep.iptcValues << value; }};
}

// A date alone in the short form; a time alone; a date with a time only when the time is not
// midnight. Absent or damaged values give "".
QString generalDate(const QDate& date) {
    return date.isValid() ? QLocale::system().toString(date, QLocale::ShortFormat) : QString();
}

QString generalTime(const QTime& time) {
    if (!time.isValid())
        return {};
    // The long time form without the zone name that some locales end it with.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale::system().toString(time, format.trimmed());
}

QString joined(int count, const std::function<QString(int)>& item) {
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << item(i);
    return items.join(QLatin1Char(','));
}

const std::vector<IptcCaption>& iptcCaptions() {
    static const std::vector<IptcCaption> table = [] {
        std::vector<IptcCaption> t{
            field(QStringLiteral("Caption"), IptcField::Caption),
            field(QStringLiteral("Caption Writer"), IptcField::CaptionWriter),
            field(QStringLiteral("Headline"), IptcField::Headline),
            field(QStringLiteral("Special Instructions"), IptcField::SpecialInstructions),
            field(QStringLiteral("By (Author)"), IptcField::Byline),
            field(QStringLiteral("By Title (Author's Position)"), IptcField::BylineTitle),
            field(QStringLiteral("Credit"), IptcField::Credit),
            field(QStringLiteral("Source"), IptcField::Source),
            field(QStringLiteral("Object Name (Title)"), IptcField::ObjectName),
            field(QStringLiteral("City"), IptcField::City),
            field(QStringLiteral("Province/State"), IptcField::ProvinceState),
            field(QStringLiteral("Country Name"), IptcField::CountryName),
            field(QStringLiteral("Original Transmission Reference (OTR)"),
                  IptcField::TransmissionReference),
            field(QStringLiteral("Copyright Notice"), IptcField::CopyrightNotice),
            field(QStringLiteral("Image URL"), IptcField::ImageUrl),
            value(QStringLiteral("Date Created"), IptcValue::DateCreated,
                  [](const ImageBox& b) { return generalDate(b.IptcDateCreated()); }),
            field(QStringLiteral("Image Notes"), IptcField::ImageNotes),
            field(QStringLiteral("Category"), IptcField::Category),
            value(QStringLiteral("Keywords"), IptcValue::Keywords,
                  [](const ImageBox& b) {
                      return joined(b.IptcKeywordCount(), [&b](int i) { return b.IptcKeyword(i); });
                  }),
            value(QStringLiteral("Supplemental Categories"), IptcValue::SupplementalCategories,
                  [](const ImageBox& b) {
                      return joined(b.IptcSupplementalCategoryCount(),
                                    [&b](int i) { return b.IptcSupplementalCategory(i); });
                  }),
            field(QStringLiteral("Edit Status"), IptcField::EditStatus),
            field(QStringLiteral("Fixture Identifier"), IptcField::FixtureIdentifier),
            value(QStringLiteral("Date Released"), IptcValue::DateReleased,
                  [](const ImageBox& b) { return generalDate(b.IptcDateReleased()); }),
            value(QStringLiteral("Time Released"), IptcValue::TimeReleased,
                  [](const ImageBox& b) { return generalTime(b.IptcTimeReleased()); }),
            field(QStringLiteral("Reference Service"), IptcField::ReferenceService),
            value(QStringLiteral("Reference Date"), IptcValue::ReferenceDate,
                  [](const ImageBox& b) { return generalDate(b.IptcReferenceDate()); }),
            field(QStringLiteral("Reference Number"), IptcField::ReferenceNumber),
            value(QStringLiteral("Time Created"), IptcValue::TimeCreated,
                  [](const ImageBox& b) { return generalTime(b.IptcTimeCreated()); }),
            field(QStringLiteral("Originating Program"), IptcField::OriginatingProgram),
            field(QStringLiteral("Program Version"), IptcField::ProgramVersion),
            field(QStringLiteral("Object Cycle"), IptcField::ObjectCycle),
            field(QStringLiteral("Sublocation"), IptcField::Sublocation),
            field(QStringLiteral("Country Code"), IptcField::CountryCode),
            field(QStringLiteral("Local Caption"), IptcField::LocalCaption),
        };
        for (int n = 1; n <= 20; ++n)
            t.push_back({QStringLiteral("Custom Field %1").arg(n),
                         [n](const ImageBox& b) { return b.IptcCustomField(n); },
                         [n](ImageBox::WebMetadata& keep) { keep.customFields << n; }});
        return t;
    }();
    return table;
}

} // namespace

const QStringList& fncCaptions() {
    static const QStringList captions = [] {
        QStringList list;
        for (const ExifCaption& c : kExifCaptions)
            list << kExif + QString::fromLatin1(c.label);
        for (const IptcCaption& c : iptcCaptions())
            list << kIptc + c.label;
        return list;
    }();
    return captions;
}

ImageBox::WebMetadata fncShownMetadata(const QStringList& captions) {
    ImageBox::WebMetadata shown;
    for (const ExifCaption& c : kExifCaptions)
        if (captions.contains(kExif + QString::fromLatin1(c.label)))
            shown.exifTags << QString::fromLatin1(c.tag);
    for (const IptcCaption& c : iptcCaptions())
        if (captions.contains(kIptc + c.label))
            c.keep(shown);
    return shown;
}

QString fncRetrieveTagValue(const QString& strTag, const ImageBox& ImageBox1) {
    if (strTag.startsWith(QLatin1String("EXIF")))
        return fncRetrieveEXIFTagValue(strTag, ImageBox1);
    if (strTag.startsWith(QLatin1String("IPTC")))
        return fncRetrieveIPTCTagValue(strTag, ImageBox1);
    return {};
}

QString fncRetrieveEXIFTagValue(const QString& strTag, const ImageBox& ImageBox1) {
    for (const ExifCaption& c : kExifCaptions)
        if (strTag == kExif + QString::fromLatin1(c.label))
            return modMetadata::fncExifReading(
                QString::fromLatin1(c.tag), ImageBox1.ExifValueByName(QString::fromLatin1(c.tag)));
    return {};
}

QString fncRetrieveIPTCTagValue(const QString& strTag, const ImageBox& ImageBox1) {
    if (!ImageBox1.HasImage() || !ImageBox1.HasIptc())
        return {};
    for (const IptcCaption& c : iptcCaptions())
        if (strTag == kIptc + c.label)
            return c.read(ImageBox1);
    return {};
}

bool fncLoadMetadataSource(const QString& path, ImageBox& ib) {
    ib.ColorFormat = 0;
    static const QStringList types{QStringLiteral("tiff"), QStringLiteral("tif"),
                                   QStringLiteral("jpeg"), QStringLiteral("jpg"),
                                   QStringLiteral("psd")};
    if (!types.contains(modFileSystem::fncGetFileExtension(path).toLower()))
        return false;
    // Metadata blocks sit in the file's first megabytes; a larger file is a damaged one here.
    constexpr qint64 kMaxBytes = qint64(1) << 30;
    QFile file(path);
    QString problem;
    uchar* mapped = nullptr;
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        problem = QStringLiteral("The file %1 cannot be opened.").arg(path);
    else if (file.size() > kMaxBytes)
        problem = QStringLiteral("The file %1 is too large to read.").arg(path);
    else if (file.size() > 0 && !(mapped = file.map(0, file.size())))
        problem = QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString());
    if (problem.isEmpty()) {
        // The photo itself is decoded by the album: mapped, the file is read only where its
        // metadata lies, not whole.
        const QByteArray bytes =
            QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size());
        QImage standIn(1, 1, QImage::Format_RGB32);
        standIn.fill(Qt::white);
        if (ib.LoadDecoded(path, bytes, standIn))
            return true;
        problem = ib.LastError().description;
    }
    modGlobalErrorHandling::subReportError(problem, 0, 3, QStringLiteral("fncLoadMetadataSource"));
    return false;
}

} // namespace albumcaptions
