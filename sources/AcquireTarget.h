#pragma once
// Where each acquired page goes: a TIFF file for the basket, a single-page file of its own, or a
// page of one multi-page TIFF or PDF file; and the rules that keep every earlier scan.
//
// One object serves one acquisition window; page 1 of an acquisition starts a new acquisition.
// - Basket pages go to the "Acquired" folder as <page>_<random>.tif under a free name (a basket
//   list may name them long after the program's Temp folder was emptied).
// - Single-page files are <folder>/<name><page>.<ext>. With "Overwrite if file exists" off, an
//   acquisition numbers on after the highest such number in the folder instead of from 1.
// - The multi-page file is <folder>/<name>.<ext>; with overwrite off and that file present, the
//   acquisition starts <name>_2.<ext> (or the first free number) instead.
// The save options are set before every save: black-and-white pages of a multi-page file are
// stored with CCITT Group 4 (TIFF), every other page with the default compression. A missing
// folder is made; a page that cannot be written is an error the caller shows and stops on.
#include <QString>

class ImageBox;

struct AcquireChoices {
    int acquireMode = 0;  // 0 to the basket, 1 to disk
    int fileMode = 0;     // 0 single-page files, 1 one multi-page file
    QString singleFormat; // "BMP", "JPG", "TIF", "PDF", "PSD" or "GIF"
    QString multiFormat;  // "TIF" or "PDF"
    QString genericName;
    QString folder;
    bool overwrite = false;
};

struct AcquiredPage {
    bool ok = false;
    bool toBasket = false;
    QString path;
    QString error; // why the page was not written
};

class AcquireTarget {
  public:
    // Writes the image of `box` as page `number` (from 1) of the acquisition.
    AcquiredPage fncWritePage(ImageBox& box, int number, const AcquireChoices& choices);
    // The folder of the basket's acquired files; the program's "Acquired" folder unless set.
    QString basketFolder;

    // `folder` and `name` joined by one separator.
    static QString fncJoin(const QString& folder, const QString& name);
    // The highest number n of the files <name><n>.<ext> in `folder` (0 when there is none).
    static int fncHighestNumber(const QString& folder, const QString& name, const QString& ext);

  private:
    AcquiredPage fncWriteBasketPage(ImageBox& box, int number);
    QString fncSinglePagePath(int number, const AcquireChoices& choices);
    QString fncMultiPagePath(int number, const AcquireChoices& choices);

    int mSingleOffset = 0;
    QString mMultiPath;
};
