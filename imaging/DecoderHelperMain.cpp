// QuillomarDecoder: the helper process that runs the libraries we don't control (FreeImage,
// DevIL, libwmf, OpenJPEG) for the program. It reads jobs on its standard input (a socket the
// program holds the other end of), answers each with the pixels, and ends when the program closes
// the socket or goes away. A crash here costs the program one file, reported as damaged.
#include "DecoderHelper.h"
#include "FileSizeSignal.h"
#include "FreeImageCodec.h"
#include "ImageClaim.h"
#include "ImageReaders.h"
#include "RegularFile.h"
#include "WindowsMetafile.h"
#include "modDevIL.h"
#include "modFreeImage.h"
#include "modJPEG2000.h"
#include "modKindrel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <malloc.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using decoderhelper::Job;
using decoderhelper::Reply;

Reply imageReply(QImage image) {
    Reply reply;
    reply.image = std::move(image);
    return reply;
}

// Tells the program how large the image claims to be, before the long part of the work.
void announce(const QByteArray& bytes, const QString& fileName) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (buffer.open(QIODevice::ReadOnly))
        decoderhelper::announceSize(
            imageclaim::claimedSize(buffer, bytes.size(), QFileInfo(fileName).suffix()));
}

void announce(const QString& path) {
    QFile file;
    if (regularfile::open(file, path))
        decoderhelper::announceSize(
            imageclaim::claimedSize(file, file.size(), QFileInfo(path).suffix()));
}

// The readers of the rows whose decoder is a library of the helper's own (DevIL, OpenJPEG,
// libwmf); the others are read where the table of readers says.
DecodedImage decodeByRow(const readertable::FormatRow& row, const QByteArray& bytes,
                         const QString& fileName) {
    DecodedImage decoded;
    switch (row.decoder) {
    case readertable::Decoder::DevIL:
        decoded.image = modDevIL::fncDevILDecodeInProcess(bytes, row.libraryType, &decoded.error);
        break;
    case readertable::Decoder::Jpeg2000:
        decoded.image = modJPEG2000::fncDecodeJPEG2000InProcess(bytes, &decoded.error);
        break;
    case readertable::Decoder::Metafile:
        decoded.image = wmf::renderInProcess(bytes, {}, nullptr, &decoded.error);
        break;
    default:
        return freeimagecodec::decodeInProcess(bytes, fileName);
    }
    if (decoded.image.isNull() && decoded.error.isEmpty())
        decoded.error =
            QCoreApplication::translate("ImageBox", "The image is damaged: its data cannot be "
                                                    "decoded as a %1.")
                .arg(row.name);
    return decoded;
}

Reply handle(Job job, QDataStream& in, const QByteArray& file) {
    switch (job) {
    case Job::ReadBytes: {
        QString fileName;
        in >> fileName;
        announce(file, fileName);
        DecodedImage decoded = imagereaders::readInHelper(file, fileName);
        Reply reply = imageReply(std::move(decoded.image));
        reply.number = decoded.bitsPerPixel;
        reply.text = decoded.error;
        reply.flag = decoded.tooLarge;
        return reply;
    }
    case Job::FreeImageFile: {
        QString path;
        in >> path;
        announce(path);
        const modFreeImage::FISize width = modFreeImage::fncUnpackSize(in);
        const modFreeImage::FISize height = modFreeImage::fncUnpackSize(in);
        bool percent = false;
        qint32 filter = FILTER_BICUBIC;
        in >> percent >> filter;
        int format = FIF_UNKNOWN;
        QString why;
        Reply reply = imageReply(modFreeImage::fncFILoadPictureInProcess(
            path, width, height, percent, FREE_IMAGE_FILTER(filter), format, nullptr, &why));
        reply.number = format;
        reply.text = why;
        return reply;
    }
    case Job::Jpeg2000Reduced: {
        QString path, extension;
        QSize pane;
        in >> path >> extension >> pane;
        announce(path);
        modJPEG2000::Reduced reduced =
            modJPEG2000::fncLoadJPEG2000ReducedInProcess(path, extension, pane);
        Reply reply = imageReply(std::move(reduced.image));
        reply.size = reduced.whole;
        return reply;
    }
    case Job::Metafile: {
        QSize size;
        in >> size;
        decoderhelper::announceSize(size);
        QSize natural;
        Reply reply = imageReply(wmf::renderInProcess(file, size, &natural));
        reply.size = natural;
        return reply;
    }
    }
    Reply unknown;
    unknown.text = QStringLiteral("unknown job");
    return unknown;
}

} // namespace

int main() {
    filesizesignal::subIgnore();
    // Pictures of megabytes are allocated and freed for every job: kept in the heap rather than
    // mapped and returned to the system each time, they cost no page faults on the next job.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 512 << 20);
    imagereaders::installHelperDecoder(decodeByRow);
    // Ends with the program, also in the middle of a decode that never returns: the program's
    // end of the socket closes when it goes away. (A parent-death signal would fire when the
    // thread that started the helper ends, and the batch starts helpers from threads of its own.)
    std::thread([] {
        pollfd watch{STDIN_FILENO, POLLRDHUP, 0};
        while (::poll(&watch, 1, -1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }).detach();
    return decoderhelper::serve(STDIN_FILENO, handle);
}
