#pragma once
// The folder tree of the browse pane: the file system's folders (no files) under the root.
//
// Its selected path can be read and set as text, like the tree control it stands for. Setting it
// from code selects, expands and shows that folder and raises PathChanged exactly as a click
// does, so the folder view lists it either way. A path that does not exist or cannot be read
// leaves the selection where it was.
//
// The tree follows its folders as they change (a new subfolder shows) without reading files on
// the GUI thread: the model lists and watches in its own thread, and nothing it learns of a file
// takes a read to describe (FolderTreeIcons.h).
#include <QTreeView>
#include <memory>

class QFileSystemModel;
class FolderTreeIcons;

class FolderTree : public QTreeView {
    Q_OBJECT

  public:
    explicit FolderTree(QWidget* parent = nullptr);
    ~FolderTree() override;

    QString Path() const;
    // Returns false (and changes nothing) when the path names no readable folder.
    bool setPath(const QString& path);

  Q_SIGNALS:
    void PathChanged(const QString& path);
    // The user clicked the folder already chosen: it is to be listed again.
    void PathChosenAgain(const QString& path);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void subKeepChosenFolder();
    void subShowCurrent();
    void subSelect(const QString& path);
    // The model's reader thread asks the icons until the model is gone: they outlive it.
    std::unique_ptr<FolderTreeIcons> mIcons;
    QFileSystemModel* mModel = nullptr;
    QString mPath;
    bool mSettingPath = false;
    bool mUserInput = false;
};
