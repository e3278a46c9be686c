#pragma once
// A picture's rows handed on in bands as a decoder makes them, top to bottom, so that the picture
// is never whole in memory.
#include <QImage>
#include <QSize>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace rowbands {

// What a decoder that hands out bands gives.
struct Picture {
    QSize size;
    bool alpha = false; // with an alpha channel
    bool grey = false;  // grey without alpha: its bands come as Format_Grayscale8
};

// Takes the next band (as wide as the picture, a few rows high) in the order of the rows, as the
// decoder lays them: Format_RGB888, Format_RGBX8888, Format_RGB32 or, for a grey picture,
// Format_Grayscale8; with alpha, Format_RGBA8888 or Format_ARGB32 (alpha apart from the colours)
// or Format_RGBA8888_Premultiplied.
// False stops the decode. The band's conversion (toWorkingFormat) is the taker's, on the thread
// that calls it: a decoder of two threads calls it from the one that does not inflate.
using TakeBand = std::function<bool(QImage band)>;

// A band as a decoder handed it, in the working format the whole picture's decode gives:
// Format_RGB32, or Format_ARGB32_Premultiplied; the same pixels.
QImage toWorkingFormat(const QImage& stored);

// Rows of about this many bytes make a band: a few of them stay in the cache.
inline int bandRows(int width) {
    constexpr qsizetype kBandBytes = qsizetype(1) << 20;
    return int(std::clamp<qsizetype>(kBandBytes / (qsizetype(std::max(1, width)) * 4), 8, 256));
}

// Bands on their way from one thread to the next: a few at most, so that the giver runs ahead of
// the taker by no more than they hold.
template <typename Band> class Handover {
  public:
    // False once the taker has stopped.
    bool put(Band band) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || m_bands.size() < kDepth; });
        if (m_stopped)
            return false;
        m_bands.push_back(std::move(band));
        m_changed.notify_all();
        return true;
    }
    // The next band into *band; false once the giver is done (ok() tells how) and all is taken.
    bool take(Band* band) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_closed || !m_bands.empty(); });
        if (m_bands.empty())
            return false;
        *band = std::move(m_bands.front());
        m_bands.pop_front();
        m_changed.notify_all();
        return true;
    }
    // The giver is done: ok when every band went in.
    void close(bool ok) {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_ok = ok;
        m_changed.notify_all();
    }
    // The taker stops: the giver's next put fails.
    void stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_bands.clear();
        m_changed.notify_all();
    }
    bool ok() const {
        std::lock_guard lock(m_mutex);
        return m_ok;
    }

  private:
    static constexpr std::size_t kDepth = 4;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Band> m_bands;
    bool m_closed = false;
    bool m_ok = false;
    bool m_stopped = false;
};

} // namespace rowbands
