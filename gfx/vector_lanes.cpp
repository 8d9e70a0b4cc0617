// Which vector bodies the pixel loops and kernels may run.
#include "gfx/vector_lanes.h"

#include <atomic>

namespace vector_lanes {

namespace {
std::atomic<lanes> widest{lanes::avx512};
} // namespace

void set_widest_lanes(lanes most)
{
    widest.store(most, std::memory_order_relaxed);
}

bool avx2_lanes()
{
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes && widest.load(std::memory_order_relaxed) >= lanes::avx2;
}

bool avx512_lanes()
{
    static const bool yes =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    return yes && widest.load(std::memory_order_relaxed) >= lanes::avx512;
}

} // namespace vector_lanes
