#include "ImageMetadata.h"

#include "EmbeddedProfile.h"
#include "ExifEntries.h"
#include "ExifPartNames.h"
#include "ImageOrientation.h"
#include "ImageResources.h"
#include "IptcStoredTimes.h"
#include "JpegCodec.h"
#include "JpegDecompress.h"
#include "JpegSegments.h"
#include "PngExifChunk.h"
#include "PsdColourProfile.h"
#include "PsdResources.h"
#include "XmpSplit.h"
#include "XmpToolkitLock.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <set>
#include <unordered_set>

namespace imagemetadata {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

// IFD0 tags that describe the layout of a file's own pixels: they belong to the file being
// written, never to the metadata carried over from another file.
bool isStructureTagName(const std::string& name) {
    static const std::set<std::string> structure = {"ImageWidth",
                                                    "ImageLength",
                                                    "BitsPerSample",
                                                    "Compression",
                                                    "PhotometricInterpretation",
                                                    "FillOrder",
                                                    "StripOffsets",
                                                    "SamplesPerPixel",
                                                    "RowsPerStrip",
                                                    "StripByteCounts",
                                                    "PlanarConfiguration",
                                                    "Predictor",
                                                    "ColorMap",
                                                    "TileWidth",
                                                    "TileLength",
                                                    "TileOffsets",
                                                    "TileByteCounts",
                                                    "ExtraSamples",
                                                    "SampleFormat",
                                                    "JPEGTables",
                                                    "T4Options",
                                                    "T6Options",
                                                    "SubIFDs",
                                                    "NewSubfileType",
                                                    "SubfileType",
                                                    "JPEGInterchangeFormat",
                                                    "JPEGInterchangeFormatLength",
                                                    "YCbCrSubSampling"};
    return structure.count(name) > 0;
}

bool isImageStructureTag(const Exiv2::Exifdatum& datum) {
    return datum.groupName() == "Image" && isStructureTagName(datum.tagName());
}

// The thumbnail directory's entries that say nothing of the thumbnail's picture (when it was
// taken or changed, the camera), which a new thumbnail keeps.
Exiv2::ExifData thumbnailDirectoryNotes(const Exiv2::ExifData& exif) {
    Exiv2::ExifData notes;
    for (const auto& datum : exif) {
        const std::string name = datum.tagName();
        if (datum.groupName() == "Thumbnail" && !isStructureTagName(name) &&
            name != "XResolution" && name != "YResolution" && name != "ResolutionUnit")
            notes.add(datum);
    }
    return notes;
}

// The layers an image editor keeps in a TIFF's main directory (ImageSourceData, tag 0x935C), often
// hundreds of kilobytes, which mean nothing beside other pixels or in another format.
bool isImageSourceData(const Exiv2::Exifdatum& datum) {
    constexpr std::uint16_t kImageSourceData = 0x935C;
    return datum.groupName() == "Image" && datum.tag() == kImageSourceData;
}

QString layersNamed() {
    return tr("The image editor's layers (ImageSourceData, tag 0x935C) were left out: they "
              "describe the file's own pixels.");
}

// The orientation tag's value; 0 when there is none.
int orientationOf(const Exiv2::ExifData& exif) {
    const auto tag = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    return tag == exif.end() || tag->count() < 1 ? 0 : int(tag->toLong());
}

// Says the pixels stand upright, where the metadata says anything about it; a tag the loader did
// not turn the pixels by still describes them, and stays.
void markUpright(Exiv2::ExifData& exif, Exiv2::XmpData& xmp, int unturnedOrientation) {
    if (unturnedOrientation != 0 && orientationOf(exif) == unturnedOrientation)
        return;
    if (exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end())
        exif["Exif.Image.Orientation"] = std::uint16_t(1);
    if (xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) != xmp.end())
        xmp["Xmp.tiff.Orientation"] = "1";
}

// A new file's EXIF says what its format requires: a JPEG's main directory its resolution and
// chroma siting, which a photo from a TIFF or a scanner may lack; a TIFF nothing about compressed
// data or the interoperability of camera JPEGs, which the camera's file described and a TIFF
// forbids.
// An EXIF resolution; 72 dots per inch unless something states another.
struct Resolution {
    Exiv2::URational x{72, 1};
    Exiv2::URational y{72, 1};
    std::uint16_t unit = 2; // inches
};

// The resolution a JFIF density states (units 1 per inch, 2 per centimetre); the default for a
// density that gives only the pixels' aspect.
Resolution resolutionOfJfif(const QByteArray& density) {
    Resolution stated;
    if (density.size() != 5)
        return stated;
    const auto byte = [&density](int at) { return std::uint32_t(std::uint8_t(density[at])); };
    const int units = density[0];
    const std::uint32_t x = byte(1) << 8 | byte(2);
    const std::uint32_t y = byte(3) << 8 | byte(4);
    if ((units == 1 || units == 2) && x > 0 && y > 0) {
        stated.x = {x, 1};
        stated.y = {y, 1};
        stated.unit = units == 1 ? 2 : 3;
    }
    return stated;
}

