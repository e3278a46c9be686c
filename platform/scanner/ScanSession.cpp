#include "ScanSession.h"

#include "ScannerDevices.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sane/sane.h>
#include <sane/saneopts.h>
#include <utility>

namespace scanner {

namespace {

constexpr qint64 kMaxPageBytes = qint64(1) << 31; // a page beyond this is no page we can hold
constexpr int kStandardResolutions[] = {50, 75, 100, 150, 200, 300, 400, 600, 1200, 2400};
// How long a read may keep the reader after a cancel before the backend is told to abandon it:
// far longer than a working device takes to send a piece of a page, even on a busy machine.
constexpr int kStalledReadMs = 1000;
constexpr quint64 kAnyRead = ~quint64(0);
// Backends that hand a pass over through a helper thread of their own stop that thread when the
// pass ends or is cancelled, some by cancelling it asynchronously: caught while it allocates or
// frees, it leaves the allocator locked and the whole program stalls for good. Such a thread is
// busy only just after the pass starts and just after its last write, so the reader gives it this
// long to get past those moments before it reads the last byte of a frame or cancels a pass.
constexpr unsigned long kBackendSettleMs = 20;

SANE_Handle handleOf(void* handle) {
    return static_cast<SANE_Handle>(handle);
}

QString statusText(SANE_Status status) {
    return QString::fromUtf8(sane_strstatus(status));
}

bool nameIs(const QString& name, std::initializer_list<const char*> words) {
    for (const char* word : words)
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

bool isColourName(const QString& m) {
    return nameIs(m, {"color", "colour"});
}
bool isGreyName(const QString& m) {
    return nameIs(m, {"gray", "grey"});
}
bool isLineartName(const QString& m) {
    return nameIs(m, {"lineart", "binary", "black & white"});
}

FrameFormat::Kind kindOf(SANE_Frame frame) {
    switch (frame) {
    case SANE_FRAME_RGB:
        return FrameFormat::Kind::Rgb;
    case SANE_FRAME_RED:
        return FrameFormat::Kind::Red;
    case SANE_FRAME_GREEN:
        return FrameFormat::Kind::Green;
    case SANE_FRAME_BLUE:
        return FrameFormat::Kind::Blue;
    default:
        return FrameFormat::Kind::Grey;
    }
}

} // namespace

bool fncIsFeederSource(const QString& source) {
    return nameIs(source, {"adf", "feeder", "duplex"});
}

struct ScanSession::Option {
    int index = -1;
    const SANE_Option_Descriptor* d = nullptr;
    explicit operator bool() const { return d != nullptr; }
};

ScanSession::ScanSession(QObject* parent) : QObject(parent), mStalledReadMs(kStalledReadMs) {}

ScanSession::~ScanSession() {
    close();
}

bool ScanSession::open(const QString& device) {
    close();
    mError.clear();
    if (!fncEnsureSane()) {
        mError = QStringLiteral("The scanner library could not be started.");
        return false;
    }
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(device.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD) {
        mError = QStringLiteral("The scanner '%1' could not be opened: %2.")
                     .arg(device, statusText(status));
        return false;
    }
    mHandle = handle;
    mDevice = device;
    return true;
}

void ScanSession::close() {
    mCancel = true;
    if (mThread) {
        if (!mThread->wait(mStalledReadMs))
            interruptRead(kAnyRead);
        mThread->wait();
        delete mThread;
        mThread = nullptr;
    }
    {
        std::lock_guard lock(mPagesGuard);
        mPages.clear();
    }
    mEnding.reset();
    if (mHandle)
        sane_close(handleOf(mHandle));
    mHandle = nullptr;
    mDevice.clear();
}

ScanSession::Option ScanSession::findOption(const char* name) const {
    if (!mHandle)
        return {};
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handleOf(mHandle), i);
        if (!d)
            return {};
        if (d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap))
            return {i, d};
    }
}

