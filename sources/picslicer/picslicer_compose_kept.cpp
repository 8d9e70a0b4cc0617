// The bytes that a set of blend rows leaves as they are (picslicer_compose_kept.h).
//
// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics; the
// header is taken here first, so that the warnings stay off wherever its functions are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include "sources/picslicer/picslicer_compose_kept.h"

#include "sources/picslicer/picslicer_lanes.h"

#include <algorithm>

namespace {

// kept[v] for v = 0 .. 255: whether every row leaves the byte v of the source byte s as it
// is, f_h(v) = floor(h s / 127) + floor((127 - h) v / 127) = v.
void kept_plain(std::span<const uint8_t> rows, uint32_t s, bool *kept)
{
    for (uint32_t v = 0; v < 256; ++v)
        kept[v] = std::all_of(rows.begin(), rows.end(), [&](uint32_t h) { return builtin_blend_byte(h, s, v) == v; });
}

// The same in 16-bit lanes, 32 bytes v a vector: floor((127 - h) v / 127) as the high half of
// v times builtin_blend_multiplier(127 - h) (0 for row 127).
PICSLICER_AVX512 void kept_avx512(std::span<const uint8_t> rows, uint32_t s, bool *kept)
{
    __mmask32 all[8];
    __m512i v[8];
    for (uint32_t k = 0; k < 8; ++k) {
        all[k] = ~__mmask32{0};
        alignas(64) uint16_t bytes[32];
        for (uint16_t i = 0; i < 32; ++i)
            bytes[i] = static_cast<uint16_t>(k * 32 + i);
        v[k] = _mm512_load_si512(bytes);
    }
    for (const uint32_t h : rows) {
        const __m512i add = _mm512_set1_epi16(static_cast<int16_t>(builtin_blend_term(h, s))),
                      m = _mm512_set1_epi16(static_cast<int16_t>(builtin_blend_multiplier(127 - h)));
        for (uint32_t k = 0; k < 8; ++k)
            all[k] &= _mm512_cmpeq_epi16_mask(_mm512_add_epi16(add, _mm512_mulhi_epu16(v[k], m)), v[k]);
    }
    for (uint32_t k = 0; k < 8; ++k)
        for (uint32_t i = 0; i < 32; ++i)
            kept[k * 32 + i] = (all[k] >> i) & 1;
}

} // namespace

picslicer_kept_bytes::picslicer_kept_bytes(std::span<const uint8_t> rows, picslicer_width lanes)
    : made_for_(rows.begin(), rows.end()), lanes_(lanes)
{
    std::array<bool, 128> seen{};
    for (const uint8_t h : rows)
        if (h != 0 && h < 128 && !seen[h]) {
            seen[h] = true;
            rows_.push_back(h);
        }
}

bool picslicer_kept_bytes::made_for(std::span<const uint8_t> rows, picslicer_width lanes) const
{
    return lanes == lanes_ && std::equal(made_for_.begin(), made_for_.end(), rows.begin(), rows.end());
}

void picslicer_kept_bytes::find(uint32_t s)
{
    bool kept[256];
    if (lanes_ == picslicer_width::avx512)
        kept_avx512(rows_, s, kept);
    else
        kept_plain(rows_, s, kept);
    int16_t *last = last_kept_.data() + s * 256;
    for (int32_t v = 255; v >= 0; --v)
        last[v] = static_cast<int16_t>(!kept[v] ? v - 1 : v == 255 || !kept[v + 1] ? v : last[v + 1]);
    found_[s] = true;
}

const int16_t *picslicer_kept_bytes::every_last_kept()
{
    if (!all_found_) {
        for (uint32_t s = 0; s < 256; ++s)
            if (!found_[s])
                find(s);
        all_found_ = true;
    }
    return last_kept_.data();
}
