/*
 * Keeps the live settings record gSetup in one binary file. forEachSetupField walks every field
 * with its default, and that one walk builds the defaults, encodes through FieldWriter and decodes
 * through FieldReader, so the file holds the fields in walk order with no names or tags. Loading
 * decodes over a defaults record, so unread and damaged fields keep their defaults. Saving hands
 * the whole image to wholewrite::save and then reports any text it had to cut. subLoadSetup sets
 * gSetupFile; save and delete build the path themselves when it is still empty.
 */
#include "modINI.h"

#include "WholeWrite.h"
#include "modAppPaths.h"
#include "modGlobalErrorHandling.h"
#include "modUserMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtEndian>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace modINI {

SetupRecord gSetup;
QString gSetupFile;

namespace {

constexpr long kPathFileAccessError = 75;
constexpr long kStringTooLong = 14; // "Out of string space"
// A text's length prefix is 16 bits, so 65,535 bytes is the most one text field can hold.
constexpr qsizetype kMaxTextBytes = 0xFFFF;
// The longest record the layout can describe: no file is read further than this.
constexpr qsizetype kMaxRecordBytes = 344 + 20 * (2 + kMaxTextBytes);

// Lets the walkers recognise std::array fields, whose elements are stored back to back with no
// count.
template <class T> struct IsArray : std::false_type {};
template <class T, std::size_t N> struct IsArray<std::array<T, N>> : std::true_type {};

// Little-endian writer of the packed image.
struct FieldWriter {
    QByteArray& out;
    QStringList* cut = nullptr; // names of the texts that had to be cut

    template <class T> void putRaw(T value) {
        char bytes[sizeof(T)];
        qToLittleEndian(value, bytes);
        out.append(bytes, sizeof(T));
    }

    template <class T, class D> void operator()(const char* name, const T& field, const D&) {
        if constexpr (IsArray<T>::value) {
            for (const auto& element : field)
                putRaw(element);
        } else if constexpr (std::is_same_v<T, bool>) {
            // Booleans are stored in 16 bits as -1 for true and 0 for false; the reader accepts
            // only these two values.
            putRaw<qint16>(field ? -1 : 0);
        } else if constexpr (std::is_same_v<T, double>) {
            // The double's bit pattern is written as a little-endian 64-bit integer, so its byte
            // order matches every other field.
            quint64 bits;
            std::memcpy(&bits, &field, sizeof bits);
            putRaw(bits);
        } else if constexpr (std::is_same_v<T, QString>) {
            QByteArray utf8 = field.toUtf8();
            if (utf8.size() > kMaxTextBytes) {
                // Cut at a character boundary: never leave half a UTF-8 sequence behind.
                qsizetype cut = kMaxTextBytes;
                // Byte 65,535 is the first one dropped; if it is a continuation byte (10xxxxxx),
                // the cut moves back to its character's lead byte, so that character is dropped
                // whole.
                while (cut > 0 && (quint8(utf8[cut]) & 0xC0) == 0x80)
                    --cut;
                utf8.truncate(cut);
                if (this->cut)
                    *this->cut << QString::fromLatin1(name);
            }
            // Each text is stored as its byte count followed by its UTF-8 bytes, with no
            // terminator.
            putRaw<quint16>(quint16(utf8.size()));
            out.append(utf8);
        } else {
            // Other scalar fields are written at their own width, little-endian.
            putRaw(field);
        }
    }
};

// Reader of the packed image over a record that already holds the defaults. Once a field runs
// past the end nothing more is read; a damaged field is skipped and keeps its default.
struct FieldReader {
    const QByteArray& in;
    qsizetype pos = 0;
    bool ended = false;
    int damaged = 0;

    template <class T> bool takeRaw(T& value) {
        // Once set, ended makes every later takeRaw fail, so a partial field at the end is never
        // read and each field after it keeps its default.
        if (ended || in.size() - pos < qsizetype(sizeof(T))) {
            ended = true;
            return false;
        }
        value = qFromLittleEndian<T>(in.constData() + pos);
        pos += sizeof(T);
        return true;
    }

    template <class T, class D> void operator()(const char*, T& field, const D&) {
        if constexpr (IsArray<T>::value) {
            for (auto& element : field) {
                std::remove_reference_t<decltype(element)> value;
                // An array cut short keeps its default elements from the first missing one on.
                if (takeRaw(value))
                    element = value;
            }
        } else if constexpr (std::is_same_v<T, bool>) {
            qint16 value;
            if (!takeRaw(value))
                return;
            // A bad value still consumes its two bytes, so the fields after it stay aligned and
            // are read normally.
            if (value == 0 || value == -1)
                field = value != 0;
            else
                ++damaged;
        } else if constexpr (std::is_same_v<T, double>) {
            quint64 bits;
            if (!takeRaw(bits))
                return;
            double value;
            std::memcpy(&value, &bits, sizeof value);
            // NaN and infinities count as damaged.
            if (std::isfinite(value))
                field = value;
            else
                ++damaged;
        } else if constexpr (std::is_same_v<T, QString>) {
            quint16 length;
            if (!takeRaw(length))
                return;
            // A length running past the end stops all reading instead of counting as damage,
            // because nothing after it can be located.
            if (in.size() - pos < length) {
                ended = true;
                return;
            }
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text = decoder(QByteArrayView(in.constData() + pos, length));
            pos += length;
            // pos has already moved past the text, so invalid UTF-8 spoils only this field.
            if (decoder.hasError())
                ++damaged;
            else
                field = text;
        } else {
            T value;
            if (takeRaw(value))
                field = value;
        }
    }
};

void createFolderIfMissing(const QString& folder) {
    // A folder that cannot be made is no error here: the window that uses it says so later.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        QDir().mkpath(folder);
}

} // namespace

