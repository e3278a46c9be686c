#pragma once
// One print job over a QPrinter: set up from the print options, optionally confirmed by the user
// in the print dialog (asked through the dialog service), then one page per image.
//
// The dialog prints nothing; every image printed is one call to fncPrintPage, so a batch is one job
// whose pages follow each other, each turned for its own image when the orientation follows the
// image. The dialog carries a page of the placement options; what the user chose in the dialog
// (placement, copies, orientation, colour, page size) goes back into the options.
#include "PrintLayout.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QString>

class QWidget;

class PrintJob {
  public:
    // `firstImage` decides the orientation when the options leave it to the image's shape.
    PrintJob(const printlayout::PrintOptions& options, QSize firstImage);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // The print dialog; true when the user confirmed. The options follow the dialog either way.
    bool fncAskUser(QWidget* owner);
    // Prints the image on a page of its own (as many as the copies when the printer cannot copy).
    // False with fncError() set when printing failed.
    bool fncPrintPage(const QImage& image);
    // Ends the job; false when the printer reported a failure.
    bool fncFinish();

    const printlayout::PrintOptions& fncOptions() const { return mOptions; }
    QString fncError() const { return mError; }
    QPrinter& printer() { return mPrinter; }

  private:
    void subReadChoices();
    void subTurnPage(QSizeF image);
    bool fncLandscapePage() const;

    printlayout::PrintOptions mOptions;
    QPrinter mPrinter{QPrinter::HighResolution};
    QPainter mPainter;
    bool mStarted = false;
    QString mError;
};