// Gives the keys of what it added of its own, which give way first where the block is full.
std::set<std::string> fitToFormat(Exiv2::ExifData& exif, bool jpeg, bool tiff,
                                  const QByteArray& jfifDensity) {
    std::set<std::string> added;
    if (exif.empty())
        return added;
    if (tiff) {
        static const std::set<std::string> jpegOnly = {
            "Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension",
            "Exif.Photo.ComponentsConfiguration", "Exif.Photo.CompressedBitsPerPixel",
            "Exif.Photo.InteroperabilityTag"};
        for (auto datum = exif.begin(); datum != exif.end();)
            datum = jpegOnly.count(datum->key()) > 0 || datum->groupName() == "Iop"
                        ? exif.erase(datum)
                        : std::next(datum);
    }
    // A TIFF's colour profile is a tag of its directory; other formats carry it in their own way,
    // below, not as a copy inside the EXIF.
    if (!tiff) {
        const auto profile = exif.findKey(Exiv2::ExifKey("Exif.Image.InterColorProfile"));
        if (profile != exif.end())
            exif.erase(profile);
    }
    if (!jpeg)
        return added;
    const auto missing = [&exif, &added](const char* key) {
        const bool absent = exif.findKey(Exiv2::ExifKey(key)) == exif.end();
        if (absent)
            added.insert(key);
        return absent;
    };
    // A resolution the EXIF must carry and did not is the one the photo's JFIF header states,
    // so that readers which prefer the EXIF do not find a 72 dpi the photo never had.
    if (missing("Exif.Image.XResolution") && missing("Exif.Image.YResolution") &&
        missing("Exif.Image.ResolutionUnit")) {
        const Resolution stated = resolutionOfJfif(jfifDensity);
        exif["Exif.Image.XResolution"] = stated.x;
        exif["Exif.Image.YResolution"] = stated.y;
        exif["Exif.Image.ResolutionUnit"] = stated.unit;
    }
    if (missing("Exif.Image.XResolution"))
        exif["Exif.Image.XResolution"] = Exiv2::URational(72, 1);
    if (missing("Exif.Image.YResolution"))
        exif["Exif.Image.YResolution"] = Exiv2::URational(72, 1);
    if (missing("Exif.Image.ResolutionUnit"))
        exif["Exif.Image.ResolutionUnit"] = std::uint16_t(2); // inches
    if (missing("Exif.Image.YCbCrPositioning"))
        exif["Exif.Image.YCbCrPositioning"] = std::uint16_t(1); // centred, as JPEG samples
    return added;
}

// The thumbnail's directory must say its resolution: the picture's own, else 72 dots per inch.
Resolution thumbnailResolution(const Exiv2::ExifData& exif) {
    Resolution resolution;
    const auto rational = [&exif](const char* key, Exiv2::URational& into) {
        const auto datum = exif.findKey(Exiv2::ExifKey(key));
        if (datum == exif.end() || datum->count() < 1)
            return;
        const Exiv2::Rational value = datum->toRational();
        if (value.first > 0 && value.second > 0)
            into = {std::uint32_t(value.first), std::uint32_t(value.second)};
    };
    rational("Exif.Image.XResolution", resolution.x);
    rational("Exif.Image.YResolution", resolution.y);
    const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    if (unit != exif.end() && unit->count() > 0 && unit->toLong() >= 1 && unit->toLong() <= 3)
        resolution.unit = std::uint16_t(unit->toLong());
    return resolution;
}

// The keys of the EXIF that the written block lacks. A maker note holds thousands of entries: the
// keys written are collected once, never searched entry by entry.
std::set<std::string> missingFrom(const Exiv2::ExifData& written, const Exiv2::ExifData& exif) {
    std::unordered_set<std::string> writtenKeys;
    writtenKeys.reserve(written.count());
    for (const auto& datum : written)
        writtenKeys.insert(datum.key());
    std::set<std::string> missing;
    for (const auto& datum : exif)
        if (std::string key = datum.key(); writtenKeys.count(key) == 0)
            missing.insert(std::move(key));
    return missing;
}

// The keys of the EXIF that do not come back from the library's encoding of it.
std::set<std::string> missingAfterEncoding(const Exiv2::ExifData& exif) {
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    Exiv2::ExifData written;
    if (!blob.empty())
        Exiv2::ExifParser::decode(written, blob.data(), std::uint32_t(blob.size()));
    return missingFrom(written, exif);
}

// Whether the block surely fits one JPEG segment: an upper bound of its encoded size says so for
// most blocks, which are far smaller, without a trial.
bool surelyFitsOneSegment(const Exiv2::ExifData& exif) {
    constexpr long kSurelyFits = 60000;
    long bound = 1024;
    for (const auto& datum : exif)
        bound += 12 + datum.size() + datum.sizeDataArea();
    return bound < kSurelyFits;
}

// The attributes the library would leave out to fit the EXIF into one JPEG segment.
QStringList droppedInOneSegment(const Exiv2::ExifData& exif) {
    constexpr long kLarge = 4096;
    if (surelyFitsOneSegment(exif))
        return {};
    const std::set<std::string> missing = missingAfterEncoding(exif);
    if (missing.empty())
        return {};
    // What the library leaves out of any block, whatever its size (entries it derives itself),
    // shows in the block without its large values, which surely fits; the rest is lost to size.
    Exiv2::ExifData small;
    for (const auto& datum : exif)
        if (datum.size() + datum.sizeDataArea() <= kLarge && datum.groupName() != "Thumbnail")
            small.add(datum);
    const std::set<std::string> always = missingAfterEncoding(small);
    QStringList lost;
    for (const std::string& key : missing)
        if (always.count(key) == 0)
            lost << QString::fromStdString(key);
    return lost;
}

// Why the library's writing of the block cannot keep its maker note under the Make the block
// names, or empty. The library lays a maker note out as the maker that Make names does, and leaves
// out without a word one written under another maker's name (a template that changes Make). Tried
// on Make, Model and the maker note alone: quick, and never too large for a segment, so that a
// loss here is the name's and not the size's. Asked only when Make changed: what the library
// cannot write back under the photo's own Make is no fault of the name.
QString makerNoteLostToMake(const Exiv2::ExifData& exif) {
    Exiv2::ExifData makerNote;
    for (const auto& datum : exif)
        if (exifentries::belongsToMakerNote(datum))
            makerNote.add(datum);
    if (makerNote.empty())
        return {};
    for (const char* key : {"Exif.Image.Make", "Exif.Image.Model"}) {
        const auto datum = exif.findKey(Exiv2::ExifKey(key));
        if (datum != exif.end())
            makerNote.add(*datum);
    }
    const std::set<std::string> missing = missingAfterEncoding(makerNote);
    QStringList groups;
    for (const auto& datum : makerNote) {
        const QString group = QString::fromStdString(datum.groupName());
        if (exifentries::isReadFromMakerNote(datum) && missing.count(datum.key()) > 0 &&
            !groups.contains(group))
            groups << group;
    }
    if (groups.isEmpty())
        return {};
    const auto make = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
    const QString maker =
        make == exif.end() ? QString() : QString::fromStdString(make->toString()).trimmed();
    if (maker.isEmpty())
        return tr("The camera's maker note cannot be kept without a maker's name in Make: it "
                  "would be lost.");
    return tr("The camera's maker note cannot be kept under another maker's name: written with "
              "Make \"%1\", it would be lost.")
        .arg(maker);
}

