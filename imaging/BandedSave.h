#pragma once
// The batch's road for a large PNG or TIFF whose task list works row by row: its rows go from the
// decoder, through the first resize when there is one, into the JPEG encoder in bands as they are
// decoded, so that the picture is never whole in memory, and the decode of one band overlaps the
// encode of the one before. The file written is the one the whole road writes, byte for byte.
//
// Only what the road can carry takes it (takesBands): a file of a format the table of readers
// gives this road a reader for (a PNG, a TIFF's first page) that the reader hands out row by row,
// stored upright, large; an EXIF thumbnail is made of the rows as they pass. Every other photo,
// and any photo the road finds anything wrong with (damaged, ending early, changed while it was
// read), goes the whole road, which reads it anew and tells what is wrong. Nothing is written
// here: the caller writes the file whole once the photo is done.
#include "BatchSource.h"
#include "JpegCodec.h"
#include "TaskRecord.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

class ImageBox;

namespace bandedsave {

// What the photo's task list asks of its pixels.
struct Plan {
    // The task list's only row, a shrinking resize; none when no task runs.
    std::optional<FirstResize> resize;
    jpegcodec::EncodeOptions options;
};

struct Encoded {
    QByteArray jpeg;      // the encoded picture, without metadata
    QSize size;           // of the picture encoded
    QSize sourceSize;     // of the photo
    QByteArray thumbnail; // the EXIF thumbnail, when the photo's metadata carries one
};

// The plan for a photo whose task list is `taskRecords` (its first row folded as `fold` says),
// run when tasksRun, saved with `options`; nullopt when the list does more than one shrinking
// resize.
std::optional<Plan> planFor(const std::vector<TaskRecord>& taskRecords, const FirstRowFold& fold,
                            bool tasksRun, const jpegcodec::EncodeOptions& options);

// Encodes the photo at `path` by this road, putting its metadata (and no picture) into `box`;
// nullopt, with the box cleared, when the photo does not take it (see above). Its decode and its
// encode stop once the calling thread's work is to stop (Cancellation.h): the box cleared, it
// throws Cancelled.
std::optional<Encoded> encode(const QString& path, const Plan& plan, ImageBox& box);

// Whether the photo whose file holds `bytes` takes this road, whatever its task list: a PNG
// not interlaced, or a first TIFF page its reader hands out in bands, upright, of at least
// leastPixels(), that the claim check lets through. The one place that decides it.
bool takesBands(const QByteArray& bytes);

// Photos of fewer pixels go the whole road, which costs them no more (tests lower it).
qint64 leastPixels();
void setLeastPixels(qint64 pixels);

namespace testing {
// How many photos encode() has taken this road since the program started.
qint64 photosEncoded();
} // namespace testing

} // namespace bandedsave
