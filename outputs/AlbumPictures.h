#pragma once
// The pictures of the web album: the fifteen pictures the program carries (five navigation
// buttons, five page and five cell gradients) and the two JPEG files made of every photo, the
// album picture and its thumbnail.
#include "ImageBox.h"

#include <QImage>
#include <QSize>
#include <QString>

class LoadedSource;
class QAbstractItemModel;

namespace albumpictures {

// The navigation buttons in the order they are written, by their resource names.
const QStringList& fncNavigationPictures(); // FIRST, NEXT, LAST, PREVIOUS, HOME
// The gradients the dialog's picture options 0 to 4 name (an index outside 0..4 gives the first).
QString fncPagePictureName(int index); // VIOLET_BG.GIF, RED_BG.GIF, GREEN_BG.GIF, ...
QString fncCellPictureName(int index); // BLUE_CELL.GIF, RED_CELL.GIF, GREEN_CELL.GIF, ...

// The file a picture takes in the images folder: its name in lower case, ".gif" added to the
// navigation buttons (FIRST gives first.gif, VIOLET_BG.GIF gives violet_bg.gif).
QString fncPictureFileName(const QString& resourceName);
// The picture itself (null for an unknown name).
QImage fncPicture(const QString& resourceName);
// Writes the picture's bytes whole into `folder` (ending in "/"), replacing a file of that name.
bool fncWritePicture(const QString& resourceName, const QString& folder, QString* problem);

// The options of the dialog that shape the two JPEG files.
struct ConversionSettings {
    bool processTasks = true; // the whole task list runs on the photo first
    bool progressive = false;
    int quality = 75;
    bool resample = true;         // smooth shrinking for the thumbnail
    QSize thumbnailBox{150, 150}; // the thumbnail fits inside it
    // What the album's captions show, which the album picture keeps.
    ImageBox::WebMetadata shownMetadata;
};

struct ConvertedPhoto {
    bool ok = false;
    QString problem; // why not, for the message at the end of the run
    QSize size;      // of the album picture
    QSize thumbnailSize;
};

// The size a picture of `image` takes inside `box`, keeping its proportions; a picture that fits
// already keeps its size. At least 1 pixel a side.
QSize fncFitInside(QSize image, QSize box);

// Turns one photo into `folder` + stem + ".jpg" (the photo after the tasks, at its own size) and
// `folder` + stem + "_thumb.jpg" (fitted inside the thumbnail box), both with the quality and
// progressive choice. The picture keeps the photo's colour profile, author and copyright, its
// Orientation, the values the captions show and the program's name as Software, nothing else;
// the thumbnail keeps the colour profile alone. The photo is read from `source` into the working
// box. On any failure neither file stays.
ConvertedPhoto fncGenerateJPGsForAlbum(LoadedSource& source, const QString& path,
                                       const QString& folder, const QString& stem,
                                       const QAbstractItemModel& lvEditBatch, ImageBox& box,
                                       const ConversionSettings& settings);

} // namespace albumpictures
