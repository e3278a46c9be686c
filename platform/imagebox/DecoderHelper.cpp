/*
 * Runs image decoding jobs in separate helper processes reached over a Unix socket pair, so a file
 * that crashes or hangs a decoder costs only that process. run takes an idle helper from a
 * process-wide pool or spawns a new one. It sends the job number and its argument bytes as one
 * length-prefixed message and waits up to the time limit for the reply. The helper goes back to
 * the pool only after a successful exchange; otherwise its destruction kills it. serve is the
 * helper's side of the exchange, and both sides share the framing and Reply encoding defined here.
 */
#include "DecoderHelper.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn so the helper inherits this process's environment.
extern char** environ;

namespace decoderhelper {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

// A file that keeps a decoder busy longer than this is treated as damaged.
constexpr std::chrono::seconds kJobTimeLimit{30};
// Replies larger than the largest picture any decoder may hand back are refused.
constexpr quint64 kMaxMessageBytes = quint64(4) << 30;
// Idle helpers kept for reuse, one for each thread that may decode at once (the folder listing
// decodes on every core); more may run for a while, and end when they return.
std::size_t maxIdleHelpers() {
    // Computed once. hardware_concurrency may report 0, so at least four helpers are kept.
    static const std::size_t count = std::max(4u, std::thread::hardware_concurrency());
    return count;
}
// Requested for both directions on each end of the pair.
constexpr int kSocketBufferBytes = 8 << 20;

using Clock = std::chrono::steady_clock;

// send may write fewer bytes than asked, so the loop resumes where it stopped. EINTR is retried,
// while 0 or any other error means the peer is gone.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL: a helper that died must not take the program down with SIGPIPE.
        const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

// Reads exactly size bytes; with a deadline, gives up when it passes.
bool readAll(int fd, char* data, std::size_t size, const Clock::time_point* deadline) {
    // Without a deadline it blocks in recv. With one, each poll waits for the time left but at
    // most 1000 ms, so the deadline is rechecked at least once a second: with 2500 ms left it
    // waits 1000, recomputes, and so on.
    while (size > 0) {
        if (deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd waiting{fd, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, int(std::min<long long>(left.count(), 1000)));
            if (ready < 0 && errno != EINTR)
                return false;
            // A poll timeout or an interrupted poll loops back to recheck the deadline before
            // reading.
            if (ready <= 0)
                continue;
        }
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        // recv returning 0 means the other end closed, e.g. the helper died.
        if (got <= 0)
            return false;
        data += got;
        size -= std::size_t(got);
    }
    return true;
}

// Frame: an 8-byte length in this machine's byte order, then the payload. A socket pair joins two
// processes on the same machine, so no byte-order conversion is made.
bool writeMessage(int fd, const QByteArray& payload) {
    const quint64 length = quint64(payload.size());
    return writeAll(fd, reinterpret_cast<const char*>(&length), sizeof length) &&
           writeAll(fd, payload.constData(), std::size_t(payload.size()));
}

bool readMessage(int fd, QByteArray* payload, const Clock::time_point* deadline) {
    quint64 length = 0;
    // A length above kMaxMessageBytes is refused before the buffer is resized, so a garbled length
    // cannot force a huge allocation.
    if (!readAll(fd, reinterpret_cast<char*>(&length), sizeof length, deadline) ||
        length > kMaxMessageBytes)
        return false;
    payload->resize(qsizetype(length));
    return readAll(fd, payload->data(), std::size_t(length), deadline);
}

// The image travels as its shape followed by its raw bytes: QImage's own stream format would
// encode it as PNG.
void writeImage(QDataStream& out, const QImage& image) {
    // A leading presence flag lets a null image cross. readImage then leaves *image as it was.
    out << bool(!image.isNull());
    if (image.isNull())
        return;
    out << qint32(image.format()) << qint32(image.width()) << qint32(image.height())
        << image.colorTable() << qint32(image.dotsPerMeterX()) << qint32(image.dotsPerMeterY());
    // writeBytes puts a length before the pixel bytes. readImage reads it back and compares it
    // with the size its rebuilt shape needs.
    out.writeBytes(reinterpret_cast<const char*>(image.constBits()), uint(image.sizeInBytes()));
}

bool readImage(QDataStream& in, QImage* image) {
    bool present = false;
    in >> present;
    if (!present)
        return in.status() == QDataStream::Ok;
    qint32 format = 0, width = 0, height = 0, dpmX = 0, dpmY = 0;
    QList<QRgb> colors;
    in >> format >> width >> height >> colors >> dpmX >> dpmY;
    // Format and size are checked before allocating: an out-of-range format or a non-positive side
    // is refused.
    if (in.status() != QDataStream::Ok || format <= QImage::Format_Invalid ||
        format >= QImage::NImageFormats || width <= 0 || height <= 0)
        return false;
    QImage result(width, height, QImage::Format(format));
    if (result.isNull())
        return false;
    quint32 size = 0;
    in >> size;
    // The byte count must equal exactly what an image of that format and size occupies, row
    // padding included, so the raw read fills the buffer exactly.
    if (qint64(size) != result.sizeInBytes() ||
        in.readRawData(reinterpret_cast<char*>(result.bits()), int(size)) != int(size))
        return false;
    result.setColorTable(colors);
    result.setDotsPerMeterX(dpmX);
    result.setDotsPerMeterY(dpmY);
    *image = std::move(result);
    return true;
}

// The field order must match decodeReply. helperFailed is not encoded; only failed sets it, on the
// calling side.
QByteArray encodeReply(const Reply& reply) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << reply.number << reply.text << reply.flag << reply.size;
    writeImage(out, reply.image);
    return bytes;
}

