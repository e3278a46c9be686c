#pragma once
// The package builders: a template program from the resources with JPEG images, (in a slideshow)
// its options record, an index and a trailer appended, in the layout of PackageFile.h.
//
// Three packages are built here: a slideshow of the whole basket (MkSlideShow), a screensaver of
// the whole basket (subGenerateScreenSaver) and a package of one image, a greeting or a
// single-image screensaver (subMakeSingleScreensaver). Each image is loaded into the working image
// box, given the whole task list when asked, and encoded as a JPEG at the chosen quality.
//
// A package is written into a temporary file beside the target and renamed over it only once it
// is complete, with mode 0755; a failure, or a package that would hold no image, leaves an
// existing file as it was. The builders ask before replacing a file, tell the user why nothing was
// written, and list the rows they skipped in one message at the end. Temporary files (the
// extracted template, each image's JPEG) have unique names and are removed by whoever made them.
// No widget is used here: the caller gives the status window as a PackageObserver.
#include "PackageFile.h"
#include "PackageObserver.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

class ImageBox;
class QAbstractItemModel;
class QWidget;

namespace modScreensaver {

// The template programs in the resources.
enum class PluginTemplate { SlideShow, Greeting, Screensaver };
// The resource name: "SLIDESHOW", "GREETING" or "SCREENSAVER".
QString fncTemplateName(PluginTemplate which);

// What the builders read of the main window.
struct PackageJob {
    const QAbstractItemModel* basket = nullptr;   // lvPages: row text, full path as the tag
    const QAbstractItemModel* taskList = nullptr; // lvEditBatch
    ImageBox* box = nullptr;                      // ibTemp, the working image box
    PackageObserver* observer = nullptr;          // the status window; may be null
    QWidget* owner = nullptr;                     // owner of the messages and the save dialog
};

enum class BuildStatus {
    Written,    // the package is complete at its path
    NotWritten, // declined, cancelled before the first image, or no image could be included
    Failed,     // an error, reported; an existing file at the path is unchanged
};

struct BuildOutcome {
    BuildStatus status = BuildStatus::NotWritten;
    QString output; // the package's path (empty when none was chosen)
    int images = 0; // images in the package
    bool cancelled = false;
    QStringList skipped; // one line per row left out: its name and why
};

// The record the slideshow dialog fills before MkSlideShow; written into the package unchanged.
extern package::SlideShowOptions SlideShowOptions;

// The greeting window shows its picture at its own size, so a greeting image may not exceed this.
inline constexpr QSize kGreetingLimit{800, 600};
// The message shown for a greeting image above that size.
QString fncGreetingLimitMessage();

// Writes the template program to a new file of a unique name in the program's Temp folder and
// returns its path; the caller removes it after the build. Empty after a reported failure.
QString fncGetExtractPluginPath(const QString& name);

// Loads the file into the working box (the image box's own loader for its formats, the general
// loader for the others), applies the whole task list when processTasks is 1 and writes a baseline
// colour JPEG of the given quality to a new file of a unique name in the Temp folder, whose path it
// returns. Empty when the file gives no image or the tasks fail (why, in `problem`); the caller
// removes the file.
QString SaveTempJPEG(const PackageJob& job, const QString& sourcePath, int imageNumber, int quality,
                     int processTasks, QString* problem = nullptr);

// Builds a slideshow of the whole basket with SlideShowOptions; asks for the output file itself
// ("Save Slide As...", ".exe" added when missing, replacing only after a Yes; No asks again).
BuildOutcome MkSlideShow(const PackageJob& job, int quality, int processTasks);

// Builds a one-image package, the entry named "Single", from the template file. A greeting passes
// kGreetingLimit as maximumSize: the image as it goes into the package (after the tasks) must fit.
BuildOutcome subMakeSingleScreensaver(const PackageJob& job, const QString& templatePath,
                                      const QString& outputPath, const QString& imagePath,
                                      int quality, int processTasks, bool askBeforeReplacing,
                                      std::optional<QSize> maximumSize = std::nullopt);

// Builds a screensaver of the whole basket from the template file with the quality and task
// choice of ScreensaverSettings.
BuildOutcome subGenerateScreenSaver(const PackageJob& job, const QString& templatePath,
                                    const QString& outputPath, bool askBeforeReplacing);

} // namespace modScreensaver
