#pragma once
// The metadata panel plugged into the main window: its EXIF and IPTC bars and popup menus
// (through MainWindowCommands), the column sort, double-click and edit keys of the two lists, and
// the real dialogs the panel opens. The panel's logic is MetadataPanel (metadata/); it works on the
// browse aspect's lists and the preview's image box.
#include "MetadataPanel.h"
#include "modListViewDrapDrop.h"

#include <QObject>

class frmMain;

class frmMainMetadata : public QObject, public MetadataPanelDialogs {
    Q_OBJECT
  public:
    explicit frmMainMetadata(frmMain& window);

    MetadataPanel& panel() { return mPanel; }

    void lvExif_ColumnClick(int column);
    void lvIPTC_ColumnClick(int column);
    void lvExif_DblClick();
    void lvIPTC_DblClick();
    // Enter or F2 on a row edits it as a double-click does.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The dialogs: modal and without an owner, a new window at every opening.
    void subShowEditAttribute() override;
    void subShowNewAttribute(const MetadataList& exifList) override;
    void subShowKeywords(const ImageBox& box, const KeywordsAccept& accept) override;
    void subShowCategories(const ImageBox& box, const CategoriesAccept& accept) override;
    void subFileWritten(const QString& path) override;

  private:
    frmMain& w;
    MetadataPanel mPanel;
    modListViewDrapDrop::SortState mExifSort;
    modListViewDrapDrop::SortState mIptcSort;
};

// Plugs the panel into the window (once, after the window was made); until then its bars and
// menus stay disabled.
frmMainMetadata* subPlugMetadataPanel(frmMain& window);
