/*
 * Writes a byte block to a device in full, looping over short writes, and for a save file commits
 * the result only after every byte went through.
 */
#include "WholeWrite.h"

namespace wholewrite {

bool open(QSaveFile& file) {
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool writeAll(QIODevice& device, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        // A zero or negative count ends the loop instead of spinning on a full device; the
        // device's errorString then gives the reason.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool save(QSaveFile& file, const QByteArray& bytes) {
    return open(file) && writeAll(file, bytes) && file.commit();
}

} // namespace wholewrite
