// The widest vector bodies the processor and vector_lanes allow the kernels.
#include "kernels/lanes.h"

kernel_lanes kernel_widest_lanes()
{
    using vector_lanes::lanes;
    static const bool vbmi = __builtin_cpu_supports("avx512vbmi");
    const lanes widest =
        vector_lanes::avx512_lanes() ? lanes::avx512 : vector_lanes::avx2_lanes() ? lanes::avx2 : lanes::sse2;
    return {widest, vbmi && widest == lanes::avx512};
}
