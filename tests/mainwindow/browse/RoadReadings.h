#pragma once
// A file read on every road a photo takes, and what that costs: the folder view's and the
// basket's thumbnail, the preview (its first picture and the whole one), the batch, and the image
// box's own reading, which also serves the edit view, the watermark, the merge, the metadata
// edits and the interactive save.
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

namespace roads {

// What one road made of a file: its picture, or why there is none.
struct Reading {
    const char* road;
    QImage picture;
    QString why;
};

// A thumbnail box that asks the thumbnail road for the picture at its own size.
inline constexpr QSize kWholeThumbnail(-1, -1);

// One road, as a call that reads a file on it.
struct Road {
    const char* name;
    std::function<Reading(const QString& path)> read;
};

// The preview's roads, the batch's and the box's (last); with a thumbnail box, the thumbnail's
// first.
std::vector<Road> everyRoad(QSize thumbnail = {}, QSize pane = QSize(400, 300));
// The file read on every road, in that order.
std::vector<Reading> readOnEveryRoad(const QString& path, QSize thumbnail = {},
                                     QSize pane = QSize(400, 300));

// A road's reason without the file's path in front, which some roads name and some do not.
QString reasonAlone(const QString& path, const QString& why);

// Expects every road, the thumbnail's in a box of `thumbnail` and the first picture's in `pane`
// among them, to read the file as the box does: the whole roads to a channel step, the shrunk ones
// as the box's picture shrunk.
void expectOnePicture(const QString& path, QSize thumbnail, QSize pane);
// Expects every road to refuse the file, with one reason that names a cause; gives the reason.
QString expectOneRefusal(const QString& path, QSize thumbnail, QSize pane);
// Expects one of the two, as the box's reading goes.
void expectOnePictureOrOneRefusal(const QString& path, QSize thumbnail, QSize pane);

// The picture as it shows on white, in one format, so that roads that keep alpha and roads that
// lay the picture on their back colour compare alike.
QImage onWhite(const QImage& picture);
// The mean difference of every channel of two pictures of one size, laid on white.
double meanDifference(const QImage& a, const QImage& b);

// The memory this process and its helpers (the decoder helpers) hold, in kilobytes, from which
// the peak is measured again; and the most they have held at once since.
long resetPeakMemory();
long peakMemoryKilobytes();

} // namespace roads
