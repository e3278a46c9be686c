#include "DecoderHelper.h"

#include "Cancellation.h"
#include "MappedFile.h"
#include "SharedMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace decoderhelper {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

// Replies larger than the largest picture any decoder may hand back are refused.
constexpr quint64 kMaxMessageBytes = quint64(4) << 30;
// Idle helpers kept for reuse, one for each thread that may decode at once (the folder listing
// decodes on every core); more may run for a while, and end when they return.
std::size_t maxIdleHelpers() {
    static const std::size_t count = std::max(4u, std::thread::hardware_concurrency());
    return count;
}
constexpr int kSocketBufferBytes = 8 << 20;

// What the helper sends: the size the image claims while it works, then the reply.
enum class MessageKind : quint8 { Reply = 0, Size = 1 };

using Clock = std::chrono::steady_clock;

std::mutex& limitsLock() {
    static std::mutex lock;
    return lock;
}
Limits& currentLimits() {
    static Limits value;
    return value;
}

int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return int(std::clamp<long long>(left.count(), 0, 1000));
}

enum class Transfer { Done, Closed, TimedOut, Cancelled };

// Writes all of `data`. With `quiet`, gives up when the other side takes none of it for that
// long: a stopped process would otherwise hold the writer for ever. A descriptor in `passFd`
// goes along with the first bytes.
Transfer writeAll(int fd, const char* data, std::size_t size,
                  const std::chrono::milliseconds* quiet, int passFd = -1) {
    Clock::time_point deadline = quiet ? Clock::now() + *quiet : Clock::time_point::max();
    while (size > 0) {
        if (quiet) {
            pollfd waiting{fd, POLLOUT, 0};
            const int ready = ::poll(&waiting, 1, millisecondsUntil(deadline));
            if (ready < 0 && errno != EINTR)
                return Transfer::Closed;
            if (ready <= 0) {
                if (Clock::now() >= deadline)
                    return Transfer::TimedOut;
                continue;
            }
        }
        iovec part{const_cast<char*>(data), size};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (passFd >= 0) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &passFd, sizeof passFd);
        }
        // MSG_NOSIGNAL: a helper that died must not take the program down with SIGPIPE.
        const ssize_t written = ::sendmsg(fd, &message, MSG_NOSIGNAL | (quiet ? MSG_DONTWAIT : 0));
        if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (written <= 0)
            return Transfer::Closed;
        passFd = -1;
        data += written;
        size -= std::size_t(written);
        if (quiet)
            deadline = Clock::now() + *quiet;
    }
    return Transfer::Done;
}

// Descriptors that came with a message, closed with it unless taken.
class Descriptors {
  public:
    Descriptors() = default;
    Descriptors(const Descriptors&) = delete;
    Descriptors& operator=(const Descriptors&) = delete;
    ~Descriptors() {
        for (const int fd : m_fds)
            ::close(fd);
    }
    void add(int fd) { m_fds.push_back(fd); }
    // The first that came, now the caller's to close; -1 when none came.
    int take() {
        if (m_fds.empty())
            return -1;
        const int fd = m_fds.front();
        m_fds.erase(m_fds.begin());
        return fd;
    }

  private:
    std::vector<int> m_fds;
};

// Receives into data, keeping any descriptors that come along in `received`.
ssize_t receive(int fd, char* data, std::size_t size, Descriptors& received) {
    iovec part{data, size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
    if (got < 0)
        return got;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int passed = -1;
            std::memcpy(&passed, CMSG_DATA(header) + i * sizeof(int), sizeof passed);
            received.add(passed);
        }
    }
    return got;
}

// How often a wait for the helper looks at the token of the work it is part of.
constexpr int kTokenWatchMs = 50;

// Reads exactly size bytes; with a deadline, gives up when it passes, and when the calling
// thread's work is cancelled.
Transfer readAll(int fd, char* data, std::size_t size, const Clock::time_point* deadline,
                 Descriptors& received) {
    const cancellation::Token* token = cancellation::current();
    while (size > 0) {
        if (deadline) {
            if (Clock::now() >= *deadline)
                return Transfer::TimedOut;
            pollfd waiting{fd, POLLIN, 0};
            const int wait = millisecondsUntil(*deadline);
            const int ready = ::poll(&waiting, 1, token ? std::min(wait, kTokenWatchMs) : wait);
            if (cancellation::requested(token))
                return Transfer::Cancelled;
            if (ready < 0 && errno != EINTR)
                return Transfer::Closed;
            if (ready <= 0)
                continue;
        }
        const ssize_t got = receive(fd, data, size, received);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return Transfer::Closed;
        data += got;
        size -= std::size_t(got);
    }
    return Transfer::Done;
}

