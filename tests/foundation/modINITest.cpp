/*
 * Tests modINI's packed settings image and the settings file. Bytes builds the expected
 * little-endian image by hand, and forEachSetupField walks the record's fields in file order for
 * the helpers that list values, change every field, empty texts and compute offsets. The layout
 * tests compare the default image byte for byte, round-trip a record in which every field was
 * changed, and decode cut or damaged images. The file tests run subLoadSetup, subSaveSetup and
 * subDeleteSetup on modINI::gSetupFile, catching user messages and error reports through
 * swapped-in sinks.
 */
#include "modINI.h"

#include "modAppPaths.h"
#include "modGlobalErrorHandling.h"
#include "modUserMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariant>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Little-endian byte builder, written from the field tables independently of the codec.
struct Bytes {
    // b collects the bytes; each writer appends to it and returns *this so calls chain.
    QByteArray b;
    // Writes sizeof(T) bytes in little-endian order whatever the host's byte order.
    template <class T> Bytes& raw(T v) {
        char c[sizeof(T)];
        qToLittleEndian(v, c);
        b.append(c, sizeof(T));
        return *this;
    }
    Bytes& u8(int v) { return raw<quint8>(quint8(v)); }
    Bytes& i16(int v) { return raw<qint16>(qint16(v)); }
    Bytes& i16s(int count, int v) {
        for (int i = 0; i < count; ++i)
            i16(v);
        return *this;
    }
    // A Boolean takes two bytes: -1 (FF FF) for true and 0 for false; the damage test treats any
    // other value as broken.
    Bytes& boolean(bool v) { return raw<qint16>(v ? -1 : 0); }
    // Takes qint64 so constants above the int range, such as kHighlight, can be passed; the cast
    // to quint32 keeps the low 32 bits.
    Bytes& i32(qint64 v) { return raw<quint32>(quint32(v)); }
    // The double's bits are copied into a 64-bit integer so they can be written with the same
    // little-endian writer.
    Bytes& f64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        return raw(bits);
    }
    // The 16-bit length prefix counts UTF-8 bytes, not characters: "ä12" gives a prefix of 4.
    Bytes& text(const QString& v) {
        const QByteArray utf8 = v.toUtf8();
        raw<quint16>(quint16(utf8.size()));
        b.append(utf8);
        return *this;
    }
};

constexpr qint64 kHighlight = 0x8000000E;

