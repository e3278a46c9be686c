#pragma once
// One open scanner and its scans.
//
// Open a device, read and set the options a user needs (source, mode, resolution), then start():
// the pages are read on a worker thread and handed over on the thread that owns the session (the
// GUI thread) as pageScanned, numbered from 1. A source that names a document feeder is read page
// after page until the feeder is empty; any other source gives one page. finished() ends every
// scan, whether it completed, was cancelled or failed. After cancel() no further page is handed
// over, even one already read. The session closes its device when destroyed, waiting for a scan
// under way to stop first.
#include "ScanFrame.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>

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
};

} // namespace scanner