QStringList ScanSession::stringList(const char* name) const {
    QStringList values;
    const Option o = findOption(name);
    if (o && o.d->type == SANE_TYPE_STRING && o.d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = o.d->constraint.string_list; s && *s; ++s)
            values << QString::fromUtf8(*s);
    return values;
}

QString ScanSession::stringValue(const char* name) const {
    const Option o = findOption(name);
    if (!o || o.d->type != SANE_TYPE_STRING || o.d->size <= 0)
        return {};
    QByteArray value(o.d->size + 1, '\0');
    if (sane_control_option(handleOf(mHandle), o.index, SANE_ACTION_GET_VALUE, value.data(),
                            nullptr) != SANE_STATUS_GOOD)
        return {};
    return QString::fromUtf8(value.constData());
}

bool ScanSession::setString(const char* name, const QString& value) {
    const Option o = findOption(name);
    if (!o || o.d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(o.d->cap))
        return false;
    QByteArray bytes = value.toUtf8();
    if (bytes.size() >= o.d->size)
        return false;
    bytes.resize(o.d->size, '\0');
    return sane_control_option(handleOf(mHandle), o.index, SANE_ACTION_SET_VALUE, bytes.data(),
                               nullptr) == SANE_STATUS_GOOD;
}

bool ScanSession::setNumber(const char* name, int value) {
    const Option o = findOption(name);
    if (!o || !SANE_OPTION_IS_SETTABLE(o.d->cap) || o.d->size != sizeof(SANE_Word))
        return false;
    SANE_Word word = 0;
    if (o.d->type == SANE_TYPE_FIXED)
        word = SANE_FIX(value);
    else if (o.d->type == SANE_TYPE_INT)
        word = value;
    else
        return false;
    return sane_control_option(handleOf(mHandle), o.index, SANE_ACTION_SET_VALUE, &word, nullptr) ==
           SANE_STATUS_GOOD;
}

QStringList ScanSession::sources() const {
    return stringList(SANE_NAME_SCAN_SOURCE);
}

QString ScanSession::source() const {
    return stringValue(SANE_NAME_SCAN_SOURCE);
}

namespace {

// Whether the device can scan one bit deep in its grey mode (a lineart page without a lineart
// mode of its own).
bool offersDepthOne(const SANE_Option_Descriptor* depth) {
    if (!depth || depth->constraint_type != SANE_CONSTRAINT_WORD_LIST)
        return false;
    const SANE_Word* list = depth->constraint.word_list;
    for (int i = 1; i <= list[0]; ++i)
        if (list[i] == 1)
            return true;
    return false;
}

} // namespace

QList<ScanMode> ScanSession::modes() const {
    const QStringList names = stringList(SANE_NAME_SCAN_MODE);
    QList<ScanMode> result;
    bool grey = false;
    bool lineart = false;
    bool colour = false;
    for (const QString& m : names) {
        lineart = lineart || isLineartName(m);
        grey = grey || (isGreyName(m) && !isLineartName(m));
        colour = colour || isColourName(m);
    }
    if (!lineart && grey)
        lineart = offersDepthOne(findOption(SANE_NAME_BIT_DEPTH).d);
    if (colour)
        result << ScanMode::Colour;
    if (grey)
        result << ScanMode::Grey;
    if (lineart)
        result << ScanMode::Lineart;
    return result;
}

ScanMode ScanSession::mode() const {
    const QString name = stringValue(SANE_NAME_SCAN_MODE);
    if (isLineartName(name))
        return ScanMode::Lineart;
    if (isColourName(name))
        return ScanMode::Colour;
    const Option depth = findOption(SANE_NAME_BIT_DEPTH);
    SANE_Word value = 8;
    if (depth && depth.d->size == sizeof(SANE_Word))
        sane_control_option(handleOf(mHandle), depth.index, SANE_ACTION_GET_VALUE, &value, nullptr);
    return value == 1 ? ScanMode::Lineart : ScanMode::Grey;
}

