// The SANE layer against SANE's own test device: listing, options, the scan loop of a flatbed
// and of a document feeder, cancel, and a device that cannot be opened.
#include "ScanSession.h"

#include "SaneTestDevice.h"
#include "ScanSessionTestAccess.h"
#include "ScannerDevices.h"
#include "ScriptedDialogService.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <sane/sane.h>

using scanner::ScanMode;
using scanner::ScanOutcome;
using scanner::ScanSession;

namespace {

class ScanSessionTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { testsupport::subUseSaneTestDevice(); }

    void openTestDevice() {
        ASSERT_TRUE(session.open(testsupport::kSaneTestDevice))
            << session.errorText().toStdString();
    }

    struct Run {
        QList<int> numbers;
        QList<QImage> pages;
        QList<bool> blackAndWhite;
        ScanOutcome outcome = ScanOutcome::Failed;
        QString message;
    };
    // Scans with the options; `cancelAt` > 0 cancels when that page has arrived.
    Run scan(const scanner::ScanOptions& options, int cancelAt = 0) {
        Run run;
        bool finished = false;
        QObject context;
        QObject::connect(&session, &ScanSession::pageScanned, &context,
                         [&](const QImage& page, int number, bool bw) {
                             run.numbers << number;
                             run.pages << page;
                             run.blackAndWhite << bw;
                             if (number == cancelAt)
                                 session.cancel();
                         });
        QObject::connect(&session, &ScanSession::finished, &context,
                         [&](ScanOutcome outcome, const QString& message) {
                             run.outcome = outcome;
                             run.message = message;
                             finished = true;
                         });
        EXPECT_TRUE(session.apply(options)) << session.errorText().toStdString();
        EXPECT_TRUE(session.start());
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 20000));
        EXPECT_FALSE(session.isScanning());
        return run;
    }

    ScanSession session;
};

} // namespace

TEST_F(ScanSessionTest, ListsTheTestDeviceAndItsOptions) {
    const auto devices = scanner::fncListDevices();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].name, QString::fromLatin1(testsupport::kSaneTestDevice));
    EXPECT_TRUE(devices[0].fncLabel().contains(QStringLiteral("(test:0)")));
    openTestDevice();
    EXPECT_TRUE(session.sources().contains(QString::fromLatin1(testsupport::kFeederSource)));
    // The device has no lineart mode of its own: its grey mode one bit deep stands in.
    EXPECT_EQ(session.modes(),
              (QList<ScanMode>{ScanMode::Colour, ScanMode::Grey, ScanMode::Lineart}));
    EXPECT_TRUE(session.resolutions().contains(300));
    EXPECT_EQ(session.resolution(), 50);
    EXPECT_EQ(session.mode(), ScanMode::Colour);
    ASSERT_TRUE(session.apply({QString(), ScanMode::Lineart, 75}));
    EXPECT_EQ(session.mode(), ScanMode::Lineart);
    EXPECT_EQ(session.resolution(), 75);
}

TEST_F(ScanSessionTest, FlatbedGivesOnePageAndTheFeederPagesUntilItIsEmpty) {
    openTestDevice();
    const Run flatbed = scan({QStringLiteral("Flatbed"), ScanMode::Colour, 50});
    EXPECT_EQ(flatbed.outcome, ScanOutcome::Completed);
    ASSERT_EQ(flatbed.numbers, QList<int>{1});
    EXPECT_EQ(flatbed.pages[0].size(), QSize(157, 196));
    EXPECT_FALSE(flatbed.pages[0].allGray());

    openTestDevice(); // the test device's feeder is full again at each opening
    const Run feeder =
        scan({QString::fromLatin1(testsupport::kFeederSource), ScanMode::Lineart, 50});
    EXPECT_EQ(feeder.outcome, ScanOutcome::Completed) << feeder.message.toStdString();
    QList<int> expected;
    for (int n = 1; n <= testsupport::kFeederSheets; ++n)
        expected << n;
    EXPECT_EQ(feeder.numbers, expected);
    EXPECT_TRUE(std::all_of(feeder.blackAndWhite.begin(), feeder.blackAndWhite.end(),
                            [](bool bw) { return bw; }));
    EXPECT_TRUE(feeder.pages[0].allGray());
}

