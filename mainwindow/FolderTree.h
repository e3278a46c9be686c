#pragma once
// The folder tree of the browse pane: the file system's folders (no files) under the root.
//
// Its selected path can be read and set as text, like the tree control it stands for. Setting it
// from code selects, expands and shows that folder and raises PathChanged exactly as a click
// does, so the folder view lists it either way. A path that does not exist or cannot be read
// leaves the selection where it was.
#include <QTreeView>

class QFileSystemModel;

class FolderTree : public QTreeView {
    Q_OBJECT

  public:
    explicit FolderTree(QWidget* parent = nullptr);

    QString Path() const;
    // Returns false (and changes nothing) when the path names no readable folder.
    bool setPath(const QString& path);

  Q_SIGNALS:
    void PathChanged(const QString& path);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void subKeepChosenFolder();
    void subShowCurrent();
    void subSelect(const QString& path);
    QFileSystemModel* mModel = nullptr;
    QString mPath;
    bool mSettingPath = false;
    bool mUserInput = false;
};