Transfer writeMessage(int fd, const QByteArray& payload,
                      const std::chrono::milliseconds* quiet = nullptr, int passFd = -1) {
    const quint64 length = quint64(payload.size());
    const Transfer head =
        writeAll(fd, reinterpret_cast<const char*>(&length), sizeof length, quiet, passFd);
    if (head != Transfer::Done)
        return head;
    return writeAll(fd, payload.constData(), std::size_t(payload.size()), quiet);
}

Transfer readMessage(int fd, QByteArray* payload, const Clock::time_point* deadline,
                     Descriptors& received) {
    quint64 length = 0;
    const Transfer head =
        readAll(fd, reinterpret_cast<char*>(&length), sizeof length, deadline, received);
    if (head != Transfer::Done)
        return head;
    if (length > kMaxMessageBytes)
        return Transfer::Closed;
    payload->resize(qsizetype(length));
    return readAll(fd, payload->data(), std::size_t(length), deadline, received);
}

// How a request's file travels: as bytes in it, as a sealed memory file passed along, or as the
// read-only descriptor of the file itself (mapped by the program already) with its size.
enum class FileKind : quint8 { Bytes = 0, MemoryFile = 1, OpenFile = 2 };

// How a reply's picture travels: not at all, as its shape followed by its raw bytes (QImage's own
// stream format would encode it as PNG), or as its shape with the sealed memory file it was
// decoded into passed along the socket.
enum class Pixels : quint8 { None = 0, Bytes = 1, MemoryFile = 2 };

void writeShape(QDataStream& out, const QImage& image) {
    out << qint32(image.format()) << qint32(image.width()) << qint32(image.height())
        << image.colorTable() << qint32(image.dotsPerMeterX()) << qint32(image.dotsPerMeterY());
}

bool readImage(QDataStream& in, QImage* image, Descriptors& received) {
    quint8 pixels = 0;
    in >> pixels;
    if (pixels == quint8(Pixels::None))
        return in.status() == QDataStream::Ok;
    qint32 format = 0, width = 0, height = 0, dpmX = 0, dpmY = 0;
    QList<QRgb> colors;
    in >> format >> width >> height >> colors >> dpmX >> dpmY;
    if (in.status() != QDataStream::Ok || format <= QImage::Format_Invalid ||
        format >= QImage::NImageFormats || width <= 0 || height <= 0)
        return false;
    QImage result;
    if (pixels == quint8(Pixels::MemoryFile)) {
        qint64 bytesPerLine = 0;
        in >> bytesPerLine;
        const int fd = received.take();
        if (in.status() != QDataStream::Ok || fd < 0)
            return false;
        QString why;
        result = sharedmemory::mapSealedPicture(
            fd, {QImage::Format(format), width, height, bytesPerLine}, &why);
        if (result.isNull())
            return false;
    } else if (pixels == quint8(Pixels::Bytes)) {
        result = QImage(width, height, QImage::Format(format));
        if (result.isNull())
            return false;
        quint32 size = 0;
        in >> size;
        if (qint64(size) != result.sizeInBytes() ||
            in.readRawData(reinterpret_cast<char*>(result.bits()), int(size)) != int(size))
            return false;
    } else {
        return false;
    }
    result.setColorTable(colors);
    result.setDotsPerMeterX(dpmX);
    result.setDotsPerMeterY(dpmY);
    *image = std::move(result);
    return true;
}

