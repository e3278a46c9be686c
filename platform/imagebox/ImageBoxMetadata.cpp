// The image box's EXIF and IPTC members over Exiv2.
#include "ImageBox.h"
#include "metadata/ExifPartNames.h"
#include "metadata/ImageMetadata.h"
#include "metadata/IptcStoredTimes.h"
#include "RegularFile.h"
#include "modTextCodec.h"

#include <QFile>
#include <array>
#include <optional>
#include <set>

namespace {

// Groups of the primary image's attributes, in the order a new attribute's tag name is looked up.
constexpr std::array<const char*, 4> kExifGroups = {"Photo", "Image", "GPSInfo", "Iop"};

bool isPrimaryGroup(const std::string& group) {
    return std::find(kExifGroups.begin(), kExifGroups.end(), group) != kExifGroups.end();
}

QString hexBytes(const Exiv2::Value& value) {
    std::vector<Exiv2::byte> bytes(std::size_t(value.size()));
    if (!bytes.empty())
        value.copy(bytes.data(), Exiv2::invalidByteOrder);
    QStringList parts;
    parts.reserve(qsizetype(bytes.size()));
    for (const auto b : bytes)
        parts.append(QStringLiteral("%1").arg(int(b), 2, 16, QLatin1Char('0')).toUpper());
    return parts.join(QLatin1Char(','));
}

QString textOf(const Exiv2::Exifdatum& datum) {
    const Exiv2::Value& value = datum.value();
    if (datum.key() == "Exif.Photo.UserComment") {
        if (const auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&value))
            return QString::fromStdString(comment->comment()).trimmed();
    }
    switch (value.typeId()) {
    case Exiv2::asciiString: {
        std::string text = value.toString();
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        return QString::fromUtf8(text.c_str());
    }
    case Exiv2::undefined:
        return hexBytes(value);
    default:
        return QString::fromStdString(value.toString());
    }
}

// IPTC-IIM datasets of record 2 (application record).
int datasetOf(IptcField field) {
    switch (field) {
    case IptcField::Caption:
        return 120;
    case IptcField::CaptionWriter:
        return 122;
    case IptcField::Headline:
        return 105;
    case IptcField::SpecialInstructions:
        return 40;
    case IptcField::Category:
        return 15;
    case IptcField::Byline:
        return 80;
    case IptcField::BylineTitle:
        return 85;
    case IptcField::Credit:
        return 110;
    case IptcField::Source:
        return 115;
    case IptcField::ObjectName:
        return 5;
    case IptcField::City:
        return 90;
    case IptcField::ProvinceState:
        return 95;
    case IptcField::CountryName:
        return 101;
    case IptcField::TransmissionReference:
        return 103;
    case IptcField::CopyrightNotice:
        return 116;
    case IptcField::EditStatus:
        return 7;
    case IptcField::FixtureIdentifier:
        return 22;
    case IptcField::ReferenceService:
        return 45;
    case IptcField::ReferenceNumber:
        return 50;
    case IptcField::OriginatingProgram:
        return 65;
    case IptcField::ProgramVersion:
        return 70;
    case IptcField::ObjectCycle:
        return 75;
    case IptcField::Sublocation:
        return 92;
    case IptcField::CountryCode:
        return 100;
    case IptcField::ImageUrl:
    case IptcField::LocalCaption:
    case IptcField::ImageNotes:
        return 0; // no IIM dataset: kept in XMP
    }
    return 0;
}

const char* xmpNameOf(IptcField field) {
    switch (field) {
    case IptcField::ImageUrl:
        return "ImageUrl";
    case IptcField::LocalCaption:
        return "LocalCaption";
    case IptcField::ImageNotes:
        return "ImageNotes";
    default:
        return nullptr;
    }
}

constexpr int kKeywords = 25;
constexpr int kSupplementalCategories = 20;
constexpr int kUrgency = 10;
constexpr int kDateCreated = 55;
constexpr int kDateReleased = 30;
constexpr int kReferenceDate = 47;
constexpr int kTimeCreated = 60;
constexpr int kTimeReleased = 35;

