#pragma once
// The main window's two prints: the image in the preview, and every image of the basket.
//
// Both hand the stored print settings (SetupRecord::PrintSettings) to the job and store what the
// user chose in the print dialog back, so the choices reach the settings file at the next exit.
// The main window supplies its basket and preview through PrintBasket.
#include <QImage>
#include <QString>

class QWidget;

// What the batch print needs of the main window.
class PrintBasket {
  public:
    virtual ~PrintBasket() = default;
    virtual int fncRowCount() const = 0;
    virtual QString fncRowText(int row) const = 0;
    // Shows the row in the preview, as a click on it would, and gives the image shown then; a null
    // image when the row's file can no longer be read.
    virtual QImage fncShowRow(int row) = 0;
    // The image the preview shows now (null when none).
    virtual QImage fncPreviewImage() const = 0;
};

namespace modPrint {

// The print dialog, then the preview's image when the user confirms.
void subPreviewPrint(const QImage& image, QWidget* owner);

// With an empty basket nothing happens. Otherwise the print dialog is shown (it prints nothing);
// when the user confirms, each image is shown in the preview and printed as one page of one job,
// behind the status window, whose Cancel stops the job before the next image. Rows whose file
// can no longer be read are skipped and named in one message at the end.
void subBatchPrint(PrintBasket& basket, QWidget* owner);

} // namespace modPrint
