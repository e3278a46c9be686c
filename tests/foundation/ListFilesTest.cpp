#include "BasketItem.h"
#include "ListRoles.h"
#include "TaskListRows.h"
#include "TestSupport.h"
#include "modGlobalErrorHandling.h"
#include "modSaveOpenImageList.h"
#include "modUserMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QStringConverter>
#include <QStringListModel>
#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace modSaveOpenImageList;

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct RecordedReports {
    std::vector<modGlobalErrorHandling::ErrorReport> reports;
    modGlobalErrorHandling::ErrorSink previous;
    RecordedReports() {
        previous = modGlobalErrorHandling::subSetErrorSink(
            [this](const modGlobalErrorHandling::ErrorReport& r) { reports.push_back(r); });
    }
    ~RecordedReports() { modGlobalErrorHandling::subSetErrorSink(previous); }
};

struct RecordedMessages {
    QStringList texts;
    modUserMessage::MessageSink previous;
    RecordedMessages() {
        previous = modUserMessage::subSetMessageSink(
            [this](const modUserMessage::UserMessage& m) { texts << m.text; });
    }
    ~RecordedMessages() { modUserMessage::subSetMessageSink(previous); }
};

struct TaskLists {
    QStandardItemModel lvEdit, lvEditPreview, lvEditBatch;
    bool open(const QString& file, bool generic = false) {
        return fncOpenTaskBasket(file, lvEdit, lvEditPreview, lvEditBatch, generic);
    }
    QStringList names() const {
        QStringList result;
        for (int row = 0; row < lvEdit.rowCount(); ++row)
            result << lvEdit.index(row, 0).data().toString();
        return result;
    }
};

// A basket row as the main window keeps it.
void addBasketRow(QStandardItemModel& basket, const QString& name, const QString& path,
                  const QString& description) {
    QList<QStandardItem*> items;
    for (int column = 0; column < BasketItem::ColumnCount; ++column)
        items << new QStandardItem;
    items[BasketItem::FileName]->setText(name);
    items[BasketItem::FileName]->setData(path, kTagRole);
    items[BasketItem::Path]->setText(path);
    items[BasketItem::Description]->setText(description);
    basket.appendRow(items);
}

// Records what opening a basket does to the basket.
struct FakeBasket : ImageBasketTarget {
    std::vector<BasketEntry> rows;
    int clears = 0;
    std::vector<std::pair<int, int>> progress;
    bool progressHidden = false;
    void subClearBasket() override {
        ++clears;
        rows.clear();
    }
    void subAddEntry(const QString& path, const QString& description) override {
        rows.push_back({path, description});
    }
    void subShowProgress(int value, int maximum) override { progress.emplace_back(value, maximum); }
    void subHideProgress() override { progressHidden = true; }
};

} // namespace

TEST(TaskListFile, TwoTasksReadAndWrittenEqualTheFixtureByteForByte) {
    TaskLists lists;
    ASSERT_TRUE(lists.open(testsupport::dataPath("two-tasks.tbf")));
    EXPECT_EQ(lists.names(), (QStringList{"Resize", "Text"}));
    EXPECT_EQ(lists.lvEditPreview.rowCount(), 2);
    EXPECT_EQ(lists.lvEdit.index(1, 0).data(kIconKeyRole).toString(), "text");
    const TaskRecord text = fncTaskRecordAt(lists.lvEditBatch, 1);
    EXPECT_EQ(text.functionID, "10");
    EXPECT_EQ(text.taskKey, "text");
    EXPECT_EQ(text.p[14], "Café, © 2004"); // a comma inside a quoted field
    EXPECT_EQ(text.p[11], "-2147483634");
    EXPECT_EQ(text.p[16], "");

    QTemporaryDir dir;
    QString saved = dir.filePath("copy");
    ASSERT_TRUE(fncSaveTaskBasket(saved, lists.lvEditBatch));
    EXPECT_EQ(saved, dir.filePath("copy.tbf"));
    EXPECT_EQ(readFile(saved), readFile(testsupport::dataPath("two-tasks.tbf")));
}

