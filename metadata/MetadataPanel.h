#pragma once
// The metadata panel's actions on the shown image: the EXIF bar (edit, add, delete, clear all,
// template open and save) and the IPTC bar (edit, IPTC file import and export, delete, clear
// all), and the hand-back of the keyword and supplemental-category lists.
//
// The panel works on the main window's two lists and its preview image box; the shown file is
// the box's tag. Every change goes into that file in place (the pixels of the preview, which may
// be edited or one page of many, are never saved), and the list follows only what the file took.
// Before anything is changed the file must exist, be a regular file of a format that holds the
// metadata and not be write-protected; otherwise the user is told and nothing changes. When a
// write still fails, the box takes the file's metadata again, so box, list and file agree.
//
// The dialogs are reached through MetadataPanelDialogs: the window shows the real forms.
// Widget-free: questions go through shell::dialogs(), messages through modUserMessage.
#include <QString>
#include <QStringList>
#include <functional>

class ImageBox;
class MetadataList;

class MetadataPanelDialogs {
  public:
    virtual ~MetadataPanelDialogs() = default;
    // The edit dialog over gAttributeName and gAttributeValue; it sets gAttributeAccepted and the
    // new gAttributeValue.
    virtual void subShowEditAttribute() = 0;
    // The add dialog, offering the editable attributes the EXIF list lacks; it sets
    // gAttributeAccepted, gAttributeName and gAttributeValue.
    virtual void subShowNewAttribute(const MetadataList& exifList) = 0;
    // The keyword and category dialogs, filled from the box. Their OK hands the lists to
    // `accept`, which answers whether they were stored; the dialog stays open when not.
    using KeywordsAccept = std::function<bool(const QStringList& keywords)>;
    using CategoriesAccept =
        std::function<bool(const QStringList& categories, const QString& urgency)>;
    virtual void subShowKeywords(const ImageBox& box, const KeywordsAccept& accept) = 0;
    virtual void subShowCategories(const ImageBox& box, const CategoriesAccept& accept) = 0;
    // The panel has just written into the file at `path`: the window shows its new size.
    virtual void subFileWritten(const QString& path) { Q_UNUSED(path); }
};

class MetadataPanel {
  public:
    MetadataPanel(MetadataList& exifList, MetadataList& iptcList, ImageBox& box,
                  MetadataPanelDialogs& dialogs);

    void cmdEXIFBar_Click(int Index);
    void cmdIPTCBar_Click(int Index);

    void subAddExifAttribute();
    void subDeleteAttribute();
    void subClearAllAttributes();
    void subEditAttribute();
    void subImportIptcFile();
    void subExportIptcFile();
    // Replace the image's supplemental categories and urgency, or its keywords, in box and file,
    // and show the joined list in its row. False, with nothing changed, when refused or not stored.
    bool subUpdateIPTC_Category(const QStringList& lstSupCats, const QString& Urgency);
    bool subUpdateIPTC_Keywords(const QStringList& lstKeywords);

    // The path of the shown file.
    QString fncShownPath() const;

  private:
    // True when the shown file can take a metadata change; tells the user why not otherwise.
    bool fncFileTakesChange(const QString& path) const;
    // After a failed change: the box takes the file's metadata again and the user is told.
    void subChangeFailed(const QString& what, const QString& path);
    void subSetIptcRow(const QString& caption, const QString& value);
    void subRefillExifList(const QString& path);
    // After a change was written into the shown file: the EXIF list is read again from the file
    // (the Software stamp and every row the write touched), the selection stays on its
    // attribute, and the window follows.
    void subFileWritten(const QString& path);

    MetadataList& mExif;
    MetadataList& mIptc;
    ImageBox& mBox;
    MetadataPanelDialogs& mDialogs;
};
