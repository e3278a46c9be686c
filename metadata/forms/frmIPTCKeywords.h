#pragma once
// "Keywords": the image's IPTC keywords as a list the user adds to and deletes from. It opens with
// the keyboard in the word box, where Enter adds the word. OK adds a word still in the box, then
// hands the whole list to the panel (onAccept), which stores it; when the panel refuses it (a
// keyword too long for the record, a file that cannot be written) the dialog stays open with the
// list. Cancel changes nothing.
#include <QDialog>
#include <QStringList>
#include <functional>

class ImageBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmIPTCKeywords : public QDialog {
    Q_OBJECT
  public:
    explicit frmIPTCKeywords(QWidget* owner = nullptr);

    // Fills the list with the keywords of the image in the box.
    void subSetUp(const ImageBox& ImageBox1);
    std::function<bool(const QStringList&)> onAccept;

    void cmdAddKeyword_Click();
    void cmdDelKeyword_Click();
    void cmdOK_Click();

    QListWidget* lstKeywords = nullptr;
    QLineEdit* txtKeywordAdd = nullptr;
    QPushButton* cmdAddKeyword = nullptr;
    QPushButton* cmdDelKeyword = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
