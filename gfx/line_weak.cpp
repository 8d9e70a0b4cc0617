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

// The lanes at most last_weak (unsigned): where min(lane, last_weak) is the lane.
__attribute__((target("avx2"))) inline __m256i weak_lanes(__m256i lanes, __m256i last_weak)
{
    return _mm256_cmpeq_epi16(_mm256_min_epu16(lanes, last_weak), lanes);
}

// Appends from + i for each weak lane i: the mask has two bits per 16-bit lane, the even ones
// name the lanes.
__attribute__((target("avx2"))) inline void hand_on(int32_t from, __m256i weak, std::vector<int32_t> &out,
                                                    uint32_t lanes_mask = 0xFFFFFFFFu)
{
    for (auto bits = static_cast<uint32_t>(_mm256_movemask_epi8(weak)) & 0x55555555u & lanes_mask; bits != 0; bits &= bits - 1)
        out.push_back(from + __builtin_ctz(bits) / 2);
}

// The weak positions of 0..d, sixteen lanes at a time; returns d + 1, the first position not
// looked at.
__attribute__((target("avx2"))) int32_t weak_positions_sixteens(int64_t m0, int64_t step, int32_t d,
                                                                std::vector<int32_t> &out)
{
    const auto low16 = [](int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); };
    const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m256i shifted = _mm256_add_epi16(_mm256_mullo_epi16(lane, _mm256_set1_epi16(low16(step))),
                                       _mm256_set1_epi16(low16(m0 + weak_shift)));
    const __m256i sixteen_steps = _mm256_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(16 * step)));
    const __m256i last_weak = _mm256_set1_epi16(static_cast<int16_t>(weak_span - 1));
    int32_t p = 0;
    // Thirty-two positions a turn, told apart only when one of them is weak.
    for (; p + 31 <= d; p += 32) {
        const __m256i next = _mm256_add_epi16(shifted, sixteen_steps);
        const __m256i weak_first = weak_lanes(shifted, last_weak), weak_next = weak_lanes(next, last_weak);
        shifted = _mm256_add_epi16(next, sixteen_steps);
        if (_mm256_testz_si256(_mm256_or_si256(weak_first, weak_next), _mm256_or_si256(weak_first, weak_next)))
            continue;
        hand_on(p, weak_first, out);
        hand_on(p + 16, weak_next, out);
    }
    for (; p + 15 <= d; p += 16, shifted = _mm256_add_epi16(shifted, sixteen_steps))
        hand_on(p, weak_lanes(shifted, last_weak), out);
    if (p <= d) // the last 1..15 positions: the mask bits of their lanes alone
        hand_on(p, weak_lanes(shifted, last_weak), out, (1u << (2 * (d - p + 1))) - 1);
    return d + 1;
}

} // namespace

void line_weak_positions(int64_t m0, int64_t step, int32_t d, std::vector<int32_t> &out)
{
    const int32_t rest = vector_lanes::avx2_lanes() ? weak_positions_sixteens(m0, step, d, out) : 0;
    weak_positions_one_by_one(m0, step, rest, d, out);
}
