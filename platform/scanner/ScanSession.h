#pragma once
// One open scanner and its scans.
//
// Open a device, read and set the options a user needs (source, mode, resolution), then start():
// the pages are read on a worker thread and handed over on the thread that owns the session (the
// GUI thread) as pageScanned, numbered from 1, one page a turn of that thread's event loop: a
// click that came while a page was handled is seen before the next page, however far the scanner
// has read ahead. A source that names a document feeder is read page after page until the feeder
// is empty; any other source gives one page. finished() ends every scan, after its last page,
// whether it completed, was cancelled or failed. After cancel() no further page is handed over,
// even one already read. The session closes its device when destroyed, waiting for a scan under
// way to stop first.
#include "ScanFrame.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class QThread;

namespace scanner {

enum class ScanMode { Colour, Grey, Lineart };

struct ScanOptions {
    QString source; // one of sources(); empty keeps the device's
    ScanMode mode = ScanMode::Colour;
    int resolution = 0; // dots per inch, one of resolutions(); 0 keeps the device's
};

enum class ScanOutcome { Completed, Cancelled, Failed };

// Whether a source name stands for a document feeder (it delivers pages until it is empty).
bool fncIsFeederSource(const QString& source);

class ScanSession : public QObject {
    Q_OBJECT

  public:
    explicit ScanSession(QObject* parent = nullptr);
    ~ScanSession() override;

    bool open(const QString& device);
    void close();
    bool isOpen() const { return mHandle != nullptr; }
    QString device() const { return mDevice; }
    // Why the last open, apply or start failed.
    QString errorText() const { return mError; }

    // What the device offers; empty lists where the device has no such option.
    QStringList sources() const;
    QString source() const;
    QList<ScanMode> modes() const;
    ScanMode mode() const;
    QList<int> resolutions() const;
    int resolution() const;

    // Sets the options; false (with errorText) when the device refused one.
    bool apply(const ScanOptions& options);

    // Starts reading pages; false (with errorText) when no scan could be started.
    bool start();
    void cancel();
    bool isScanning() const { return mThread != nullptr; }
    // Pages handed over by the scan under way or the last one.
    int pagesDelivered() const { return mDelivered; }

  Q_SIGNALS:
    void pageScanned(const QImage& page, int number, bool blackAndWhite);
    void finished(scanner::ScanOutcome outcome, const QString& message);

  private:
    friend struct ScanSessionTestAccess; // tests set the test device's own timing options
    struct Option;
    Option findOption(const char* name) const;
    bool setString(const char* name, const QString& value);
    bool setNumber(const char* name, int value);
    QStringList stringList(const char* name) const;
    QString stringValue(const char* name) const;
    void readLoop(bool feeder, int dotsPerInch);
    // Hands over the first page read and not yet handed over.
    void takePage();
    void deliver(const QImage& page, int number, bool blackAndWhite);
    void end(ScanOutcome outcome, const QString& message);
    void interruptRead(quint64 read);

    void* mHandle = nullptr; // SANE_Handle
    QString mDevice;
    QString mError;
    QThread* mThread = nullptr;
    std::atomic<bool> mCancel{false};
    std::mutex mReadGuard;
    bool mReading = false; // the reader thread is inside sane_read (guarded by mReadGuard)
    quint64 mReads = 0;    // sane_read calls begun, for telling one read from the next (ditto)
    int mStalledReadMs;    // how long a read may go on after a cancel before it is interrupted
    int mDelivered = 0;
    // Pages read and waiting to be handed over, one a turn of the owner's event loop.
    struct ReadPage {
        QImage image;
        int number = 0;
        bool blackAndWhite = false;
    };
    std::mutex mPagesGuard;
    std::deque<ReadPage> mPages; // guarded by mPagesGuard
    bool mTakePosted = false;    // a takePage is on its way (ditto)
    // How the scan ended, while pages read before its end still wait to be handed over.
    std::optional<std::pair<ScanOutcome, QString>> mEnding;
};

} // namespace scanner
