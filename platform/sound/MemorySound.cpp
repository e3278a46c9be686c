#include "MemorySound.h"

#include <QtGlobal>
#include <SDL.h>

struct MemorySound::Format {
    SDL_AudioSpec spec;
};

MemorySound::MemorySound(const QByteArray& wav) {
    // The audio library would otherwise catch SIGINT and SIGTERM for an event queue nobody
    // reads, and a logout or a kill would leave the program running.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    audioReady_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (wav.isEmpty())
        return;
    SDL_RWops* source = SDL_RWFromConstMem(wav.constData(), int(wav.size()));
    if (!source)
        return;
    format_ = new Format{};
    if (!SDL_LoadWAV_RW(source, 1, &format_->spec, &samples_, &length_)) {
        samples_ = nullptr;
        length_ = 0;
    }
}

MemorySound::~MemorySound() {
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    if (samples_)
        SDL_FreeWAV(samples_);
    delete format_;
    if (audioReady_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MemorySound::openDevice() {
    if (device_ != 0)
        return true;
    if (silent_)
        return false;
    if (audioReady_)
        device_ = SDL_OpenAudioDevice(nullptr, 0, &format_->spec, nullptr, 0);
    if (device_ != 0)
        return true;
    // Every try at a missing device has the audio library write several lines of its own: the
    // program tries once, says so once and runs silent.
    silent_ = true;
    qWarning("No sound can be played, the program runs silent: %s", SDL_GetError());
    return false;
}

bool MemorySound::isPlaying() const {
    return device_ != 0 && SDL_GetQueuedAudioSize(device_) > 0;
}

bool MemorySound::play() {
    if (!isValid() || isPlaying() || !openDevice())
        return false;
    if (SDL_QueueAudio(device_, samples_, length_) != 0)
        return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}
