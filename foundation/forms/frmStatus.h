#pragma once
// The progress window of long operations. The operation shows it without blocking, owned by the
// main window, writes lblMessage and pbQueue as it goes, tests modMain::gCancel before each item
// and closes it at the end. Cancel only asks: it sets gCancel and says so; the loop stops itself.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class frmStatus : public QDialog {
    Q_OBJECT
  public:
    explicit frmStatus(QWidget* owner = nullptr);

    void cmdCancel_Click();

    QLabel* lblStatus = nullptr;
    QLabel* lblMessage = nullptr;
    QProgressBar* pbQueue = nullptr;
    QPushButton* cmdCancel = nullptr;

  protected:
    // Closing by the frame or Escape asks to cancel as the button does; the operation that opened
    // the window closes it (close() or delete).
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};