TEST(TaskListFile, BadRowsAreReportedByLineAndTheGoodRowsStillLoadInStep) {
    QTemporaryDir dir;
    const QString file = dir.filePath("mixed%2.tbf");
    const QByteArray empty13 = QByteArray(",\"\"").repeated(13);
    const QByteArray empty15 = QByteArray(",\"\"").repeated(15);
    const QByteArray empty16 = QByteArray(",\"\"").repeated(16);
    const QByteArray lines[] = {
        "\"1\",\"flip\",\"1\"" + empty16 + "\n",        // 1 good, LF only
        "\"3\",\"resize\",\"True\"" + empty15 + "\r\n", // 2 only 18 fields
        "\"99\",\"flip\",\"1\"" + empty16 + "\r\n",     // 3 unknown kind
        "\"16\",\"redeye\",\"1\"" + empty16 + "\r\n",   // 4 never recorded
        "\"2\",\"flip\",\"90\"" + empty16 + "\r\n",     // 5 key of another kind
        "\r\n",                                         // 6 blank
        "\"4\",\"blur\",\"2\"" + empty16 + ",\"\"\r\n", // 7 twenty fields
        // 8 a word where a truth value belongs; 9 a word where the angle belongs
        "\"10\",\"text\",\"yes\",\"False\",\"True\",\"0\",\"0\",\"Arial\",\"14\",\"False\","
        "\"False\",\"False\",\"0\",\"0\",\"0\",\"0\",\"Sample\",\"\",\"\"\r\n",
        "\"10\",\"text\",\"True\",\"False\",\"True\",\"level\"" + empty13 + "\r\n", // 9
        // 10 good: a watermark reads any text as its transparency switch; empty values are left
        // to the engine
        "\"9\",\"watermark\",\"yes\",\"50\",\"0\",\"/p/mark.png\"" + empty13 + "\r\n",
        "\"11\",\"invert\",\"\"" + empty16, // 11 good, no line end
    };
    writeFile(file, QByteArrayList(std::begin(lines), std::end(lines)).join());
    TaskLists lists;
    RecordedReports recorded;
    RecordedMessages told;
    ASSERT_TRUE(lists.open(file, true));
    EXPECT_EQ(lists.names(), (QStringList{"Flip", "Watermark", "Invert"}));
    EXPECT_EQ(lists.lvEditPreview.rowCount(), 3);
    EXPECT_EQ(lists.lvEditBatch.rowCount(), 3);
    EXPECT_EQ(lists.lvEditPreview.index(2, 0).data(kIconKeyRole).toString(), "generic");
    EXPECT_EQ(fncTaskRecordAt(lists.lvEditBatch, 2).taskKey, "invert");

    // The file's fault is told once in a plain message, never as a fault of the program's.
    EXPECT_TRUE(recorded.reports.empty());
    ASSERT_EQ(told.texts.size(), 1);
    const QString description = told.texts[0];
    EXPECT_TRUE(description.startsWith(file + ": 7 of its tasks were skipped.\n"))
        << description.toStdString();
    for (const char* line : {"Line 2:", "Line 3:", "Line 4:", "Line 5:", "Line 7:",
                             "Line 8: p1 \"yes\" is not a truth value (anti-aliased)",
                             "Line 9: p4 \"level\" is not a number (angle in degrees)"})
        EXPECT_TRUE(description.contains(line)) << line << " in " << description.toStdString();
    for (const char* line : {"Line 1:", "Line 10:", "Line 11:"})
        EXPECT_FALSE(description.contains(line)) << line;
}

TEST(TaskListFile, FailedOpenKeepsTheListsAndEmptyListsWriteNoFile) {
    TaskLists lists;
    ASSERT_TRUE(lists.open(testsupport::dataPath("two-tasks.tbf")));
    QTemporaryDir dir;
    EXPECT_FALSE(lists.open(dir.filePath("missing.tbf")));
    writeFile(dir.filePath("binary.tbf"), QByteArray("\"1\",\0\x01\x02", 7));
    EXPECT_FALSE(lists.open(dir.filePath("binary.tbf")));
    EXPECT_EQ(lists.lvEditBatch.rowCount(), 2);

    QStandardItemModel none;
    QString name = dir.filePath("none");
    EXPECT_FALSE(fncSaveTaskBasket(name, none));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.tbf")));
    EXPECT_FALSE(QFileInfo::exists(name));
}