// The expected default image, field by field in file order. Texts that default to a path are built
// from folder, so with fixedContext they read "/home/q" and "/home/q/Captured".
QByteArray expectedDefaultBytes(const QString& folder) {
    Bytes e;
    // InteractiveSaveSettings
    e.i16(2).i16(0).i16(0).i32(0).u8(1).u8(0).i32(kHighlight).i32(0).i32(0).u8(0).i32(kHighlight);
    e.i32(0).i16(80).u8(0).i32(9500).i32(6000).u8(0);
    // BatchSaveSettings
    e.i16(80).u8(0).u8(0).text("").text("").text("_").text("_").i16(0).text("Sample");
    e.text("[Starting 1]").u8(0).text(folder).u8(1).boolean(false).u8(0).u8(0).text("").text("");
    e.u8(1);
    e.u8(1);                           // GeneralSettings
    e.i32(9600).i32(7200).u8(0);       // WindowSizeSettings at 15 twips per pixel
    e.i16(70).i16(30).i16(50).i16(50); // SplitterSettings
    e.text(folder);                    // FolderTreeSettings
    e.u8(0).u8(1);                     // PreviewMenuSettings
    e.i32(0).i16s(8, 100).boolean(false).i16(40).i16(40).u8(0);                  // FolderView
    e.i16s(5, 100).boolean(false).i16(40).i16(40).i32(0).i32(0).text(folder);    // BasketView
    e.i16(100).i16(200).i16(100).i16(200);                                       // MetadataView
    e.u8(0).u8(0).text("Twain").i16(0).i16(0).u8(0).text(folder + "/Acquired/"); // Twain
    // TaskOptionSettings
    e.u8(0).u8(1).u8(0).i16(50);                           // Resize
    e.i32(kHighlight).i16s(4, 10);                         // Canvas
    e.i16(0).u8(0).i32(kHighlight);                        // Rotate
    e.i16(50).u8(1).u8(1).u8(1).i16(50).u8(1).u8(1).u8(1); // Contrast, Brightness
    e.i16(1).u8(1).u8(1).u8(0);                            // Blur, Sharpen, Crop
    e.text("Sample").u8(1).i32(kHighlight).i16(0).i16(0).i16(0).i16(14).i32(0x80000008);
    e.u8(0).u8(0).u8(0).i16(0).u8(0).u8(0);               // Text
    e.u8(0);                                              // Flip
    e.u8(1).i16(0).i32(0x80000009).i16(50).text("");      // Watermark
    e.u8(0).i16(20).i32(kHighlight).i16(0).u8(1);         // Frame
    e.i16(0).u8(1).i16(0).i16(0);                         // Mask, Shadow
    e.u8(1).i16(80);                                      // Screensaver
    e.i32(0).i16(3).u8(1).i16(80);                        // SlideShow
    e.i16(0).text("Captured").text(folder + "/Captured"); // Capture
    e.u8(1).i16(80);                                      // Greeting
    // AlbumSettings
    e.i16(150).i16(150).u8(1).i16(1).i32(0).i16(5).u8(1).u8(1);
    e.u8(0).i16(0).i32(kHighlight);
    e.i16(0).i16(0).i32(kHighlight).i16(1).i32(0);
    e.text("Arial").i16(2).i32(0);
    e.text("My Album").text(folder).i16(75).u8(0).u8(1).u8(0);
    e.i32(0);
    // PrintSettings
    e.i32(-1).i32(0).u8(0).f64(0).f64(0).i32(1).f64(100).u8(0).boolean(false).boolean(false);
    return e.b;
}

// Fixed values so the defaults, and therefore the expected bytes, do not depend on the machine
// running the test.
SetupDefaultsContext fixedContext() {
    return SetupDefaultsContext{"/home/q", 15.0, 15.0, {}};
}

// Every field of a record as (name, value), arrays element by element, for readable comparisons.
std::vector<std::pair<QString, QVariant>> fieldValues(const SetupRecord& record) {
    // Integers are widened to qlonglong, so fields of different widths compare as the same
    // QVariant type; array elements are listed one by one as name(1), name(2) and so on.
    std::vector<std::pair<QString, QVariant>> values;
    forEachSetupField(record, fixedContext(),
                      [&](const char* name, const auto& field, const auto&) {
                          using T = std::decay_t<decltype(field)>;
                          if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool> ||
                                        std::is_same_v<T, double>) {
                              values.emplace_back(name, QVariant(field));
                          } else if constexpr (std::is_integral_v<T>) {
                              values.emplace_back(name, QVariant(qlonglong(field)));
                          } else {
                              for (std::size_t i = 0; i < field.size(); ++i)
                                  values.emplace_back(QString("%1(%2)").arg(name).arg(i + 1),
                                                      qlonglong(field[i]));
                          }
                      });
    return values;
}

void expectSameFields(const SetupRecord& actual, const SetupRecord& expected) {
    const auto a = fieldValues(actual);
    const auto e = fieldValues(expected);
    ASSERT_EQ(a.size(), e.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].second, e[i].second) << a[i].first.toStdString();
}