// `lost` in words.
QString tooLargeForJpeg(const QStringList& lost) {
    if (lost.isEmpty())
        return {};
    return tr("The EXIF data is larger than a JPEG file holds (64 KB); %1 would be lost.")
        .arg(exifpartnames::joinedWords(lost));
}

// The keys in words, each part once.
QStringList wordsOfKeys(const QStringList& keys, exifpartnames::TagNames names) {
    QStringList words;
    for (const QString& key : keys)
        if (const QString word = exifpartnames::keyWords(key.toStdString(), names);
            !words.contains(word))
            words << word;
    return words;
}

// Why the library's writing would lose entries of the block, or empty: a maker note under another
// maker's name, or a JPEG's block larger than its one segment of 64 KB, which the library fits by
// leaving out its largest tags (a long user comment, a maker note) without a word. The thumbnail
// of a fresh encode goes first; the user's own attributes are never left out.
QString whyEntriesWouldBeLost(Exiv2::ExifData& exif, bool jpeg, bool fresh, bool makeChanged,
                              exifpartnames::TagNames names) {
    if (QString lost = makeChanged ? makerNoteLostToMake(exif) : QString(); !lost.isEmpty())
        return lost;
    if (!jpeg)
        return {};
    QStringList lost = droppedInOneSegment(exif);
    if (!lost.isEmpty() && fresh) {
        Exiv2::ExifThumb(exif).erase();
        lost = droppedInOneSegment(exif);
    }
    return tooLargeForJpeg(wordsOfKeys(lost, names));
}

// Whether the EXIF holds maker-note directories the library read.
bool holdsParsedMakerNote(const Exiv2::ExifData& exif) {
    return std::any_of(exif.begin(), exif.end(), exifentries::isReadFromMakerNote);
}

