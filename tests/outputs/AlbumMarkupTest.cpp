// The album's pages as text: the default album against pages written by hand from the page rules,
// then the variations of rows, backgrounds, navigation, captions and metadata, and the escaping
// of names and values.
#include "AlbumMarkup.h"

#include "AlbumGenerator.h"
#include "TestSupport.h"
#include "modINI.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

using albummarkup::AlbumPage;
using albummarkup::PageStyle;

namespace {

setup::AlbumSettings defaults() {
    return modINI::fncDefaultSetup(modINI::fncDefaultsContext()).AlbumSettings;
}

std::vector<AlbumPage> twoPhotos() {
    return {{"a.jpg", "a.jpg", "", QSize(640, 480), QSize(150, 113), {}},
            {"b.jpg", "b.jpg", "", QSize(480, 640), QSize(113, 150), {}}};
}

std::vector<AlbumPage> photos(int count) {
    std::vector<AlbumPage> pages;
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i);
        pages.push_back({name, name, "", QSize(640, 480), QSize(150, 113), {}});
    }
    return pages;
}

QByteArray golden(const QString& name) {
    QFile file(testsupport::dataPath(QStringLiteral("album/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QStringList lines(const QString& page) {
    QStringList all = page.split(QStringLiteral("\r\n"));
    all.removeLast(); // after the last line's CR LF
    return all;
}

} // namespace

TEST(AlbumMarkup, DefaultAlbumOfTwoPhotosGivesTheGoldenPages) {
    // The default page colour is the system's highlighted-text colour, resolved for the page.
    ASSERT_EQ(QGuiApplication::palette().color(QPalette::HighlightedText), QColor(Qt::white));
    const PageStyle style = albumgenerator::fncPageStyle(defaults());
    EXPECT_EQ(albummarkup::fncIndexPage(style, twoPhotos()).toUtf8(), golden("index.htm"));
    EXPECT_EQ(albummarkup::fncImagePage(style, twoPhotos(), 0).toUtf8(),
              golden("My Album_a.jpg.html"));
}

TEST(AlbumMarkup, RowsCloseAfterEveryFullRow) {
    struct Case {
        int photos;
        int perRow;
        int rowEnds;
    };
    for (const Case c : {Case{5, 5, 1}, Case{7, 3, 2}, Case{2, 5, 0}, Case{3, 0, 0}}) {
        PageStyle style = albumgenerator::fncPageStyle(defaults());
        style.perRow = c.perRow;
        const QString index = albummarkup::fncIndexPage(style, photos(c.photos));
        SCOPED_TRACE(testing::Message() << c.photos << " photos, " << c.perRow << " per row");
        EXPECT_EQ(index.count(QStringLiteral("</tr>\r\n<tr>\r\n\r\n")), c.rowEnds);
        EXPECT_TRUE(index.endsWith(
            QStringLiteral("<br></td>\r\n%1\r\n</tr>\r\n</table>\r\n</center></div>\r\n</body>\r\n"
                           "</html>\r\n")
                .arg(c.rowEnds > 0 && c.photos % c.perRow == 0
                         ? QStringLiteral("</tr>\r\n<tr>\r\n\r\n")
                         : QString())));
    }
}

TEST(AlbumMarkup, BackgroundsFollowPageStyleAndContainer) {
    PageStyle style = albumgenerator::fncPageStyle(defaults());
    style.pageGradient = false;
    style.containerColor = QStringLiteral("#123456");
    const struct {
        int background;
        QString afterValign;
    } cases[] = {{0, "\"bottom\"background='MyImages_My%20Album/blue_cell.gif' > <a href="},
                 {1, "\"bottom\" > <a href="},
                 {2, "\"bottom\" bgcolor=#123456 > <a href="}};
    for (const auto& c : cases) {
        style.containerBackground = c.background;
        const QString index = albummarkup::fncIndexPage(style, twoPhotos());
        EXPECT_TRUE(index.contains(c.afterValign)) << c.background;
        EXPECT_TRUE(index.contains(QStringLiteral("<body  link=#000000 bgcolor=#FFFFFF>\r\n")));
    }
}

TEST(AlbumMarkup, NavigationLinksTheNeighboursTheEndsAndTheIndex) {
    const PageStyle style = albumgenerator::fncPageStyle(defaults());
    const auto three = photos(3);
    auto link = [](const QString& target, const char* picture) {
        return QStringLiteral("<a href='My%20Album_%1.html'><img border=0 "
                              "src='MyImages_My%20Album/%2.gif'> </a>")
            .arg(target, QString::fromLatin1(picture));
    };
    const QStringList first = lines(albummarkup::fncImagePage(style, three, 0));
    EXPECT_TRUE(first[17].contains("size=4></b></font></td></center>")) << "no first link";
    EXPECT_TRUE(first[18].endsWith("size=4></b></font></td>")) << "no previous link";
    EXPECT_TRUE(first[20].contains(link("p2.jpg", "next")));
    EXPECT_TRUE(first[21].contains(link("p3.jpg", "last")));
    const QStringList middle = lines(albummarkup::fncImagePage(style, three, 1));
    EXPECT_TRUE(middle[17].contains(link("p1.jpg", "first")));
    EXPECT_TRUE(middle[18].contains(link("p1.jpg", "previous")));
    EXPECT_TRUE(middle[19].contains("<a href='index.htm'><img border=0 "
                                    "src='MyImages_My%20Album/home.gif'> </a>"));
    const QStringList last = lines(albummarkup::fncImagePage(style, three, 2));
    EXPECT_TRUE(last[18].contains(link("p2.jpg", "previous")));
    EXPECT_TRUE(last[20].endsWith("size=4></b></font></td>")) << "no next link";
    EXPECT_TRUE(last[21].startsWith("<td width=20% height=19 align=left><b><font face='Arial' "
                                    "color=#000000 size=4></b></font></td></tr>"));
}

TEST(AlbumMarkup, CaptionDescriptionAndMetadataRows) {
    PageStyle style = albumgenerator::fncPageStyle(defaults());
    style.showFileName = false;
    style.showResolution = false;
    std::vector<AlbumPage> pages = twoPhotos();
    const QString caption =
        QStringLiteral("<font face= 'Arial' size=3 color=#000000><b></b><br></font>");
    EXPECT_TRUE(albummarkup::fncIndexPage(style, pages).contains(caption));

    pages[0].description = QStringLiteral("   ");
    const QStringList blank = lines(albummarkup::fncImagePage(style, pages, 0));
    EXPECT_TRUE(blank[24].contains("Picture Description:"));
    EXPECT_EQ(blank[25], "</table></center></div></td></tr></table></center></div></font>");

    // Line breaks of the description stay breaks; a font name is taken as it stands, even one
    // that looks like a place marker.
    style.font = QStringLiteral("Ver%1dana");
    pages[0].description = QStringLiteral("  At the lake\r\nin May & June\n\nby boat  ");
    pages[0].metadata = {{"EXIF - Make", "Canon"},
                         {"IPTC - City", "Lyon"},
                         {"EXIF - Model", "EOS 5"},
                         {"IPTC - Headline", "  "}};
    const QStringList rows = lines(albummarkup::fncImagePage(style, pages, 0));
    const auto row = [](const char* size) {
        return QStringLiteral("<tr><td width=100%><p align=left><font size=") + size +
               " color=#000000 face='Ver%1dana'>";
    };
    EXPECT_EQ(rows.mid(25, 6),
              (QStringList{"<tr><td width=100%><p align=justify><font size=2 color=#000000 "
                           "face='Ver%1dana'>  At the lake<br>in May &amp; June<br><br>by boat  "
                           "</font></td></tr>",
                           row("3") + "<br><b>EXIF Metadata</b></font></td></tr>",
                           row("2") + "<b>Make</b> - Canon</font></td></tr>",
                           row("3") + "<br><b>IPTC Metadata</font></td></tr>",
                           row("2") + "<b>City</b> - Lyon</font></td></tr>",
                           row("2") + "<b>Model</b> - EOS 5</font></td></tr>"}));
    EXPECT_EQ(rows[31], "</table></center></div></td></tr></table></center></div></font>");
}

TEST(AlbumMarkup, TextsAreEscapedAndLinksEncoded) {
    EXPECT_EQ(albummarkup::fncHtmlEscape("<a href=\"x\">Tom's & Co</a>"),
              "&lt;a href=&quot;x&quot;&gt;Tom&#39;s &amp; Co&lt;/a&gt;");
    EXPECT_EQ(albummarkup::fncRelativeUrl({"MyImages_a b", "x'#%?\"é.jpg"}),
              "MyImages_a%20b/x%27%23%25%3F%22%C3%A9.jpg");

    PageStyle style = albumgenerator::fncPageStyle(defaults());
    style.title = QStringLiteral("<b>Trip</b>");
    style.font = QStringLiteral("Arial' onmouseover='x");
    std::vector<AlbumPage> pages = twoPhotos();
    pages[0].text = QStringLiteral("<i>a</i>.jpg");
    pages[0].description = QStringLiteral("<script>x()</script>");
    pages[0].metadata = {{"EXIF - Make", "<img src=x onerror=y()>"}};
    const QString page = albummarkup::fncImagePage(style, pages, 0);
    const QString index = albummarkup::fncIndexPage(style, pages);
    for (const QString& text : {page, index}) {
        EXPECT_FALSE(text.contains("<b>Trip")) << text.toStdString();
        EXPECT_FALSE(text.contains("<i>a"));
        EXPECT_FALSE(text.contains("Arial'"));
    }
    EXPECT_TRUE(page.contains("&lt;script&gt;x()&lt;/script&gt;"));
    EXPECT_TRUE(page.contains("<b>Make</b> - &lt;img src=x onerror=y()&gt;"));
}

TEST(AlbumMarkup, ColoursBecomeHtmlColourTexts) {
    const struct {
        QString colour;
        QString html;
    } cases[] = {{"0", "#000000"},     {"255", "#FF0000"},      {"10", "#0A0000"},
                 {"65536", "#000001"}, {"16777215", "#FFFFFF"}, {"abc", "#000000"},
                 {"", "#000000"},      {"16711680", "#0000FF"}};
    for (const auto& c : cases)
        EXPECT_EQ(albummarkup::fncColorToHTML(c.colour), c.html) << c.colour.toStdString();
    // A system colour shows as the RGB it stands for now, not as its index.
    const QColor text = QGuiApplication::palette().color(QPalette::HighlightedText);
    EXPECT_EQ(albummarkup::fncColorToHTML(QString::number(0x8000000Eu)),
              text.name(QColor::HexRgb).toUpper());
    EXPECT_EQ(albummarkup::fncColorToHTML("-2147483634"), text.name(QColor::HexRgb).toUpper());
}