// A record in which every field differs from its default; texts hold non-ASCII, commas and quotes.
SetupRecord everyFieldChanged() {
    // serial counts the fields, making each change distinct: integers gain 7 + serial, doubles
    // gain 0.125 × serial, Booleans flip, array elements become -element - serial (100 becomes
    // -101 for serial 1), and texts get non-ASCII letters, a comma and quotes with the field name.
    SetupRecord record = modINI::fncDefaultSetup(fixedContext());
    int serial = 0;
    forEachSetupField(record, fixedContext(), [&](const char* name, auto& field, const auto&) {
        using T = std::decay_t<decltype(field)>;
        ++serial;
        if constexpr (std::is_same_v<T, QString>)
            field = QString("Grüße, \"%1\" %2").arg(name).arg(serial);
        else if constexpr (std::is_same_v<T, bool>)
            field = !field;
        else if constexpr (std::is_same_v<T, double>)
            field = field + 0.125 * serial;
        else if constexpr (std::is_integral_v<T>)
            field = T(field + 7 + serial);
        else
            for (auto& element : field)
                element = qint16(-element - serial);
    });
    return record;
}

// Takes the record by value and returns the copy with every text cleared.
SetupRecord allTextsEmpty(SetupRecord record) {
    forEachSetupField(record, fixedContext(), [](const char*, auto& field, const auto&) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, QString>)
            field.clear();
    });
    return record;
}

// ASSERT_TRUE in a void helper returns from this helper only, not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Installs a sink that keeps every user message for the test's checks, and restores the previous
// sink when destroyed, at the end of the test's scope.
struct RecordedMessages {
    std::vector<modUserMessage::UserMessage> shown;
    modUserMessage::MessageSink previous;
    RecordedMessages() {
        previous = modUserMessage::subSetMessageSink(
            [this](const modUserMessage::UserMessage& m) { shown.push_back(m); });
    }
    ~RecordedMessages() { modUserMessage::subSetMessageSink(previous); }
};

// Where a field starts in the packed image, from the widths of the types.
qsizetype offsetOf(const SetupRecord& record, const char* wanted) {
    // Adds up the widths of the fields before the wanted one: a text takes 2 plus its UTF-8 bytes,
    // a Boolean 2, a number its sizeof, and an array 2 per element. A name that never matches
    // gives the size of the whole image.
    qsizetype offset = 0;
    bool found = false;
    forEachSetupField(record, fixedContext(),
                      [&](const char* name, const auto& field, const auto&) {
                          using T = std::decay_t<decltype(field)>;
                          // The assignment inside the condition sets found when the wanted name
                          // comes up; from then on every field returns early, so nothing more is
                          // added.
                          if (found || (found = (std::strcmp(name, wanted) == 0)))
                              return;
                          if constexpr (std::is_same_v<T, QString>)
                              offset += 2 + field.toUtf8().size();
                          else if constexpr (std::is_same_v<T, bool>)
                              offset += 2;
                          else if constexpr (std::is_arithmetic_v<T>)
                              offset += sizeof(T);
                          else
                              offset += 2 * field.size();
                      });
    return offset;
}

// fncAppPath ends with a slash; chop drops it so "/Captured" can be appended.
QString programFolder() {
    QString folder = modAppPaths::fncAppPath();
    folder.chop(1);
    return folder;
}

} // namespace

// Hex strings are compared so a failure prints where the bytes differ.
TEST(SetupRecordLayout, DefaultRecordBytesFollowTheFieldTables) {
    const SetupRecord defaults = modINI::fncDefaultSetup(fixedContext());
    const QByteArray bytes = modINI::fncEncodeSetup(defaults);
    EXPECT_EQ(bytes.toHex().toStdString(), expectedDefaultBytes("/home/q").toHex().toStdString());

    // 344 bytes of fixed fields and 20 length prefixes; each text byte adds one.
    EXPECT_EQ(modINI::fncEncodeSetup(allTextsEmpty(defaults)).size(), 384);
    SetupRecord longer = allTextsEmpty(defaults);
    longer.BatchSaveSettings.GenericName = "ä12"; // 4 UTF-8 bytes
    EXPECT_EQ(modINI::fncEncodeSetup(longer).size(), 388);
}