QList<int> ScanSession::resolutions() const {
    QList<int> result;
    const Option o = findOption(SANE_NAME_SCAN_RESOLUTION);
    if (!o)
        return result;
    auto toInt = [&](SANE_Word w) { return o.d->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(w)) : w; };
    if (o.d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word* list = o.d->constraint.word_list;
        for (int i = 1; i <= list[0]; ++i)
            result << toInt(list[i]);
    } else if (o.d->constraint_type == SANE_CONSTRAINT_RANGE) {
        const int low = toInt(o.d->constraint.range->min);
        const int high = toInt(o.d->constraint.range->max);
        for (int r : kStandardResolutions)
            if (r >= low && r <= high)
                result << r;
        if (result.isEmpty())
            result << low;
    }
    return result;
}

int ScanSession::resolution() const {
    const Option o = findOption(SANE_NAME_SCAN_RESOLUTION);
    if (!o || o.d->size != sizeof(SANE_Word))
        return 0;
    SANE_Word value = 0;
    if (sane_control_option(handleOf(mHandle), o.index, SANE_ACTION_GET_VALUE, &value, nullptr) !=
        SANE_STATUS_GOOD)
        return 0;
    return o.d->type == SANE_TYPE_FIXED ? int(SANE_UNFIX(value)) : value;
}

bool ScanSession::apply(const ScanOptions& options) {
    mError.clear();
    if (!mHandle) {
        mError = QStringLiteral("No scanner is open.");
        return false;
    }
    if (!options.source.isEmpty() && options.source != source() &&
        !setString(SANE_NAME_SCAN_SOURCE, options.source)) {
        mError = QStringLiteral("The scanner refused the source '%1'.").arg(options.source);
        return false;
    }
    // The mode: the device's own name for it; a lineart page from a device without a lineart
    // mode is its grey mode one bit deep.
    const QStringList names = stringList(SANE_NAME_SCAN_MODE);
    QString modeName;
    int depth = 8;
    for (const QString& m : names) {
        const bool match = options.mode == ScanMode::Colour    ? isColourName(m)
                           : options.mode == ScanMode::Lineart ? isLineartName(m)
                                                               : isGreyName(m) && !isLineartName(m);
        if (match) {
            modeName = m;
            break;
        }
    }
    if (modeName.isEmpty() && options.mode == ScanMode::Lineart) {
        for (const QString& m : names)
            if (isGreyName(m))
                modeName = m;
        depth = 1;
    }
    if (!names.isEmpty()) {
        if (modeName.isEmpty() || !setString(SANE_NAME_SCAN_MODE, modeName)) {
            mError = QStringLiteral("The scanner does not offer that mode.");
            return false;
        }
        // Depth follows the mode (the option may become active only with it).
        if (findOption(SANE_NAME_BIT_DEPTH) && !isLineartName(modeName))
            setNumber(SANE_NAME_BIT_DEPTH, depth);
    }
    if (options.resolution > 0 && options.resolution != resolution() &&
        !setNumber(SANE_NAME_SCAN_RESOLUTION, options.resolution)) {
        mError =
            QStringLiteral("The scanner refused the resolution %1 dpi.").arg(options.resolution);
        return false;
    }
    return true;
}

bool ScanSession::start() {
    mError.clear();
    if (!mHandle) {
        mError = QStringLiteral("No scanner is open.");
        return false;
    }
    if (mThread) {
        mError = QStringLiteral("A scan is under way.");
        return false;
    }
    mCancel = false;
    mDelivered = 0;
    mEnding.reset();
    {
        std::lock_guard lock(mPagesGuard);
        mPages.clear();
    }
    const bool feeder = fncIsFeederSource(source());
    const int dotsPerInch = resolution();
    mThread = QThread::create([this, feeder, dotsPerInch] { readLoop(feeder, dotsPerInch); });
    mThread->start();
    return true;
}

