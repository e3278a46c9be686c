#pragma once
// What watches a batch save: the progress bar, the photo the batch waits for, the event pump, and
// the outcome of each image.
// The main window implements it over the status window; tests and the benchmark implement it
// directly. Every member has a do-nothing default except the pump.
#include <QString>
#include <QStringList>
#include <QVector>

struct BatchItemResult {
    enum class Outcome { Saved, Skipped, Failed };
    int row = 0;    // basket row, from 1
    QString source; // the file the row stands for
    QString output; // the file written or meant to be written (empty before it was named)
    Outcome outcome = Outcome::Failed;
    // Why it was skipped or failed; for a saved one, a naming token left empty or why it was
    // saved under another name than the naming gave.
    QString reason;
    qint64 milliseconds = 0;
};

struct BatchSummary {
    int saved = 0;
    int skipped = 0;
    int failed = 0;
    bool cancelled = false;
    int notReached = 0; // photos a cancel left unprocessed
    // Why the batch did not start (nothing was written); empty when it ran.
    QString notStarted;
    QVector<BatchItemResult> items;
    // What the run as a whole left undone, each said once (a ticked template that was not found).
    QStringList notes;

    // The folders the saved images went to, in the order first written.
    QStringList folders() const;
    // One text for the user: the counts and where the images went, then a line per image that
    // failed, then one per image skipped, each with the reason, then the notes: those on the run
    // and a line per image saved with a naming token left empty, under another name or with a
    // mark cut, with the reason. Or why the batch did not start.
    QString text() const;
};

class BatchObserver {
  public:
    virtual ~BatchObserver() = default;
    virtual void setMaximum(int /*maximum*/) {}
    virtual void setValue(int /*value*/) {}
    // Shows or hides the progress bar (not the window around it).
    virtual void setProgressBarVisible(bool /*visible*/) {}
    // Lets the user act between images (the Cancel button sets modMain::gCancel).
    virtual void pumpEvents();
    // The batch waits for photo `number` (from 1) of `count`, the file `source`, to be done.
    virtual void working(int /*number*/, int /*count*/, const QString& /*source*/) {}
    virtual void itemFinished(const BatchItemResult& /*item*/) {}
    // Asked once, before anything is written, when the batch would write over `count` of its own
    // source photos. True lets it; false stops the batch before it starts. Where the names need
    // the photos (a naming token), it is asked instead at the first photo whose name turns out
    // to be an original, with a count of 1; false then skips that photo and every such one after
    // it. Nobody replaces an original unasked: without an observer that says yes, the answer is
    // no.
    virtual bool confirmReplaceOriginals(int /*count*/) { return false; }
};
