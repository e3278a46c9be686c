#pragma once
// "Add description": edits the "Description" column of one basket row, the text the web album
// prints on the photo's page and a basket file with descriptions keeps. Add stores the text as
// typed (the page escapes it, the basket file escapes its quotes and line breaks); Cancel leaves
// the row as it was.
#include <QDialog>

class QAbstractItemModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmAlbumDescription : public QDialog {
    Q_OBJECT
  public:
    // The dialog for `row` of the basket `lvPages`, showing the row's name and description.
    frmAlbumDescription(QAbstractItemModel& lvPages, int row, QWidget* owner = nullptr);

    // Opens the dialog modally for the row (a double-click on the basket, the basket's menu entry
    // "Add album description"); nothing happens for a row that is not in the basket.
    static void subEditDescription(QAbstractItemModel& lvPages, int row, QWidget* owner);

    void cmdAdd_Click();
    void cmdCancel_Click();

    QLabel* lblFile = nullptr;
    QPlainTextEdit* txtDescription = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdCancel = nullptr;

  private:
    QAbstractItemModel& mBasket;
    int mRow;
};
