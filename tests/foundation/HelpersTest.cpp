/*
 * Tests the file-system text helpers, the existence checks and folder creation, the key filters,
 * and the helpers that keep a numeric text field's text and selection. Messages shown to the user
 * are captured by swapping in a temporary message sink. The earlier sink is put back before the
 * results are checked.
 */
#include "modFileSystem.h"
#include "modGenericFunctions.h"
#include "modUserMessage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace modFileSystem;
using modGenericFunctions::TextFieldState;

TEST(FileSystemHelpers, PathTextParts) {
    EXPECT_EQ(fncGetFileExtension("archive.tar.gz"), "gz");
    // A name without a dot comes back whole as its own extension.
    EXPECT_EQ(fncGetFileExtension("README"), "README");
    EXPECT_EQ(fncStripExtension("archive.tar.gz"), "archive.tar");
    EXPECT_EQ(fncStripExtension("README"), "README");
    EXPECT_EQ(fncGetFolderPart("/pics/a.jpg"), "/pics/");
    EXPECT_EQ(fncGetFolderPart("a.jpg"), "");
    // The text is cut at its first null character.
    EXPECT_EQ(fncTrimNull(QString("abc") + QChar(0) + "def"), "abc");
    EXPECT_EQ(fncTrimNull("abc"), "abc");
    EXPECT_TRUE(fncGetTempFolder().endsWith('/'));

    // fncAddBackslash changes its argument in place and adds the slash only once.
    QString folder = "/pics";
    EXPECT_EQ(fncAddBackslash(folder), "/pics/");
    EXPECT_EQ(folder, "/pics/");
    EXPECT_EQ(fncAddBackslash(folder), "/pics/");
    // Blank text gives an empty result and leaves the argument untouched.
    QString blank = "   ";
    EXPECT_EQ(fncAddBackslash(blank), "");
    EXPECT_EQ(blank, "   ");
}

// Each case gives the expected result of fncFileExists, of fncPathExists without folders, and of
// fncPathExists with folders.
TEST(FileSystemHelpers, ExistenceTestsTellFilesHiddenFilesAndFoldersApart) {
    QTemporaryDir dir;
    for (const char* name : {"photo.jpg", ".hidden.jpg"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir("sub");
    struct Case {
        QString path;
        bool file, path_, pathOrFolder;
    };
    const Case cases[] = {
        {dir.filePath("photo.jpg"), true, true, true},
        {dir.filePath("ph?to.*"), true, true, true}, // wildcards in the name
        {dir.filePath(".hidden.jpg"), false, true, true},
        {dir.filePath("sub"), false, false, true},
        {dir.filePath("missing.jpg"), false, false, false},
        {"   ", false, false, false},
        {"", false, false, false},
    };
    // A hidden file fails fncFileExists but passes both path checks; a folder passes only when the
    // second argument is true.
    for (const Case& c : cases) {
        EXPECT_EQ(fncFileExists(c.path), c.file) << c.path.toStdString();
        EXPECT_EQ(fncPathExists(c.path, false), c.path_) << c.path.toStdString();
        EXPECT_EQ(fncPathExists(c.path, true), c.pathOrFolder) << c.path.toStdString();
    }
}

TEST(FileSystemHelpers, CreateFolderMakesOneLevelAndSaysWhenItCannot) {
    QTemporaryDir dir;
    std::vector<QString> shown;
    // Every shown message is captured, so the test can tell whether creating a folder reported
    // anything.
    auto previous = modUserMessage::subSetMessageSink(
        [&](const modUserMessage::UserMessage& m) { shown.push_back(m.text); });
    subCreateFolder(dir.filePath("one"));
    EXPECT_TRUE(QDir(dir.filePath("one")).exists());
    EXPECT_TRUE(shown.empty());
    // Only one level is created, so this call fails with a single message and no "two" folder.
    subCreateFolder(dir.filePath("two/three"));
    EXPECT_FALSE(QDir(dir.filePath("two")).exists());
    modUserMessage::subSetMessageSink(previous);
    EXPECT_EQ(shown, std::vector<QString>{"Error creating directory"});
}

TEST(KeyFilters, FileNameAndNumericFieldsDropTheirKeys) {
    // All keys from 1 to 127 are tried: the file-name filter zeroes only the listed characters,
    // and the numeric filter keeps only digits and backspace.
    for (int key = 1; key < 128; ++key) {
        int filtered = key;
        subFileNameKeyFilter(filtered);
        const bool dropped = QByteArray("\"&*/:<>?\\|").contains(char(key));
        EXPECT_EQ(filtered, dropped ? 0 : key) << key;

        int numeric = key;
        modGenericFunctions::subNumericKeyPress(numeric);
        const bool passes = (key >= '0' && key <= '9') || key == modGenericFunctions::kBackspace;
        EXPECT_EQ(numeric, passes ? key : 0) << key;
    }
    // Even when kMinusSign is also passed as the second argument, the minus key comes out as 0.
    int minus = modGenericFunctions::kMinusSign;
    modGenericFunctions::subNumericKeyPress(minus, modGenericFunctions::kMinusSign);
    EXPECT_EQ(minus, 0);
}

TEST(NumericField, EmptyFieldShowsItsDefaultSelectedAndValuesAreClamped) {
    TextFieldState field{"", 0, 0};
    modGenericFunctions::subCaretToEnd(field);
    EXPECT_EQ(field.selStart, 0);
    // The default fills the empty field and is selected whole: selStart 0, selLength 2 for "80".
    modGenericFunctions::subDefaultIfEmpty(field, "80");
    EXPECT_EQ(field.text, "80");
    EXPECT_EQ(field.selStart, 0);
    EXPECT_EQ(field.selLength, 2);
    field.text = "123";
    modGenericFunctions::subDefaultIfEmpty(field, "80");
    EXPECT_EQ(field.text, "123");
    modGenericFunctions::subCaretToEnd(field);
    EXPECT_EQ(field.selStart, 3);
    EXPECT_EQ(field.selLength, 0);

    // Values outside 1..100 go to the nearer bound, e.g. "-5" becomes "1"; text that is no number,
    // or empty text, becomes "100".
    const std::pair<const char*, const char*> clamps[] = {
        {"150", "100"}, {"0", "1"},  {"100", "100"},   {"1", "1"},   {"abc", "100"},
        {"", "100"},    {"-5", "1"}, {"99999", "100"}, {"50", "50"},
    };
    for (const auto& [typed, shown] : clamps) {
        TextFieldState clamped{typed, 0, 0};
        modGenericFunctions::subClampValue(clamped, 1, 100);
        EXPECT_EQ(clamped.text, shown) << typed;
    }
}