SetupDefaultsContext fncDefaultsContext() {
    SetupDefaultsContext context;
    QString folder = modAppPaths::fncAppPath();
    // The trailing separator is dropped except from a bare root "/", whose size is 1.
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    context.programFolder = folder;
    // The program's folder holds only its own files; a photographer starts among their photos.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    context.startFolder =
        !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
    // The screen is asked only when a GUI application runs; otherwise the context's own twips per
    // pixel stay. Example: at 96 dpi, 1440 / 96 gives 15.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            if (screen->logicalDotsPerInchX() > 0)
                context.twipsPerPixelX = 1440.0 / screen->logicalDotsPerInchX();
            if (screen->logicalDotsPerInchY() > 0)
                context.twipsPerPixelY = 1440.0 / screen->logicalDotsPerInchY();
        }
    }
    return context;
}

SetupRecord fncDefaultSetup(const SetupDefaultsContext& context) {
    SetupRecord record;
    // Each field receives the default the walk pairs it with.
    forEachSetupField(record, context,
                      [](const char*, auto& field, const auto& value) { field = value; });
    return record;
}

QByteArray fncEncodeSetup(const SetupRecord& record, QStringList* cutFields) {
    QByteArray bytes;
    FieldWriter writer{bytes, cutFields};
    // The writer ignores defaults, so an empty context is enough; only field order and values
    // matter.
    forEachSetupField(record, SetupDefaultsContext{}, writer);
    return bytes;
}

SetupRecord fncDecodeSetup(const QByteArray& bytes, const SetupRecord& defaults,
                           int* damagedFields) {
    SetupRecord record = defaults;
    FieldReader reader{bytes};
    // The reader ignores defaults too: the record already holds them.
    forEachSetupField(record, SetupDefaultsContext{}, reader);
    if (damagedFields)
        *damagedFields = reader.damaged;
    return record;
}

void subLoadSetup() {
    gSetupFile = modAppPaths::fncSettingsFilePath();
    const SetupDefaultsContext context = fncDefaultsContext();
    const SetupRecord defaults = fncDefaultSetup(context);

    const QFileInfo info(gSetupFile);
    bool useDefaults = !info.exists();
    // A file that exists but is empty is told to the user, deleted and replaced by the defaults.
    if (!useDefaults && info.isFile() && info.size() == 0) {
        modUserMessage::subShowMessage(
            QStringLiteral("Configuration data file is corrupted\n"
                           "Setting values will be initilized to default"),
            modUserMessage::MessageIcon::Exclamation);
        QFile::remove(gSetupFile);
        useDefaults = true;
    }

    if (useDefaults) {
        gSetup = defaults;
        // Only on this path are the default capture and TWAIN folders made.
        createFolderIfMissing(gSetup.CaptureSettings.Folder);
        createFolderIfMissing(gSetup.TwainSettings.Folder);
        return;
    }

    QFile file(gSetupFile);
    // Covers a path that exists but is no file, such as a folder, and a file that cannot be
    // opened.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        // The program still needs usable settings: the defaults, not an all-zero record.
        gSetup = defaults;
        const QString why =
            info.isFile() ? file.errorString() : QStringLiteral("%1 is not a file").arg(gSetupFile);
        modGlobalErrorHandling::subReportError(why, kPathFileAccessError, __LINE__,
                                               QStringLiteral("subLoadSetup"));
        return;
    }
    // At most kMaxRecordBytes are read, so bytes beyond the longest possible record are ignored.
    const QByteArray bytes = file.read(kMaxRecordBytes);
    if (file.error() != QFileDevice::NoError) {
        gSetup = defaults;
        modGlobalErrorHandling::subReportError(file.errorString(), kPathFileAccessError, __LINE__,
                                               QStringLiteral("subLoadSetup"));
        return;
    }
    // The damaged count is not asked for, so damaged fields fall back to their defaults without a
    // message.
    gSetup = fncDecodeSetup(bytes, defaults);
}

void subSaveSetup() {
    if (gSetupFile.isEmpty())
        gSetupFile = modAppPaths::fncSettingsFilePath();
    QSaveFile file(gSetupFile);
    QStringList cut;
    // Encoding fills cut before the write, but the cut is reported only after a successful write.
    const QByteArray bytes = fncEncodeSetup(gSetup, &cut);
    if (!wholewrite::save(file, bytes)) {
        modGlobalErrorHandling::subReportError(file.errorString(), kPathFileAccessError, __LINE__,
                                               QStringLiteral("subSaveSetup"));
        return;
    }
    // The file keeps at most 65,535 bytes of a text: the user learns which were shortened.
    if (!cut.isEmpty())
        modGlobalErrorHandling::subReportError(
            QStringLiteral("These settings are longer than the settings file keeps, so only "
                           "their first 65,535 bytes were saved: ") +
                cut.join(QStringLiteral(", ")),
            kStringTooLong, __LINE__, QStringLiteral("subSaveSetup"));
}

void subDeleteSetup() {
    if (gSetupFile.isEmpty())
        gSetupFile = modAppPaths::fncSettingsFilePath();
    // The result of remove is ignored, and gSetup itself is left unchanged.
    QFile::remove(gSetupFile);
}

} // namespace modINI
