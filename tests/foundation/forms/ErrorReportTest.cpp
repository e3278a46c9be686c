// The error report window and the sending of reports, with the browser, the network state and every
// message box replaced by recorders.
#include "ModalDriver.h"
#include "ScriptedDialogService.h"
#include "SettingsStore.h"
#include "ShellOpen.h"
#include "VersionInfo.h"
#include "frmErrorReport.h"
#include "modMessageSinks.h"
#include "modUserMessage.h"
#include "modWWW.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <gtest/gtest.h>

using modGlobalErrorHandling::ErrorReport;
using shell::MsgAnswer;

namespace {

// Installs the report window and records what would have left the program.
class ReportFixture : public ::testing::Test {
  protected:
    // Detaches the previous error sink, installs the report window, then replaces the URL opener,
    // program starter and connection probe with recorders, keeping each previous hook for
    // TearDown. The probe reads connected on every call, so a test can flip it between calls.
    void SetUp() override {
        modGlobalErrorHandling::gAppName = QStringLiteral("Quillomar Photo Batch Processor");
        modGlobalErrorHandling::gCurrentActivity =
            QStringLiteral("Adding selected files to basket!");
        // The setter returns the sink it replaces, which TearDown puts back.
        previousSink = modGlobalErrorHandling::subSetErrorSink(nullptr);
        subInstallErrorReportWindow();
        previousOpener = shell::subSetUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        previousStarter =
            shell::subSetProgramStarter([this](const QString& program, const QStringList& args) {
                started << program;
                startedArgs << args;
                return true;
            });
        previousProbe = modWWW::subSetConnectionProbe([this] { return connected; });
        // The report address is built on this stored endpoint, so /base here becomes
        // /base/email/reportError.asp in the window test.
        setEndpoint(QStringLiteral("https://reports.quillomar.example/base"));
    }
    // Puts back every hook replaced in SetUp, so recorders do not leak into other tests.
    void TearDown() override {
        modGlobalErrorHandling::subSetErrorSink(previousSink);
        shell::subSetUrlOpener(previousOpener);
        shell::subSetProgramStarter(previousStarter);
        modWWW::subSetConnectionProbe(previousProbe);
    }
    static void setEndpoint(const QString& endpoint) {
        shell::subSaveSetting(shell::fncVersionInfo().title, "ErrorReport", "Endpoint", endpoint);
    }
    // Reports one error; user plays the report window (it must close it).
    static void report(const QString& description, std::function<void(frmErrorReport*)> user) {
        // The callback is queued for the next frmErrorReport to go modal and must be queued before
        // subReportError opens the window; the callback has to close the window for report to
        // return.
        shell::subWhenModal<frmErrorReport>(std::move(user));
        // 13 is the error number, 2411 the line and FrmMain.subSetup the routine; the window joins
        // number and description as "13 - description".
        modGlobalErrorHandling::subReportError(description, 13, 2411, "FrmMain.subSetup");
    }

    shell::ScriptedDialogService dialogs;
    QList<QUrl> opened;
    QStringList started;
    QList<QStringList> startedArgs;
    // Answer of the connection probe; true unless a test clears it.
    bool connected = true;
    modGlobalErrorHandling::ErrorSink previousSink;
    shell::UrlOpener previousOpener;
    shell::ProgramStarter previousStarter;
    modWWW::ConnectionProbe previousProbe;
};

} // namespace

TEST(ReportRequest, KeysInOrderAndEveryValueArrivesWhole) {
    ErrorReport facts;
    facts.version = shell::fncShortVersion("1.2.0.200");
    facts.routine = "FrmMain.subSetup";
    facts.line = 2411;
    facts.activity = "Adding selected files to basket!";
    facts.message = "13 - a&b=c#d\nnext line";
    const QUrl url = modWWW::fncBuildReportUrl(
        QUrl("https://reports.quillomar.example/email/reportError.asp"),
        "Quillomar Photo Batch Processor", "anonymous@invalid", facts, "a&b=c#d\nnext + line");
    const QUrl expected("https://reports.quillomar.example/email/reportError.asp"
                        "?ApplicationName=Quillomar%20Photo%20Batch%20Processor"
                        "&EmailFrom=anonymous%40invalid"
                        "&ApplicationVersion=1.2.200"
                        "&RoutineName=FrmMain.subSetup"
                        "&ErrorLineNumber=2411"
                        "&StringMessage=Adding%20selected%20files%20to%20basket%21"
                        "&Error=13%20-%20a%26b%3Dc%23d%0Anext%20line"
                        "&UserDescription=a%26b%3Dc%23d%0Anext%20%2B%20line",
                        QUrl::StrictMode);
    ASSERT_TRUE(expected.isValid());
    EXPECT_EQ(url, expected) << url.toString(QUrl::FullyEncoded).toStdString();
    const QUrlQuery query(url);
    // Decoding gives the original text, plus sign included, so + is not read back as a space.
    EXPECT_EQ(query.queryItemValue("UserDescription", QUrl::FullyDecoded), "a&b=c#d\nnext + line");
    // Eight items means no value was split into extra keys by an embedded & or =.
    EXPECT_EQ(query.queryItems().size(), 8);
}