bool decodeReply(const QByteArray& bytes, Reply* reply) {
    QDataStream in(bytes);
    in >> reply->number >> reply->text >> reply->flag >> reply->size;
    // Short or garbled bytes leave the stream status not Ok, which run turns into a failed reply.
    return in.status() == QDataStream::Ok && readImage(in, &reply->image);
}

QString executableFolder() {
    // On Linux /proc/self/exe names the running executable; the helper is looked for in the same
    // folder.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self).absolutePath();
}

// One running helper and our end of its socket.
class Helper {
  public:
    ~Helper() { stop(); }

    // Checks that the program is executable, creates the socket pair with close-on-exec, and
    // spawns the helper with its end on standard input. It then closes that end here, so that only
    // the helper holds it and this side reads end of file if the helper dies. Returns null and
    // sets *why on failure.
    static std::unique_ptr<Helper> start(QString* why) {
        const QByteArray program = QFile::encodeName(helperProgram());
        if (::access(program.constData(), X_OK) != 0) {
            *why = tr("The image decoder %1 is missing.").arg(helperProgram());
            return nullptr;
        }
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
            *why = tr("The image decoder cannot be started: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
        // Large buffers let a picture cross in few round trips, each of which waits for the
        // other process to be scheduled. The system may grant less; that only costs speed.
        for (const int end : sockets)
            for (const int option : {SO_SNDBUF, SO_RCVBUF})
                ::setsockopt(end, SOL_SOCKET, option, &kSocketBufferBytes,
                             sizeof kSocketBufferBytes);
        // dup2 gives the helper a copy of its socket on standard input without close-on-exec,
        // while both original descriptors close at exec.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The helper talks on its standard input, which is its end of the socket.
        posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Without an explicit empty mask, signals blocked in the calling thread would be inherited
        // by the helper.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        char* argv[] = {const_cast<char*>(program.constData()), nullptr};
        pid_t pid = -1;
        const int status =
            ::posix_spawn(&pid, program.constData(), &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(sockets[1]);
        // posix_spawn returns an error number instead of setting errno, hence strerror(status).
        if (status != 0) {
            ::close(sockets[0]);
            *why = tr("The image decoder cannot be started: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(status)));
            return nullptr;
        }
        auto helper = std::make_unique<Helper>();
        helper->m_pid = pid;
        helper->m_socket = sockets[0];
        return helper;
    }

    // The limit starts before the request is sent. Sending is not timed itself, but the time it
    // takes comes out of the limit.
    bool ask(const QByteArray& request, QByteArray* answer) {
        const Clock::time_point deadline = Clock::now() + kJobTimeLimit;
        return writeMessage(m_socket, request) && readMessage(m_socket, answer, &deadline);
    }

  private:
    // After SIGKILL, waitpid reaps the child so no zombie is left; it is retried when a signal
    // interrupts it.
    void stop() {
        if (m_socket >= 0)
            ::close(m_socket);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }

    pid_t m_pid = -1;
    int m_socket = -1;
};

class Pool {
  public:
    // The lock covers only the idle list, so spawning a new process does not hold up other
    // threads. The most recently returned helper is reused first.
    std::unique_ptr<Helper> take(QString* why) {
        {
            std::lock_guard guard(m_lock);
            if (!m_idle.empty()) {
                auto helper = std::move(m_idle.back());
                m_idle.pop_back();
                return helper;
            }
        }
        return Helper::start(why);
    }
    void give(std::unique_ptr<Helper> helper) {
        std::lock_guard guard(m_lock);
        // Past the limit the helper is dropped here, and its destructor kills the process.
        if (m_idle.size() < maxIdleHelpers())
            m_idle.push_back(std::move(helper));
    }

  private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<Helper>> m_idle;
};

Pool& pool() {
    static Pool* instance = new Pool; // never destroyed: helpers end with the program's socket
    return *instance;
}

Reply failed(QString why) {
    Reply reply;
    reply.helperFailed = true;
    reply.text = std::move(why);
    return reply;
}

} // namespace

QString helperProgram() {
    return executableFolder() + QStringLiteral("/QuillomarDecoder");
}

// A helper that times out, closes, or sends an unreadable reply is not given back. It goes out of
// scope and is killed, and the caller gets a reply with helperFailed and the damaged-image text.
Reply run(Job job, const QByteArray& arguments) {
    QString why;
    std::unique_ptr<Helper> helper = pool().take(&why);
    if (!helper)
        return failed(why);
    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        // The job number leads the request, followed by the arguments as raw bytes with no length
        // of their own. serve reads the number and hands the rest of the stream to the handler.
        out << quint32(job);
        out.writeRawData(arguments.constData(), int(arguments.size()));
    }
    QByteArray answer;
    Reply reply;
    if (!helper->ask(request, &answer) || !decodeReply(answer, &reply))
        return failed(tr("The image is damaged: its decoder stopped on it."));
    pool().give(std::move(helper));
    return reply;
}

// SIGPIPE is ignored so that writing to a closed socket fails with an error instead of ending the
// helper. A null deadline lets it wait for requests indefinitely. A closed socket or bad frame
// ends the loop with 0, a failed write with 1.
int serve(int fd, const Handler& handler) {
    std::signal(SIGPIPE, SIG_IGN);
    QByteArray request;
    while (readMessage(fd, &request, nullptr)) {
        QDataStream in(request);
        quint32 job = 0;
        in >> job;
        const Reply reply = handler(Job(job), in);
        if (!writeMessage(fd, encodeReply(reply)))
            return 1;
    }
    return 0;
}

} // namespace decoderhelper