// Make as a text, without the closing zeros and blanks.
std::string makeText(const Exiv2::ExifData& exif) {
    const auto make = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
    std::string text = make == exif.end() ? std::string() : make->toString();
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The largest values of the block, largest first, that would have to go for the rest to fit the
// JPEG segment, in words; the camera's maker note counts as one value.
QStringList largestBeyondSegment(const Exiv2::ExifData& exif, long over,
                                 exifpartnames::TagNames names) {
    std::vector<std::pair<long, std::string>> sizes;
    long makerNote = 0;
    for (const auto& datum : exif) {
        if (exifentries::belongsToMakerNote(datum))
            makerNote += datum.size();
        else
            sizes.push_back({datum.size() + datum.sizeDataArea(), datum.key()});
    }
    if (makerNote > 0)
        sizes.push_back({makerNote, "Exif.Photo.MakerNote"});
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    QStringList keys;
    for (const auto& [size, key] : sizes) {
        if (over <= 0)
            break;
        keys << QString::fromStdString(key);
        over -= size;
    }
    return wordsOfKeys(keys, names);
}

// The EXIF block our own writer lays out for a JPEG or a PNG, or why it cannot be written.
struct OwnBlock {
    QByteArray block;
    QString error;
    QStringList missed;     // what of the EXIF the block does not hold, in words
    QStringList ownLeftOut; // what the program would have added and left out for room, in words
};

// A smaller JPEG of the thumbnail: half its size, at a lower quality; empty when it cannot be made
// or would be no smaller.
QByteArray smallerThumbnail(const QByteArray& thumbnail) {
    const DecodedImage decoded = jpegcodec::decode(thumbnail);
    if (!decoded.ok() || decoded.image.width() < 16 || decoded.image.height() < 16)
        return {};
    QString error;
    const QByteArray smaller =
        jpegcodec::encode(decoded.image.scaled(decoded.image.size() / 2, Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation),
                          {60, false, decoded.bitsPerPixel == 8}, &error);
    return smaller.size() < thumbnail.size() ? smaller : QByteArray();
}

// What the program adds of its own to the main directory (`added`, and a Software that is not the
// one the photo stored) left out of the contents, the photo's own Software put back: it gives way
// before anything of the camera's where the block is full. What was left out, in words.
QStringList leaveOutOwnEntries(exifblock::Contents& contents, const std::set<std::string>& added,
                               exifpartnames::TagNames names) {
    constexpr quint16 kSoftware = 0x0131;
    std::optional<exifblock::Entry> storedSoftware;
    if (const auto stored = exifblock::read(contents.source))
        for (const exifblock::Entry& entry :
             stored->directories[std::size_t(exifblock::Directory::Image)])
            if (entry.tag == kSoftware)
                storedSoftware = entry;
    std::set<quint16> own;
    for (const std::string& key : added)
        own.insert(Exiv2::ExifKey(key).tag());
    auto& image = contents.directories[std::size_t(exifblock::Directory::Image)];
    QStringList leftOut;
    for (qsizetype i = 0; i < image.size();) {
        const exifblock::Entry entry = image[i];
        const bool ownSoftware = entry.tag == kSoftware && entry != storedSoftware;
        if (own.count(entry.tag) == 0 && !ownSoftware) {
            ++i;
            continue;
        }
        leftOut << exifpartnames::valueWords("Image", Exiv2::ExifKey(entry.tag, "Image").tagName(),
                                             names);
        if (ownSoftware && storedSoftware) {
            image[i++] = *storedSoftware;
        } else {
            image.removeAt(i);
        }
    }
    return leftOut;
}

// The EXIF of a JPEG or a PNG laid out by our own writer: the bytes of the block the photo stored
// outside its standard structure where they were, the camera's maker note among them where the
// camera put it (the library's rewrite of a note it parses changes values), when `keepMakerNote`.
// Nothing where the library writes the block: a maker note it parsed from a file whose block was
// not kept (a TIFF's). Where a JPEG's block would not fit its segment, a new encode's thumbnail is
// made smaller, then what the program added of its own (`added`, Software) is left out, then the
// thumbnail; what is left out is named.
std::optional<OwnBlock> ownBlock(Exiv2::ExifData& exif, const QByteArray& source,
                                 bool keepMakerNote, bool jpeg, bool fresh, Exiv2::ByteOrder order,
                                 const std::set<std::string>& added,
                                 exifpartnames::TagNames names) {
    if (holdsParsedMakerNote(exif))
        return std::nullopt;
    exifblock::Contents contents = exifentries::contentsOf(exif, order, source, keepMakerNote);
    OwnBlock own;
    own.block = exifblock::write(contents, &own.error);
    if (!own.error.isEmpty())
        return own;
    if (contents.makerNote.size > 0)
        if (own.error = exifentries::makerNoteLostToMake(contents.source, own.block);
            !own.error.isEmpty())
            return own;
    constexpr qsizetype kMaxJpegBlock = 0xFFFF - 2 - 6; // a segment, less its signature
    const auto overflows = [&] { return jpeg && own.block.size() > kMaxJpegBlock; };
    const auto rewrite = [&] {
        own.block = exifblock::write(contents, &own.error);
        return own.error.isEmpty();
    };
    while (overflows() && fresh && !contents.thumbnail.isEmpty()) {
        const QByteArray smaller = smallerThumbnail(contents.thumbnail);
        if (smaller.isEmpty())
            break;
        contents.thumbnail = smaller;
        if (!rewrite())
            return own;
    }
    if (overflows() && fresh) {
        own.ownLeftOut = leaveOutOwnEntries(contents, added, names);
        if (!own.ownLeftOut.isEmpty() && !rewrite())
            return own;
    }
    bool thumbnailDropped = false;
    if (overflows() && fresh && !contents.thumbnail.isEmpty()) {
        contents.thumbnail.clear();
        contents.directories[std::size_t(exifblock::Directory::Thumbnail)].clear();
        Exiv2::ExifThumb(exif).erase();
        thumbnailDropped = true;
        if (!rewrite())
            return own;
    }
    if (!overflows()) {
        own.missed = exifentries::missedIn(own.block, exif, names);
        if (thumbnailDropped)
            own.missed.prepend(exifpartnames::directoryWords("Thumbnail"));
        return own;
    }
    own.error =
        tooLargeForJpeg(largestBeyondSegment(exif, long(own.block.size() - kMaxJpegBlock), names));
    own.block.clear();
    return own;
}

// What of the maker note the library's writing of the block left out or changed, named, or
// empty. The written block is read back and compared value by value.
QString makerNoteLeftOut(const Exiv2::ExifData& meant, const Exiv2::ExifData& written) {
    std::map<std::string, const Exiv2::Exifdatum*> read;
    for (const auto& datum : written)
        if (exifentries::isReadFromMakerNote(datum))
            read.emplace(datum.key(), &datum);
    int lost = 0;
    for (const auto& datum : meant) {
        if (!exifentries::isReadFromMakerNote(datum))
            continue;
        const auto found = read.find(datum.key());
        if (found == read.end() || found->second->value().toString() != datum.value().toString())
            ++lost;
    }
    if (lost == 0)
        return {};
    return tr("The camera's maker note was saved without %1 of its values: the metadata library "
              "cannot write them back.")
        .arg(QString::number(lost));
}

// Whether the EXIF carries a thumbnail.
bool hasExifThumbnail(const MetadataStore& metadata) {
    // A thumbnail directory that points at a picture asks for a new one whether or not its old
    // picture can be read (one that runs a byte past its block, say): the new picture takes its
    // place, and the directory's other entries stay with it.
    if (!metadata.secondDirectoryIsPage &&
        metadata.exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.JPEGInterchangeFormat")) !=
            metadata.exif.end())
        return true;
    try {
        return Exiv2::ExifThumbC(metadata.exif).copy().size_ > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Whether the XMP says what the packet does, value by value.
bool sameXmp(const Exiv2::XmpData& xmp, const std::string& packet) {
    Exiv2::XmpData stored;
    const xmptoolkit::Lock toolkit;
    if (packet.empty() || Exiv2::XmpParser::decode(stored, packet) != 0 ||
        stored.count() != xmp.count())
        return false;
    return std::equal(xmp.begin(), xmp.end(), stored.begin(),
                      [](const Exiv2::Xmpdatum& a, const Exiv2::Xmpdatum& b) {
                          return a.key() == b.key() && a.typeId() == b.typeId() &&
                                 a.toString() == b.toString();
                      });
}

const char* const kHasExtendedXmp = "Xmp.xmpNote.HasExtendedXMP";

// A format without segments holds the whole packet: the continuation a JPEG kept apart joins the
// main packet, which then no longer points at it.
void mergeExtendedXmp(const MetadataStore& metadata, Exiv2::XmpData& xmp) {
    // Compared as text: a key of a namespace no packet has declared yet cannot even be made.
    const auto pointer = std::find_if(xmp.begin(), xmp.end(), [](const Exiv2::Xmpdatum& datum) {
        return datum.key() == kHasExtendedXmp;
    });
    if (pointer == xmp.end())
        return;
    const QByteArray packet = jpegsegments::assembledExtendedXmp(
        metadata.extendedXmp, QByteArray::fromStdString(pointer->toString()));
    Exiv2::XmpData extended;
    const xmptoolkit::Lock toolkit;
    if (packet.isEmpty() || Exiv2::XmpParser::decode(extended, packet.toStdString()) != 0)
        return;
    xmp.erase(pointer);
    for (const auto& datum : extended)
        if (xmp.findKey(Exiv2::XmpKey(datum.key())) == xmp.end())
            xmp.add(datum);
}

// Whether the encoded file holds shades of grey: a JPEG of one component, a grey PNG. Other files
// count as colour.
bool writtenInGrey(const QByteArray& file, int type) {
    if (type == Exiv2::ImageType::jpeg) {
        const jpegdecompress::Header header = jpegdecompress::readHeader(file);
        return header.ok && header.colours == jpegdecompress::StoredColours::Grey;
    }
    if (type == Exiv2::ImageType::png) {
        // The colour type of the header chunk, which every PNG starts with: 0 grey, 4 grey and
        // alpha.
        constexpr int kColourTypeAt = 8 + 8 + 9;
        return file.size() > kColourTypeAt &&
               (file[kColourTypeAt] == 0 || file[kColourTypeAt] == 4);
    }
    return false;
}

// A profile describes one colour model, named in its header; pixels written in another cannot use
// it. A header too short to name one is kept as it came.
bool profileFits(const QByteArray& profile, bool grey) {
    constexpr int kColourSpaceAt = 16;
    if (profile.size() < kColourSpaceAt + 4)
        return true;
    const QByteArray space = profile.mid(kColourSpaceAt, 4);
    return space == (grey ? QByteArrayLiteral("GRAY") : QByteArrayLiteral("RGB "));
}

std::unique_ptr<Exiv2::Image> openMemory(const QByteArray& file) {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(file.constData()),
                                           long(file.size()));
    return std::unique_ptr<Exiv2::Image>(image.release());
}

// The library's parse of a file's metadata, which parses its XMP packet.
void readMetadata(Exiv2::Image& image) {
    const xmptoolkit::Lock toolkit;
    image.readMetadata();
}

QByteArray bytesOf(const Exiv2::Value& value, Exiv2::ByteOrder order) {
    QByteArray bytes(qsizetype(value.size()), Qt::Uninitialized);
    value.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), order);
    return bytes;
}

