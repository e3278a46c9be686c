#pragma once
// A checksum of a file's bytes, taken before a reader starts on them and again once it is done:
// a file another program rewrote meanwhile is told apart even when its times did not move (a
// writer through a shared mapping, a kernel whose timestamps are coarse).
//
// It guards against accidents, not against a forger: four CRC-32C lanes over interleaved 8-byte
// words (the processor's CRC instruction where it has one, four chains side by side to keep it
// busy), summed over bands of fixed size whose sums are folded in order, so that large pieces can
// be summed by several threads with the same result.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace bytechecksum {

struct Checksum {
    std::array<std::uint32_t, 4> lanes{};
    std::uint64_t length = 0;
    bool operator==(const Checksum& other) const = default;
};

// Takes bytes piece by piece; the result does not depend on how they were cut into pieces, and it
// is what of() gives for the same bytes in one piece.
class Running {
  public:
    Running();
    void add(const char* data, std::size_t size);
    Checksum result() const;

  private:
    std::array<std::uint32_t, 4> m_folded{}; // the bands done
    std::array<std::uint32_t, 4> m_band;     // the band under way
    std::size_t m_inBand = 0;                // whole blocks of it summed, in bytes
    std::uint64_t m_length = 0;
    std::array<char, 32> m_tail{}; // bytes short of a whole block of four words
    std::size_t m_tailSize = 0;
};

// The checksum of the bytes in one piece; a large piece is summed by several threads.
Checksum of(const char* data, std::size_t size);

// Copies `length` bytes (64 KiB at most) from `offset` to `out`; false when it cannot.
using ReadPiece = std::function<bool(std::size_t offset, std::size_t length, char* out)>;
// The checksum of `size` bytes that `read` copies out a piece at a time, a large run of them by
// several threads at once: what of() gives for them in one piece. Nullopt when a read fails.
std::optional<Checksum> byReading(std::size_t size, const ReadPiece& read);

} // namespace bytechecksum
