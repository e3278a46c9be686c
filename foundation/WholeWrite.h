#pragma once
// Writing a block of bytes whole. A device that takes only part of a block (a full disk, a quota,
// a file size limit) gives a short count and no error; writing the rest then fails with the
// system's reason ("No space left on device"), which is what the user must read, not "Unknown
// error" nor, worse, a success over a cut file.
#include <QByteArray>
#include <QIODevice>

namespace wholewrite {

// True when every byte was written; otherwise the device's errorString() says why.
bool writeAll(QIODevice& device, const QByteArray& bytes);

} // namespace wholewrite
