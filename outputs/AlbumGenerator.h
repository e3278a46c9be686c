#pragma once
// The web album run: a folder of static pages that any browser opens from the disk.
//
// Into the album folder F it writes the images folder D ("MyImages_" + title) with the navigation
// and background pictures, an album picture and a thumbnail of every photo, one page per photo
// and, last, "index.htm" with the table of thumbnails. The run takes the basket as it stands when
// it starts and takes the photos in its order, pumping events before each so the user can press
// Cancel (modMain::gCancel): the run then stops (the photos under way where they are, their
// pictures removed), clears the flag and still writes the pages and the index of the photos done
// so far. Several photos are converted at once on worker threads
// (batchpipeline::gLimits()); what the run writes is what a run of one photo at a time writes. A
// photo that cannot be read or converted gets no cell and no page; the outcome lists it. A folder
// that cannot be made or a page that cannot be written ends the run and is reported under
// "fncGenerateAlbum"; an earlier index then stays as it was.
//
// No widgets: the album dialog shows the progress through an AlbumObserver; the benchmark and the
// tests call the run directly.
#include "AlbumMarkup.h"
#include "SetupRecord.h"

#include <QString>
#include <QStringList>
#include <vector>

class ImageBox;
class QAbstractItemModel;

namespace albumgenerator {

// One basket row as the album reads it.
struct AlbumSource {
    QString text;        // the "File Name" column
    QString path;        // the row's file (its tag)
    QString description; // the "Description" column
};
std::vector<AlbumSource> fncBasketSources(const QAbstractItemModel& lvPages);

class AlbumObserver {
  public:
    virtual ~AlbumObserver() = default;
    // The folders are ready and `count` photos follow.
    virtual void started(int /*count*/) {}
    // Photo `number` (from 1) is being worked on.
    virtual void working(int /*number*/, const QString& /*text*/) {}
    virtual void progress(int /*done*/) {}
    // The photos are done (or cancelled): the pages and the index are written, on a thread of
    // their own while events are pumped; a Cancel meanwhile changes nothing.
    virtual void writingPages() {}
    // Lets the user act between photos (Cancel sets modMain::gCancel) and while the pages are
    // written.
    virtual void pumpEvents();
    // The run is over, whatever its outcome.
    virtual void finished() {}
};

struct AlbumOutcome {
    bool indexWritten = false;
    QString indexPath;
    int photos = 0; // in the basket the run was given
    int pages = 0;
    bool cancelled = false;
    QStringList failures; // "name: reason", one per photo left out

    // The message for the user about the photos left out; empty when none was.
    QString failureText() const;
    // What a cancelled run made, for the user; empty when the run was not cancelled or wrote no
    // index.
    QString cancelledText() const;
};

// The album folder (ending in "/"), the title made fit for a file name (the characters
// " & * / : < > ? \ | and control characters dropped, a run of dots kept as one, blanks and dots
// at the ends dropped, at most 120 bytes kept) and the images folder's name.
QString fncAlbumFolder(const setup::AlbumSettings& settings);
QString fncFileTitle(const QString& title);
QString fncImagesFolderName(const QString& title);

// What an album with these settings would replace in its folder, as paths: "index.htm", the
// images folder and the pages of an album of the same title. Empty when nothing is there.
QStringList fncExistingAlbumFiles(const setup::AlbumSettings& settings);

// The look of the pages for these settings; system colours resolved to the RGB they show as.
albummarkup::PageStyle fncPageStyle(const setup::AlbumSettings& settings);

// Builds the album of `sources` with `settings` and the metadata `captions`. The photos are
// converted each in a box of its own (after the whole task list `lvEditBatch` when the settings
// say so; `workBox` is left as it was) and their metadata read through `metadataBox`.
AlbumOutcome fncGenerateAlbum(const setup::AlbumSettings& settings, const QStringList& captions,
                              const std::vector<AlbumSource>& sources,
                              const QAbstractItemModel& lvEditBatch, ImageBox& workBox,
                              ImageBox& metadataBox, AlbumObserver* observer = nullptr);

} // namespace albumgenerator
