/*
 * Shows one error report and lets the user send it with an optional email address and description.
 * subInstallErrorReportWindow registers subShowReports as the error sink. subShowReports runs one
 * modal window per report. Reports that arrive while a window is open are queued, shown as a
 * count, and opened in order after it closes. Send builds a request URL through modWWW from the
 * report, the email and the description and submits it. It refuses to send when no endpoint is
 * configured.
 */
#include "frmErrorReport.h"

#include "DialogService.h"
#include "SettingsStore.h"
#include "VersionInfo.h"
#include "modWWW.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>
#include <deque>
#include <stdexcept>

using modGlobalErrorHandling::ErrorReport;

namespace {

QLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* valueLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Values can be selected so the user can copy them.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    // The values quote file names and metadata, shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

frmErrorReport::frmErrorReport(const ErrorReport& report, QWidget* parent)
    : QDialog(parent), mReport(report) {
    setObjectName(QStringLiteral("frmErrorReport"));
    setWindowTitle(QStringLiteral(" Send Error Report"));

    auto* banner = new QFrame(this);
    banner->setAutoFillBackground(true);
    QPalette bannerPalette = banner->palette();
    bannerPalette.setColor(QPalette::Window, palette().color(QPalette::Base));
    banner->setPalette(bannerPalette);
    auto* bannerLayout = new QHBoxLayout(banner);
    bannerLayout->setContentsMargins(14, 12, 14, 12);
    bannerLayout->setSpacing(12);
    auto* icon = new QLabel(banner);
    // The standard critical icon is shown at 40 by 40 beside the heading.
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(40, 40));
    icon->setAlignment(Qt::AlignTop);
    auto* bannerText = new QVBoxLayout;
    lblHeading = new QLabel(banner);
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont headingFont = lblHeading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    lblHeading->setFont(headingFont);
    bannerText->addWidget(lblHeading);
    bannerText->addWidget(wrappedLabel(
        QStringLiteral("We are sorry for the incovenience. We have created an error report that "
                       "you can send to us. We will treat this report as confidential and "
                       "anonymous. To help us diagnose the cause of this error and improve this "
                       "software, please describe what you were doing when this error occurred, "
                       "and send this report to us."),
        banner));
    bannerLayout->addWidget(icon);
    bannerLayout->addLayout(bannerText, 1);

    auto* facts = new QFormLayout;
    facts->setLabelAlignment(Qt::AlignRight);
    lblApplication = valueLabel("lblApplication", this);
    lblRoutine = valueLabel("lblRoutine", this);
    lblLineNumber = valueLabel("lblLineNumber", this);
    lblTrappingString = valueLabel("lblTrappingString", this);
    lblSystemError = valueLabel("lblSystemError", this);
    facts->addRow(QStringLiteral("Application:"), lblApplication);
    facts->addRow(QStringLiteral("Routine:"), lblRoutine);
    facts->addRow(QStringLiteral("Line:"), lblLineNumber);
    facts->addRow(QStringLiteral("Trapping String:"), lblTrappingString);
    facts->addRow(QStringLiteral("System error:"), lblSystemError);

    txtEmail = new QLineEdit(this);
    txtEmail->setObjectName(QStringLiteral("txtEmail"));
    txtUserDescription = new QPlainTextEdit(this);
    txtUserDescription->setObjectName(QStringLiteral("txtUserDescription"));
    // Tab moves focus on instead of inserting a tab character.
    txtUserDescription->setTabChangesFocus(true);

    lblQueued = new QLabel(this);
    lblQueued->setObjectName(QStringLiteral("lblQueued"));
    // The label stays hidden until subShowQueued gets a count above zero.
    lblQueued->hide();

    cmdSend = new QPushButton(QStringLiteral("&Send"), this);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    cmdSend->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblQueued);
    buttons->addStretch(1);
    for (QPushButton* button : {cmdSend, cmdCancel})
        button->setMinimumWidth(96);
    buttons->addWidget(cmdSend);
    buttons->addWidget(cmdCancel);
    connect(cmdSend, &QPushButton::clicked, this, &frmErrorReport::cmdSend_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmErrorReport::cmdCancel_Click);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 12, 14, 12);
    body->setSpacing(4);
    body->addLayout(facts);
    body->addSpacing(10);
    body->addWidget(wrappedLabel(
        QStringLiteral("Sending this report to us will help resolve this bug/issue in upcoming "
                       "release. It should take a few seconds to submit this error report online."),
        this));
    body->addSpacing(8);
    body->addWidget(new QLabel(
        QStringLiteral("Your Email address [Optional, but if you want feedback, input one]"),
        this));
    body->addWidget(txtEmail);
    body->addSpacing(8);
    body->addWidget(wrappedLabel(
        QStringLiteral("Describe the steps leading to this error as well as your system "
                       "configuration. (eg. Win XP)  - [Optional]"),
        this));
    body->addWidget(txtUserDescription, 1);
    body->addSpacing(8);
    body->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* bodyHost = new QWidget(this);
    bodyHost->setLayout(body);
    layout->addWidget(bodyHost, 1);

    resize(520, 560);
    // subSetUp dereferences the labels, so it has to run after all of them are created.
    subSetUp();
}

