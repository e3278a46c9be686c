#include "BatchPipeline.h"

#include "PixelMemory.h"

#include <algorithm>

namespace batchpipeline {

Limits& gLimits() {
    static Limits limits;
    return limits;
}

int fncPhotosInFlight(const Limits& limits) {
    if (limits.photos > 0)
        return limits.photos;
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

qint64 fncRowsBudget(const Limits& limits) {
    // The program with its libraries and fonts, and the decoders' and encoders' own buffers.
    constexpr qint64 kProgramBytes = qint64(160) << 20;
    return std::max<qint64>(0, limits.budgetBytes - kProgramBytes);
}

qint64 fncMemoryKeptForReuse() {
    return imageops::keptImageBytes();
}

} // namespace batchpipeline