// The first loop shows that every field differs from its default, or a decoder that ignored the
// data and returned defaults would pass. damaged starts at -1 so the decoder must set it to 0.
TEST(SetupRecordLayout, EveryFieldChangedSurvivesARoundTrip) {
    const SetupRecord changed = everyFieldChanged();
    const SetupRecord defaults = modINI::fncDefaultSetup(fixedContext());
    const auto changedValues = fieldValues(changed);
    const auto defaultValues = fieldValues(defaults);
    for (std::size_t i = 0; i < changedValues.size(); ++i)
        ASSERT_NE(changedValues[i].second, defaultValues[i].second)
            << changedValues[i].first.toStdString();

    int damaged = -1;
    expectSameFields(modINI::fncDecodeSetup(modINI::fncEncodeSetup(changed), defaults, &damaged),
                     changed);
    EXPECT_EQ(damaged, 0);
}

TEST(SetupRecordLayout, AShortImageKeepsTheDefaultsOfTheFieldsItDoesNotReach) {
    const SetupRecord defaults = modINI::fncDefaultSetup(fixedContext());
    const SetupRecord changed = everyFieldChanged();
    const QByteArray full = modINI::fncEncodeSetup(changed);
    // The first text: 45 bytes of the first sub-record, then quality, progressive and grayscale.
    const qsizetype suffixStart = 49;
    // The ASSERTs tie the fixed offset 49 to offsetOf and show that the two bytes there are
    // SuffixToken's length prefix.
    ASSERT_EQ(offsetOf(changed, "BatchSaveSettings.SuffixToken"), suffixStart);
    ASSERT_EQ(qFromLittleEndian<quint16>(full.constData() + suffixStart),
              changed.BatchSaveSettings.SuffixToken.toUtf8().size());
    struct Case {
        qsizetype length;
        int fieldsTaken; // fields that take the stored value, in file order
    };
    // A field takes its stored value only when all of its bytes are there. Offset 51 holds the
    // prefix whole but no text bytes, so only the 20 fields before SuffixToken are read; offset 54
    // cuts the text in its middle, with the same result. Cutting the last byte leaves the final
    // Boolean half read, so it keeps its default.
    const Case cases[] = {
        {0, 0},                // nothing at all
        {1, 0},                // half of the first Integer
        {2, 1},                // the first Integer whole
        {suffixStart + 2, 20}, // a text's length prefix but none of its bytes
        {suffixStart + 5, 20}, // a text cut in its middle
        {full.size() - 1,
         int(fieldValues(changed).size()) - 1}, // all but the last byte of the last Boolean
    };
    const auto changedValues = fieldValues(changed);
    const auto defaultValues = fieldValues(defaults);
    for (const Case& c : cases) {
        // Decoded without a damage counter; fields past the cut must show their defaults.
        const auto values = fieldValues(modINI::fncDecodeSetup(full.left(c.length), defaults));
        for (std::size_t i = 0; i < values.size(); ++i) {
            const auto& expected = int(i) < c.fieldsTaken ? changedValues[i] : defaultValues[i];
            EXPECT_EQ(values[i].second, expected.second)
                << "length " << c.length << ", field " << values[i].first.toStdString();
        }
    }
}

TEST(SetupRecordLayout, ADamagedFieldIsResetAloneAndTheRestIsRead) {
    const SetupRecord defaults = modINI::fncDefaultSetup(fixedContext());
    SetupRecord changed = everyFieldChanged();
    changed.BatchSaveSettings.Proceed = true;
    QByteArray bytes = modINI::fncEncodeSetup(changed);

    const qsizetype proceed = offsetOf(changed, "BatchSaveSettings.Proceed");
    const qsizetype option139 = offsetOf(changed, "PrintSettings.PrintOption139");
    // The +2 skips the length prefix to reach the first text byte.
    const qsizetype genericName = offsetOf(changed, "BatchSaveSettings.GenericName") + 2;

    // Three kinds of damage: a Boolean stored as 5, a double that is NaN and a text byte that
    // cannot start UTF-8.
    qToLittleEndian<qint16>(5, bytes.data() + proceed);              // a Boolean neither 0 nor -1
    qToLittleEndian<double>(std::nan(""), bytes.data() + option139); // not a number
    bytes[genericName] = char(0xFF);                                 // not UTF-8

    int damaged = 0;
    SetupRecord expected = changed;
    expected.BatchSaveSettings.Proceed = defaults.BatchSaveSettings.Proceed;
    expected.PrintSettings.PrintOption139 = defaults.PrintSettings.PrintOption139;
    expected.BatchSaveSettings.GenericName = defaults.BatchSaveSettings.GenericName;
    // Only the three damaged fields fall back to their defaults; every field after them is still
    // read with its stored value, and the counter reports 3.
    expectSameFields(modINI::fncDecodeSetup(bytes, defaults, &damaged), expected);
    EXPECT_EQ(damaged, 3);
}

