// An album of hostile names and values opened from the disk in a real browser (headless
// Chromium): every picture loads, every link reaches a written file, no script runs, and every
// text reads as it was written. Screenshots of the index and a page go to the screens folder.
#include "AlbumFixtures.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using albumtest::AlbumFixture;

namespace {

// The title closes the title element and adds a script that would rename the document. The harness
// reports 'a script ran' if the title becomes PWNED, and expects the text back exactly as written,
// quotes, & and % included.
const QString kTitle =
    QStringLiteral("Zoë's \"Trip\" </title><script>document.title='PWNED'</script> & #1 50%");
// It names two rows, so the album has to keep their pages apart. The img with onerror would mark
// the body if it were written as markup, and the quotes, # and % have to survive both as text and
// inside links.
const QString kNameOne =
    QStringLiteral("Zoë \"Q\" & 'x' #1 100% <img src=x onerror=document.body.dataset.pwned=1>.jpg");
// A '?' or '#' left unescaped in a link would begin a query or a fragment, so the harness's link
// check fails unless the album encodes them.
const QString kNameTwo = QStringLiteral("café ?# space.jpg");
// Only this description contains "Ünïcode", and the test uses that to find the first row's page
// among the written files.
const QString kDescription =
    QStringLiteral("<script>document.body.dataset.pwned=2</script> \"quoted\" & Ünïcode");
// Stamped as the first photo's EXIF Make and shown through the "EXIF - Make" caption passed to
// generate.
const QString kMake = QStringLiteral("<img src=x onerror=document.body.dataset.pwned=3>");
// Stamped as the first photo's IPTC City and shown through the "IPTC - City" caption.
const QString kCity = QStringLiteral("Zürich & \"Bob\" <b>bold</b>");

// The checks run inside the browser, over each page loaded in a frame of this page.
const char* const kHarness = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"></head><body><pre id="result">pending</pre>
<script>
const pages = PAGES;
const texts = TEXTS;
const results = [];
function check(url, doc) {
  const problems = [];
  for (const img of doc.querySelectorAll('img'))
    if (!img.complete || img.naturalWidth <= 0)
      problems.push('picture not loaded: ' + img.getAttribute('src'));
  for (const a of doc.querySelectorAll('a[href]')) {
    const target = new URL(a.getAttribute('href'), doc.baseURI).href;
    try {
      const request = new XMLHttpRequest();
      request.open('GET', target, false);
      request.send();
      if (!request.responseText) problems.push('empty link target: ' + target);
    } catch (e) {
      problems.push('link does not resolve: ' + target);
    }
  }
  if (doc.querySelectorAll('script').length) problems.push('script element');
  if (doc.querySelectorAll('[onerror]').length) problems.push('onerror attribute');
  if (doc.body.dataset.pwned || doc.title === 'PWNED') problems.push('a script ran');
  for (const t of texts[url] || [])
    if (!doc.body.innerText.includes(t) && doc.title !== t && !doc.title.startsWith(t))
      problems.push('text missing: ' + t);
  results.push(url + ': ' + (problems.length ? problems.join(' | ') : 'ok'));
}
let next = 0;
function loadNext() {
  if (next >= pages.length) {
    document.getElementById('result').textContent = 'DONE\n' + results.join('\n');
    return;
  }
  const url = pages[next++];
  const frame = document.createElement('iframe');
  frame.width = 1000;
  frame.height = 1400;
  frame.onload = () => {
    try { check(url, frame.contentDocument); }
    catch (e) { results.push(url + ': cannot inspect: ' + e); }
    frame.remove();
    loadNext();
  };
  frame.src = url;
  document.body.appendChild(frame);
}
loadNext();
</script></body></html>
)";

