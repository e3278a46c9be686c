#pragma once
// What of the image basket is the user's own work and in no basket file yet, since the basket was
// last started, opened or saved: photos added by hand (from the folder view, a capture or a scan),
// rows removed, rows moved (dragged or sorted), album descriptions typed in, titles renamed. The
// commands that would drop the rows (New, Open, closing) ask first while this holds anything.
//
// Only the description file keeps descriptions: a save as a plain list leaves typed descriptions
// unsaved. No basket file keeps titles; a save counts a renamed title as taken care of, since no
// other save would keep it. Rows moved and then moved back to the order they had are no change:
// the order is compared with the one the basket had before its first move, by the rows' tags.
// Rows the program itself takes out or splits (a listed file found gone, a multipage file's
// pages) are no change of the user's either.
#include <QStringList>
#include <optional>

class BasketChanges {
  public:
    void subRowsAdded() { mRowsAdded = true; }
    void subRowsRemoved() { mRowsRemoved = true; }
    void subDescribed() { mDescribed = true; }
    void subRenamed() { mRenamed = true; }
    // The user reordered the rows: `before` and `after` are the rows' tags, top to bottom.
    void subReordered(const QStringList& before, const QStringList& after);
    // The basket was written to a file, with its descriptions or as a plain list.
    void subSaved(bool withDescriptions);
    // The basket is a file's again, or empty: nothing of it is the user's unsaved work.
    void subForget();
    // True when a basket of `rowCount` rows holds unsaved work.
    bool fncHasUnsavedWork(int rowCount) const;

  private:
    bool mRowsAdded = false;
    bool mRowsRemoved = false;
    bool mDescribed = false;
    bool mRenamed = false;
    bool mMoved = false;
    std::optional<QStringList> mOrderSaved; // the order before the first move since the save
};
