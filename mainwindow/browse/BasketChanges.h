#pragma once
// What of the image basket is the user's own work and in no basket file yet: photos added by hand
// (from the folder view, a capture or a scan) and album descriptions typed in since the basket was
// last started, opened or saved. The commands that would drop the rows (New, closing) ask first
// while this holds anything.
//
// Only the description file keeps descriptions: a save as a plain list leaves typed descriptions
// unsaved.
class BasketChanges {
  public:
    void subRowsAdded() { mRowsAdded = true; }
    void subDescribed() { mDescribed = true; }
    // The basket was written to a file, with its descriptions or as a plain list.
    void subSaved(bool withDescriptions);
    // The basket is a file's again, or empty: nothing of it is the user's unsaved work.
    void subForget();
    // True when a basket of `rowCount` rows holds unsaved work.
    bool fncHasUnsavedWork(int rowCount) const;

  private:
    bool mRowsAdded = false;
    bool mDescribed = false;
};