TEST(SetupFile, MissingFileGivesDefaultsAndWorkingFoldersButNoFile) {
    RecordedMessages messages;
    // Removing the program folder leaves no settings file. Loading then gives defaults without a
    // message and recreates Captured and Acquired, but writes no file.
    QDir(modAppPaths::fncAppPath()).removeRecursively();
    modINI::subLoadSetup();
    EXPECT_EQ(modINI::gSetupFile, modAppPaths::fncSettingsFilePath());
    EXPECT_FALSE(QFileInfo::exists(modINI::gSetupFile));
    EXPECT_TRUE(messages.shown.empty());
    expectSameFields(modINI::gSetup, modINI::fncDefaultSetup(modINI::fncDefaultsContext()));
    EXPECT_EQ(modINI::gSetup.CaptureSettings.Folder, programFolder() + "/Captured");
    EXPECT_EQ(modINI::gSetup.TwainSettings.Folder, programFolder() + "/Acquired/");
    // The tree opens among the user's photos, not in the program's own folder.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // LastFolder falls back to the home folder when the Pictures location is not a folder.
    EXPECT_EQ(modINI::gSetup.FolderTreeSettings.LastFolder,
              QFileInfo(pictures).isDir() ? pictures : QDir::homePath());
    EXPECT_TRUE(QFileInfo(programFolder() + "/Captured").isDir());
    EXPECT_TRUE(QFileInfo(programFolder() + "/Acquired").isDir());
}

// A file of zero bytes counts as corrupt: exactly one exclamation message with this exact text,
// the file is deleted, and the record holds defaults. A file that is only short is read without a
// message.
TEST(SetupFile, EmptyFileIsReportedDeletedAndGivesDefaults) {
    RecordedMessages messages;
    writeFile(modAppPaths::fncSettingsFilePath(), {});
    modINI::subLoadSetup();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Configuration data file is corrupted\n"
                                      "Setting values will be initilized to default");
    EXPECT_EQ(messages.shown[0].icon, modUserMessage::MessageIcon::Exclamation);
    EXPECT_FALSE(QFileInfo::exists(modINI::gSetupFile));
    expectSameFields(modINI::gSetup, modINI::fncDefaultSetup(modINI::fncDefaultsContext()));
}

// The second save writes a shorter image over the 300-character one; the file must equal its
// encoding exactly, so the longer file's tail may not remain.
TEST(SetupFile, SaveAndLoadRoundTripAndASaveReplacesALongerFileWhole) {
    RecordedMessages messages;
    modINI::subLoadSetup();
    modINI::gSetup = everyFieldChanged();
    modINI::gSetup.BatchSaveSettings.GenericName = QString(300, 'x');
    modINI::subSaveSetup();
    modINI::gSetup.BatchSaveSettings.GenericName = "short";
    modINI::subSaveSetup();
    const SetupRecord saved = modINI::gSetup;
    EXPECT_EQ(readFile(modINI::gSetupFile), modINI::fncEncodeSetup(saved));

    // Clearing gSetup first means the expected values can only come from reading the file.
    modINI::gSetup = SetupRecord();
    modINI::subLoadSetup();
    expectSameFields(modINI::gSetup, saved);
    EXPECT_TRUE(messages.shown.empty());
}

