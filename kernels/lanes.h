// lanes.h: the widest vector bodies the processor and vector_lanes allow the kernels: the
// kernels' one reading of the vector width, which each kernel makes once a call and hands to
// its loops.
#pragma once

#include "gfx/vector_lanes.h"

struct kernel_lanes {
    vector_lanes::lanes widest;
    bool vbmi; // AVX-512 VBMI as well (byte permutes across 64 lanes), only with widest avx512
};

kernel_lanes kernel_widest_lanes();
