// The vector widths that picslicer's bodies may run in on this processor, narrowest first,
// for tests that run a step in each, and their names for messages.
#pragma once

#include "sources/picslicer/picslicer_width.h"

#include <vector>

inline std::vector<picslicer_width> picslicer_widths_here()
{
    std::vector<picslicer_width> out{picslicer_width::sse2};
    if (__builtin_cpu_supports("avx2"))
        out.push_back(picslicer_width::avx2);
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
        out.push_back(picslicer_width::avx512);
    return out;
}

inline const char *picslicer_width_name(picslicer_width w)
{
    return w == picslicer_width::avx512 ? "AVX-512 lanes" : w == picslicer_width::avx2 ? "AVX2 lanes" : "SSE2 lanes";
}