// Three bytes hold the first field, FormatIndex, whole and only half of the second, so FormatIndex
// is 7, BMPColorFormat keeps its default 0, and the fields further on, such as
// SplitterSettings.Main, are at their defaults too.
TEST(SetupFile, AShortFileIsReadAsFarAsItGoesWithoutMessage) {
    RecordedMessages messages;
    SetupRecord stored = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
    stored.InteractiveSaveSettings.FormatIndex = 7;
    stored.InteractiveSaveSettings.BMPColorFormat = 3;
    writeFile(modAppPaths::fncSettingsFilePath(), modINI::fncEncodeSetup(stored).left(3));
    modINI::subLoadSetup();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(modINI::gSetup.InteractiveSaveSettings.FormatIndex, 7);
    EXPECT_EQ(modINI::gSetup.InteractiveSaveSettings.BMPColorFormat, 0); // its default
    EXPECT_EQ(modINI::gSetup.SplitterSettings.Main, 70);
    EXPECT_EQ(readFile(modINI::gSetupFile).size(), 3); // loading leaves the file alone
}

// A folder at the settings path makes loading report once under "subLoadSetup" while leaving
// defaults in place, and saving report once under "subSaveSetup". After the folder is removed,
// deleting a file that does not exist adds no report.
TEST(SetupFile, FailuresAreReportedAndDeletingIgnoresErrors) {
    std::vector<modGlobalErrorHandling::ErrorReport> reports;
    auto previous = modGlobalErrorHandling::subSetErrorSink(
        [&](const modGlobalErrorHandling::ErrorReport& r) { reports.push_back(r); });

    // A folder where the file should be: it cannot be read nor replaced.
    QDir().mkpath(modAppPaths::fncSettingsFilePath());
    modINI::subLoadSetup();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].routine, "subLoadSetup");
    EXPECT_EQ(modINI::gSetup.SplitterSettings.Main, 70);
    modINI::subSaveSetup();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].routine, "subSaveSetup");

    QDir().rmdir(modAppPaths::fncSettingsFilePath());
    modINI::subDeleteSetup(); // nothing there: no error
    EXPECT_EQ(reports.size(), 2u);
    modGlobalErrorHandling::subSetErrorSink(previous);
}

// 40000 × é is 80000 UTF-8 bytes, more than a 16-bit prefix can count. The save keeps whole
// characters up to 65535 bytes: 32767 × 2 = 65534 bytes, and one more character would make 65536.
// The report names the cut field. Saving exactly 32767 é afterwards fits, so no report is added.
TEST(SetupFile, ATextBeyondTheFilesLimitIsSavedCutAndTheCutIsReported) {
    std::vector<modGlobalErrorHandling::ErrorReport> reports;
    auto previous = modGlobalErrorHandling::subSetErrorSink(
        [&](const modGlobalErrorHandling::ErrorReport& r) { reports.push_back(r); });
    modINI::subLoadSetup();
    // Two-byte characters across the limit: the cut falls between two of them.
    modINI::gSetup.TaskOptionSettings.Text.Text = QString(40000, QChar(0x00E9));
    modINI::subSaveSetup();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].routine, "subSaveSetup");
    EXPECT_TRUE(reports[0].description.contains("TaskOptionSettings.Text.Text"))
        << reports[0].description.toStdString();
    modINI::subLoadSetup();
    EXPECT_EQ(modINI::gSetup.TaskOptionSettings.Text.Text, QString(32767, QChar(0x00E9)));

    modINI::gSetup.TaskOptionSettings.Text.Text = QString(32767, QChar(0x00E9));
    modINI::subSaveSetup();
    EXPECT_EQ(reports.size(), 1u) << "a text within the limit is saved without a word";
    modGlobalErrorHandling::subSetErrorSink(previous);
}