// Empty when no chromium is on the PATH; the test skips on that, and runChromium starts this path.
QString chromium() {
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

// Runs headless Chromium on a file with a profile of its own; gives its standard output.
QString runChromium(const QStringList& arguments, const QString& file) {
    // A new profile for each run, so the index screenshot, the page screenshot and the checks
    // share no browser state; it is deleted when the function returns.
    QTemporaryDir profile;
    QStringList all{"--headless",
                    "--no-sandbox",
                    "--disable-gpu",
                    "--disable-background-networking",
                    "--disable-component-update",
                    "--disable-sync",
                    "--no-first-run",
                    "--user-data-dir=" + profile.path()};
    // The file goes last, as a fully encoded file URL, so that spaces and non-ASCII characters in
    // the temporary path reach Chromium as one valid URL.
    all << arguments << QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    QProcess process;
    process.start(chromium(), all);
    // Two minutes at most; after that the process is killed rather than left running, and the
    // caller's search for DONE judges what came back.
    if (!process.waitForFinished(120000))
        process.kill();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Generates an album whose title, names, description and metadata are full of markup and URL
// characters, has the harness check each page in Chromium, then saves screenshots.
TEST_F(AlbumFixture, HostileNamesAndValuesLinkAndReadAsWrittenInABrowser) {
    if (chromium().isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
    // Set before generate, so the index, every page heading and the file titles are all built from
    // it.
    settings.Output.Title = kTitle;
    const QString one = photo("one.jpg", QSize(640, 480), 1, [](ImageBox& box) {
        box.ExifSetTag("Make", kMake);
        box.setIptcCity(kCity);
    });
    const QString two = photo("two.jpg", QSize(480, 640), 2);
    const QString three = photo("three.jpg", QSize(800, 600), 3);
    // Three rows: the first and third share kNameOne, and the second has no description. The two
    // captions bring the stamped Make and City onto the first photo's page.
    const auto outcome = generate({{kNameOne, one, kDescription},
                                   {kNameTwo, two, QString()},
                                   {kNameOne, three, QStringLiteral("the same name again")}},
                                  {"EXIF - Make", "IPTC - City"});
    ASSERT_TRUE(outcome.indexWritten);
    ASSERT_EQ(outcome.pages, 3);
    ASSERT_TRUE(reports.isEmpty()) << reports.join("\n").toStdString();

    // Every page the album wrote, with the texts it must show.
    const QStringList files = QDir(album).entryList({"*.htm", "*.html"}, QDir::Files, QDir::Name);
    // index.htm and one page per row: the repeated name still has a page of its own.
    ASSERT_EQ(files.size(), 4);
    QJsonArray pages;
    QJsonObject texts;
    for (const QString& file : files) {
        // The harness opens each page relative to check.html, so the name is percent-encoded;
        // otherwise a space, '?' or '#' in it would be read as part of the URL syntax.
        const QString url = QString::fromLatin1(QUrl::toPercentEncoding(file));
        pages.append(url);
        // Each page has to show the title, in its body or as the document title; the harness
        // accepts a title that equals the text or starts with it.
        QJsonArray expected{kTitle};
        // The index has to list both names. The page whose source contains "Ünïcode" is the first
        // row's, so it must also show that row's description and both metadata values.
        if (file == "index.htm") {
            expected << kNameOne << kNameTwo;
        } else if (read(file).contains("Ünïcode")) {
            expected << kNameOne << kDescription << kMake << kCity;
        }
        texts[url] = expected;
    }
    // A page with each fault the checks look for, so a check that sees nothing fails the test.
    QFile control(album + "/control.htm");
    ASSERT_TRUE(control.open(QIODevice::WriteOnly));
    control.write("<html><body><img src='missing.gif'><a href='nowhere.html'>x</a>"
                  "<script>document.body.dataset.pwned=1</script></body></html>");
    control.close();
    // Appended after the four album pages, so its result is the fifth line, results[4].
    pages.append("control.htm");

    // JSON inside a script element: "<" as an escape, so no text can end the element.
    auto literal = [](const QJsonDocument& json) {
        return QString::fromUtf8(json.toJson(QJsonDocument::Compact)).replace("<", "\\u003c");
    };
    QString harness = QString::fromUtf8(kHarness);
    harness.replace("PAGES", literal(QJsonDocument(pages)));
    harness.replace("TEXTS", literal(QJsonDocument(texts)));
    // The harness is written into the album folder, so each page URL resolves next to it and file
    // access reaches the pages and pictures.
    const QString harnessFile = album + "/check.html";
    QFile out(harnessFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(harness.toUtf8());
    out.close();

    // --allow-file-access-from-files lets the synchronous XMLHttpRequest in check() read other
    // file URLs. The virtual time budget gives the frames time to load one after another, and
    // --dump-dom prints the DOM with the result element filled in.
    const QString dom =
        runChromium({"--allow-file-access-from-files", "--virtual-time-budget=30000", "--dump-dom"},
                    harnessFile);
    // DONE is written only after the last page has been checked, so its absence means the harness
    // did not finish; the assertion then prints the whole dump.
    const qsizetype done = dom.indexOf("DONE\n");
    ASSERT_GE(done, 0) << dom.toStdString();
    const QStringList results =
        dom.mid(done + 5, dom.indexOf("</pre>", done) - done - 5).trimmed().split('\n');
    // Four album pages and the control page.
    ASSERT_EQ(results.size(), 5);
    for (const QString& line : results.mid(0, 4))
        EXPECT_TRUE(line.endsWith(": ok")) << line.toStdString();
    // The control page has to show these three faults, which proves that the picture, link and
    // script checks can detect something.
    for (const char* fault : {"picture not loaded", "link does not resolve", "a script ran"})
        EXPECT_TRUE(results[4].contains(fault)) << results[4].toStdString();

    // A look at the index and a page.
    const QString screens = testsupport::screensDir();
    // Old screenshots are removed first, so the existence checks at the end reflect this run only.
    QFile::remove(screens + "/album-index.png");
    QFile::remove(screens + "/album-page.png");
    runChromium({"--window-size=1024,768", "--screenshot=" + screens + "/album-index.png"},
                album + "/index.htm");
    // A page is named by the file title, an underscore, the photo's name as given and ".html"; the
    // first row with kNameOne keeps the name without a suffix.
    const QString firstPage =
        album + "/" + albumgenerator::fncFileTitle(kTitle) + "_" + kNameOne + ".html";
    ASSERT_TRUE(QFile::exists(firstPage));
    runChromium({"--window-size=1024,900", "--screenshot=" + screens + "/album-page.png"},
                firstPage);
    EXPECT_TRUE(QFile::exists(screens + "/album-index.png"));
    EXPECT_TRUE(QFile::exists(screens + "/album-page.png"));
}
