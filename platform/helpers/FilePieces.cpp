/*
 * Reader copies bytes by position, with memcpy from memory or pread from the descriptor, after
 * checking them against its size. Spans keeps one buffer of file bytes starting at m_start and
 * rereads only when a request leaves it. ReadAhead's thread fills three buffers in turn while
 * take() empties them in the same order, each buffer passing between the two through its full flag
 * under the mutex and condition variable.
 */
#include "FilePieces.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace filepieces {

bool Reader::read(qint64 offset, void* out, std::size_t length) const {
    // Compared as length against size - offset once offset is in range, so offset + length cannot
    // overflow.
    if (offset < 0 || offset > m_size || qint64(length) > m_size - offset)
        return false;
    if (m_bytes) {
        if (length > 0)
            std::memcpy(out, m_bytes + offset, length);
        return true;
    }
    auto* at = static_cast<char*>(out);
    while (length > 0) {
        const ssize_t got = ::pread(m_fd, at, length, offset);
        // A read interrupted by a signal is retried at the same offset.
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes means the file ended before its recorded size, as when it was shortened
        // meanwhile.
        if (got <= 0)
            return false;
        at += got;
        offset += got;
        length -= std::size_t(got);
    }
    return true;
}

Spans::Spans(const Reader& file, std::size_t span) : m_file(file), m_span(span) {}

const uchar* Spans::at(qint64 offset, std::size_t least, std::size_t* available) {
    *available = 0;
    const qint64 size = m_file.size();
    if (offset < 0 || offset > size || qint64(least) > size - offset)
        return nullptr;
    if (m_file.m_bytes) {
        *available = std::size_t(size - offset);
        return reinterpret_cast<const uchar*>(m_file.m_bytes) + offset;
    }
    if (offset < m_start || offset + qint64(least) > m_start + qint64(m_held)) {
        // A whole span, or more when `least` asks for more, but never past the end: with a 64 KiB
        // span and 10 KiB left, 10 KiB are read.
        const std::size_t wanted =
            std::size_t(std::min<qint64>(qint64(std::max(m_span, least)), size - offset));
        // The buffer only grows, so a large request leaves room for every later one.
        if (wanted > m_capacity) {
            m_buffer.reset(new uchar[wanted]);
            m_capacity = wanted;
        }
        // Cleared first so that after a failed read no later call takes the buffer's old bytes as
        // held.
        m_held = 0;
        if (!m_file.read(offset, m_buffer.get(), wanted))
            return nullptr;
        m_start = offset;
        m_held = wanted;
    }
    *available = std::size_t(m_start + qint64(m_held) - offset);
    return m_buffer.get() + (offset - m_start);
}

ReadAhead::ReadAhead(const Reader& file, qint64 from, std::size_t span)
    : m_file(file), m_span(span), m_at(from), m_readAt(from) {
    if (m_file.m_bytes)
        return;
    m_buffers.resize(kBuffers);
    for (Buffer& buffer : m_buffers)
        buffer.bytes.reset(new char[span]);
    m_thread = std::thread([this] { read(); });
}

ReadAhead::~ReadAhead() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ReadAhead::read() {
    // Filled in the same round-robin order that take() empties them, so bytes come out in file
    // order.
    for (std::size_t next = 0;; next = (next + 1) % kBuffers) {
        Buffer& buffer = m_buffers[next];
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stopped || !buffer.full; });
            if (m_stopped)
                return;
        }
        // Zero at the file's end, which is then marked ended just as a failed read is.
        const auto length = std::size_t(std::min<qint64>(qint64(m_span), m_file.size() - m_readAt));
        const bool read = length > 0 && m_file.read(m_readAt, buffer.bytes.get(), length);
        {
            std::lock_guard lock(m_mutex);
            if (!read) {
                m_ended = true;
            } else {
                buffer.held = length;
                buffer.taken = 0;
                buffer.full = true;
                m_readAt += qint64(length);
            }
        }
        m_changed.notify_all();
        if (!read)
            return;
    }
}

bool ReadAhead::take(void* out, std::size_t length) {
    if (m_file.m_bytes) {
        if (!m_file.read(m_at, out, length))
            return false;
        m_at += qint64(length);
        return true;
    }
    auto* to = static_cast<char*>(out);
    while (length > 0) {
        Buffer& buffer = m_buffers[m_taking];
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return buffer.full || m_ended; });
            // Buffers filled before the end are still taken first; only this one, never filled,
            // reports failure.
            if (!buffer.full)
                return false; // the file ended, or could not be read
        }
        // Copied outside the lock: while full is set the reading thread leaves this buffer alone.
        const std::size_t taken = std::min(length, buffer.held - buffer.taken);
        std::memcpy(to, buffer.bytes.get() + buffer.taken, taken);
        buffer.taken += taken;
        to += taken;
        length -= taken;
        if (buffer.taken == buffer.held) {
            {
                std::lock_guard lock(m_mutex);
                buffer.full = false;
            }
            m_changed.notify_all();
            m_taking = (m_taking + 1) % kBuffers;
        }
    }
    return true;
}

} // namespace filepieces