// Typed email is trimmed, and a blank one is replaced by anonymous@invalid before sending.
TEST_F(ReportFixture, WindowShowsTheFactsAndSendsThePlaceholderForABlankEmail) {
    const struct {
        QString typedEmail;
        QString sentEmail;
    } cases[] = {{"   ", "anonymous@invalid"}, {"  me@home.example ", "me@home.example"}};
    for (const auto& c : cases) {
        opened.clear();
        QStringList shown;
        report("a&b=c#d\nsecond line", [&](frmErrorReport* window) {
            for (const QLabel* label :
                 {window->lblHeading, window->lblApplication, window->lblRoutine,
                  window->lblLineNumber, window->lblTrappingString, window->lblSystemError})
                shown << label->text();
            // Values quote names and metadata: never read as markup.
            for (const QLabel* label :
                 {window->lblRoutine, window->lblTrappingString, window->lblSystemError})
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            // Clicking Send from inside the modal callback submits and closes the window, letting
            // report return.
            window->txtEmail->setText(c.typedEmail);
            window->cmdSend->click();
        });
        ASSERT_EQ(shown.size(), 6);
        EXPECT_TRUE(shown[0].endsWith(" has encountered a problem"));
        EXPECT_EQ(shown.mid(1),
                  (QStringList{"Quillomar Photo Batch Processor " + shell::fncVersionText(),
                               "FrmMain.subSetup", "2411", "Adding selected files to basket!",
                               "13 - a&b=c#d\nsecond line"}));

        ASSERT_EQ(opened.size(), 1);
        const QUrl url = opened.first();
        // The configured path /base is kept and the report page is appended after it.
        EXPECT_EQ(url.path(), "/base/email/reportError.asp");
        const QUrlQuery query(url);
        EXPECT_EQ(query.queryItemValue("EmailFrom", QUrl::FullyDecoded), c.sentEmail);
        EXPECT_EQ(query.queryItemValue("Error", QUrl::FullyDecoded), "13 - a&b=c#d\nsecond line");
        // The user description is empty yet still sent as the last key.
        EXPECT_EQ(query.queryItems().constLast(), (QPair<QString, QString>("UserDescription", "")));
    }
    // The desktop's browser took it: no confirmation, no other question.
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(started.isEmpty());
}

// With an empty endpoint, Send shows a message and leaves the window open, so the callback closes
// it with Cancel.
TEST_F(ReportFixture, WithoutAnEndpointSendSaysSoAndTheWindowStays) {
    setEndpoint("");
    bool stillOpen = false;
    report("disk full", [&](frmErrorReport* window) {
        window->cmdSend->click();
        stillOpen = window->isVisible();
        window->cmdCancel->click();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.at(0).text.contains("no address for error reports is set up"));

    // An ftp address, text that is not a URL and a scheme with no host each give an empty
    // endpoint.
    for (const QString bad : {"ftp://reports.quillomar.example/", "not a url", "https://"}) {
        setEndpoint(bad);
        EXPECT_TRUE(modWWW::fncReportEndpoint().isEmpty()) << bad.toStdString();
    }
}

// With no connection, fncSubmitURL shows a critical message and returns false without opening
// anything. With a browser path stored under the browser key, that program is started directly
// instead of the desktop opener, its outer quotes removed, the fully encoded URL its one argument,
// and the thank-you text shown afterwards.
TEST_F(ReportFixture, SubmittingFollowsConnectionAndConfiguredBrowser) {
    const QUrl url("https://reports.quillomar.example/email/reportError.asp?Error=1");
    connected = false;
    EXPECT_FALSE(modWWW::fncSubmitURL(url, "Thanks"));
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"No active internet connection detected on your system!"});
    EXPECT_EQ(dialogs.messages.at(0).icon, shell::MsgIcon::Critical);
    EXPECT_TRUE(opened.isEmpty());

    connected = true;
    // A browser the user configured starts visibly with the address as its one argument.
    modWWW::subSetRegistryValue(modWWW::RegistryRoot::CurrentUser,
                                "\\Software\\Quillomar\\Browser\\", "*", "\"/opt/my browser/run\"");
    EXPECT_TRUE(modWWW::fncSubmitURL(url, "Thanks"));
    EXPECT_EQ(started, QStringList{"/opt/my browser/run"});
    EXPECT_EQ(startedArgs.value(0), QStringList{url.toString(QUrl::FullyEncoded)});
    EXPECT_EQ(dialogs.messageTexts().constLast(), "Thanks");
    EXPECT_TRUE(opened.isEmpty());
    // fncCloseSuccessWindow is expected to return false after a submit through the configured
    // browser.
    EXPECT_FALSE(modWWW::fncCloseSuccessWindow());
}

