#include "BatchPipeline.h"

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

} // namespace batchpipeline