TEST(TaskListFile, TextsWithQuotesAndLineBreaksSurviveAndPlainFilesReadAsBefore) {
    QTemporaryDir dir;
    QStandardItemModel batch;
    TaskRecord text;
    text.functionID = "10";
    text.taskKey = "text";
    // A CR alone comes back as it is; a CR LF is one line break.
    const QStringList samples{"She said \"hi\", then left",
                              "two\nlines, \"quoted\"",
                              "\"",
                              "ends with a quote\"",
                              "",
                              "a lone\rCR",
                              "\rCR\r\nLF\n\r"};
    for (const QString& sample : samples) {
        text.p[14] = sample;
        subAppendTaskRecord(batch, text);
    }
    QString name = dir.filePath("quotes");
    ASSERT_TRUE(fncSaveTaskBasket(name, batch));
    EXPECT_TRUE(readFile(name).contains("\"She said \"\"hi\"\", then left\""));
    TaskLists lists;
    ASSERT_TRUE(lists.open(name));
    ASSERT_EQ(lists.lvEditBatch.rowCount(), int(samples.size()));
    for (int row = 0; row < int(samples.size()); ++row)
        EXPECT_EQ(fncTaskRecordAt(lists.lvEditBatch, row).p[14],
                  QString(samples[row]).replace("\r\n", "\n"));

    // A file of an earlier version with a lone quote inside a value still reads so.
    const QByteArray empty = QByteArray(",\"\"").repeated(2);
    writeFile(dir.filePath("old.tbf"), "\"10\",\"text\"" + QByteArray(",\"\"").repeated(14) +
                                           ",\"a \"b\" c\"" + empty + "\r\n");
    ASSERT_TRUE(lists.open(dir.filePath("old.tbf")));
    EXPECT_EQ(fncTaskRecordAt(lists.lvEditBatch, 0).p[14], "a \"b\" c");

    // A file with lines but no task at all is no task list: the lists stay.
    writeFile(dir.filePath("none.tbf"), "\"not\",\"a task\"\r\n");
    RecordedReports recorded;
    EXPECT_FALSE(lists.open(dir.filePath("none.tbf")));
    EXPECT_EQ(lists.lvEditBatch.rowCount(), 1);
}

TEST(ListFiles, SaversAddTheirExtensionUnlessItIsThereInAnyCase) {
    struct Case {
        QString name, extension, expected;
    };
    const Case cases[] = {
        {"basket", ".ibf", "basket.ibf"},         {"basket.IBF", ".ibf", "basket.IBF"},
        {"basket.ibd", ".ibf", "basket.ibd.ibf"}, {"a.b", ".mbf", "a.b.mbf"},
        {"tasks.Tbf", ".tbf", "tasks.Tbf"},
    };
    for (const Case& c : cases) {
        QString name = c.name;
        subApplyExtension(name, c.extension);
        EXPECT_EQ(name, c.expected);
    }
}

