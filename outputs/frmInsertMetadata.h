#pragma once
// "Insertable metadata tags": the chooser from which the album dialog takes the metadata captions
// its image pages show. It offers the 65 captions in table order and holds the selection; OK hides
// it keeping the selection, Cancel hides it with nothing selected. The album dialog shows it
// modally, reads fncSelectedCaptions and then closes it.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QListWidget;
class QPushButton;
class QWidget;

class frmInsertMetadata : public QDialog {
    Q_OBJECT
  public:
    explicit frmInsertMetadata(QWidget* owner = nullptr);

    void subFillMetadataList();
    void chkSelectAll_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The selected captions in list order.
    QStringList fncSelectedCaptions() const;

    QCheckBox* chkSelectAll = nullptr;
    QListWidget* lstMetadata = nullptr;
    QWidget* picOK = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};