int datasetOf(IptcValue value) {
    switch (value) {
    case IptcValue::Keywords:
        return kKeywords;
    case IptcValue::SupplementalCategories:
        return kSupplementalCategories;
    case IptcValue::DateCreated:
        return kDateCreated;
    case IptcValue::TimeCreated:
        return kTimeCreated;
    case IptcValue::DateReleased:
        return kDateReleased;
    case IptcValue::TimeReleased:
        return kTimeReleased;
    case IptcValue::ReferenceDate:
        return kReferenceDate;
    }
    return 0;
}

Exiv2::IptcKey keyOf(int dataset) {
    return Exiv2::IptcKey(uint16_t(dataset), Exiv2::IptcDataSets::application2);
}

// IIM text is bytes: UTF-8 when it decodes as such, else Latin-1.
QString decodeIptcText(const std::string& bytes) {
    return modTextCodec::fncDecodeText(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

QStringList datasetTexts(const Exiv2::IptcData& iptc, int dataset) {
    QStringList texts;
    for (const auto& datum : iptc)
        if (datum.record() == Exiv2::IptcDataSets::application2 && datum.tag() == dataset)
            texts.append(decodeIptcText(datum.toString()));
    return texts;
}

void removeDataset(Exiv2::IptcData& iptc, int dataset) {
    for (auto it = iptc.begin(); it != iptc.end();) {
        if (it->record() == Exiv2::IptcDataSets::application2 && it->tag() == dataset)
            it = iptc.erase(it);
        else
            ++it;
    }
}

// Marks the record as UTF-8 when it holds text beyond ASCII.
void markUtf8(Exiv2::IptcData& iptc) {
    const Exiv2::IptcKey charset("Iptc.Envelope.CharacterSet");
    if (iptc.findKey(charset) == iptc.end())
        iptc[charset.key()] = std::string("\x1b%G");
}

void addText(Exiv2::IptcData& iptc, int dataset, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    Exiv2::StringValue value(bytes.toStdString());
    iptc.add(keyOf(dataset), &value);
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            markUtf8(iptc);
            break;
        }
    }
}

std::string customFieldKey(int number) {
    return std::string(imagemetadata::kXmpPrefix) + "CustomField" + std::to_string(number);
}

} // namespace

// ---- EXIF ------------------------------------------------------------------------------------

int ImageBox::ExifCount() const {
    int count = 0;
    for (const auto& datum : m_meta->exif)
        if (isPrimaryGroup(datum.groupName()))
            ++count;
    return count;
}

namespace {
const Exiv2::Exifdatum* nthPrimary(const Exiv2::ExifData& exif, int index) {
    if (index < 0)
        return nullptr;
    for (const auto& datum : exif) {
        if (!isPrimaryGroup(datum.groupName()))
            continue;
        if (index-- == 0)
            return &datum;
    }
    return nullptr;
}
} // namespace

QString ImageBox::ExifName(int index) const {
    const auto* datum = nthPrimary(m_meta->exif, index);
    return datum ? exifpartnames::programName(datum->tagName()) : QString();
}

QString ImageBox::ExifValue(int index) const {
    const auto* datum = nthPrimary(m_meta->exif, index);
    return datum ? textOf(*datum) : QString();
}

QString ImageBox::ExifValueByName(const QString& name) const {
    const std::string wanted = exifpartnames::libraryName(name);
    for (const auto& datum : m_meta->exif)
        if (isPrimaryGroup(datum.groupName()) && datum.tagName() == wanted)
            return textOf(datum);
    return {};
}

QList<ImageBox::ExifAttribute> ImageBox::ExifThumbnailAttributes() const {
    QList<ExifAttribute> attributes;
    if (m_meta->secondDirectoryIsPage)
        return attributes;
    for (const auto& datum : m_meta->exif)
        if (datum.groupName() == "Thumbnail")
            attributes.append({exifpartnames::programName(datum.tagName()), textOf(datum)});
    return attributes;
}

