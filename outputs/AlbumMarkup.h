#pragma once
// The text of the web album's pages: the index page with its table of thumbnails and one page per
// photo with its picture, navigation, description and metadata rows. Pure string building: the
// generator (AlbumGenerator.h) collects the values, this file turns them into pages.
//
// Every line ends in CR LF, the last one too. Pages are UTF-8 and say so. Every text that comes
// from the user or from a photo (title, names, description, font name, metadata) is HTML-escaped,
// and every link or picture source is a relative URL with "/" between percent-encoded segments, so
// a name holding a quote, "#", "%", "?" or a blank still links to its file.
#include <QList>
#include <QSize>
#include <QString>
#include <vector>

namespace albummarkup {

// What the pages look like: the dialog's values, colours already as HTML colour texts.
struct PageStyle {
    QString title;        // as typed; shown in the pages
    QString fileTitle;    // the title made fit for file names (page names)
    QString imagesFolder; // "MyImages_" + fileTitle
    QString font;
    QString fontSize; // "1" to "5"
    QString fontColor;
    QString linkColor;
    QString pageColor;
    QString containerColor;
    QString cellBorderColor;
    QString metadataColor;
    int tableBorder = 1;
    int thumbnailBorder = 1;
    // Page background: the gradient picture's file name in the images folder, or plain colour.
    bool pageGradient = true;
    QString pagePicture;
    // Thumbnail cells: 0 gradient picture, 1 transparent, 2 colour.
    int containerBackground = 0;
    QString cellPicture;
    int perRow = 5; // 0 or less never closes a row
    bool showFileName = true;
    bool showResolution = true;
};

// One metadata row of an image page: its caption ("EXIF - Make") and the value found.
struct MetadataRow {
    QString caption;
    QString value;
};

// One photo of the album as its pages show it.
struct AlbumPage {
    QString text;        // the basket row's name, shown as the file name
    QString fileStem;    // the unique name part of its files (the name, or the name with "_2")
    QString description; // shown when it holds more than blanks
    QSize size;          // the album picture's size
    QSize thumbnailSize; // the thumbnail's size
    QList<MetadataRow> metadata;
};

// File names inside the album folder and the images folder.
QString fncPageFileName(const PageStyle& style, const AlbumPage& page); // title_name.html
QString fncPictureFileName(const AlbumPage& page);                      // name.jpg
QString fncThumbnailFileName(const AlbumPage& page);                    // name_thumb.jpg

// "&", "<", ">", double and single quotes as character references.
QString fncHtmlEscape(const QString& text);
// A relative URL of path segments, each percent-encoded (UTF-8), joined by "/".
QString fncRelativeUrl(const QStringList& segments);

// The index page over the pages in album order.
QString fncIndexPage(const PageStyle& style, const std::vector<AlbumPage>& pages);
// The page of pages[index], linking to its neighbours, the first, the last and the index.
QString fncImagePage(const PageStyle& style, const std::vector<AlbumPage>& pages,
                     std::size_t index);

// An OLE colour given as decimal text to "#RRGGBB" (two upper-case hex digits each). A text that
// is not a number gives black; a system colour is first resolved to the RGB it shows as now.
QString fncColorToHTML(const QString& colour);

} // namespace albummarkup
