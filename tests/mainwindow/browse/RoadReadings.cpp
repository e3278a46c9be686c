#include "RoadReadings.h"

#include "BatchSource.h"
#include "ImageBox.h"
#include "ImagingFixtures.h"
#include "PreviewLoader.h"
#include "modKindrel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <gtest/gtest.h>

namespace roads {

std::vector<Road> everyRoad(QSize thumbnail, QSize pane) {
    std::vector<Road> roads;
    if (thumbnail == kWholeThumbnail || !thumbnail.isEmpty())
        roads.push_back({"thumbnail", [thumbnail](const QString& path) {
                             const bool whole = thumbnail == kWholeThumbnail;
                             int width = -1, height = -1;
                             Reading reading{"thumbnail", {}, {}};
                             reading.picture = modKindrel::LoadPic(
                                 path, whole ? LoadMode::FullSize : LoadMode::Box,
                                 thumbnail.width(), thumbnail.height(), 0xFFFFFF, width, height,
                                 &reading.why);
                             return reading;
                         }});
    for (const QSize shown : {pane, QSize()}) {
        const char* name = shown.isEmpty() ? "preview, whole picture" : "preview, first picture";
        roads.push_back(
            {name, [shown, name](const QString& path) {
                 const PreviewLoader::Prepared prepared = PreviewLoader::fncPrepare(path, shown);
                 return Reading{name, prepared.direct ? prepared.file.image : prepared.picture,
                                PreviewLoader::fncUnreadableReason(path, prepared)};
             }});
    }
    roads.push_back({"batch", [](const QString& path) {
                         ImageBox batch;
                         LoadedSource loaded = BatchSourcePipeline::read(path, FirstRowFold());
                         QString problem;
                         fncLoadBatchImage(loaded, path, batch, true, &problem, nullptr);
                         return Reading{"batch", batch.image(), problem};
                     }});
    roads.push_back({"image box", [](const QString& path) {
                         ImageBox box;
                         box.LoadFile(path);
                         return Reading{"image box", box.image(), box.LastError().description};
                     }});
    return roads;
}

std::vector<Reading> readOnEveryRoad(const QString& path, QSize thumbnail, QSize pane) {
    std::vector<Reading> readings;
    for (const Road& road : everyRoad(thumbnail, pane))
        readings.push_back(road.read(path));
    return readings;
}

QString reasonAlone(const QString& path, const QString& why) {
    const QString named = path + QStringLiteral(": ");
    return why.startsWith(named) ? why.mid(named.size()) : why;
}

QImage onWhite(const QImage& picture) {
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, picture);
    return flat;
}

double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = onWhite(a);
    const QImage y = onWhite(b);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * std::max<qint64>(1, qint64(x.width()) * x.height()));
}

void expectOnePicture(const QString& path, QSize thumbnail, QSize pane) {
    const std::vector<Reading> readings = readOnEveryRoad(path, thumbnail, pane);
    const QImage whole = readings.back().picture;
    ASSERT_FALSE(whole.isNull()) << readings.back().why.toStdString();
    for (const Reading& reading : readings) {
        SCOPED_TRACE(reading.road);
        ASSERT_FALSE(reading.picture.isNull()) << reading.why.toStdString();
        if (reading.picture.size() == whole.size()) {
            EXPECT_LE(fixtures::largestChannelDifference(onWhite(reading.picture), onWhite(whole)),
                      1)
                << fixtures::dumpName(reading.picture, "road-whole");
            continue;
        }
        const QImage expected =
            modKindrel::fncScalePicture(onWhite(whole), LoadMode::Box, reading.picture.width(),
                                        reading.picture.height(), 0xFFFFFF);
        EXPECT_LE(meanDifference(reading.picture, expected), 12.0)
            << fixtures::dumpName(reading.picture, "road-shrunk");
    }
}

QString expectOneRefusal(const QString& path, QSize thumbnail, QSize pane) {
    const std::vector<Reading> readings = readOnEveryRoad(path, thumbnail, pane);
    const QString reason = reasonAlone(path, readings.back().why);
    EXPECT_FALSE(reason.isEmpty());
    for (const Reading& reading : readings) {
        SCOPED_TRACE(reading.road);
        EXPECT_TRUE(reading.picture.isNull());
        EXPECT_EQ(reasonAlone(path, reading.why).toStdString(), reason.toStdString());
    }
    return reason;
}

void expectOnePictureOrOneRefusal(const QString& path, QSize thumbnail, QSize pane) {
    ImageBox box;
    if (box.LoadFile(path))
        expectOnePicture(path, thumbnail, pane);
    else
        expectOneRefusal(path, thumbnail, pane);
}

namespace {

// This process and the processes it started, by their ids.
QStringList family() {
    QStringList ids{QStringLiteral("self")};
    for (const QString& task :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray& child : children.readAll().split(' '))
                if (!child.trimmed().isEmpty())
                    ids << QString::fromLatin1(child.trimmed());
    }
    return ids;
}

// The sum of one field of every process's status, in kilobytes.
long statusSum(const QByteArray& field) {
    long total = 0;
    for (const QString& id : family()) {
        QFile status(QStringLiteral("/proc/%1/status").arg(id));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith(field))
                total += line.mid(field.size()).trimmed().split(' ').first().toLong();
    }
    return total;
}

} // namespace

long resetPeakMemory() {
    for (const QString& id : family()) {
        QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(id));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5"); // the peak resident size starts again from the present one
    }
    return statusSum("VmRSS:");
}

long peakMemoryKilobytes() {
    return statusSum("VmHWM:");
}

} // namespace roads
