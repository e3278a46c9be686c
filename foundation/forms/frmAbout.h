#pragma once
// The About box: the program's version information, and a link to the maker's web page.
#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit frmAbout(QWidget* owner = nullptr);

    // Opens the maker's web page with the desktop's default handler.
    void lblKessrel_Click();
    void Image1_Click() { lblKessrel_Click(); }
    void cmdOK_Click() { accept(); }

    QLabel* Picture1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblEdition = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblCompany = nullptr;
    QLabel* lblCopyright = nullptr;
    QLabel* lblTrademark = nullptr;
    QLabel* lblKessrel = nullptr;
    QPushButton* cmdOK = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
