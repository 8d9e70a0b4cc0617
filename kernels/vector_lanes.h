// vector_lanes.h (internal to kernels/): which vector bodies the kernels may run. By default
// the widest the processor has; tests narrow the choice to run the narrower bodies too.
#pragma once

namespace kernel_detail
{

enum class lanes { sse2, avx2, avx512 };
void set_widest_lanes(lanes most);

// AVX2 bodies allowed and supported.
bool avx2_lanes();
// AVX-512 (F, BW, VL) bodies allowed and supported.
bool avx512_lanes();

} // namespace kernel_detail
