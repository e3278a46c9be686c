#pragma once
// Small helpers shared by the tests.
#include "TaskRecord.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <initializer_list>
#include <memory>

class QFileDialog;
class QLineEdit;
class QWidget;

namespace testsupport {

// Folder for rendered screenshots (build/screens); created on demand.
QString screensDir();
// Path of a checked-in fixture under tests/data.
QString dataPath(const QString& name);
// Path of a file or folder of the corpus of real files from elsewhere, ../shared/corpus beside the
// checkout; a test that needs it skips when it is not there.
QString corpusPath(const QString& name);
// Saves an image under the test's temporary folder for inspection when a comparison fails.
QString dumpImage(const QImage& image, const QString& name);
// Runs a program and gives what it wrote to its standard output, trimmed (empty when it could not
// run or took longer than 30 seconds).
QString runProgram(const QString& program, const QStringList& arguments);
// Answers the next modal window once it is up: the call that opens it (its exec()) does not
// return to the test until `answer` has closed it.
void whenModal(std::function<void(QWidget*)> answer);
// A photo-like test image: smooth gradients with some detail, deterministic for a given seed.
QImage makePhoto(int width, int height, unsigned seed = 1);
// Shows the window, lets it lay itself out and saves a picture of it as screens/<name>.png; a
// test failure when it cannot be saved or is too small to be a window.
void subRenderScreen(QWidget& window, const QString& name);
// A task record of the kind with its first parameters.
TaskRecord fncTask(TaskType kind, std::initializer_list<QString> params);
// Shows a window, grabs it and saves it as name.png in the screens folder; false when not saved.
bool renderScreen(QWidget& window, const QString& name);

// Types `typed` into an open file dialog's name box as the user types it, with the focus there, and
// presses Return; a dialog still open after that (it took the text as a folder) is cancelled.
void typeIntoFileDialog(QFileDialog* dialog, const QString& typed);
// Replaces the text of a box as the user does: the focus in it as a click gives it, all of it
// selected and erased, then the new text typed key by key.
void retypeBox(QLineEdit* box, const QString& typed);

// While it lives, this process may write no file past `bytes`: writes are cut short as on a
// full disk, and fail with "File too large" ("no space" needs a full file system).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    unsigned long long m_previous;
    void (*m_previousHandler)(int);
};

// While it lives, the desktop's opener (xdg-open) first on PATH is one that finds no browser: it
// says so and ends with status 3, as on a machine without a web browser.
class OpenerWithoutBrowser {
  public:
    OpenerWithoutBrowser();
    ~OpenerWithoutBrowser();
    OpenerWithoutBrowser(const OpenerWithoutBrowser&) = delete;
    OpenerWithoutBrowser& operator=(const OpenerWithoutBrowser&) = delete;

  private:
    QTemporaryDir m_tools;
    QByteArray m_path;
};

// While it lives, every whole read of the file at `path` sees another program rewrite it in place
// once its bytes are taken: the byte at `offset` is flipped (same size, other content), through
// the readers' test hook, in whichever thread reads. One at a time.
//
// The writer either writes to the file, which moves its times, or writes through a shared
// writable mapping made beforehand, from a thread of its own: a page already dirty takes the
// write without moving the times (on tmpfs no writeback makes it clean again meanwhile).
class RewrittenWhileRead {
  public:
    enum class Writer { Write, SharedMapping };
    RewrittenWhileRead(const QString& path, qint64 offset, Writer writer = Writer::Write);
    ~RewrittenWhileRead();
    RewrittenWhileRead(const RewrittenWhileRead&) = delete;
    RewrittenWhileRead& operator=(const RewrittenWhileRead&) = delete;
    // How many reads of the file it rewrote, and how many of those left its times as they were.
    int rewrites() const;
    int rewritesWithoutATrace() const;
};

// Four quadrants of strong colours (orange, green, blue, purple) as a wide-gamut photo holds
// them, large and flat enough that a JPEG keeps their middles within a level or two.
QImage colourQuadrants(int side = 128);
// A ProPhoto RGB colour profile: version 2 as Qt writes it, or version 4.
QByteArray proPhotoProfile(int version = 2);
// What ImageMagick makes of `file` converted from the profile it carries (or from `assigned`, for
// a file that carries none) to sRGB, Qt's own sRGB profile written out: the reference the
// screen's colours are checked against. Null when ImageMagick is not there.
QImage imageMagickInSrgb(const QString& file, const QByteArray& assigned = {});
// The colour of a picture at a fraction of its size (0.25, 0.75: the middle of a quadrant).
QRgb colourAt(const QImage& picture, double x, double y);
// Whether two colours are within `levels` of each other in every channel.
bool nearColour(QRgb a, QRgb b, int levels);

// A fresh folder on tmpfs (/dev/shm), where a page dirtied through a shared mapping stays so and
// takes later writes without moving the file's times; null where there is none.
std::unique_ptr<QTemporaryDir> tmpfsFolder();

// How long a test waits for work it handed to a worker (a preview's decode, a folder's reading,
// a basket's checks) before it calls the work lost. A quiet machine takes well under a second; a
// sanitized build on two cores shared with another build has taken more than five. The browse's
// workers run ten nice levels below the window, a tenth of an ordinary process's share of a core:
// with eight busy processes on two cores a basket's seven checks took 13 s, with sixteen more
// than 20. The wait ends as soon as the work is in, so only a lost piece of work pays for it.
inline constexpr int kWorkerWaitMs = 120000;

// The processor time this process and its children (the decoder helpers, running or ended) have
// used, in ms. Unlike the time on the clock it does not grow while other work on a busy machine
// holds the cores, so a bound on it holds on a loaded machine too; a wait spends none of it.
qint64 processorMilliseconds();

} // namespace testsupport