QDateTime ImageBox::ExifTextDate(const QString& text) const {
    // EXIF times carry no zone: read as a local time, one that fell into a daylight-saving gap
    // would be no time at all. They are held as UTC, which has no gaps, and shown as they read.
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 19 || trimmed.at(10) != QLatin1Char(' '))
        return {};
    QDate date = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy:MM:dd"));
    if (!date.isValid())
        date = QDate::fromString(trimmed.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(trimmed.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

QString ImageBox::ExifDateText(const QDateTime& dateTime) const {
    return dateTime.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

namespace {

const char* const kOrientationKey = "Exif.Image.Orientation";

// The XMP copy of the orientation says what the EXIF says (empty: none, the picture stands as
// stored), or readers would turn the photo two different ways.
void matchXmpOrientation(MetadataStore& metadata, const std::string& orientation) {
    const auto copy = metadata.xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
    if (copy == metadata.xmp.end())
        return;
    if (orientation.empty())
        metadata.xmp.erase(copy);
    else
        copy->setValue(orientation);
}

} // namespace

bool ImageBox::ExifSetTag(const QString& name, const QString& value) {
    imagemetadata::initialise();
    const std::string tag = exifpartnames::libraryName(name);
    std::unique_ptr<Exiv2::ExifKey> key;
    // An attribute the image already holds keeps its directory.
    for (const auto& datum : m_meta->exif) {
        if (isPrimaryGroup(datum.groupName()) && datum.tagName() == tag) {
            key = std::make_unique<Exiv2::ExifKey>(datum.key());
            break;
        }
    }
    for (const char* group : kExifGroups) {
        if (key)
            break;
        try {
            auto candidate =
                std::make_unique<Exiv2::ExifKey>(std::string("Exif.") + group + "." + tag);
            if (candidate->tagName() == tag)
                key = std::move(candidate);
        } catch (const std::exception&) {
        }
    }
    if (!key || tag.empty() || tag.rfind("0x", 0) == 0)
        return fail(ImageBoxErrorCode::InvalidArgument,
                    tr("\"%1\" is no EXIF attribute.").arg(name));

    try {
        std::unique_ptr<Exiv2::Value> newValue;
        if (key->key() == "Exif.Photo.UserComment") {
            bool ascii = true;
            for (const QChar c : value)
                ascii = ascii && c.unicode() < 0x80;
            newValue = std::make_unique<Exiv2::CommentValue>(
                (ascii ? "charset=Ascii " : "charset=Unicode ") + value.toStdString());
        } else {
            const Exiv2::TypeId type = key->defaultTypeId();
            newValue.reset(Exiv2::Value::create(type).release());
            int status = 0;
            if (type == Exiv2::undefined) {
                std::vector<Exiv2::byte> bytes;
                for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    bool ok = false;
                    const int b = part.trimmed().toInt(&ok, 16);
                    if (!ok || b < 0 || b > 255)
                        return fail(ImageBoxErrorCode::InvalidArgument,
                                    tr("\"%1\" is no valid value for %2.").arg(value, name));
                    bytes.push_back(Exiv2::byte(b));
                }
                status = newValue->read(bytes.data(), long(bytes.size()), Exiv2::littleEndian);
            } else {
                status = newValue->read(value.toStdString());
            }
            if (status != 0 || (type != Exiv2::asciiString && newValue->count() == 0))
                return fail(ImageBoxErrorCode::InvalidArgument,
                            tr("\"%1\" is no valid value for %2.").arg(value, name));
        }
        m_meta->exif[key->key()].setValue(newValue.get());
        if (key->key() == kOrientationKey)
            matchXmpOrientation(*m_meta, newValue->toString());
    } catch (const std::exception& e) {
        return fail(ImageBoxErrorCode::MetadataFailed,
                    tr("The EXIF attribute %1 could not be set: %2")
                        .arg(name, QString::fromUtf8(e.what())));
    }
    clearError();
    return true;
}

bool ImageBox::ExifDeleteTag(const QString& name) {
    const std::string tag = exifpartnames::libraryName(name);
    bool removed = false;
    for (auto it = m_meta->exif.begin(); it != m_meta->exif.end();) {
        if (isPrimaryGroup(it->groupName()) && it->tagName() == tag) {
            if (it->key() == kOrientationKey)
                matchXmpOrientation(*m_meta, {});
            it = m_meta->exif.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (!removed)
        return fail(ImageBoxErrorCode::InvalidArgument,
                    tr("The image holds no EXIF attribute \"%1\".").arg(name));
    clearError();
    return true;
}

void ImageBox::ExifClearAll() {
    // The orientation is how the photo stands, not a fact about it: without it a portrait stored
    // on its side reads as a landscape in every viewer.
    std::optional<Exiv2::Exifdatum> turn;
    const auto orientation = m_meta->exif.findKey(Exiv2::ExifKey(kOrientationKey));
    if (orientation != m_meta->exif.end() && orientation->count() > 0 && orientation->toLong() != 1)
        turn = *orientation;
    m_meta->exif.clear();
    if (turn)
        m_meta->exif.add(*turn);
}

void ImageBox::KeepMetadataForWeb(const WebMetadata& keep) {
    MetadataStore kept;
    kept.iccProfile = m_meta->iccProfile;

    std::set<std::string> tags;
    for (const QString& name : keep.exifTags)
        tags.insert(exifpartnames::libraryName(name));
    // The maker note's own directories and the thumbnail's (IFD1) are groups of their own, never
    // primary; a GPS attribute stays only when it is named.
    for (const auto& datum : m_meta->exif)
        if (isPrimaryGroup(datum.groupName()) && tags.count(datum.tagName()) != 0)
            kept.exif.add(datum);

    std::set<int> datasets;
    std::set<std::string> xmpKeys;
    for (const IptcField field : keep.iptcFields) {
        if (const char* xmpName = xmpNameOf(field))
            xmpKeys.insert(std::string(imagemetadata::kXmpPrefix) + xmpName);
        else
            datasets.insert(datasetOf(field));
    }
    for (const IptcValue value : keep.iptcValues)
        datasets.insert(datasetOf(value));
    for (const int number : keep.customFields)
        xmpKeys.insert(customFieldKey(number));
    for (const auto& datum : m_meta->iptc)
        if (datum.record() == Exiv2::IptcDataSets::application2 && datasets.count(datum.tag()) != 0)
            kept.iptc.add(datum);
    // The character set marker says how the kept texts are to be read.
    if (!kept.iptc.empty())
        for (const auto& datum : m_meta->iptc)
            if (datum.record() == Exiv2::IptcDataSets::envelope)
                kept.iptc.add(datum);
    for (const auto& datum : m_meta->xmp)
        if (xmpKeys.count(datum.key()) != 0)
            kept.xmp.add(datum);
    *m_meta = std::move(kept);
}

// ---- IPTC ------------------------------------------------------------------------------------

bool ImageBox::HasIptc() const {
    // The envelope alone (a character set marker) is no IPTC field.
    for (const auto& datum : m_meta->iptc)
        if (datum.record() == Exiv2::IptcDataSets::application2)
            return true;
    for (const auto& datum : m_meta->xmp)
        if (datum.key().rfind(imagemetadata::kXmpPrefix, 0) == 0)
            return true;
    return false;
}

QString ImageBox::IptcText(IptcField field) const {
    if (const char* xmpName = xmpNameOf(field)) {
        const auto it =
            m_meta->xmp.findKey(Exiv2::XmpKey(std::string(imagemetadata::kXmpPrefix) + xmpName));
        return it == m_meta->xmp.end() ? QString() : QString::fromStdString(it->toString());
    }
    const QStringList texts = datasetTexts(m_meta->iptc, datasetOf(field));
    return texts.isEmpty() ? QString() : texts.first();
}

void ImageBox::setIptcText(IptcField field, const QString& value) {
    imagemetadata::initialise();
    if (const char* xmpName = xmpNameOf(field)) {
        const std::string key = std::string(imagemetadata::kXmpPrefix) + xmpName;
        const auto it = m_meta->xmp.findKey(Exiv2::XmpKey(key));
        if (it != m_meta->xmp.end())
            m_meta->xmp.erase(it);
        if (!value.isEmpty())
            m_meta->xmp[key] = value.toStdString();
        return;
    }
    const int dataset = datasetOf(field);
    removeDataset(m_meta->iptc, dataset);
    if (!value.isEmpty())
        addText(m_meta->iptc, dataset, value);
}

QString ImageBox::IptcCustomField(int number) const {
    if (number < 1 || number > 20)
        return {};
    const auto it = m_meta->xmp.findKey(Exiv2::XmpKey(customFieldKey(number)));
    return it == m_meta->xmp.end() ? QString() : QString::fromStdString(it->toString());
}

void ImageBox::setIptcCustomField(int number, const QString& value) {
    if (number < 1 || number > 20)
        return;
    imagemetadata::initialise();
    const auto it = m_meta->xmp.findKey(Exiv2::XmpKey(customFieldKey(number)));
    if (it != m_meta->xmp.end())
        m_meta->xmp.erase(it);
    if (!value.isEmpty())
        m_meta->xmp[customFieldKey(number)] = value.toStdString();
}

namespace {

QDate readDate(const Exiv2::IptcData& iptc, int dataset) {
    const QStringList texts = datasetTexts(iptc, dataset);
    if (texts.isEmpty())
        return {};
    const QString text = texts.first().trimmed();
    QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    return date;
}

void writeDate(Exiv2::IptcData& iptc, int dataset, const QDate& date) {
    removeDataset(iptc, dataset);
    if (!date.isValid())
        return;
    Exiv2::DateValue value(date.year(), date.month(), date.day());
    iptc.add(keyOf(dataset), &value);
}

QTime readTime(const Exiv2::IptcData& iptc, int dataset) {
    const QStringList texts = datasetTexts(iptc, dataset);
    if (texts.isEmpty())
        return {};
    const QString text = texts.first().trimmed();
    QTime time = QTime::fromString(text.left(8), QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(text.left(6), QStringLiteral("HHmmss"));
    return time;
}

void writeTime(Exiv2::IptcData& iptc, int dataset, const QTime& time) {
    removeDataset(iptc, dataset);
    if (!time.isValid())
        return;
    // The time is typed without an offset from UTC and is stored without one: the library's
    // time value would add "+0000", and readers would take the time for UTC.
    Exiv2::StringValue value(time.toString(QStringLiteral("HHmmss")).toStdString());
    iptc.add(keyOf(dataset), &value);
}

} // namespace

QDate ImageBox::IptcDateCreated() const {
    return readDate(m_meta->iptc, kDateCreated);
}
void ImageBox::setIptcDateCreated(const QDate& date) {
    writeDate(m_meta->iptc, kDateCreated, date);
}
QDate ImageBox::IptcDateReleased() const {
    return readDate(m_meta->iptc, kDateReleased);
}
void ImageBox::setIptcDateReleased(const QDate& date) {
    writeDate(m_meta->iptc, kDateReleased, date);
}
QDate ImageBox::IptcReferenceDate() const {
    return readDate(m_meta->iptc, kReferenceDate);
}
void ImageBox::setIptcReferenceDate(const QDate& date) {
    writeDate(m_meta->iptc, kReferenceDate, date);
}
QTime ImageBox::IptcTimeCreated() const {
    return readTime(m_meta->iptc, kTimeCreated);
}
void ImageBox::setIptcTimeCreated(const QTime& time) {
    writeTime(m_meta->iptc, kTimeCreated, time);
}
QTime ImageBox::IptcTimeReleased() const {
    return readTime(m_meta->iptc, kTimeReleased);
}
void ImageBox::setIptcTimeReleased(const QTime& time) {
    writeTime(m_meta->iptc, kTimeReleased, time);
}

int ImageBox::IptcUrgency() const {
    const QStringList texts = datasetTexts(m_meta->iptc, kUrgency);
    return texts.isEmpty() ? 0 : texts.first().trimmed().toInt();
}

void ImageBox::setIptcUrgency(int urgency) {
    removeDataset(m_meta->iptc, kUrgency);
    if (urgency >= 1 && urgency <= 9)
        addText(m_meta->iptc, kUrgency, QString::number(urgency));
}

int ImageBox::IptcKeywordCount() const {
    return int(datasetTexts(m_meta->iptc, kKeywords).size());
}

QString ImageBox::IptcKeyword(int index) const {
    return datasetTexts(m_meta->iptc, kKeywords).value(index);
}

void ImageBox::IptcAddKeyword(const QString& keyword) {
    addText(m_meta->iptc, kKeywords, keyword);
}

void ImageBox::IptcClearKeywords() {
    removeDataset(m_meta->iptc, kKeywords);
}

int ImageBox::IptcSupplementalCategoryCount() const {
    return int(datasetTexts(m_meta->iptc, kSupplementalCategories).size());
}

QString ImageBox::IptcSupplementalCategory(int index) const {
    return datasetTexts(m_meta->iptc, kSupplementalCategories).value(index);
}

void ImageBox::IptcAddSupplementalCategory(const QString& category) {
    addText(m_meta->iptc, kSupplementalCategories, category);
}

void ImageBox::IptcClearSupplementalCategories() {
    removeDataset(m_meta->iptc, kSupplementalCategories);
}

void ImageBox::IptcClearAll() {
    m_meta->iptc.clear();
    for (auto it = m_meta->xmp.begin(); it != m_meta->xmp.end();) {
        if (it->key().rfind(imagemetadata::kXmpPrefix, 0) == 0)
            it = m_meta->xmp.erase(it);
        else
            ++it;
    }
}

bool ImageBox::IptcLoadFile(const QString& path) {
    constexpr qint64 kMaxRecord = 1 << 20;
    QFile file;
    QString why;
    if (!regularfile::open(file, path, &why))
        return fail(ImageBoxErrorCode::FileNotFound,
                    tr("The IPTC file %1 cannot be opened: %2").arg(path, why));
    if (file.size() > kMaxRecord)
        return fail(ImageBoxErrorCode::InvalidArgument,
                    tr("The IPTC file %1 is too large.").arg(path));
    const QByteArray bytes = file.readAll();
    Exiv2::IptcData loaded;
    // An empty file is a record without datasets.
    if ((!bytes.isEmpty() && std::uint8_t(bytes[0]) != 0x1C) ||
        Exiv2::IptcParser::decode(loaded, reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                  uint32_t(bytes.size())) != 0)
        return fail(ImageBoxErrorCode::InvalidArgument,
                    tr("The file %1 holds no valid IPTC record.").arg(path));
    iptcstoredtimes::keepAsStored(bytes, loaded);
    IptcClearAll();
    m_meta->iptc = loaded;
    clearError();
    return true;
}

bool ImageBox::IptcSaveFile(const QString& path) {
    const Exiv2::DataBuf record = Exiv2::IptcParser::encode(m_meta->iptc);
    const QByteArray bytes(reinterpret_cast<const char*>(record.pData_), qsizetype(record.size_));
    return writeFileAtomically(path, bytes);
}

std::shared_ptr<const MetadataStore> ImageBox::MetadataSnapshot() const {
    return std::make_shared<const MetadataStore>(*m_meta);
}

void ImageBox::setMetadataSnapshot(const MetadataStore& metadata) {
    *m_meta = metadata;
}

bool ImageBox::ReadMetadata(const QString& path) {
    constexpr qint64 kMaxFileBytes = qint64(1) << 30;
    QFile file;
    if (!regularfile::open(file, path) || file.size() > kMaxFileBytes)
        return fail(ImageBoxErrorCode::FileNotFound, tr("The file %1 cannot be read.").arg(path));
    const mappedfile::Contents contents = mappedfile::readWhole(file);
    MetadataStore read;
    imagemetadata::read(contents.bytes, read);
    if (contents.changedWhileRead())
        return fail(ImageBoxErrorCode::FileNotFound, mappedfile::changedMessage(path));
    *m_meta = std::move(read);
    clearError();
    return true;
}
