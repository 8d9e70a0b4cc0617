// lanes_scope.h: tests that run a loop's every vector body, one width after another.
#pragma once

#include "gfx/vector_lanes.h"

namespace test_lanes {

// Every vector body, the narrowest first.
constexpr vector_lanes::lanes all[] = {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2,
                                       vector_lanes::lanes::avx512};

// Allows the widest bodies again when it goes out of scope.
struct widest_restored {
    widest_restored() = default;
    widest_restored(const widest_restored &) = delete;
    widest_restored &operator=(const widest_restored &) = delete;
    ~widest_restored() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
};

inline const char *name(vector_lanes::lanes l)
{
    switch (l) {
    case vector_lanes::lanes::sse2: return "sse2";
    case vector_lanes::lanes::avx2: return "avx2";
    case vector_lanes::lanes::avx512: return "avx512";
    }
    return "?";
}

} // namespace test_lanes
