#pragma once
// Output naming: the naming tokens of the batch options ("[Resulting resolution]", "[Date Today]",
// "[EXIF Make]", ...) expanded for the image in the working box, and the separator choices.
//
// A token is matched exactly (case-sensitive); any other text is literal and comes back as typed.
// Every expansion is made safe for a file name (fncSafeNamePart), because it comes from metadata
// or typing and must never lead out of the chosen folder.
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class ImageBox;

namespace modSaveBatch {

// The tokens, in the order the batch options dialog offers them.
const QStringList& fncNamingTokens();
// The separator choices the dialog offers.
const QStringList& fncSeparatorChoices();

// A photo's picture encoded without passing through the box (the batch's band road), whose box
// holds its metadata alone: its size, and the file the save writes of it with the box's metadata
// as it stands, made when a name asks for its size.
struct EncodedPicture {
    QSize size;
    std::function<QByteArray()> file; // empty on failure, the box's last error telling why
};

// The text of `token` for the image in `box` (after its tasks), or for `encoded` when given,
// whose source file is `sourcePath`, saved with `extension`. Empty when there is no image. A
// failure (a date field that is no date, a box failure) gives empty text; it is reported through
// subReportError ("fncRetrieveNamingString"), or only put into `problem` when that is given.
QString fncRetrieveNamingString(ImageBox& box, const QString& token, const QString& sourcePath,
                                const QString& extension, QString* problem = nullptr,
                                const EncodedPicture* encoded = nullptr);

// "[WhiteSpace]" one blank, "[No Separator]" nothing, any other text itself (made safe).
QString fncSeparator(const QString& choice);

// The text without path separators and control characters, and without leading dots, so that
// it can only name something inside the folder it is joined to.
QString fncSafeNamePart(const QString& text);

// Why fncSafeNamePart changes `text`, for the batch's summary ("the name "line⏎break" holds a
// line break, which a file name cannot hold: left out"); empty when it keeps it as it is.
QString fncNameChangeReason(const QString& text);

// The date patterns of the tokens: "m.d.yyyy h.mm.ss AM/PM" and "m.d.yyyy".
QString fncLongDateText(const QDateTime& when);
QString fncShortDateText(const QDate& when);

// Format code of EncodedSize for an output extension (lower case, exact); -1 outside the table.
int fncFormatCodeOfExtension(const QString& extension);

} // namespace modSaveBatch