TEST(BasketFile, DescriptionsWithCommasQuotesAndLineBreaksSurviveAndSourcesAreStoredOnce) {
    QTemporaryDir dir;
    QStandardItemModel basket;
    const QString scan = dir.filePath("scan.tif");
    const QString photo = dir.filePath("photo, \"best\".jpg");
    const QString harbour = dir.filePath("harbour.jpg");
    writeFile(scan, "II*");
    writeFile(photo, "jpeg");
    writeFile(harbour, "jpeg");
    addBasketRow(basket, "scan.tif1", scan, "Page one, of \"three\"");
    addBasketRow(basket, "scan.tif2", scan, "second page");
    addBasketRow(basket, "photo", photo, "Sunset, \"Lisbon\", 2004");
    addBasketRow(basket, "harbour", harbour, "First line\nsecond, \"quoted\"\n\nlast");

    QString name = dir.filePath("holiday");
    ASSERT_TRUE(fncSaveImageBasket(int(BasketFormat::WithDescriptions), name, basket));
    EXPECT_EQ(name, dir.filePath("holiday.ibd"));
    QString doubled = photo;
    doubled.replace("\"", "\"\"");
    EXPECT_EQ(readFile(name), ("\"" + scan + "\",\"Page one, of \"\"three\"\"\"\r\n\"" + doubled +
                               "\",\"Sunset, \"\"Lisbon\"\", 2004\"\r\n\"" + harbour +
                               "\",\"First line\r\nsecond, \"\"quoted\"\"\r\n\r\nlast\"\r\n")
                                  .toUtf8());

    FakeBasket reopened;
    reopened.rows.push_back({"old", ""});
    ASSERT_TRUE(fncOpenImageBasket(name, reopened));
    EXPECT_EQ(reopened.clears, 1);
    EXPECT_EQ(reopened.rows,
              (std::vector<BasketEntry>{{scan, "Page one, of \"three\""},
                                        {photo, "Sunset, \"Lisbon\", 2004"},
                                        {harbour, "First line\nsecond, \"quoted\"\n\nlast"}}));
    EXPECT_EQ(reopened.progress,
              (std::vector<std::pair<int, int>>{{1, 3}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_TRUE(reopened.progressHidden);

    // A file of an earlier version holds its quotes raw; it reads as it always did.
    writeFile(dir.filePath("earlier.ibd"),
              ("\"" + scan + "\",\"Page one, of \"three\"\"\r\n\"" + photo +
               "\",\"Sunset, \"Lisbon\", 2004\"\r\n\"" + harbour + "\",\"plain\"\r\n")
                  .toUtf8());
    FakeBasket earlier;
    ASSERT_TRUE(fncOpenImageBasket(dir.filePath("earlier.ibd"), earlier));
    EXPECT_EQ(earlier.rows, (std::vector<BasketEntry>{{scan, "Page one, of \"three\""},
                                                      {photo, "Sunset, \"Lisbon\", 2004"},
                                                      {harbour, "plain"}}));

    QString plain = dir.filePath("holiday");
    ASSERT_TRUE(fncSaveImageBasket(int(BasketFormat::ImageList), plain, basket));
    EXPECT_EQ(readFile(plain),
              ("\"" + scan + "\"\r\n\"" + photo + "\"\r\n\"" + harbour + "\"\r\n").toUtf8());
}

TEST(BasketFile, HandWrittenListsLoadAndMissingFilesAreSkipped) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.jpg"), b = dir.filePath("b.jpg");
    writeFile(a, "x");
    writeFile(b, "x");
    writeFile(dir.filePath("list.ibf"), ("  \"" + a + "\"  \n" + dir.filePath("gone.jpg") + "\n\n" +
                                         b) // no quotes, no final line end
                                            .toUtf8());
    FakeBasket basket;
    ASSERT_TRUE(fncOpenImageBasket(dir.filePath("list.ibf"), basket));
    EXPECT_EQ(basket.rows, (std::vector<BasketEntry>{{a, ""}, {b, ""}}));

    writeFile(dir.filePath("list.ibd"), ("\"" + a + "\"\r\n\"" + b + "\", \"two\"\r\n").toUtf8());
    ASSERT_TRUE(fncOpenImageBasket(dir.filePath("list.ibd"), basket));
    EXPECT_EQ(basket.rows, (std::vector<BasketEntry>{{a, ""}, {b, "two"}}));

    // A list another tool wrote in a single-byte code page names the photo by its letters.
    const QString cafe = dir.filePath(QStringLiteral("caf\u00e9.jpg"));
    writeFile(cafe, "x");
    writeFile(dir.filePath("latin1.ibf"),
              "\"" + QFile::encodeName(dir.path()) + "/caf\xE9.jpg\"\r\n");
    ASSERT_TRUE(fncOpenImageBasket(dir.filePath("latin1.ibf"), basket));
    EXPECT_EQ(basket.rows, (std::vector<BasketEntry>{{cafe, ""}}));

    writeFile(dir.filePath("empty.ibf"), "");
    FakeBasket emptied;
    emptied.rows.push_back({a, ""});
    ASSERT_TRUE(fncOpenImageBasket(dir.filePath("empty.ibf"), emptied));
    EXPECT_TRUE(emptied.rows.empty());
    EXPECT_TRUE(emptied.progress.empty());
    EXPECT_TRUE(emptied.progressHidden);
}

TEST(BasketFile, WhatIsNoBasketFileLeavesTheBasketAsItWas) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.jpg");
    writeFile(a, "x");
    writeFile(dir.filePath("list.txt"), ("\"" + a + "\"\r\n").toUtf8());
    writeFile(dir.filePath("image.ibd"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    writeFile(dir.filePath("photo.ibf"), QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 12));
    QDir(dir.path()).mkdir("folder.ibf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.ibf")).constData(), 0600), 0);

    for (const char* name :
         {"list.txt", "image.ibd", "photo.ibf", "folder.ibf", "pipe.ibf", "missing.ibd"}) {
        FakeBasket basket;
        basket.rows.push_back({"kept", "row"});
        EXPECT_FALSE(fncOpenImageBasket(dir.filePath(name), basket)) << name;
        EXPECT_EQ(basket.clears, 0) << name;
        EXPECT_EQ(basket.rows.size(), 1u) << name;
    }

    QStandardItemModel empty;
    QString name = dir.filePath("none");
    EXPECT_FALSE(fncSaveImageBasket(1, name, empty));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.ibf")));
}