// A TIFF's IPTC records: those of its IPTC tag, else those of its Photoshop resources tag, the
// order in which the library reads them.
QByteArray tiffIptcRecords(const Exiv2::Image& image) {
    const Exiv2::ExifData& exif = image.exifData();
    const auto naa = exif.findKey(Exiv2::ExifKey("Exif.Image.IPTCNAA"));
    if (naa != exif.end()) {
        const QByteArray records = bytesOf(naa->value(), image.byteOrder());
        Exiv2::IptcData decoded;
        if (Exiv2::IptcParser::decode(decoded,
                                      reinterpret_cast<const Exiv2::byte*>(records.constData()),
                                      std::uint32_t(records.size())) == 0)
            return records;
    }
    const auto resources = exif.findKey(Exiv2::ExifKey("Exif.Image.ImageResources"));
    return resources == exif.end() ? QByteArray()
                                   : iptcstoredtimes::recordsInResources(
                                         bytesOf(resources->value(), image.byteOrder()));
}

// The IPTC records as the file stores them, in the formats the box writes IPTC into.
QByteArray storedIptcRecords(const QByteArray& file, const Exiv2::Image& image) {
    switch (image.imageType()) {
    case Exiv2::ImageType::jpeg:
        return iptcstoredtimes::recordsInResources(jpegsegments::imageResources(file));
    case Exiv2::ImageType::psd:
        return iptcstoredtimes::recordsInResources(psdresources::blocks(file));
    case Exiv2::ImageType::tiff:
        return tiffIptcRecords(image);
    case Exiv2::ImageType::png: {
        // The library writes a resource block there; others may write the bare records.
        const QByteArray profile = pngexifchunk::rawProfile(file, "iptc");
        const QByteArray records = iptcstoredtimes::recordsInResources(profile);
        return records.isEmpty() ? profile : records;
    }
    default:
        return {};
    }
}

// The EXIF of a PNG's first EXIF chunk alone, given its block; left as it is when that cannot be
// read.
void firstChunkExif(const QByteArray& block, Exiv2::ExifData& exif) {
    Exiv2::ExifData first;
    if (!block.isEmpty() &&
        Exiv2::ExifParser::decode(first, reinterpret_cast<const Exiv2::byte*>(block.constData()),
                                  std::uint32_t(block.size())) != Exiv2::invalidByteOrder)
        exif = std::move(first);
}

} // namespace

void initialise() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(xmptoolkit::lockOrUnlock);
        try {
            Exiv2::XmpProperties::registerNs("urn:x-quillomar:iptc:1.0/", "quillomarIptc");
        } catch (const Exiv2::AnyError&) {
        }
        try {
            Exiv2::XmpProperties::registerNs(xmpsplit::kNoteNamespace, "xmpNote");
        } catch (const Exiv2::AnyError&) {
        }
    });
}

namespace {

// The colour profile of a JPEG, PNG or TIFF as the thumbnails read it, so that a photo is shown
// alike in both; empty for another kind of file and for one the thumbnails find none in, whose
// profile the metadata library reads.
QByteArray profileOfFile(const QByteArray& file) {
    // Views of literals, not a list: a photo read on a pool thread while the program ends must
    // not meet a destroyed static.
    static constexpr std::array<QByteArrayView, 4> kinds{
        QByteArrayView("\xFF\xD8", 2), QByteArrayView("\x89PNG\r\n\x1A\n", 8),
        QByteArrayView("II*\0", 4), QByteArrayView("MM\0*", 4)};
    if (std::none_of(kinds.begin(), kinds.end(),
                     [&file](QByteArrayView kind) { return file.startsWith(kind); }))
        return {};
    QBuffer buffer;
    buffer.setData(file);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return embeddedprofile::of(buffer);
}

// Whether the profile's own size field (its first four bytes) gives its length.
bool sizeFieldMatches(const QByteArray& profile) {
    return profile.size() >= 4 &&
           qFromBigEndian<quint32>(profile.constData()) == quint32(profile.size());
}

} // namespace

