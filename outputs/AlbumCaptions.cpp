#include "AlbumCaptions.h"

#include "ImageBox.h"
#include "modFileSystem.h"
#include "modGlobalErrorHandling.h"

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

struct IptcCaption {
    QString label;
    Reader read;
};

Reader text(IptcField field) {
    return [field](const ImageBox& box) { return box.IptcText(field); };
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
            {QStringLiteral("Caption"), text(IptcField::Caption)},
            {QStringLiteral("Caption Writer"), text(IptcField::CaptionWriter)},
            {QStringLiteral("Headline"), text(IptcField::Headline)},
            {QStringLiteral("Special Instructions"), text(IptcField::SpecialInstructions)},
            {QStringLiteral("By (Author)"), text(IptcField::Byline)},
            {QStringLiteral("By Title (Author's Position)"), text(IptcField::BylineTitle)},
            {QStringLiteral("Credit"), text(IptcField::Credit)},
            {QStringLiteral("Source"), text(IptcField::Source)},
            {QStringLiteral("Object Name (Title)"), text(IptcField::ObjectName)},
            {QStringLiteral("City"), text(IptcField::City)},
            {QStringLiteral("Province/State"), text(IptcField::ProvinceState)},
            {QStringLiteral("Country Name"), text(IptcField::CountryName)},
            {QStringLiteral("Original Transmission Reference (OTR)"),
             text(IptcField::TransmissionReference)},
            {QStringLiteral("Copyright Notice"), text(IptcField::CopyrightNotice)},
            {QStringLiteral("Image URL"), text(IptcField::ImageUrl)},
            {QStringLiteral("Date Created"),
             [](const ImageBox& b) { return generalDate(b.IptcDateCreated()); }},
            {QStringLiteral("Image Notes"), text(IptcField::ImageNotes)},
            {QStringLiteral("Category"), text(IptcField::Category)},
            {QStringLiteral("Keywords"),
             [](const ImageBox& b) {
                 return joined(b.IptcKeywordCount(), [&b](int i) { return b.IptcKeyword(i); });
             }},
            {QStringLiteral("Supplemental Categories"),
             [](const ImageBox& b) {
                 return joined(b.IptcSupplementalCategoryCount(),
                               [&b](int i) { return b.IptcSupplementalCategory(i); });
             }},
            {QStringLiteral("Edit Status"), text(IptcField::EditStatus)},
            {QStringLiteral("Fixture Identifier"), text(IptcField::FixtureIdentifier)},
            {QStringLiteral("Date Released"),
             [](const ImageBox& b) { return generalDate(b.IptcDateReleased()); }},
            {QStringLiteral("Time Released"),
             [](const ImageBox& b) { return generalTime(b.IptcTimeReleased()); }},
            {QStringLiteral("Reference Service"), text(IptcField::ReferenceService)},
            {QStringLiteral("Reference Date"),
             [](const ImageBox& b) { return generalDate(b.IptcReferenceDate()); }},
            {QStringLiteral("Reference Number"), text(IptcField::ReferenceNumber)},
            {QStringLiteral("Time Created"),
             [](const ImageBox& b) { return generalTime(b.IptcTimeCreated()); }},
            {QStringLiteral("Originating Program"), text(IptcField::OriginatingProgram)},
            {QStringLiteral("Program Version"), text(IptcField::ProgramVersion)},
            {QStringLiteral("Object Cycle"), text(IptcField::ObjectCycle)},
            {QStringLiteral("Sublocation"), text(IptcField::Sublocation)},
            {QStringLiteral("Country Code"), text(IptcField::CountryCode)},
            {QStringLiteral("Local Caption"), text(IptcField::LocalCaption)},
        };
        for (int n = 1; n <= 20; ++n)
            t.push_back({QStringLiteral("Custom Field %1").arg(n),
                         [n](const ImageBox& b) { return b.IptcCustomField(n); }});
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
            return ImageBox1.ExifValueByName(QString::fromLatin1(c.tag));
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