void ScanSession::cancel() {
    mCancel = true;
    // The reader sees the flag as soon as its read returns. A read can block for long on a slow
    // or stalled device, and SANE lets another thread cancel it, but backends are not all safe
    // against a cancel that meets the end of the frame inside the same read (the test backend
    // then tears its reader down twice and never returns). So the backend is only interrupted
    // when the read in hand is still waiting a moment later.
    quint64 read = 0;
    {
        std::lock_guard lock(mReadGuard);
        if (!mReading)
            return;
        read = mReads;
    }
    QTimer::singleShot(mStalledReadMs, this, [this, read] { interruptRead(read); });
}

// Tells the backend to abandon `read` (or whatever read is in hand, for kAnyRead) if the reader
// is still inside it. Only a read is interrupted this way: a cancel while the reader is opening
// or closing a pass would race the backend's own setup of that pass, and the flag stops it there.
void ScanSession::interruptRead(quint64 read) {
    std::lock_guard lock(mReadGuard);
    if (mHandle && mReading && (read == kAnyRead || read == mReads))
        sane_cancel(handleOf(mHandle));
}

void ScanSession::readLoop(bool feeder, int dotsPerInch) {
    SANE_Handle handle = handleOf(mHandle);
    ScanOutcome outcome = ScanOutcome::Completed;
    QString message;
    int number = 0;
    auto fail = [&](const QString& text) {
        outcome = ScanOutcome::Failed;
        message = text;
    };
    std::vector<char> buffer(64 * 1024);
    bool done = false;
    bool passOpen = false; // started, and not yet ended by the backend itself
    while (!done) {
        std::vector<Frame> frames;
        // The frames of one page: one, or three from a scanner that reads each colour in turn.
        for (bool lastFrame = false; !lastFrame && !done;) {
            if (mCancel) {
                outcome = ScanOutcome::Cancelled;
                done = true;
                break;
            }
            const SANE_Status started = sane_start(handle);
            if (started == SANE_STATUS_NO_DOCS && frames.empty()) {
                // The feeder is empty: the normal end of a feeder scan after its first page.
                if (number == 0)
                    fail(feeder ? QStringLiteral("There is no document in the scanner's feeder.")
                                : QStringLiteral("There is no document on the scanner."));
                done = true;
                break;
            }
            if (started == SANE_STATUS_CANCELLED || (started != SANE_STATUS_GOOD && mCancel)) {
                outcome = ScanOutcome::Cancelled;
                done = true;
                break;
            }
            if (started != SANE_STATUS_GOOD) {
                fail(QStringLiteral("The scanner stopped: %1.").arg(statusText(started)));
                done = true;
                break;
            }
            passOpen = true;
            SANE_Parameters p{};
            if (sane_get_parameters(handle, &p) != SANE_STATUS_GOOD) {
                fail(QStringLiteral("The scanner did not say what it sends."));
                done = true;
                break;
            }
            Frame frame;
            frame.format = {kindOf(p.format), p.depth, p.bytes_per_line, p.pixels_per_line,
                            p.lines};
            const qint64 minimum = fncMinimumBytesPerLine(frame.format);
            if (minimum == 0 || p.bytes_per_line < minimum ||
                (p.lines > 0 && qint64(p.bytes_per_line) * p.lines > kMaxPageBytes)) {
                fail(QStringLiteral("The scanner sends pages the program cannot read."));
                done = true;
                break;
            }
            for (;;) {
                {
                    std::lock_guard lock(mReadGuard);
                    if (mCancel) {
                        outcome = ScanOutcome::Cancelled;
                        done = true;
                        break;
                    }
                    mReading = true;
                    ++mReads;
                }
                // The last byte of a frame of known size is read on its own, a moment later.
                qint64 request = qint64(buffer.size());
                if (p.lines > 0) {
                    const qint64 left = qint64(p.bytes_per_line) * p.lines - frame.data.size();
                    if (left == 1)
                        QThread::msleep(kBackendSettleMs);
                    else if (left > 1)
                        request = std::min(request, left - 1);
                }
                SANE_Int length = 0;
                const SANE_Status read =
                    sane_read(handle, reinterpret_cast<SANE_Byte*>(buffer.data()),
                              SANE_Int(request), &length);
                {
                    std::lock_guard lock(mReadGuard);
                    mReading = false;
                }
                if (read == SANE_STATUS_EOF) {
                    passOpen = false;
                    // A read the user cancelled may end as if the frame were complete: what came
                    // is part of a page, not a page.
                    if (mCancel) {
                        outcome = ScanOutcome::Cancelled;
                        done = true;
                    }
                    break;
                }
                if (read != SANE_STATUS_GOOD) {
                    if (read == SANE_STATUS_CANCELLED || mCancel)
                        outcome = ScanOutcome::Cancelled;
                    else
                        fail(QStringLiteral("The scanner stopped: %1.").arg(statusText(read)));
                    done = true;
                    break;
                }
                if (frame.data.size() + length > kMaxPageBytes) {
                    fail(QStringLiteral("The page is larger than the program can hold."));
                    done = true;
                    break;
                }
                frame.data.append(buffer.data(), length);
            }
            if (done)
                break;
            frames.push_back(std::move(frame));
            lastFrame = p.last_frame;
        }
        if (done)
            break;
        QImage page = fncPageImage(frames);
        if (page.isNull()) {
            fail(QStringLiteral("The scanner sent a page the program cannot read."));
            break;
        }
        if (dotsPerInch > 0) {
            // The page prints at its real size only when it carries the resolution it was read at.
            constexpr double kInchesPerMetre = 1 / 0.0254;
            page.setDotsPerMeterX(int(std::lround(dotsPerInch * kInchesPerMetre)));
            page.setDotsPerMeterY(int(std::lround(dotsPerInch * kInchesPerMetre)));
        }
        ++number;
        const bool blackAndWhite = fncIsBlackAndWhite(frames);
        {
            std::lock_guard lock(mPagesGuard);
            mPages.push_back({std::move(page), number, blackAndWhite});
            if (!std::exchange(mTakePosted, true))
                QMetaObject::invokeMethod(this, &ScanSession::takePage, Qt::QueuedConnection);
        }
        if (!feeder)
            break;
    }
    if (passOpen)
        QThread::msleep(kBackendSettleMs);
    sane_cancel(handle);
    QMetaObject::invokeMethod(
        this, [this, outcome, message] { end(outcome, message); }, Qt::QueuedConnection);
}