TEST(MetadataListFile, EntriesRoundTripAndAFailedOpenKeepsTheList) {
    QTemporaryDir dir;
    QStringListModel list({"Caption, with comma", "\"quoted\"", "", "  spaced  "});
    QString name = dir.filePath("captions");
    ASSERT_TRUE(fncSaveMetadataBasket(name, list));
    EXPECT_EQ(name, dir.filePath("captions.mbf"));
    EXPECT_EQ(readFile(name),
              "\"Caption, with comma\"\r\n\"\"quoted\"\"\r\n\"\"\r\n\"  spaced  \"\r\n");

    QStringListModel reopened({"old"});
    ASSERT_TRUE(fncOpenMetadataBasket(name, reopened));
    EXPECT_EQ(reopened.stringList(), list.stringList());
    EXPECT_FALSE(fncOpenMetadataBasket(dir.filePath("missing.mbf"), reopened));
    EXPECT_EQ(reopened.stringList(), list.stringList());

    // No rows, or rows with no caption (a list that never got its column): nothing to write.
    QStringListModel none;
    QString noneName = dir.filePath("none");
    EXPECT_FALSE(fncSaveMetadataBasket(noneName, none));
    QStandardItemModel columnless;
    columnless.insertRows(0, 4);
    EXPECT_FALSE(fncSaveMetadataBasket(noneName, columnless));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.mbf")));
    // A list that has never held a row gets the column its captions go into.
    ASSERT_TRUE(fncOpenMetadataBasket(name, columnless));
    ASSERT_EQ(columnless.rowCount(), 4);
    EXPECT_EQ(columnless.index(0, 0).data().toString(), "Caption, with comma");
}

TEST(ListFiles, AWriteThatCannotStartGivesFalseNoFileAndWhy) {
    QTemporaryDir dir;
    QStringListModel list({"new"});
    QStandardItemModel basket;
    addBasketRow(basket, "a", dir.filePath("a.jpg"), "");
    TaskLists tasks;
    ASSERT_TRUE(tasks.open(testsupport::dataPath("two-tasks.tbf")));
    // The target's folder is not there: nothing is written, False comes back with the reason.
    const QString folder = dir.filePath("no/such/folder");
    for (const char* kind : {"captions.mbf", "basket.ibd", "tasks.tbf"}) {
        SCOPED_TRACE(kind);
        QString name = folder + "/" + kind;
        QString why;
        const bool saved = name.endsWith(".mbf") ? fncSaveMetadataBasket(name, list, &why)
                           : name.endsWith(".ibd")
                               ? fncSaveImageBasket(2, name, basket, &why)
                               : fncSaveTaskBasket(name, tasks.lvEditBatch, &why);
        EXPECT_FALSE(saved);
        EXPECT_FALSE(QFileInfo::exists(name));
        EXPECT_EQ(why, "the folder " + folder + " does not exist");
        EXPECT_EQ(fncNotWrittenText(name, why),
                  name + " could not be written: the folder " + folder + " does not exist.");
    }
}

