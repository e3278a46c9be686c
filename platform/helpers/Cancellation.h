#pragma once
// Stopping a photo's work part way, from another thread.
//
// A run that works on photos beside the window (the batch, the album, the packages) gives each
// worker a Token and installs it with a Scope around each photo. The long loops below it (a
// decode's rows, a pixel operation's bands, an encode's rows, the wait for the decoder helper)
// look at the thread's token now and then; once it is requested they stop, free what they hold
// and throw Cancelled, which unwinds the photo's work to the worker, which drops it. Work on a
// thread without a token (the window's own previews and saves) is never stopped.
//
// Cancelled derives from no standard exception, so that the handlers that turn a library's
// failure into a message let it pass. It must never be thrown through a C library's frames: a
// loop inside a C library's callback ends that library's work its own way (a longjmp, an error
// return) and throws once it is back in C++.
#include <atomic>

namespace cancellation {

class Token {
  public:
    void request() { m_requested.store(true, std::memory_order_relaxed); }
    bool requested() const { return m_requested.load(std::memory_order_relaxed); }

  private:
    std::atomic<bool> m_requested{false};
};

struct Cancelled {};

// While one lives, `token` (which must outlive it) is the calling thread's token.
class Scope {
  public:
    explicit Scope(const Token* token);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    const Token* m_previous;
};

// The calling thread's token, or null; threads a loop starts to share its work look at the
// token of the thread that started them.
const Token* current();

// Whether the calling thread's work is to stop.
inline bool requested(const Token* token = current()) {
    return token && token->requested();
}

// Throws Cancelled when the calling thread's work is to stop.
void throwIfRequested();

} // namespace cancellation
