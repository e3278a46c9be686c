#pragma once
// The metadata logic of the program: the attribute tables built at start-up, the readers that fill
// the EXIF and IPTC lists from an image box, the interpretation of raw EXIF values, the update and
// delete operations that write a change into the image's own file, and EXIF templates (.xiff).
//
// Widget-free: the lists are MetadataList models, messages go through modUserMessage, questions and
// file choices through shell::dialogs(), failures through modGlobalErrorHandling::subReportError.
// Every write of metadata goes into the existing file in place (ImageBox::WriteMetadata): pixels
// are never re-encoded, and other pages, layers and the maker note stay.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <optional>

class ImageBox;
class MetadataList;

namespace modMetadata {

// ---- Tables and predicates ----------------------------------------------------------------------

// The user-editable EXIF attributes, the EXIF date attributes and the IPTC fields written as dates.
extern std::array<QString, 11> gEditableExifAttributes;
extern std::array<QString, 3> gExifDateAttributes;
extern std::array<QString, 5> gIptcDateFields;
// The program title, stamped as the EXIF attribute "Software" by every EXIF write.
extern QString gSoftwareName;
// The metadata tab shown: 0 EXIF, 1 IPTC.
extern std::uint8_t gMetadataTab;

// Sets gSoftwareName and fills the three tables; called once at start-up.
void subInitMetadata();

// Table lookups, trimmed and case-insensitive.
bool fncIsEditableEXIF(const QString& name);
bool fncIsEXIFDate(const QString& name);
bool fncIsIPTCDate(const QString& caption);
// True when no row of the list has exactly this key (case-sensitive); true for an empty list.
bool fncKeyNotInList(const MetadataList& list, const QString& key);

// ---- Reading ------------------------------------------------------------------------------------

// Appends one row per EXIF attribute of the image in the box (the caller empties the list first)
// and sets the list's tag to the path: the primary image's attributes, then those of the EXIF
// thumbnail's directory, named "Thumbnail ..." and never editable. Without an image the list is
// left alone. A value that cannot be decoded shows its raw text; it never stops the listing.
void ReadFileEXIFInfo(const ImageBox& box, MetadataList& list, const QString& path);
// Appends the 52 IPTC rows of the image in the box and sets the list's tag to the path.
void ReadFileIPTCInfo(const ImageBox& box, MetadataList& list, const QString& path);

// ---- Interpretation of raw EXIF values ----------------------------------------------------------

// The readable form of a raw value ("10/1250" of ExposureTime gives "1/125 s"); an empty text when
// no rule applies or the value cannot be decoded, so the caller shows the raw value.
QString fncEXIFInterpret(const QString& name, const QString& raw);
// What the panel and the album's captions show for a raw value that is not a date: its readable
// form, or the raw value itself where there is none.
QString fncExifReading(const QString& name, const QString& raw);
// The display name of an EXIF tag name ("ExposureTime" gives "Exposure Time"); an empty text when
// the table has none.
QString fncFormattedAttributed(const QString& name);
// The name the EXIF list shows for a tag: its display name, else the name itself.
QString fncShownExifName(const QString& name);
// The parts of a rational "n/d": the text before / after the last "/" as a whole number; 0 when it
// is not one. Without a "/" the numerator is 0 and the denominator is the whole text.
std::int32_t fncRationalNumerator(const QString& raw);
std::int32_t fncRationalDenominator(const QString& raw);

// ---- Update and delete --------------------------------------------------------------------------

enum class MetadataKind : std::uint8_t { Exif = 0, Iptc = 1 };

// The most bytes (UTF-8) a value of the EXIF attribute (kind 0) or IPTC field may hold, where the
// standard sets a limit the readers hold to.
std::optional<int> fncValueByteLimit(std::uint8_t kind, const QString& name);
// Why a value cannot go into the EXIF attribute (kind 0) or the IPTC field of that caption: a date
// that reads as none, a category code longer than three bytes. nullopt when it can.
std::optional<QString> fncValueRefusal(std::uint8_t kind, const QString& name,
                                       const QVariant& value);
// Tells the user why, when fncValueRefusal refuses the value; true then.
bool fncTellIfRefused(std::uint8_t kind, const QString& name, const QVariant& value);
// Sets one EXIF attribute (kind 0, with "Software" stamped) or one IPTC field by its caption (any
// other kind) in the box and writes the metadata into the file at path. True only when the change
// was made and stored in the file; false when the value is refused (fncValueRefusal, told as a
// message), the box refused it, or the file cannot hold or take it (reported through the error
// reporter).
bool fncUpdateAttribute(const QString& path, std::uint8_t kind, const QString& name,
                        const QVariant& value, ImageBox& box);
// Removes an EXIF attribute from the box and the file named by the list's tag, then the list's
// selected row. False, with nothing changed, when no row is selected or the image lacks it.
bool fncDeleteAttribute(const QString& name, ImageBox& box, MetadataList& list);
// Empties the keywords ("Keywords") or the supplemental categories ("Supplemental Categories") of
// the image and writes the file; false for any other caption.
bool fncDeleteIPTC_Keywords_suppCat(const QString& path, const QString& caption, ImageBox& box);

// The longest keyword and supplemental category the IPTC record holds, in bytes (UTF-8).
constexpr int kMaxKeywordBytes = 64;
constexpr int kMaxCategoryBytes = 32;
// The longest category code, in bytes.
constexpr int kMaxCategoryCodeBytes = 3;
// The urgency a text stands for: 0 for "None", else the number it begins with (halves to even),
// 0 when it begins with none; nullopt when that number is above 8 or negative.
std::optional<int> fncUrgencyFromText(const QString& text);
// Replaces the image's keywords, or its supplemental categories and urgency, and writes the file
// at path. An item longer than the record allows or an urgency that is not one digit is refused
// with a message and nothing changes. Returns the items joined by "," (the row's new value), or
// nullopt when refused or not stored.
std::optional<QString> fncReplaceIptcKeywords(const QString& path, const QStringList& keywords,
                                              ImageBox& box);
std::optional<QString> fncReplaceIptcCategories(const QString& path, const QStringList& categories,
                                                const QString& urgency, ImageBox& box);

// ---- EXIF templates (.xiff) ---------------------------------------------------------------------

// Asks for a file name and writes the editable rows of the list to it as a template. True when a
// template with at least one pair was written.
bool fncSaveEXIF(const MetadataList& list, ImageBox& box);
// Asks for a template and applies each pair to the image and its file (fncUpdateAttribute), keeping
// the list in step. True when a chosen template was processed.
bool fncOpenEXIF(MetadataList& list, ImageBox& box);
// Applies a template to the box without any dialog or list, then stamps "Software"; nothing is
// written to a file. Used by the batch save before it saves each image. A template that cannot be
// read, or a pair of it that cannot be applied, is reported once per template and gives false with
// the reason in `problem`: the image lacks what the user asked for. The pairs that could be
// applied still are.
bool subLoadEXIFFile(const QString& templatePath, ImageBox& box, QString* problem = nullptr);
// Applies an IPTC template (a record written by the box) to the box; a template that cannot be
// read or applied is reported once, as the EXIF template's faults are, and gives false with the
// reason in `problem`.
bool subLoadIPTCFile(const QString& templatePath, ImageBox& box, QString* problem = nullptr);

} // namespace modMetadata
