#include "AlbumMarkup.h"

#include "modConvert.h"

#include <QColor>
#include <QUrl>

namespace albummarkup {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kQuote = QStringLiteral("\"");

// Lines joined as the page file holds them: each one ends in CR LF.
class PageText {
  public:
    PageText& operator<<(const QString& line) {
        m_text += line;
        m_text += kCrLf;
        return *this;
    }
    QString text() const { return m_text; }

  private:
    QString m_text;
};

QString imagesUrl(const PageStyle& style, const QString& fileName) {
    return fncRelativeUrl({style.imagesFolder, fileName});
}

// Lines 1 to 11 of both pages; the comment and the title differ.
void writeHead(PageText& page, const PageStyle& style, const QString& comment,
               const QString& title) {
    const QString background = style.pageGradient ? QStringLiteral("background='") +
                                                        imagesUrl(style, style.pagePicture) + "'"
                                                  : QString();
    page << comment << QString() << QStringLiteral("<html>") << QString()
         << QStringLiteral("<head>") << QStringLiteral("<meta http-equiv=\"Content-Type\"")
         << QStringLiteral("content=\"text/html; charset=utf-8\">")
         << QStringLiteral("<title>") + fncHtmlEscape(title) + QStringLiteral("</title>")
         << QStringLiteral("</head>") << QString()
         << QStringLiteral("<body ") + background + QStringLiteral(" link=") + style.linkColor +
                QStringLiteral(" bgcolor=") + style.pageColor + QStringLiteral(">");
}

// The name and size under a thumbnail and under the picture of an image page.
QString caption(const PageStyle& style, const AlbumPage& page) {
    const QString name = style.showFileName ? fncHtmlEscape(page.text) : QString();
    const QString size =
        style.showResolution
            ? QStringLiteral("%1 x %2").arg(page.size.width()).arg(page.size.height())
            : QString();
    return QStringLiteral("<font face= '") + fncHtmlEscape(style.font) + QStringLiteral("' size=") +
           style.fontSize + QStringLiteral(" color=") + style.fontColor + QStringLiteral("><b>") +
           name + QStringLiteral("</b><br>") + size + QStringLiteral("</font>");
}

QString cellAttribute(const PageStyle& style) {
    switch (style.containerBackground) {
    case 0:
        return QStringLiteral("background='") + imagesUrl(style, style.cellPicture) + "'";
    case 2:
        return QStringLiteral(" bgcolor=") + style.containerColor;
    default:
        return {};
    }
}

QString navigationPicture(const PageStyle& style, const QString& name) {
    return QStringLiteral("<img border=0 src='") + imagesUrl(style, name + QStringLiteral(".gif")) +
           QStringLiteral("'> ");
}

QString pageLink(const PageStyle& style, const AlbumPage& target, const QString& picture) {
    return QStringLiteral("<a href='") + fncRelativeUrl({fncPageFileName(style, target)}) +
           QStringLiteral("'>") + navigationPicture(style, picture) + QStringLiteral("</a>");
}

QString navigationCell(const PageStyle& style, const QString& align, const QString& link) {
    return QStringLiteral("<td width=20% height=19 align=") + align +
           QStringLiteral("><b><font face='") + fncHtmlEscape(style.font) +
           QStringLiteral("' color=") + style.fontColor + QStringLiteral(" size=4>") + link +
           QStringLiteral("</b></font></td>");
}

// Escaped text whose line breaks stay breaks on the page (a browser joins the lines otherwise).
QString escapedLines(const QString& text) {
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return fncHtmlEscape(lines).replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

void writeMetadata(PageText& page, const PageStyle& style, const AlbumPage& photo) {
    const QString font = fncHtmlEscape(style.font);
    // Joined, not formatted: the font name is the user's and may hold a %1 of its own.
    const auto row = [&](int size) {
        return QStringLiteral("<tr><td width=100%><p align=left><font size=") +
               QString::number(size) + QStringLiteral(" color=") + style.metadataColor +
               QStringLiteral(" face='") + font + QStringLiteral("'>");
    };
    bool exifHeading = false;
    bool iptcHeading = false;
    for (const MetadataRow& entry : photo.metadata) {
        const QString value = entry.value.trimmed();
        if (value.isEmpty())
            continue;
        if (entry.caption.startsWith(QLatin1String("EXIF"))) {
            if (!exifHeading)
                page << row(3) + QStringLiteral("<br><b>EXIF Metadata</b></font></td></tr>");
            exifHeading = true;
        } else if (entry.caption.startsWith(QLatin1String("IPTC"))) {
            if (!iptcHeading)
                page << row(3) + QStringLiteral("<br><b>IPTC Metadata</font></td></tr>");
            iptcHeading = true;
        }
        page << row(2) + QStringLiteral("<b>") + fncHtmlEscape(entry.caption.mid(7)) +
                    QStringLiteral("</b> - ") + fncHtmlEscape(value) +
                    QStringLiteral("</font></td></tr>");
    }
}

} // namespace

QString fncPageFileName(const PageStyle& style, const AlbumPage& page) {
    return style.fileTitle + QLatin1Char('_') + page.fileStem + QStringLiteral(".html");
}

QString fncPictureFileName(const AlbumPage& page) {
    return page.fileStem + QStringLiteral(".jpg");
}

QString fncThumbnailFileName(const AlbumPage& page) {
    return page.fileStem + QStringLiteral("_thumb.jpg");
}

QString fncHtmlEscape(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        case '\'':
            escaped += QStringLiteral("&#39;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString fncRelativeUrl(const QStringList& segments) {
    QStringList encoded;
    for (const QString& segment : segments)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return encoded.join(QLatin1Char('/'));
}

QString fncIndexPage(const PageStyle& style, const std::vector<AlbumPage>& pages) {
    PageText page;
    writeHead(page, style, QStringLiteral("<!-- Album Generated with Tarnwick Zentaro Plugin -->"),
              style.title + QStringLiteral(": Web Album"));
    page << QStringLiteral("<div align=\"center\"><center>")
         << QStringLiteral("<p align=center><font size=5 face= '") + fncHtmlEscape(style.font) +
                QStringLiteral("' color=") + style.fontColor + QStringLiteral("><b>") +
                fncHtmlEscape(style.title) + QStringLiteral("</b></font></p>")
         << QStringLiteral("<table border= %1 cellpadding=\"4\" cellspacing=\"4\" bordercolor=")
                    .arg(style.tableBorder) +
                style.cellBorderColor + QStringLiteral(" > ")
         << QStringLiteral("<tr>");
    const QString cell = cellAttribute(style);
    int column = 0;
    for (const AlbumPage& photo : pages) {
        page << QStringLiteral("<td align=\"center\" valign=\"bottom") + kQuote + cell +
                    QStringLiteral(" > <a href=") + kQuote +
                    fncRelativeUrl({fncPageFileName(style, photo)}) + kQuote +
                    QStringLiteral("><img border=%1 src=").arg(style.thumbnailBorder) + kQuote +
                    imagesUrl(style, fncThumbnailFileName(photo)) + kQuote +
                    QStringLiteral(" width=%1 height=%2></a><br><br>")
                        .arg(photo.thumbnailSize.width())
                        .arg(photo.thumbnailSize.height()) +
                    caption(style, photo) + QStringLiteral("<br></td>");
        if (column == style.perRow - 1) {
            page << QStringLiteral("</tr>") << QStringLiteral("<tr>") << QString();
            column = 0;
        } else {
            ++column;
        }
    }
    page << QString() << QStringLiteral("</tr>") << QStringLiteral("</table>")
         << QStringLiteral("</center></div>") << QStringLiteral("</body>")
         << QStringLiteral("</html>");
    return page.text();
}

QString fncImagePage(const PageStyle& style, const std::vector<AlbumPage>& pages,
                     std::size_t index) {
    const AlbumPage& photo = pages[index];
    const std::size_t last = pages.size() - 1;
    const QString font = fncHtmlEscape(style.font);
    PageText page;
    writeHead(page, style, QStringLiteral("<!-- Album Generated with Tarnwick Zentaro plugin -->"),
              style.title);
    page << QStringLiteral("<div align=\"center\"><center>") << QStringLiteral("<table border=0>")
         << QStringLiteral("<tr><td align=center>")
         << QStringLiteral("<img border=%1 src='").arg(style.thumbnailBorder) +
                imagesUrl(style, fncPictureFileName(photo)) + QStringLiteral("'>")
         << QStringLiteral("<p align=center>") + caption(style, photo) +
                QStringLiteral("</p></td></tr></table></center></div>")
         << QStringLiteral("<div align=center><center><table border=0 width=50% height=25>");

    const bool hasPrevious = index > 0;
    const bool hasNext = index < last;
    const QString first = hasPrevious ? pageLink(style, pages[0], QStringLiteral("first")) : "";
    const QString previous =
        hasPrevious ? pageLink(style, pages[index - 1], QStringLiteral("previous")) : "";
    const QString home = QStringLiteral("<a href='index.htm'>") +
                         navigationPicture(style, QStringLiteral("home")) + QStringLiteral("</a>");
    const QString next = hasNext ? pageLink(style, pages[index + 1], QStringLiteral("next")) : "";
    const QString lastLink = hasNext ? pageLink(style, pages[last], QStringLiteral("last")) : "";
    page << QStringLiteral("<tr>") + navigationCell(style, QStringLiteral("right"), first) +
                QStringLiteral("</center>")
         << navigationCell(style, QStringLiteral("left"), previous)
         << navigationCell(style, QStringLiteral("center"), home)
         << navigationCell(style, QStringLiteral("right"), next)
         << navigationCell(style, QStringLiteral("left"), lastLink) +
                QStringLiteral("</tr></table></font></b></div>");

    page << QStringLiteral("<p align=center>&nbsp;</p><div align=center><center><table border=0 "
                           "width=80%><tr>")
         << QStringLiteral("<td width=100%><div align=center><center><table border=0 width=95% "
                           "bordercolor=") +
                style.cellBorderColor + QStringLiteral(">")
         << QStringLiteral("<tr><td width=100%><b><font size=4 color=") + style.fontColor +
                QStringLiteral(" face='") + font +
                QStringLiteral("'>Picture Description:</font></b></td></tr>");
    if (!photo.description.trimmed().isEmpty())
        page << QStringLiteral("<tr><td width=100%><p align=justify><font size=2 color=") +
                    style.fontColor + QStringLiteral(" face='") + font + QStringLiteral("'>") +
                    escapedLines(photo.description) + QStringLiteral("</font></td></tr>");
    writeMetadata(page, style, photo);
    page << QStringLiteral("</table></center></div></td></tr></table></center></div></font>")
         << QStringLiteral("</body></html>");
    return page.text();
}

QString fncColorToHTML(const QString& colour) {
    bool ok = false;
    const qint64 number = colour.trimmed().toLongLong(&ok);
    auto value = static_cast<modConvert::OleColor>(ok ? number : 0);
    if (modConvert::fncIsSystemColor(value))
        value = modConvert::fncToOleColor(modConvert::fncResolveOleColor(value));
    return QStringLiteral("#%1%2%3")
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace albummarkup