// Each field of a list is read in its own character set: a stray byte that is not UTF-8 (an "ö"
// stored as the single byte F6 by another tool) is read as Windows-1252 in its field alone, every
// other field keeps its UTF-8 text (the path beside that description too), and the file is said
// to mix the two once, by name.
TEST(ListFiles, AStrayByteChangesOnlyItsOwnField) {
    QTemporaryDir dir;
    const QByteArray empty16 = QByteArray(",\"\"").repeated(16);
    const QByteArray textTask = "\"10\",\"text\",\"True\",\"False\",\"True\",\"0\",\"0\",\"Arial\","
                                "\"14\",\"False\",\"False\",\"False\",\"0\",\"0\",\"0\",\"0\",\"";
    const QByteArray textEnd = "\",\"\",\"\"\r\n";
    const QString curly = QStringLiteral("\u201Cx\u201D.jpg");
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList texts;
    } cases[] = {
        {"basket.ibd",
         "\"/p/ok 1026, \xE2\x80\x9Cx\xE2\x80\x9D.jpg\",\"Zo\xC3\xAB\"\r\n"
         "\"/p/Zo\xC3\xAB.jpg\",\"sch\xF6n\"\r\n"
         "\"/p/c.jpg\",\"\xC2\xA9 2024\"\r\n",
         {"/p/ok 1026, " + curly, "Zoë", "/p/Zoë.jpg", "schön", "/p/c.jpg", "© 2024"}},
        {"tasks.tbf",
         textTask + "\xC2\xA9 Zo\xC3\xAB M\xC3\xBCller 2024" + textEnd + textTask + "stray \xFF" +
             textEnd + "\"1\",\"flip\",\"1\"" + empty16 + "\r\n",
         {"© Zoë Müller 2024", "stray ÿ", ""}},
        {"captions.mbf",
         "\"Caf\xC3\xA9\"\r\n\"\x93quoted\x94\"\r\n\"\xE2\x82\xAC 5\"\r\n",
         {"Café", "“quoted”", "€ 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(c.name);
        writeFile(file, c.bytes);
        RecordedMessages messages;
        QStringList texts;
        if (file.endsWith(".ibd")) {
            const auto entries = fncReadImageBasket(file);
            ASSERT_TRUE(entries);
            for (const BasketEntry& entry : *entries)
                texts << entry.path << entry.description;
        } else if (file.endsWith(".tbf")) {
            TaskLists lists;
            ASSERT_TRUE(lists.open(file));
            for (int row = 0; row < lists.lvEditBatch.rowCount(); ++row)
                texts << fncTaskRecordAt(lists.lvEditBatch, row).p[14];
        } else {
            QStringListModel list;
            ASSERT_TRUE(fncOpenMetadataBasket(file, list));
            texts = list.stringList();
        }
        EXPECT_EQ(texts, c.texts);
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_TRUE(messages.texts[0].contains(file)) << messages.texts[0].toStdString();
    }

    // A list wholly in the one or the other says nothing.
    RecordedMessages messages;
    QStringListModel list;
    writeFile(dir.filePath("old.mbf"), "\"Caf\xE9\"\r\n\"\x80uro\"\r\n");
    ASSERT_TRUE(fncOpenMetadataBasket(dir.filePath("old.mbf"), list));
    EXPECT_EQ(list.stringList(), (QStringList{"Café", "€uro"}));
    writeFile(dir.filePath("new.mbf"), "\"Caf\xC3\xA9\"\r\n\"plain\"\r\n");
    ASSERT_TRUE(fncOpenMetadataBasket(dir.filePath("new.mbf"), list));
    EXPECT_EQ(list.stringList(), (QStringList{"Café", "plain"}));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("; ").toStdString();
}

// A list a text editor saved as UTF-16 (with its byte-order mark) reads as its text; one cut in
// the middle of a character is refused. A byte Windows-1252 does not define is never kept as a
// control character: a text shows U+FFFD and the file is told once; a path holds it too (the
// basket says why that file cannot be opened), untold here. A CR alone in a description comes
// back as a CR.
TEST(ListFiles, Utf16ListsBytesThatAreNoCharacterAndLoneCarriageReturns) {
    QTemporaryDir dir;
    const QString captions = QStringLiteral("\"Caf\u00E9\"\r\n\"\u20AC 5, \U0001F600\"\r\n");
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        QStringEncoder encoder(little ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                               QStringEncoder::Flag::WriteBom);
        const QByteArray bytes = encoder.encode(captions);
        writeFile(dir.filePath("unicode.mbf"), bytes);
        QStringListModel list;
        ASSERT_TRUE(fncOpenMetadataBasket(dir.filePath("unicode.mbf"), list));
        EXPECT_EQ(list.stringList(), (QStringList{"Café", "€ 5, \U0001F600"}));
        writeFile(dir.filePath("cut.mbf"), bytes.chopped(1));
        EXPECT_FALSE(fncOpenMetadataBasket(dir.filePath("cut.mbf"), list));
    }

    RecordedMessages messages;
    writeFile(dir.filePath("odd.tbf"),
              "\"10\",\"text\"" + QByteArray(",\"\"").repeated(14) + ",\"x\x81y\",\"\",\"\"\r\n");
    TaskLists lists;
    ASSERT_TRUE(lists.open(dir.filePath("odd.tbf")));
    EXPECT_EQ(fncTaskRecordAt(lists.lvEditBatch, 0).p[14], QStringLiteral("x\uFFFDy"));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_TRUE(messages.texts[0].contains(dir.filePath("odd.tbf")) &&
                messages.texts[0].contains("stand for no character"))
        << messages.texts[0].toStdString();

    messages.texts.clear();
    writeFile(dir.filePath("odd.ibd"), "\"/p/odd\x81.jpg\",\"fine\"\r\n");
    EXPECT_EQ(fncReadImageBasket(dir.filePath("odd.ibd")),
              (QList<BasketEntry>{{QStringLiteral("/p/odd\uFFFD.jpg"), "fine"}}));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("; ").toStdString();

    QStandardItemModel basket;
    addBasketRow(basket, "a", dir.filePath("a.jpg"), "one\rtwo\r\nthree\r");
    QString name = dir.filePath("cr.ibd");
    ASSERT_TRUE(fncSaveImageBasket(2, name, basket));
    EXPECT_EQ(fncReadImageBasket(name),
              (QList<BasketEntry>{{dir.filePath("a.jpg"), "one\rtwo\nthree\r"}}));
}

