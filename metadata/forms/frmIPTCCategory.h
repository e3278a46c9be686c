#pragma once
// "Add Supplementaty Categories": the image's IPTC supplemental categories as a list the user
// adds to and deletes from, and its urgency (1 to 8 or None; typing is allowed). It opens with
// the keyboard in the word box, where Enter adds the category. OK adds a category still in the
// box, then hands both to the panel (onAccept), which stores them; when the panel refuses them (a
// category too long for the record, an urgency out of range, a file that cannot be written) the
// dialog stays open. Cancel changes nothing.
#include <QDialog>
#include <QStringList>
#include <functional>

class ImageBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmIPTCCategory : public QDialog {
    Q_OBJECT
  public:
    explicit frmIPTCCategory(QWidget* owner = nullptr);

    // Fills the urgency choices and the categories and urgency of the image in the box.
    void subSetUp(const ImageBox& ImageBox1);
    std::function<bool(const QStringList& categories, const QString& urgency)> onAccept;

    void cmdAddSupCat_Click();
    void cmdDelSupCat_Click();
    void cmdOK_Click();

    QLabel* lblSupCat = nullptr;
    QListWidget* lstSupCats = nullptr;
    QLineEdit* txtSupCatAdd = nullptr;
    QPushButton* cmdAddSupCat = nullptr;
    QPushButton* cmdDelSupCat = nullptr;
    QLabel* lblUrgency = nullptr;
    QComboBox* cboUrgency = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};
