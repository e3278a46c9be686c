// Mutation fuzzing of the reading of outside images, run by hand (bench/fuzz/run-fuzz.sh), not in
// CI. Two targets:
//   psd     the PSD structure check alone, in this process, on mutated and cut PSD files; built
//           with the sanitizers, any read outside the buffer or overflow ends the run.
//   decode  the decoder helper's road (the image box's reading and the folder view's), on mutated
//           PSD, PCX, BMP, GIF and PNG files; the helper may die, this program may
//           not, and every file must be answered.
// Arguments: the target, the seconds to run, optionally a seed and a folder that keeps each file
// the helper died on. Prints the figures at the end.
#include "FileSizeSignal.h"
#include "FreeImageCodec.h"
#include "ImageBox.h"
#include "modKindrel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 180, 90));
    QPainter painter(&image);
    painter.setBrush(QColor(30, 90, 200));
    painter.drawEllipse(QRect(4, 4, width - 8, height - 8));
    return image;
}

QByteArray encoded(const QString& extension, const QTemporaryDir& dir) {
    ImageBox box;
    box.setBitmapHandle(picture(96, 64));
    const QString path = dir.filePath(QStringLiteral("seed.") + extension);
    if (!box.SaveFile(path)) {
        QImage(picture(96, 64)).save(path);
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A few random changes: flipped bits, bytes set to boundary values, a cut, a repeated run.
QByteArray mutate(QByteArray bytes, QRandomGenerator& random) {
    if (bytes.isEmpty())
        return bytes;
    const int changes = 1 + int(random.bounded(8));
    for (int i = 0; i < changes; ++i) {
        const qsizetype at = qsizetype(random.bounded(quint32(bytes.size())));
        switch (random.bounded(5)) {
        case 0:
            bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
            break;
        case 1: {
            static const char values[] = {0, 1, 0x7F, char(0x80), char(0xFF)};
            bytes[at] = values[random.bounded(5)];
            break;
        }
        case 2:
            bytes.truncate(std::max<qsizetype>(1, at));
            break;
        case 3:
            bytes.insert(at, bytes.mid(at, qsizetype(random.bounded(64))));
            break;
        default:
            // A big-endian length field set to a huge value (PSD and PNG sections).
            if (at + 4 <= bytes.size())
                for (int k = 0; k < 4; ++k)
                    bytes[at + k] = char(0xFF - k);
            break;
        }
        if (bytes.isEmpty())
            break;
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    filesizesignal::subIgnore();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: decodefuzz psd|decode SECONDS [SEED [CRASH-FOLDER]]\n");
        return 2;
    }
    const bool psdOnly = args[1] == QLatin1String("psd");
    const qint64 seconds = args[2].toLongLong();
    QRandomGenerator random(args.size() > 3 ? args[3].toUInt() : 1);
    const QString crashFolder = args.size() > 4 ? args[4] : QString();
    QTemporaryDir dir;

    const QStringList formats =
        psdOnly ? QStringList{QStringLiteral("psd")}
                : QStringList{QStringLiteral("psd"), QStringLiteral("pcx"), QStringLiteral("bmp"),
                              QStringLiteral("gif"), QStringLiteral("png")};
    QList<QByteArray> seeds;
    for (const QString& format : formats)
        seeds << encoded(format, dir);

    QElapsedTimer clock;
    clock.start();
    qint64 runs = 0, accepted = 0, refused = 0, helperDeaths = 0;
    while (clock.elapsed() < seconds * 1000) {
        const int which = int(random.bounded(quint32(seeds.size())));
        const QByteArray bytes = mutate(seeds[which], random);
        ++runs;
        if (psdOnly) {
            freeimagecodec::psdForReader(bytes).isEmpty() ? ++refused : ++accepted;
            continue;
        }
        const QString path = dir.filePath(QStringLiteral("fuzzed.") + formats[which]);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        const DecodedImage decoded = freeimagecodec::decode(bytes, path);
        if (decoded.error.contains(QLatin1String("decoder stopped"))) {
            ++helperDeaths;
            if (!crashFolder.isEmpty())
                QFile::copy(path,
                            QStringLiteral("%1/crash%2.%3")
                                .arg(crashFolder, QString::number(helperDeaths), formats[which]));
        }
        int w = 0, h = 0;
        const QImage thumb = modKindrel::LoadPic(path, LoadMode::Box, 40, 40, 0xFFFFFF, w, h);
        decoded.ok() || !thumb.isNull() ? ++accepted : ++refused;
    }
    std::printf("target %s: %lld s, %lld files, %lld read, %lld refused, %lld helper deaths "
                "(box road), program crashes 0\n",
                psdOnly ? "psd" : "decode", seconds, runs, accepted, refused, helperDeaths);
    return 0;
}