void read(const QByteArray& file, MetadataStore& into) {
    initialise();
    into.clear();
    try {
        const QByteArray profile = profileOfFile(file);
        QByteArray block = exifentries::storedBlock(file);
        const bool jpeg = jpegsegments::isJpeg(file);
        // A JPEG's maker note is read as one value: its entries, thousands in some notes, would
        // cost more than the photo's decode, and a save writes the note from its bytes.
        const bool noteAsOneValue = exifentries::holdsMakerNote(block) && jpeg;
        // A list of sub-images that leads to the camera settings is not followed: the settings
        // are read where the EXIF's own pointer leads, and the list goes (a save names it).
        const QByteArray withoutOddPointer =
            jpeg ? exifentries::withoutOddSubImagePointer(block) : QByteArray();
        const QByteArray& forLibrary = withoutOddPointer.isEmpty() ? block : withoutOddPointer;
        const bool ownHead = noteAsOneValue || !withoutOddPointer.isEmpty();
        // The library reads from these bytes in place: they live as long as it does.
        const QByteArray head =
            ownHead ? jpegsegments::withExifBlock(
                          jpegsegments::head(file),
                          noteAsOneValue ? exifentries::withMakeHidden(forLibrary) : forLibrary)
                    : QByteArray();
        // The metadata library refuses a JPEG whose profile's size field is not its length, and
        // every other field with it: it reads such a head without the profile.
        const bool profileRefused =
            !profile.isEmpty() && jpegsegments::isJpeg(file) && !sizeFieldMatches(profile);
        const QByteArray withoutProfile =
            profileRefused
                ? jpegsegments::withoutColourProfile(ownHead ? head : jpegsegments::head(file))
                : QByteArray();
        auto image = openMemory(profileRefused ? withoutProfile : ownHead ? head : file);
        if (!image)
            return;
        // The library refuses a whole PNG for one raw profile text it will not inflate (its
        // bound is smaller than ours, and a bomb passes both): it then reads the PNG without
        // them, and the EXIF comes from our own reading below.
        QByteArray withoutRawExif;
        try {
            readMetadata(*image);
        } catch (const Exiv2::AnyError&) {
            if (image->imageType() != Exiv2::ImageType::png)
                throw;
            withoutRawExif = pngexifchunk::withoutRawExif(file);
            image = openMemory(withoutRawExif);
            if (!image)
                return;
            readMetadata(*image);
        }
        // A TIFF's IPTC may lie in its EXIF, which then moves out of the image.
        const QByteArray storedIptc = storedIptcRecords(file, *image);
        into.exif = std::move(image->exifData());
        // The library reads every EXIF chunk of a PNG into one list, each row as often as the
        // chunks hold it; readers take the first chunk alone.
        if (image->imageType() == Exiv2::ImageType::png &&
            (pngexifchunk::exifChunkCount(file) > 1 || !withoutRawExif.isEmpty()))
            firstChunkExif(block, into.exif);
        if (noteAsOneValue)
            exifentries::restoreMake(into.exif, block);
        into.secondDirectoryIsPage = image->imageType() == Exiv2::ImageType::tiff;
        into.iptc = std::move(image->iptcData());
        into.xmp = image->xmpData();
        // The packet as read, not the library's encoding of what it parsed.
        image->writeXmpFromPacket(true);
        if (into.xmp.empty())
            into.unparsedXmp = image->xmpPacket();
        else
            into.storedXmp = image->xmpPacket();
        if (!profile.isEmpty()) {
            into.iccProfile = profile;
        } else if (image->iccProfileDefined()) {
            const Exiv2::DataBuf* icc = image->iccProfile();
            into.iccProfile = QByteArray(reinterpret_cast<const char*>(icc->pData_), icc->size_);
        }
        into.sourceMake = makeText(into.exif);
        if (const int stored = orientationOf(into.exif);
            stored != imageorientation::kUpright &&
            imageorientation::read(file) == imageorientation::kUpright)
            into.unturnedOrientation = stored;
        into.exifBlock = std::move(block);
        if (image->imageType() == Exiv2::ImageType::jpeg) {
            into.comments = jpegsegments::comments(file);
            into.extendedXmp = jpegsegments::extendedXmp(file);
            into.jfifDensity = jpegsegments::jfifDensity(file);
            into.trailer = jpegsegments::cameraTrailer(file);
            into.cameraHeap = jpegsegments::cameraHeap(file);
            into.imageResources = jpegsegments::imageResources(file);
        }
        iptcstoredtimes::keepAsStored(storedIptc, into.iptc);
    } catch (const std::exception&) {
        // A file whose metadata cannot be parsed still shows its pixels; it carries none.
        into.clear();
    }
}

bool canHoldMetadata(const QByteArray& file) {
    initialise();
    try {
        auto image = openMemory(file);
        if (!image)
            return false;
        const auto type = image->imageType();
        return type == Exiv2::ImageType::jpeg || type == Exiv2::ImageType::tiff ||
               type == Exiv2::ImageType::png || type == Exiv2::ImageType::psd;
    } catch (const std::exception&) {
        return false;
    }
}

bool hasThumbnail(const MetadataStore& metadata) {
    if (hasExifThumbnail(metadata))
        return true;
    const auto resources = imageresources::blocks(metadata.imageResources);
    return std::any_of(resources.begin(), resources.end(), [](const auto& resource) {
        return resource.id == imageresources::kThumbnail ||
               resource.id == imageresources::kOldThumbnail;
    });
}