TEST_F(ScanSessionTest, CancelStopsTheFeederAfterThePageInHand) {
    // At every page: the cancel meets the reader at a different point of the next page, often
    // inside the read that ends it.
    for (int cancelAt = 1; cancelAt < testsupport::kFeederSheets; ++cancelAt) {
        SCOPED_TRACE(cancelAt);
        openTestDevice();
        const Run run =
            scan({QString::fromLatin1(testsupport::kFeederSource), ScanMode::Grey, 50}, cancelAt);
        EXPECT_EQ(run.outcome, ScanOutcome::Cancelled);
        EXPECT_EQ(run.numbers.size(), cancelAt);
        EXPECT_EQ(session.pagesDelivered(), cancelAt);
    }
}

TEST_F(ScanSessionTest, CancelEndsAReadThatIsWaitingOnTheDevice) {
    openTestDevice();
    // A device that trickles its page out in small pieces with a pause after each: the reader is
    // nearly always waiting inside a read when the user cancels.
    using Access = scanner::ScanSessionTestAccess;
    ASSERT_TRUE(Access::slowDown(session, 16, 200000));
    Access::setStalledReadMs(session, 50);
    for (int attempt = 0; attempt < 3; ++attempt) {
        QElapsedTimer clock;
        QTimer::singleShot(300 + 70 * attempt, &session, [&] {
            clock.start();
            session.cancel();
        });
        const Run run = scan({QStringLiteral("Flatbed"), ScanMode::Colour, 50});
        EXPECT_EQ(run.outcome, ScanOutcome::Cancelled) << run.message.toStdString();
        EXPECT_TRUE(run.numbers.isEmpty());
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

TEST_F(ScanSessionTest, AnEmptyFeederAndAnUnknownDeviceAreReported) {
    openTestDevice();
    // The test device counts every scan of an opening against its ten sheets.
    for (int sheet = 0; sheet < testsupport::kFeederSheets; ++sheet)
        scan({QStringLiteral("Flatbed"), ScanMode::Grey, 50});
    const QString feeder = QString::fromLatin1(testsupport::kFeederSource);
    const Run empty = scan({feeder, ScanMode::Grey, 50});
    EXPECT_EQ(empty.outcome, ScanOutcome::Failed);
    EXPECT_TRUE(empty.numbers.isEmpty());
    EXPECT_TRUE(empty.message.contains(QStringLiteral("feeder")));

    ScanSession other;
    EXPECT_FALSE(other.open(QStringLiteral("nosuchbackend:0")));
    EXPECT_TRUE(other.errorText().contains(QStringLiteral("nosuchbackend:0")));
    EXPECT_FALSE(other.start());
}

TEST(SaneLoginTest, TheUserIsAskedAndTheAnswerGoesIntoSanesBuffersOnly) {
    shell::ScriptedDialogService dialogs;
    const QString longPassword(300, QChar(0x00E9)); // two bytes each, far beyond what SANE holds
    dialogs.answerLogin(QStringLiteral("scanning"), longPassword);
    std::array<char, SANE_MAX_USERNAME_LEN> user{};
    std::array<char, SANE_MAX_PASSWORD_LEN> password{};
    // SANE asks from whichever thread opened the device: here the reader's.
    QThread* reader = QThread::create([&] {
        scanner::subAnswerLogin("net:192.0.2.7:test:0$MD5$4f1a", user.data(), password.data());
    });
    reader->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader->isFinished(); }, 5000));
    delete reader;
    ASSERT_EQ(dialogs.loginTexts.size(), 1);
    EXPECT_TRUE(dialogs.loginTexts[0].contains(QStringLiteral("'net:192.0.2.7:test:0'")));
    EXPECT_FALSE(dialogs.loginTexts[0].contains(QStringLiteral("MD5")));
    EXPECT_STREQ(user.data(), "scanning");
    // Cut to whole characters, ended within the buffer.
    const QString kept = QString::fromUtf8(password.data());
    EXPECT_EQ(kept, longPassword.left(kept.size()));
    EXPECT_GE(std::strlen(password.data()), std::size_t(SANE_MAX_PASSWORD_LEN - 2));

    // Cancelled: SANE gets empty names, not what an earlier answer left there.
    scanner::subAnswerLogin("test:0", user.data(), password.data());
    EXPECT_STREQ(user.data(), "");
    EXPECT_STREQ(password.data(), "");
    EXPECT_EQ(dialogs.unanswered.size(), 1);
}
