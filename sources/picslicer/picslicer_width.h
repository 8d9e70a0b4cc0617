// picslicer_width.h: the vector width that picslicer's bodies run in. The render reads what
// the processor allows once (picslicer_width_allowed, in picslicer_render.cpp, the one place
// that asks) and hands the choice down as a value; no body asks again.
#pragma once

#include <cstdint>

enum class picslicer_width : uint8_t {
    sse2,   // the baseline: plain loops
    avx2,   // 256-bit AVX2 bodies where a step has them, else the baseline
    avx512, // 512-bit AVX-512 (F, BW) bodies where a step has them, else the narrower ones
};

// The widest that the processor and gfx/vector_lanes.h allow now.
picslicer_width picslicer_width_allowed();