// Errors reported while a report window is modal are queued instead of opening another window, and
// a repeat of the same error is dropped: three reports of two distinct errors queue two. After the
// window closes, each queued error gets its own window in order.
TEST_F(ReportFixture, ErrorsRaisedWhileTheWindowIsOpenFollowItOnceEach) {
    QStringList shown;
    QString queuedNote;
    auto close = [&](frmErrorReport* window) {
        shown << window->lblSystemError->text();
        window->cmdCancel->click();
    };
    report("first", [&](frmErrorReport* window) {
        // A loop behind the modal window keeps failing: the same error twice and another one.
        modGlobalErrorHandling::subReportError("second", 5, 1, "LoadPic");
        modGlobalErrorHandling::subReportError("second", 5, 1, "LoadPic");
        modGlobalErrorHandling::subReportError("third", 6, 2, "LoadPic");
        queuedNote = window->lblQueued->text();
        // Each queued callback serves one window, so the second window's callback queues the one
        // for the third before closing its own.
        shell::subWhenModal<frmErrorReport>([&](frmErrorReport* next) {
            shell::subWhenModal<frmErrorReport>(close);
            close(next);
        });
        close(window);
    });
    EXPECT_EQ(shown, (QStringList{"13 - first", "5 - second", "6 - third"}));
    EXPECT_EQ(queuedNote, "2 more errors occurred; they follow this report.");
    // Cancel sends nothing from any of the three windows.
    EXPECT_TRUE(opened.isEmpty());
}

TEST(StoredKeys, PathsWithOrWithoutOuterBackslashesReadTheSameValue) {
    using modWWW::RegistryRoot;
    // Only outer backslashes are removed, so keys written with or without them read the same
    // value, and "*" reads the value written with an empty name.
    EXPECT_EQ(modWWW::fncTrimBackslashes("\\Software\\Quillomar\\"), "Software\\Quillomar");
    EXPECT_EQ(modWWW::fncTrimBackslashes("Software"), "Software");
    EXPECT_EQ(modWWW::fncTrimBackslashes("\\"), "");
    ASSERT_TRUE(modWWW::subSetRegistryValue(RegistryRoot::LocalMachine, "Software\\Quillomar", "",
                                            "unnamed"));
    ASSERT_TRUE(modWWW::subSetRegistryValue(RegistryRoot::LocalMachine, "Software\\Quillomar",
                                            "Path", "/opt/q"));
    EXPECT_EQ(modWWW::fncGetRegistryValue(RegistryRoot::LocalMachine, "\\Software\\Quillomar\\",
                                          "*", "d"),
              "unnamed");
    EXPECT_EQ(
        modWWW::fncGetRegistryValue(RegistryRoot::LocalMachine, "Software\\Quillomar", "Path", "d"),
        "/opt/q");
    // The same key under CurrentUser is separate from LocalMachine, so the default d comes back.
    EXPECT_EQ(
        modWWW::fncGetRegistryValue(RegistryRoot::CurrentUser, "Software\\Quillomar", "Path", "d"),
        "d");
    EXPECT_EQ(modWWW::fncGetBrowserPath(), "");
}

// subInstallMessageSinks turns user messages into message boxes captioned with gAppName and sends
// errors to the report window; the message sink is cleared and the error sink put back by hand at
// the end.
TEST(MessageSinks, FoundationMessagesBecomeMessageBoxesOfTheDialogService) {
    shell::ScriptedDialogService dialogs;
    const auto previousSink = modGlobalErrorHandling::subSetErrorSink(nullptr);
    modGlobalErrorHandling::gAppName = QStringLiteral("Quillomar Photo Batch Processor");
    subInstallMessageSinks();
    modUserMessage::subShowMessage("Configuration data file is corrupted",
                                   modUserMessage::MessageIcon::Exclamation);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.at(0).text, "Configuration data file is corrupted");
    EXPECT_EQ(dialogs.messages.at(0).icon, shell::MsgIcon::Exclamation);
    EXPECT_EQ(dialogs.messages.at(0).caption, modGlobalErrorHandling::gAppName);

    // Errors now open the report window.
    bool windowShown = false;
    shell::subWhenModal<frmErrorReport>([&](frmErrorReport* window) {
        windowShown = true;
        window->cmdCancel->click();
    });
    modGlobalErrorHandling::subReportError("boom", 1, 2, "LoadPic");
    EXPECT_TRUE(windowShown);
    modUserMessage::subSetMessageSink(nullptr);
    modGlobalErrorHandling::subSetErrorSink(previousSink);
}