// The reply as it is sent; a picture decoded into a memory file leaves `reply` for *passFd.
QByteArray encodeReply(Reply& reply, int* passFd) {
    QByteArray shape; // taken before the memory file takes the picture away
    if (!reply.image.isNull()) {
        QDataStream out(&shape, QIODevice::WriteOnly);
        writeShape(out, reply.image);
        out << qint64(reply.image.bytesPerLine());
        *passFd = sharedmemory::takeSealedPicture(reply.image);
        if (*passFd < 0 && reply.image.isNull())
            reply.text = tr("The decoded picture could not be handed over.");
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint8(MessageKind::Reply) << reply.number << reply.text << reply.flag << reply.size;
    if (*passFd >= 0) {
        out << quint8(Pixels::MemoryFile);
        out.writeRawData(shape.constData(), int(shape.size()));
    } else if (reply.image.isNull()) {
        out << quint8(Pixels::None);
    } else {
        out << quint8(Pixels::Bytes);
        writeShape(out, reply.image);
        out.writeBytes(reinterpret_cast<const char*>(reply.image.constBits()),
                       uint(reply.image.sizeInBytes()));
    }
    return bytes;
}

bool decodeReply(QDataStream& in, Reply* reply, Descriptors& received) {
    in >> reply->number >> reply->text >> reply->flag >> reply->size;
    return in.status() == QDataStream::Ok && readImage(in, &reply->image, received);
}

QString executableFolder() {
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self).absolutePath();
}

// One running helper and our end of its socket.
class Helper {
  public:
    ~Helper() { stop(); }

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
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The helper talks on its standard input, which is its end of the socket.
        posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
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

    // True while the helper is there to take a job: an idle helper that was killed has closed
    // its end of the socket, and one that talks out of turn is not trusted with another.
    bool idleAndAlive() const {
        pollfd watch{m_socket, POLLIN | POLLRDHUP, 0};
        return ::poll(&watch, 1, 0) == 0;
    }

    // The job's course: whether the request got through, and how the reply came or did not.
    struct Exchange {
        Transfer request = Transfer::Done;
        Transfer reply = Transfer::Closed;
        QSize claimed; // the size the helper announced, if any
        std::chrono::milliseconds limit{0};
        Reply answer;
    };

    Exchange ask(const QByteArray& request, const Limits& limits, int fileFd) {
        Exchange exchange;
        exchange.request = writeMessage(m_socket, request, &limits.reading, fileFd);
        if (exchange.request != Transfer::Done)
            return exchange;
        const Clock::time_point started = Clock::now();
        exchange.limit = limits.job;
        QByteArray message;
        for (;;) {
            const Clock::time_point deadline = started + exchange.limit;
            Descriptors received;
            exchange.reply = readMessage(m_socket, &message, &deadline, received);
            if (exchange.reply != Transfer::Done)
                return exchange;
            QDataStream in(message);
            quint8 kind = 0;
            in >> kind;
            if (kind == quint8(MessageKind::Size)) {
                // Only the first counts: a helper cannot keep extending its own time.
                if (!exchange.claimed.isValid()) {
                    in >> exchange.claimed;
                    exchange.limit = limits.forImage(exchange.claimed);
                }
                continue;
            }
            if (kind != quint8(MessageKind::Reply) || !decodeReply(in, &exchange.answer, received))
                exchange.reply = Transfer::Closed;
            return exchange;
        }
    }

