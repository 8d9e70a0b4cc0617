// vector_lanes.h: which vector bodies the pixel loops and kernels may run. By default the
// widest the processor has; tests narrow the choice to run the narrower bodies too.
#pragma once

namespace vector_lanes {

enum class lanes { sse2, avx2, avx512 };
void set_widest_lanes(lanes most);

// AVX2 bodies allowed and supported.
bool avx2_lanes();
// AVX-512 (F, BW, VL) bodies allowed and supported.
bool avx512_lanes();

} // namespace vector_lanes
