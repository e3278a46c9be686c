#pragma once
// The icons and type names of the folder tree's model, known without reading any file.
//
// The tree's model asks its icon provider about every file that appears in a folder it watches
// (it learns of files even though it shows only folders); the stock provider answers by sniffing
// each file's content type, on the GUI thread. This one answers from what the model already
// knows: folder or not.
#include <QAbstractFileIconProvider>
#include <QIcon>

class FolderTreeIcons : public QAbstractFileIconProvider {
  public:
    FolderTreeIcons();
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

  private:
    QIcon mFolder;
    QIcon mDrive;
    QIcon mFile;
};
