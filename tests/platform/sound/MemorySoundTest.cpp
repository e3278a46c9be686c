// Playing a WAV from memory (SDL's dummy audio driver in tests): a clip is not restarted while it
// plays, bytes that are no WAV stay silent without failing, and without a device it says so once.
#include "MemorySound.h"

#include <QFile>
#include <QStringList>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

QByteArray silentWav(int milliseconds) {
    const int rate = 8000;
    const QByteArray samples(rate * milliseconds / 1000 * 2, '\0');
    QByteArray wav("RIFF----WAVEfmt ");
    auto put32 = [&](quint32 v) {
        wav += QByteArray(4, '\0');
        qToLittleEndian(v, wav.data() + wav.size() - 4);
    };
    auto put16 = [&](quint16 v) {
        wav += QByteArray(2, '\0');
        qToLittleEndian(v, wav.data() + wav.size() - 2);
    };
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    put32(rate * 2); // bytes per second
    put16(2);        // block align
    put16(16);       // bits
    wav += "data";
    put32(quint32(samples.size()));
    wav += samples;
    qToLittleEndian(quint32(wav.size() - 8), wav.data() + 4);
    return wav;
}

} // namespace

TEST(MemorySound, PlaysOnceAtATimeAndAgainWhenDone) {
    MemorySound sound(silentWav(300));
    ASSERT_TRUE(sound.isValid());
    EXPECT_TRUE(sound.play());
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_FALSE(sound.play());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sound.isPlaying(); }, 5000));
    EXPECT_TRUE(sound.play());
}

TEST(MemorySound, BytesThatAreNoWavStaySilent) {
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("RIFF"), QByteArray(100, 'x'), silentWav(100).left(30)}) {
        MemorySound sound(bytes);
        EXPECT_FALSE(sound.isValid());
        EXPECT_FALSE(sound.play());
    }
}

namespace {
QStringList gWarnings;
} // namespace

// No audio driver at all, and a driver whose device is missing (the audio library then writes
// lines of its own at every try): each stays silent, tries once and says so once.
TEST(MemorySound, WithoutAnAudioDeviceItStaysSilentAndSaysSoOnce) {
    const struct {
        const char* driver;
        const char* device;
    } machines[] = {{"nosuchdriver", nullptr}, {"alsa", "hw:99,0"}};
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { gWarnings.append(text); });
    for (const auto& machine : machines) {
        qputenv("SDL_AUDIODRIVER", machine.driver);
        if (machine.device)
            qputenv("AUDIODEV", machine.device);
        gWarnings.clear();
        MemorySound sound(silentWav(100));
        EXPECT_TRUE(sound.isValid()) << machine.driver;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(sound.play()) << machine.driver;
            EXPECT_FALSE(sound.isPlaying()) << machine.driver;
        }
        ASSERT_EQ(gWarnings.size(), 1) << gWarnings.join(u'\n').toStdString();
        EXPECT_TRUE(gWarnings[0].startsWith(QStringLiteral("No sound can be played")))
            << gWarnings[0].toStdString();
    }
    qInstallMessageHandler(previous);
}

TEST(MemorySound, TheFireworkClipIsAValidWav) {
    QFile clip(QStringLiteral(FIREWORK_WAV));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    EXPECT_TRUE(MemorySound(clip.readAll()).isValid());
}
