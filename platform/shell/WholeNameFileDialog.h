#pragma once
// Qt's file dialog, taking the text typed into its name box as one name when it holds quotes.
//
// Qt's own dialog reads quotes in its name box as a list of names ("a" "b"): it hands back the
// first of them, or refuses the pieces as not found, and keeps its Open button disabled while a
// piece names no file. The program's dialogs choose one file or one folder, and a name may hold
// quotes, so the typed text is that name: relative to the folder shown, "~/" for the home
// folder. An open dialog takes it when it names a file, a folder chooser when it names a folder,
// a save dialog always; a folder typed into a file dialog is entered. A name without quotes goes
// Qt's way. The desktop's own dialog, which has no such name box, is left as it is.
#include <QFileDialog>

class QLineEdit;

namespace shell {

class WholeNameFileDialog : public QFileDialog {
  public:
    explicit WholeNameFileDialog(QWidget* owner);
    // Call once the accept and file modes are set.
    void subWatchNameBox();
    // The path chosen: the whole typed name when it was taken as such, else Qt's choice.
    QString fncChosen() const;

    void accept() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* nameBox() const;
    class QPushButton* acceptButton() const;
    // The typed name as a path when it holds a quote; empty otherwise.
    QString fncTypedPath() const;
    // True when the typed path is something this dialog may take or enter.
    bool fncTakes(const QString& path) const;
    // Qt disables its button while a piece of the name names nothing; the whole name decides.
    void subEnableForWholeName();

    QString mChosen;
};

} // namespace shell
