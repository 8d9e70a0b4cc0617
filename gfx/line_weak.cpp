// The weak positions of a walk. The fraction of position p is the low 16 bits of
// m0 + p x step, which 16-bit arithmetic keeps exactly: sixteen positions are tested at a time
// in the 16-bit lanes of a vector, each lane stepping by 16 x step, and only the rare weak
// ones are handed on.
#include "gfx/line_weak.h"

#include <immintrin.h>

namespace {

// The fraction plus weak_weight + 1, as 16 bits: below this exactly at the weak positions.
constexpr uint32_t weak_shift = weak_weight + 1;
constexpr uint32_t weak_span = 2 * weak_shift;

int32_t weak_positions_one_by_one(int64_t m0, int64_t step, int32_t d, int32_t *found)
{
    int32_t count = 0;
    for (int32_t p = 0; p <= d; ++p)
        if (static_cast<uint16_t>(m0 + p * step + weak_shift) < weak_span)
            found[count++] = p;
    return count;
}

// The lanes at most last_weak (unsigned): where min(lane, last_weak) is the lane.
__attribute__((target("avx2"))) inline __m256i weak_lanes(__m256i lanes, __m256i last_weak)
{
    return _mm256_cmpeq_epi16(_mm256_min_epu16(lanes, last_weak), lanes);
}

// Writes from + i for each weak lane i to found: the mask has two bits per 16-bit lane, the even
// ones name the lanes.
__attribute__((target("avx2"))) inline void hand_on(int32_t from, __m256i weak, int32_t *found, int32_t &count,
                                                    uint32_t lanes_mask = 0xFFFFFFFFu)
{
    for (auto bits = static_cast<uint32_t>(_mm256_movemask_epi8(weak)) & 0x55555555u & lanes_mask; bits != 0; bits &= bits - 1)
        found[count++] = from + __builtin_ctz(bits) / 2;
}

// Writes from + i for each set bit i of bits to found. About one turn in four has a weak
// position, with no pattern to foretell it: the first is written whether there is one or not
// (counted only when there is), so that only a second one takes a branch.
inline void hand_on_bits(int32_t from, uint32_t bits, int32_t *found, int32_t &count)
{
    found[count] = from + __builtin_ctz(bits | 0x80000000u);
    count += bits != 0 ? 1 : 0;
    for (bits &= bits - 1; bits != 0; bits &= bits - 1)
        found[count++] = from + __builtin_ctz(bits);
}

// Writes the weak positions of 0..d to found (room for d + 33), sixteen lanes at a time;
// returns their number.
__attribute__((target("avx2"))) int32_t weak_positions_avx2(int64_t m0, int64_t step, int32_t d, int32_t *found)
{
    const auto low16 = [](int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); };
    const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m256i shifted = _mm256_add_epi16(_mm256_mullo_epi16(lane, _mm256_set1_epi16(low16(step))),
                                       _mm256_set1_epi16(low16(m0 + weak_shift)));
    const __m256i sixteen_steps = _mm256_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(16 * step)));
    const __m256i last_weak = _mm256_set1_epi16(static_cast<int16_t>(weak_span - 1));
    int32_t p = 0, count = 0;
    // Thirty-two positions a turn, one bit each in order: the bytes of the two masks packed
    // lane by lane, then their 64-bit quarters put back in order.
    for (; p + 31 <= d; p += 32) {
        const __m256i next = _mm256_add_epi16(shifted, sixteen_steps);
        const __m256i packed = _mm256_packs_epi16(weak_lanes(shifted, last_weak), weak_lanes(next, last_weak));
        shifted = _mm256_add_epi16(next, sixteen_steps);
        const auto bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(packed, 0xD8)));
        hand_on_bits(p, bits, found, count);
    }
    for (; p + 15 <= d; p += 16, shifted = _mm256_add_epi16(shifted, sixteen_steps))
        hand_on(p, weak_lanes(shifted, last_weak), found, count);
    if (p <= d) // the last 1..15 positions: the mask bits of their lanes alone
        hand_on(p, weak_lanes(shifted, last_weak), found, count, (1u << (2 * (d - p + 1))) - 1);
    return count;
}

} // namespace

int32_t line_weak_positions(int64_t m0, int64_t step, int32_t d, int32_t *found, line_lanes lanes)
{
    return lanes == line_lanes::sse2 || d < 0 ? weak_positions_one_by_one(m0, step, d, found)
                                              : weak_positions_avx2(m0, step, d, found);
}
