// The rules of the batch options without widgets: counter clamping and checking, and which fields
// a Save stores before and after the counter check.
#include "BatchSaveOptions.h"

#include "modINI.h"

#include <gtest/gtest.h>

using namespace batchsaveoptions;

TEST(BatchSaveOptions, CounterIsClampedOnlyWhenItIsANumber) {
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"45000", "30000"},
        {"30000", "30000"},
        {"30001", "30000"},
        {"0", "1"},
        {"1", "1"},
        {"1001", "1001"},
        {"[Starting 1001]", "[Starting 1001]"},
        {"[Starting 1]", "[Starting 1]"},
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fncClampCounter(QString::fromLatin1(c.typed)), QString::fromLatin1(c.kept))
            << c.typed;
}

TEST(BatchSaveOptions, CounterCheckAcceptsTokensAndNumbers) {
    const struct {
        const char* text;
        CounterProblem problem;
    } cases[] = {
        {"", CounterProblem::Empty},
        {"   ", CounterProblem::Empty},
        {"[Starting 1]", CounterProblem::None},
        {" [Starting 1001] ", CounterProblem::None},
        {"17", CounterProblem::None},
        {"[Starting 2]", CounterProblem::NotNumeric},
        {"twelve", CounterProblem::NotNumeric},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fncCheckCounter(QString::fromLatin1(c.text)), c.problem) << c.text;
    EXPECT_EQ(fncCounterMessage(CounterProblem::Empty), "The count variable cannot be empty!");
    EXPECT_EQ(fncCounterMessage(CounterProblem::NotNumeric), "Count should be numeric!");
}

TEST(BatchSaveOptions, DestinationFolderGetsOneTrailingSeparator) {
    EXPECT_EQ(fncStoredFolder("/photos/out"), "/photos/out/");
    EXPECT_EQ(fncStoredFolder("/photos/out/"), "/photos/out/");
    EXPECT_EQ(fncStoredFolder(""), "");
    EXPECT_EQ(fncStoredFolder("   "), "");
}

TEST(BatchSaveOptions, FailedCheckStoresTheEncodingButNeitherFolderNorProceed) {
    setup::BatchSaveSettings record =
        modINI::fncDefaultSetup(modINI::fncDefaultsContext()).BatchSaveSettings;
    record.Proceed = true; // left over from an earlier run
    const QString folderBefore = record.DestinationFolder;
    BatchSaveForm form = fncFormFromRecord(record);
    form.quality = 55;
    form.progressive = true;
    form.grayscale = true;
    form.prefix = "[EXIF Make]";
    form.suffix = "x";
    form.overwrite = false;
    form.counter = "";
    form.destinationFolder = "/elsewhere";
    form.importExif = true;
    form.exifTemplate = "/t/a.xiff";
    form.processTasks = false;

    EXPECT_EQ(fncApplySave(form, record).counter, CounterProblem::Empty);
    EXPECT_FALSE(record.Proceed);
    EXPECT_EQ(record.JPEGQuality, 55);
    EXPECT_EQ(record.Progressive, 1);
    EXPECT_EQ(record.Grayscale, 1);
    EXPECT_EQ(record.PrefixToken, "[EXIF Make]");
    EXPECT_EQ(record.SuffixToken, "x");
    EXPECT_EQ(record.Overwrite, 0);
    EXPECT_EQ(record.CounterStart, "");
    EXPECT_EQ(record.DestinationFolder, folderBefore);
    EXPECT_EQ(record.ImportEXIF, 0);
    EXPECT_EQ(record.ProcessTasks, 1);

    form.counter = "[Starting 1001]";
    EXPECT_FALSE(fncApplySave(form, record).fncStopped());
    EXPECT_TRUE(record.Proceed);
    EXPECT_EQ(record.DestinationFolder, "/elsewhere/");
    EXPECT_EQ(record.ImportEXIF, 1);
    EXPECT_EQ(record.EXIFTemplate, "/t/a.xiff");
    EXPECT_EQ(record.ProcessTasks, 0);

    // The counter is stored in its range, whether or not its box was left before the Save.
    form.counter = "45000";
    EXPECT_FALSE(fncApplySave(form, record).fncStopped());
    EXPECT_EQ(record.CounterStart, "30000");
}