  private:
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
    std::unique_ptr<Helper> take(QString* why) {
        {
            std::lock_guard guard(m_lock);
            while (!m_idle.empty()) {
                auto helper = std::move(m_idle.back());
                m_idle.pop_back();
                if (helper->idleAndAlive())
                    return helper;
            }
        }
        return Helper::start(why);
    }
    void give(std::unique_ptr<Helper> helper) {
        std::lock_guard guard(m_lock);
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

std::chrono::milliseconds Limits::forImage(QSize size) const {
    if (size.isEmpty())
        return job;
    const double megapixels = double(size.width()) * double(size.height()) / 1e6;
    return job + std::chrono::milliseconds(qint64(megapixels * double(perMegapixel.count())));
}

Limits limits() {
    std::lock_guard guard(limitsLock());
    return currentLimits();
}

void setLimits(const Limits& value) {
    std::lock_guard guard(limitsLock());
    currentLimits() = value;
}

namespace {

QString seconds(std::chrono::milliseconds time) {
    return QString::number(double(time.count()) / 1000.0, 'g', 3);
}

// Why a helper gave no reply, for the user.
QString failure(const Helper::Exchange& exchange, const Limits& limits) {
    if (exchange.request == Transfer::TimedOut)
        return tr("The image was not read: its decoder took none of it for %1 seconds, the limit "
                  "for a decoder to start reading, and was ended.")
            .arg(seconds(limits.reading));
    if (exchange.reply == Transfer::TimedOut && exchange.claimed.isValid())
        return tr("The image was not read: its decoder passed the time limit of %1 seconds for "
                  "an image of %2 x %3 pixels and was ended.")
            .arg(seconds(exchange.limit), QString::number(exchange.claimed.width()),
                 QString::number(exchange.claimed.height()));
    if (exchange.reply == Transfer::TimedOut)
        return tr("The image was not read: its decoder passed its time limit of %1 seconds and "
                  "was ended.")
            .arg(seconds(exchange.limit));
    return tr("The image is damaged: its decoder stopped on it.");
}

} // namespace

Reply run(Job job, const QByteArray& arguments, const QByteArray& file) {
    cancellation::throwIfRequested();
    // A large file goes over as the mapped file's own descriptor, or else as a sealed memory
    // file, written once; a small one in the request.
    int fileFd = -1;
    FileKind kind = FileKind::Bytes;
    if (file.size() >= sharedmemory::kSharedFromBytes) {
        fileFd = mappedfile::duplicateDescriptorOf(file);
        kind = FileKind::OpenFile;
    }
    if (fileFd < 0 && file.size() >= sharedmemory::kSharedFromBytes) {
        fileFd = sharedmemory::sealedCopy(file);
        kind = FileKind::MemoryFile;
        if (fileFd < 0)
            return failed(tr("The image was not read: there is no memory to hand it to its "
                             "decoder."));
    }
    const struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{fileFd};
    QByteArray request;
    {
        QDataStream out(&request, QIODevice::WriteOnly);
        out << quint32(job) << quint8(kind);
        if (kind == FileKind::Bytes)
            out << file;
        else if (kind == FileKind::OpenFile)
            out << qint64(file.size());
        out.writeRawData(arguments.constData(), int(arguments.size()));
    }
    const Limits current = limits();
    // A helper that went away before it had the whole request never saw the image: the job goes
    // to a fresh helper once.
    for (int attempt = 0;; ++attempt) {
        QString why;
        std::unique_ptr<Helper> helper = pool().take(&why);
        if (!helper)
            return failed(why);
        Helper::Exchange exchange = helper->ask(request, current, fileFd);
        if (exchange.reply == Transfer::Cancelled) {
            helper.reset(); // ended with the job it was given
            throw cancellation::Cancelled{};
        }
        if (exchange.request == Transfer::Closed && attempt == 0)
            continue;
        if (exchange.request != Transfer::Done || exchange.reply != Transfer::Done)
            return failed(failure(exchange, current));
        pool().give(std::move(helper));
        return std::move(exchange.answer);
    }
}

namespace {
int g_servedSocket = -1; // the helper's end, while it serves
} // namespace

int serve(int fd, const Handler& handler) {
    std::signal(SIGPIPE, SIG_IGN);
    g_servedSocket = fd;
    sharedmemory::shareDecodedPictures();
    QByteArray request;
    for (;;) {
        Descriptors received;
        if (readMessage(fd, &request, nullptr, received) != Transfer::Done)
            return 0;
        QDataStream in(request);
        quint32 job = 0;
        quint8 fileKind = 0;
        QByteArray bytes;
        in >> job >> fileKind;
        std::optional<sharedmemory::MappedBytes> mapped;
        if (fileKind == quint8(FileKind::MemoryFile)) {
            mapped.emplace(received.take());
        } else if (fileKind == quint8(FileKind::OpenFile)) {
            qint64 size = 0;
            in >> size;
            mapped.emplace(received.take(), size);
        } else {
            in >> bytes;
        }
        Reply reply;
        if (mapped && !mapped->ok())
            reply.text = tr("The image was not read: its file did not reach the decoder.");
        else
            reply = handler(Job(job), in, mapped ? mapped->bytes() : bytes);
        mapped.reset();
        int passFd = -1;
        const QByteArray message = encodeReply(reply, &passFd);
        const Transfer sent = writeMessage(fd, message, nullptr, passFd);
        if (passFd >= 0)
            ::close(passFd); // the program holds its own descriptor of the file now
        if (sent != Transfer::Done)
            return 1;
    }
}

void announceSize(QSize size) {
    if (g_servedSocket < 0 || size.isEmpty())
        return;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << quint8(MessageKind::Size) << size;
    writeMessage(g_servedSocket, message);
}

} // namespace decoderhelper