void frmErrorReport::subSetUp() {
    // The heading uses the executable's name ("/usr/bin/app.bin" gives "app"), while the
    // Application row uses gAppName and the report's version.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    lblHeading->setText(program + QStringLiteral(" has encountered a problem"));
    lblApplication->setText(modGlobalErrorHandling::gAppName + QLatin1Char(' ') + mReport.version);
    lblLineNumber->setText(QString::number(mReport.line));
    lblRoutine->setText(mReport.routine);
    lblSystemError->setText(mReport.message);
    lblTrappingString->setText(mReport.activity);
}

void frmErrorReport::subShowQueued(int count) {
    lblQueued->setText(
        count == 1
            ? QStringLiteral("1 more error occurred; it follows this report.")
            : QStringLiteral("%1 more errors occurred; they follow this report.").arg(count));
    lblQueued->setVisible(count > 0);
}

QString frmErrorReport::fncConfirmationText() {
    return QStringLiteral("Report send. Thank you very much for your time.\n\n"
                          "If you had provided us with a valid email address,\n"
                          "one of our support staff will attend to this error report,\n"
                          "and you might get a responce from us");
}

void frmErrorReport::cmdSend_Click() {
    const QUrl endpoint = modWWW::fncReportEndpoint();
    if (endpoint.isEmpty()) {
        // Pretending to send would lose the report silently; the window stays open.
        shell::fncMsgBox(
            QStringLiteral("This report cannot be sent: no address for error reports is set up.\n"
                           "Set Endpoint in the [ErrorReport] section of %1 to send reports.")
                .arg(QDir::toNativeSeparators(shell::fncSettingsStoreFolder() + QLatin1Char('/') +
                                              shell::fncVersionInfo().title +
                                              QStringLiteral(".ini"))),
            shell::MsgButtons::OK, shell::MsgIcon::Exclamation, {}, this);
        return;
    }
    QString email = txtEmail->text().trimmed();
    if (email.isEmpty())
        email = modWWW::fncPlaceholderEmail();
    const QUrl request =
        modWWW::fncBuildReportUrl(endpoint, modGlobalErrorHandling::gAppName, email, mReport,
                                  txtUserDescription->toPlainText());
    // The window is hidden before the request is submitted, so it is off screen during submission;
    // accept then ends exec in subShowReports.
    hide();
    modWWW::fncSubmitURL(request, fncConfirmationText());
    accept();
}

void frmErrorReport::cmdCancel_Click() {
    // Cancel drops this report; subShowReports then opens the next queued one, if there is one.
    reject();
}

namespace {

// Reports waiting behind the open window, in order; a repeat of a waiting one is counted once.
std::deque<ErrorReport> gQueued;
// QPointer becomes null by itself when the window is destroyed; it points at the stack window in
// subShowReports.
QPointer<frmErrorReport> gOpenWindow;
constexpr std::size_t kMaxQueued = 20;

// Version and activity are not compared, so the same routine, line and message count as a repeat
// even from another version.
bool sameError(const ErrorReport& a, const ErrorReport& b) {
    return a.routine == b.routine && a.line == b.line && a.message == b.message;
}

void subQueue(const ErrorReport& report) {
    for (const ErrorReport& waiting : gQueued)
        if (sameError(waiting, report))
            return;
    // When 20 reports are already waiting, the next new one goes only to stderr and is lost to the
    // window.
    if (gQueued.size() >= kMaxQueued) {
        std::fprintf(stderr, "Quillomar error in %s (line %d): %s\n", qPrintable(report.routine),
                     report.line, qPrintable(report.message));
        return;
    }
    gQueued.push_back(report);
    // The open window's count is updated at once so it stays in step with the queue.
    if (gOpenWindow)
        gOpenWindow->subShowQueued(int(gQueued.size()));
}

void subShowReports(const ErrorReport& first) {
    // A report raised while a window is open, including one raised from its own nested event loop,
    // is only queued.
    if (gOpenWindow) {
        subQueue(first);
        return;
    }
    // Without a QApplication no window can open, so the report goes back to the caller as an
    // exception.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("no window system"); // the reporter writes it to stderr
    ErrorReport next = first;
    for (;;) {
        // Each report gets a fresh window on the stack, destroyed at the end of its iteration.
        frmErrorReport window(next);
        gOpenWindow = &window;
        window.subShowQueued(int(gQueued.size()));
        // exec runs a nested event loop, and errors raised during it come back through
        // subShowReports and are queued.
        window.exec();
        gOpenWindow = nullptr;
        if (gQueued.empty())
            break;
        // The queue is first-in first-out, so reports open in the order they arrived.
        next = gQueued.front();
        gQueued.pop_front();
    }
}

} // namespace

void subInstallErrorReportWindow() {
    // Until this runs, the sink is not set to subShowReports and no error opens this window.
    modGlobalErrorHandling::subSetErrorSink(subShowReports);
}
