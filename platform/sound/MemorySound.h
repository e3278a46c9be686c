#pragma once
// A short WAV clip held in memory, played through the default audio device.
//
// play() starts the clip in the background and returns at once; while the clip still plays it
// is not restarted. Without an audio device (or with bytes that are no WAV) nothing is heard and
// nothing fails: the program simply runs silent, and the first play without a device says so
// once.
#include <QByteArray>
#include <cstdint>

class MemorySound {
  public:
    explicit MemorySound(const QByteArray& wav);
    ~MemorySound();
    MemorySound(const MemorySound&) = delete;
    MemorySound& operator=(const MemorySound&) = delete;

    // True when the bytes are a WAV clip the audio layer can play.
    bool isValid() const { return samples_ != nullptr; }
    // True when the clip was queued now; false when it still plays, is invalid, or no device.
    bool play();
    bool isPlaying() const;

  private:
    bool openDevice();

    bool audioReady_ = false;
    bool silent_ = false; // no device could be opened: not tried again
    std::uint8_t* samples_ = nullptr;
    std::uint32_t length_ = 0;
    std::uint32_t device_ = 0;
    struct Format;
    Format* format_ = nullptr;
};