// Names another tool stored in Windows-1252 open the photos they name: its bytes 80-9F are
// typographic characters (curly quotes, the euro sign), not control codes.
TEST(BasketFile, Windows1252NamesOpenThePhotosTheyName) {
    QTemporaryDir dir;
    const QString photo =
        dir.filePath(QStringLiteral("it\u2019s \u201Cquoted\u201D \u20ACuro.jpg"));
    writeFile(photo, "x");
    writeFile(dir.filePath("old.ibf"),
              "\"" + QFile::encodeName(dir.path()) + "/it\x92s \x93quoted\x94 \x80uro.jpg\"\r\n");
    FakeBasket basket;
    ASSERT_TRUE(fncOpenImageBasket(dir.filePath("old.ibf"), basket));
    EXPECT_EQ(basket.rows, (std::vector<BasketEntry>{{photo, ""}}));
}

// A list whose lines end in CR alone, as older systems wrote them, is read line by line.
TEST(ListFiles, LinesEndingInCarriageReturnsAloneAreLines) {
    QTemporaryDir dir;
    writeFile(dir.filePath("cr.mbf"), "\"one\"\r\"two\"\r\r\"three\"");
    QStringListModel captions;
    ASSERT_TRUE(fncOpenMetadataBasket(dir.filePath("cr.mbf"), captions));
    EXPECT_EQ(captions.stringList(), (QStringList{"one", "two", "three"}));

    writeFile(dir.filePath("cr.ibd"), "\"/p/a.jpg\",\"first\"\r\"/p/b.jpg\"\r");
    EXPECT_EQ(fncReadImageBasket(dir.filePath("cr.ibd")),
              (QList<BasketEntry>{{"/p/a.jpg", "first"}, {"/p/b.jpg", ""}}));

    const QByteArray empty16 = QByteArray(",\"\"").repeated(16);
    writeFile(dir.filePath("cr.tbf"),
              "\"1\",\"flip\",\"1\"" + empty16 + "\r\"11\",\"invert\",\"\"" + empty16 + "\r");
    TaskLists lists;
    ASSERT_TRUE(lists.open(dir.filePath("cr.tbf")));
    EXPECT_EQ(lists.names(), (QStringList{"Flip", "Invert"}));
}

// A value whose closing quote never comes runs on over the rest of the file; each further line is
// read once, so a list of many such lines opens as fast as any other (it took minutes, reading the
// record again from its start for every line it gained).
TEST(ListFiles, AValueThatNeverClosesIsReadInOnePass) {
    QTemporaryDir dir;
    const QByteArray lines = QByteArray("more of the same value\r\n").repeated(100000);
    writeFile(dir.filePath("open.tbf"), "\"1\",\"flip\",\"" + lines);
    writeFile(dir.filePath("open.ibd"), "\"/p/a.jpg\",\"" + lines);
    timespec before{}, after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    TaskLists lists;
    EXPECT_FALSE(lists.open(dir.filePath("open.tbf")));
    const auto entries = fncReadImageBasket(dir.filePath("open.ibd"));
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    EXPECT_LT(after.tv_sec - before.tv_sec, 5);
    // The basket line reads as an earlier version wrote it: its description to the line's end.
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 100000);
    EXPECT_EQ(entries->first(), (BasketEntry{"/p/a.jpg", "more of the same value"}));
}
