#pragma once
// Decoding through libraries we don't control (FreeImage, DevIL, libwmf, OpenJPEG) runs in a
// helper process of ours, QuillomarDecoder, next to the program's executable. A hostile file can
// crash or hang those libraries; in the helper that costs only the helper, which is restarted for
// the next file, and the file counts as damaged.
//
// The caller packs a job's arguments with pack(), run() hands them to an idle helper (started on
// demand, kept alive and reused, several at once for callers on several threads) and returns its
// reply. The helper's side unpacks the same arguments and answers with a Reply (serve()).
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>
#include <chrono>
#include <functional>

namespace decoderhelper {

enum class Job : quint32 {
    ReadBytes = 1,       // the file, file name -> image by its row's reader, bits per pixel, error,
                         // too large
    FreeImageFile = 2,   // path, size arguments -> image, format code, imaging error
    Metafile = 5,        // the file, size -> image, natural size
    Jpeg2000Reduced = 7, // path, extension, pane -> reduced image, whole size
};

// What a job gives back. The meaning of number, text, flag and size is the job's own.
struct Reply {
    QImage image;
    qint32 number = 0;
    QString text;
    bool flag = false;
    QSize size;
    bool helperFailed = false; // crashed, hung, or could not be started: text says which
};

template <typename... Args> QByteArray pack(const Args&... args) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    (out << ... << args);
    return bytes;
}

// How long a helper may take. A job may run for `job`, and for `perMegapixel` more for every
// million pixels the image claims once the helper has read its header: a large picture is slow,
// not damaged. A helper that leaves the request unread for `reading` has stopped.
struct Limits {
    std::chrono::milliseconds job{30000};
    std::chrono::milliseconds perMegapixel{500};
    std::chrono::milliseconds reading{10000};
    // The time a job may take for an image claiming `size` (empty: unknown).
    std::chrono::milliseconds forImage(QSize size) const;
};
Limits limits();
void setLimits(const Limits& limits); // for tests

// Runs the job in a helper and waits for its reply. `file`, the bytes of the file the job works
// on when it is given them rather than a path, reaches the handler without being copied into
// the request when it is large (a sealed memory file). A helper that dies, passes a limit or cannot
// be started gives a reply with helperFailed set and the reason in text; its process is ended
// and reaped, and the next job starts a fresh one. An idle helper that died before the job was
// handed over costs nothing: the job goes to a fresh one.
Reply run(Job job, const QByteArray& arguments, const QByteArray& file = {});

// The helper's full path: beside the running executable.
QString helperProgram();

// The helper's loop: reads jobs from the socket on `fd` and answers each with what `handler`
// returns, until the socket closes. Returns the process's exit status. The handler gets the
// job's arguments and the file run() was given (valid while it runs). Pictures the handler
// makes with sharedmemory::allocatePicture go back in the memory they were decoded into.
using Handler = std::function<Reply(Job, QDataStream& arguments, const QByteArray& file)>;
int serve(int fd, const Handler& handler);

// Called by a handler once it knows the size the image claims: the program then allows the job
// the time that size needs.
void announceSize(QSize size);

} // namespace decoderhelper
