// The weak positions of a walk. The fraction of position p is the low 16 bits of
// m0 + p x step, which 16-bit arithmetic keeps exactly: sixteen positions are tested at a time
// in the 16-bit lanes of a vector, each lane stepping by 16 x step, and only the rare weak
// ones are handed on.
#include "gfx/line_weak.h"

#include "gfx/vector_lanes.h"

#include <immintrin.h>

namespace {

// The fraction plus weak_weight + 1, as 16 bits: below this exactly at the weak positions.
constexpr uint32_t weak_shift = weak_weight + 1;
constexpr uint32_t weak_span = 2 * weak_shift;

void weak_positions_one_by_one(int64_t m0, int64_t step, int32_t from, int32_t d, std::vector<int32_t> &out)
{
    for (int32_t p = from; p <= d; ++p)
        if (static_cast<uint16_t>(m0 + p * step + weak_shift) < weak_span)
            out.push_back(p);
}

__attribute__((target("avx2"))) int32_t weak_positions_sixteens(int64_t m0, int64_t step, int32_t d,
                                                                std::vector<int32_t> &out)
{
    const auto lane_value = [&](int i) { return static_cast<int16_t>(static_cast<uint16_t>(m0 + i * step + weak_shift)); };
    __m256i shifted = _mm256_setr_epi16(lane_value(0), lane_value(1), lane_value(2), lane_value(3), lane_value(4),
                                        lane_value(5), lane_value(6), lane_value(7), lane_value(8), lane_value(9),
                                        lane_value(10), lane_value(11), lane_value(12), lane_value(13), lane_value(14),
                                        lane_value(15));
    const __m256i sixteen_steps = _mm256_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(16 * step)));
    const __m256i last_weak = _mm256_set1_epi16(static_cast<int16_t>(weak_span - 1));
    int32_t p = 0;
    for (; p + 15 <= d; p += 16, shifted = _mm256_add_epi16(shifted, sixteen_steps)) {
        // Unsigned lane <= weak_span - 1 where min(lane, weak_span - 1) is the lane.
        const __m256i weak = _mm256_cmpeq_epi16(_mm256_min_epu16(shifted, last_weak), shifted);
        // Two mask bits per 16-bit lane: the even ones name the lanes.
        auto bits = static_cast<uint32_t>(_mm256_movemask_epi8(weak)) & 0x55555555u;
        for (; bits != 0; bits &= bits - 1)
            out.push_back(p + __builtin_ctz(bits) / 2);
    }
    return p;
}

} // namespace

void line_weak_positions(int64_t m0, int64_t step, int32_t d, std::vector<int32_t> &out)
{
    const int32_t rest = vector_lanes::avx2_lanes() ? weak_positions_sixteens(m0, step, d, out) : 0;
    weak_positions_one_by_one(m0, step, rest, d, out);
}