QSize thumbnailSize(QSize imageSize) {
    return imageSize.scaled(QSize(160, 120), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

namespace {

// What the own block left out, in sentences.
QStringList ownBlockNotes(const OwnBlock& own, const QByteArray& sourceBlock,
                          exifpartnames::TagNames names) {
    QStringList notes;
    if (!own.missed.isEmpty())
        notes << tr("The EXIF was saved without %1: its block cannot hold them as they were "
                    "stored.")
                     .arg(exifpartnames::joinedWords(own.missed));
    if (!exifentries::withoutOddSubImagePointer(sourceBlock).isEmpty())
        notes << tr("The list of %1 (%2) pointed at the EXIF's own directories rather than at "
                    "pictures: it was left out, and what it pointed at kept where it belongs.")
                     .arg(exifpartnames::directoryWords("SubImage1"),
                          exifpartnames::valueWords("Image", "SubIFDs", names));
    if (!own.ownLeftOut.isEmpty())
        notes << tr("The program did not add its own %1: the EXIF block is full with the "
                    "camera's data.")
                     .arg(exifpartnames::joinedWords(own.ownLeftOut));
    return notes;
}

// The new JPEG `jpeg` with the image resources the photo came with (`stored`): the IPTC record
// the library wrote in the place of the stored one, its digest brought up to date, the thumbnail
// made anew (`thumbnail`) or left out, named in `notes`.
QByteArray withResourcesKept(const QByteArray& jpeg, const QByteArray& stored,
                             const QByteArray& thumbnail, QStringList& notes) {
    std::optional<QByteArray> iptc;
    for (const auto& resource : imageresources::blocks(jpegsegments::imageResources(jpeg)))
        if (resource.id == imageresources::kIptcRecord && !iptc)
            iptc = resource.data;
    const jpegdecompress::Header header = jpegdecompress::readHeader(thumbnail);
    const auto made = imageresources::forNewPicture(
        stored, iptc, header.ok ? thumbnail : QByteArray(), QSize(header.width, header.height));
    if (made.thumbnailLeftOut)
        notes << tr("The thumbnail of the image resources, which shows the picture as it was, was "
                    "left out.");
    return jpegsegments::withImageResources(jpeg, made.run);
}

// embed() on the whole file, or, with `scanAt` (where a JPEG's first scan starts), on its head
// alone, the rest being joined on unread once the head is written.
QByteArray embedInto(const QByteArray& file, qsizetype scanAt, const MetadataStore& metadata,
                     const FreshEncode* fresh, QString* error, QString* leftOut,
                     exifpartnames::TagNames names) {
    try {
        const QByteArray written =
            scanAt < 0 ? file : file.left(scanAt).append("\xFF\xD9", 2); // closed as a file ends
        const QByteArrayView scans =
            scanAt < 0 ? QByteArrayView() : QByteArrayView(file).sliced(scanAt);
        auto image = openMemory(written);
        if (!image || !canHoldMetadata(written)) {
            *error = tr("This file format cannot hold metadata.");
            return {};
        }
        readMetadata(*image);
        const bool tiff = image->imageType() == Exiv2::ImageType::tiff;

        const bool jpeg = image->imageType() == Exiv2::ImageType::jpeg;
        const bool png = image->imageType() == Exiv2::ImageType::png;
        // A JPEG's or PNG's block is ours to lay out from the block the file stored: a maker
        // note goes in from its bytes, and the library's reading of it is left behind.
        const QByteArray sourceBlock = jpeg || png ? metadata.exifBlock : QByteArray();
        const bool keepMakerNote = exifentries::carriesMakerNote(metadata.exif) &&
                                   exifentries::holdsMakerNote(sourceBlock);
        Exiv2::ExifData exif;
        // Sub-images a JPEG's or PNG's block holds stay where they were, and their pointer with
        // them.
        const auto subImagesKept = [&sourceBlock](const Exiv2::Exifdatum& datum) {
            return !sourceBlock.isEmpty() && datum.groupName() == "Image" &&
                   datum.tagName() == "SubIFDs";
        };
        bool layersLeftOut = false;
        for (const auto& datum : metadata.exif) {
            // An image editor's layers describe the pixels they came with, not those written.
            if (isImageSourceData(datum)) {
                layersLeftOut = true;
                continue;
            }
            if ((isImageStructureTag(datum) && !subImagesKept(datum)) ||
                (keepMakerNote && exifentries::belongsToMakerNote(datum)))
                continue;
            // A TIFF's second directory is a page of its own, not a thumbnail of the first.
            if (tiff && datum.groupName() != "Image" && datum.groupName() != "Photo" &&
                datum.groupName() != "GPSInfo" && datum.groupName() != "Iop" &&
                !exifentries::belongsToMakerNote(datum))
                continue;
            exif.add(datum);
        }
        // Other formats get the note as the library lays it out from its entries, which a JPEG's
        // source read as one value.
        if (!jpeg && !png && exifentries::carriesMakerNote(metadata.exif) &&
            !holdsParsedMakerNote(metadata.exif) && !metadata.exifBlock.isEmpty())
            for (const auto& datum : exifentries::makerNoteEntries(metadata.exifBlock))
                exif.add(datum);
        if (tiff) {
            // The file's own layout tags stay as the encoder wrote them.
            for (const auto& datum : image->exifData())
                if (isImageStructureTag(datum))
                    exif.add(datum);
        }
        Exiv2::XmpData xmp = metadata.xmp;
        const QByteArray profile =
            fresh && profileFits(metadata.iccProfile, writtenInGrey(file, image->imageType()))
                ? metadata.iccProfile
                : QByteArray();
        // What the photo is saved without, named.
        QStringList notes;
        std::set<std::string> added;
        if (fresh) {
            added = fitToFormat(exif, jpeg, tiff, metadata.jfifDensity);
            const QSize pixelSize = fresh->pixelSize;
            const auto x = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension"));
            if (x != exif.end())
                exif["Exif.Photo.PixelXDimension"] = std::uint32_t(pixelSize.width());
            const auto y = exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension"));
            if (y != exif.end())
                exif["Exif.Photo.PixelYDimension"] = std::uint32_t(pixelSize.height());
            if (!jpeg)
                mergeExtendedXmp(metadata, xmp);
            // The box's pixels stand upright whatever the source said.
            markUpright(exif, xmp, metadata.unturnedOrientation);
            // The old thumbnail shows the old picture: it is made anew from the pixels or goes.
            const Exiv2::ExifData thumbnailNotes = thumbnailDirectoryNotes(exif);
            const bool exifThumbnail = hasExifThumbnail(metadata);
            Exiv2::ExifThumb thumb(exif);
            thumb.erase();
            if (!tiff && !fresh->thumbnailJpeg.isEmpty() && exifThumbnail) {
                const Resolution resolution = thumbnailResolution(exif);
                thumb.setJpegThumbnail(
                    reinterpret_cast<const Exiv2::byte*>(fresh->thumbnailJpeg.constData()),
                    long(fresh->thumbnailJpeg.size()), resolution.x, resolution.y, resolution.unit);
                for (const auto& datum : thumbnailNotes)
                    if (exif.findKey(Exiv2::ExifKey(datum.key())) == exif.end())
                        exif.add(datum);
                // The new thumbnail stands upright, as the picture does.
                if (exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.Orientation")) != exif.end())
                    exif["Exif.Thumbnail.Orientation"] = std::uint16_t(1);
            } else if (!tiff && exifThumbnail) {
                notes << tr("The EXIF was saved without %1: it could not be made from the new "
                            "picture.")
                             .arg(exifpartnames::directoryWords("Thumbnail"));
            }
            if (!profile.isEmpty()) {
                Exiv2::DataBuf icc(reinterpret_cast<const Exiv2::byte*>(profile.constData()),
                                   long(profile.size()));
                image->setIccProfile(icc, false);
            }
        }
        // A file written back in place keeps its comments where they are; a fresh encode gets the
        // source's, all of them, below (the library would write only the first).
        const QList<QByteArray> comments = jpeg && fresh ? metadata.comments : QList<QByteArray>();
        // So does the continuation of the XMP packet; written back in place, the file keeps its
        // own.
        QList<QByteArray> extendedXmp = jpeg && fresh ? metadata.extendedXmp : QList<QByteArray>();
        // The library refuses to write a packet it cannot parse: it goes in as it was, below.
        QByteArray rawXmp = jpeg && metadata.xmp.empty()
                                ? QByteArray::fromStdString(metadata.unparsedXmp)
                                : QByteArray();
        // Nor does it write one larger than a segment, which a PNG or a TIFF may hold: it is split
        // as the XMP standard says, and goes in below.
        if (jpeg && fresh && xmpsplit::forJpeg(xmp)) {
            Exiv2::XmpData whole = xmp;
            mergeExtendedXmp(metadata, whole);
            if (const auto split = xmpsplit::forJpeg(whole)) {
                rawXmp = split->mainPacket;
                extendedXmp = split->extendedSegments;
                xmp.clear();
            }
        }
        // A packet that says what the file's said goes out as the file stored it: the library's
        // encoding would lay it out anew and rename namespaces it takes for misspelt.
        const bool packetAsStored =
            !xmp.empty() && sameXmp(xmp, metadata.storedXmp) && (!jpeg || !xmpsplit::forJpeg(xmp));
        const auto write = [&](const Exiv2::ExifData& written) {
            // Setting the packet parses it; writing the file encodes the XMP.
            const xmptoolkit::Lock toolkit;
            image->setExifData(written);
            image->setIptcData(metadata.iptc);
            if (packetAsStored) {
                image->setXmpPacket(metadata.storedXmp);
                image->writeXmpFromPacket(true);
            } else {
                image->setXmpData(xmp);
            }
            if (fresh)
                image->clearComment();
            image->writeMetadata();
        };
        std::optional<OwnBlock> own;
        if (jpeg || png)
            own = ownBlock(exif, sourceBlock, keepMakerNote, jpeg, fresh, image->byteOrder(), added,
                           names);
        if (own) {
            if (!own->error.isEmpty()) {
                *error = own->error;
                return {};
            }
            notes << ownBlockNotes(*own, sourceBlock, names);
            if (jpeg && fresh && keepMakerNote && exifentries::previewPastBlock(sourceBlock))
                notes << tr("The maker note's preview image, stored after the picture's end, was "
                            "not saved with the new picture.");
            // The library writes the rest; the EXIF block goes in below.
            write(Exiv2::ExifData());
        } else {
            const bool makeChanged = makeText(exif) != metadata.sourceMake;
            if (const QString lost = whyEntriesWouldBeLost(exif, jpeg, fresh, makeChanged, names);
                !lost.isEmpty()) {
                *error = lost;
                return {};
            }
            write(exif);
            if (holdsParsedMakerNote(exif)) {
                readMetadata(*image);
                notes << makerNoteLeftOut(exif, image->exifData());
            }
        }
        if (layersLeftOut)
            notes << layersNamed();

        Exiv2::BasicIo& io = image->io();
        io.open();
        io.seek(0, Exiv2::BasicIo::beg);
        const long size = io.size();
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        const long got = io.read(reinterpret_cast<Exiv2::byte*>(out.data()), size);
        io.close();
        if (got != size) {
            *error = tr("The metadata could not be written.");
            return {};
        }
        if (png)
            return own ? pngexifchunk::withExifBlock(out, own->block)
                       : pngexifchunk::withStandardExif(out);
        if (own)
            out = jpegsegments::withExifBlock(out, own->block);
        if (image->imageType() == Exiv2::ImageType::psd && fresh)
            return psdcolourprofile::withProfile(out, profile);
        if (jpeg && fresh && !metadata.jfifDensity.isEmpty())
            out = jpegsegments::withJfifDensity(out, metadata.jfifDensity);
        if (jpeg && fresh)
            out = jpegsegments::withCameraHeap(out, metadata.cameraHeap);
        if (jpeg && fresh && !metadata.imageResources.isEmpty())
            out = withResourcesKept(out, metadata.imageResources, fresh->thumbnailJpeg, notes);
        if (!rawXmp.isEmpty() || !extendedXmp.isEmpty() || !comments.isEmpty())
            out = jpegsegments::withAddedSegments(out, rawXmp, extendedXmp, comments);
        // Written back in place the file keeps its own trailer; a new encode gets the source's.
        const QByteArray& trailer = jpeg && fresh ? metadata.trailer : QByteArray();
        if (!scans.isEmpty()) {
            // The head came back closed as a file ends: the scans take the place of its end.
            if (!out.endsWith(QByteArrayView("\xFF\xD9", 2))) {
                *error = tr("The metadata could not be written.");
                return {};
            }
            out.chop(2);
            out.reserve(out.size() + scans.size() + trailer.size());
            out.append(scans);
        }
        out += trailer;
        notes.removeAll(QString());
        if (leftOut)
            *leftOut = notes.join(QLatin1Char(' '));
        return out;
    } catch (const std::exception& e) {
        *error = tr("The metadata could not be written: %1").arg(QString::fromUtf8(e.what()));
        return {};
    }
}

} // namespace

QByteArray embed(const QByteArray& file, const MetadataStore& metadata, const FreshEncode* fresh,
                 QString* error, QString* leftOut, exifpartnames::TagNames names) {
    initialise();
    // A JPEG's metadata lives in the segments before its first scan. The library copies a whole
    // file through its own memory more than once as it writes, a cost that grows with the picture:
    // it is given the head alone, closed as a file ends, and the compressed pixels are joined on
    // once, as they were.
    return embedInto(file, jpegsegments::firstScanAt(file), metadata, fresh, error, leftOut, names);
}

} // namespace imagemetadata
