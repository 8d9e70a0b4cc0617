// The widest vector bodies the processor and vector_lanes allow the r3d loops.
#include "r3d/lanes.h"

vector_lanes::lanes r3d_widest_lanes()
{
    using vector_lanes::lanes;
    return vector_lanes::avx512_lanes() ? lanes::avx512 : vector_lanes::avx2_lanes() ? lanes::avx2 : lanes::sse2;
}
