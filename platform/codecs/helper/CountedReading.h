#pragma once
// A file's bytes, read by a library we don't control through read procedures of our own, as it
// would read a file: a read that reaches the end copies what there is. Some readers go on after a
// read that came short and hand back a picture whose missing part they left as they found it; the
// bytes asked for past the end are counted, so that such a picture is known for what it is.
#include <QByteArray>
#include <algorithm>
#include <cstring>

struct CountedReading {
    const QByteArray& bytes;
    qint64 position = 0;
    qint64 missing = 0; // bytes asked for that the file does not hold

    // Copies up to `wanted` bytes from where the reading stands; how many it copied.
    qint64 read(void* into, qint64 wanted) {
        const qint64 available =
            position < 0 ? 0 : std::clamp<qint64>(bytes.size() - position, 0, wanted);
        missing += wanted - available;
        if (available > 0)
            std::memcpy(into, bytes.constData() + position, std::size_t(available));
        position += available;
        return available;
    }

    // Moves to `offset` from the start (origin 0), from where the reading stands (1) or from
    // the end (2), as fseek does; false for a place before the start.
    bool seek(qint64 offset, int origin) {
        const qint64 base = origin == 1 ? position : origin == 2 ? bytes.size() : 0;
        if (base + offset < 0)
            return false;
        position = base + offset;
        return true;
    }

    void rewind() {
        position = 0;
        missing = 0;
    }
};
