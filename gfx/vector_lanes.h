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

// loop(args...) compiled for AVX2, for run_vectorised.
template <auto loop, typename... Args>
__attribute__((target("avx2"))) void run_avx2(Args... args)
{
    loop(args...);
}

// Runs loop(args...) as compiled for AVX2 where avx2_lanes() allows, else as compiled for the
// baseline. loop is an always_inline function of plain integer loops, one source that the
// compiler vectorises for each, so both give the same results:
//
//     [[gnu::always_inline]] inline void halve(uint8_t *p, size_t n) { for (...) p[i] >>= 1; }
//     vector_lanes::run_vectorised<halve>(row, n);
template <auto loop, typename... Args>
void run_vectorised(Args... args)
{
    if (avx2_lanes())
        run_avx2<loop>(args...);
    else
        loop(args...);
}

} // namespace vector_lanes