void ScanSession::takePage() {
    ReadPage page;
    {
        std::lock_guard lock(mPagesGuard);
        if (mPages.empty()) {
            mTakePosted = false;
            return;
        }
        page = std::move(mPages.front());
        mPages.pop_front();
    }
    deliver(page.image, page.number, page.blackAndWhite);
    // One page a turn of the event loop: a click on Cancel that came while this page was handled
    // is seen before the next one, however many the scanner has sent meanwhile.
    bool more = false;
    {
        std::lock_guard lock(mPagesGuard);
        more = !mPages.empty();
        mTakePosted = more;
    }
    if (more)
        QMetaObject::invokeMethod(this, &ScanSession::takePage, Qt::QueuedConnection);
    else if (const auto ending = mEnding)
        end(ending->first, ending->second);
}

void ScanSession::deliver(const QImage& page, int number, bool blackAndWhite) {
    if (mCancel)
        return;
    mDelivered = number;
    Q_EMIT pageScanned(page, number, blackAndWhite);
}

void ScanSession::end(ScanOutcome outcome, const QString& message) {
    {
        // The scan ends after its last page is handed over, or dropped after a cancel.
        std::lock_guard lock(mPagesGuard);
        if (mCancel)
            mPages.clear();
        if (!mPages.empty()) {
            mEnding = {outcome, message};
            return;
        }
    }
    mEnding.reset();
    if (mThread) {
        mThread->wait();
        delete mThread;
        mThread = nullptr;
    }
    if (mCancel && outcome == ScanOutcome::Completed)
        outcome = ScanOutcome::Cancelled;
    Q_EMIT finished(outcome, message);
}

} // namespace scanner
