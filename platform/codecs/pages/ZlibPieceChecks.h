#pragma once
// The zlib streams of a picture's pieces (a TIFF's deflate strips or tiles) checked whole: each
// ends in the Adler-32 sum of what it inflates to. A decoder that stops inflating once it has the
// rows it needs never reaches that sum, so a piece garbled in a way its coding does not show would
// decode to noise and pass for read; inflating each piece to its end tells it.
#include <cstdint>
#include <functional>
#include <vector>

namespace zlibpiecechecks {

struct Piece {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    // What a piece of the picture inflates to. A stream may give a little more (the decoder takes
    // its first bytes), and is still checked to its end; one that gives twice as much is not a
    // piece of this picture, and is read no further.
    std::uint64_t holds = 0;
};

// Copies `length` bytes at `offset` of the file into `into`; false when they cannot be read.
// Called from several threads at once.
using ReadBytes = std::function<bool(std::uint64_t offset, std::size_t length, char* into)>;

enum class Verdict {
    Whole,
    FailsCheck, // it inflates to its end, and its sum is not that of what it gave
    Corrupt,    // its coding breaks
    CutShort,   // its bytes end before it does
    Overlong,   // it inflates to twice what a piece holds, and more
    Unread,     // its bytes could not be read
};

struct Outcome {
    Verdict verdict = Verdict::Whole;
    std::size_t piece = 0; // the first piece that is not whole
};

// Each piece inflated to its end, the pieces spread over the cores; the verdict on the first that
// is not whole. Throws cancellation::Cancelled when the work is cancelled.
Outcome check(const std::vector<Piece>& pieces, const ReadBytes& read);

} // namespace zlibpiecechecks
