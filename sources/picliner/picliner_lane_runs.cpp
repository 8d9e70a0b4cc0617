// The rows whose last blends read one photo row's pixels: the 256 values' runs over those
// blends, each block's colour bytes looked up in them, and the bytes they leave open run side
// by side, 32 to a register of 16-bit lanes, from the frame's pixels through every blend.
#include "sources/picliner/picliner_lane_runs.h"

// GCC 12 warns of the deliberately undefined vectors inside its own AVX-512 intrinsics.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

#include "sources/picliner/picliner_suffix_lanes.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using namespace picliner_suffix;

constexpr int lanes = 32; // 16-bit lanes a register

// Colour bytes in n registers, each lane a byte of its own.
template <int n>
struct lane_regs {
    __m512i v[n];
};

template <int n>
PICLINER_AVX512 inline bool same_lanes(const lane_regs<n> &a, const lane_regs<n> &b)
{
    __mmask32 differ = 0;
    for (int k = 0; k < n; ++k)
        differ |= _mm512_cmpneq_epi16_mask(a.v[k], b.v[k]);
    return differ == 0;
}

// One opaque blend, count times, into the bytes of r whose photo bytes are s: the multiplies of
// picliner_suffix::blend, lane for lane. A repeat that leaves every byte as it was would leave
// them so again, so the rest is skipped.
template <int n>
PICLINER_AVX512 inline void blend_lanes(lane_regs<n> &r, const __m512i (&s)[n], uint8_t alpha, int32_t count)
{
    const opaque_blend &o = opaque_blends[alpha];
    if (o.row == 0)
        return; // the colour bytes as they are
    if (o.row == 127) {
        for (int k = 0; k < n; ++k)
            r.v[k] = s[k];
        return;
    }
    const __m512i ms = _mm512_set1_epi16(o.of_photo), md = _mm512_set1_epi16(o.of_frame);
    __m512i t[n];
    for (int k = 0; k < n; ++k)
        t[k] = _mm512_mulhi_epu16(s[k], ms);
    for (int32_t c = 0; c < count; ++c) {
        bool still = count > 1;
        for (int k = 0; k < n; ++k) {
            const __m512i next = _mm512_add_epi16(t[k], _mm512_mulhi_epu16(r.v[k], md));
            still = still && _mm512_cmpneq_epi16_mask(next, r.v[k]) == 0;
            r.v[k] = next;
        }
        if (still)
            return;
    }
}

// n registers of bytes (registers first .. first + n - 1 of bytes) run through blends from ..
// m - 1, blend i reading the photo bytes in the same registers of source[source_of[i]]. The
// rounds of cycles are passed over once one leaves every byte as it was: each blend is a fixed
// function of the byte it blends and the blends come round every period, so from there on a
// byte at a blend depends only on the blend's place in the round, and the bytes at the
// cycle's end are those at the blend of the round just run that has the end's place (as in
// picliner_frame_runs.h, which runs blocks of pixels the same way).
template <int n>
PICLINER_AVX512 void run_lanes(uint16_t *bytes, const uint16_t *const *source, int first,
                             std::span<const picliner_row_blend> blends, const uint8_t *source_of, int32_t from,
                             std::span<const picliner_blend_cycle> cycles)
{
    lane_regs<n> r;
    for (int k = 0; k < n; ++k)
        r.v[k] = _mm512_loadu_si512(bytes + (first + k) * lanes);
    __m512i s[picliner_lane_sources][n];
    for (int j = 0; j < picliner_lane_sources; ++j)
        if (source[j])
            for (int k = 0; k < n; ++k)
                s[j][k] = _mm512_loadu_si512(source[j] + (first + k) * lanes);
    const auto blend = [&](lane_regs<n> &state, int32_t i) PICLINER_AVX512 {
        const picliner_row_blend &b = blends[static_cast<size_t>(i)];
        blend_lanes<n>(state, s[source_of[i]], b.alpha, b.count);
    };
    const auto m = static_cast<int32_t>(blends.size());
    int32_t i = from;
    for (const picliner_blend_cycle &cycle : cycles) {
        const int32_t period = cycle.period;
        for (; i < cycle.start; ++i)
            blend(r, i);
        while (i + 2 * period <= cycle.end) {
            const lane_regs<n> round_start = r;
            lane_regs<n> at_end = r;
            const int32_t end_place = i + (cycle.end - i) % period;
            for (const int32_t round_end = i + period; i < round_end; ++i) {
                if (i == end_place)
                    at_end = r;
                blend(r, i);
            }
            if (same_lanes(r, round_start)) {
                r = at_end;
                i = cycle.end;
                break;
            }
        }
    }
    for (; i < m; ++i)
        blend(r, i);
    for (int k = 0; k < n; ++k)
        _mm512_storeu_si512(bytes + (first + k) * lanes, r.v[k]);
}

// run_lanes over every register of bytes, four side by side while four are left: each byte's
// chain of multiplies waits on its last blend, so registers side by side keep the multipliers
// busy between them.
PICLINER_AVX512 void run_all_lanes(uint16_t *bytes, const uint16_t *const *source, int regs,
                                 std::span<const picliner_row_blend> blends, const uint8_t *source_of, int32_t from,
                                 std::span<const picliner_blend_cycle> cycles)
{
    int k = 0;
    for (; k + 4 <= regs; k += 4)
        run_lanes<4>(bytes, source, k, blends, source_of, from, cycles);
    if (regs - k >= 2) {
        run_lanes<2>(bytes, source, k, blends, source_of, from, cycles);
        k += 2;
    }
    if (k < regs)
        run_lanes<1>(bytes, source, k, blends, source_of, from, cycles);
}

// A colour byte the table leaves open: frame column x, its bit shift in the pixel.
struct open_byte {
    int32_t x, shift;
};

PICLINER_AVX512 bool lane_runs16(uint32_t *row, const uint32_t *photo, const picliner_row_blends &rb,
                               std::span<const picliner_blend_cycle> cycles, uint8_t *done, uint32_t opaque_rise)
{
    const std::span<const picliner_row_blend> blends = rb.blends;
    const auto m = static_cast<int32_t>(blends.size());
    if (m == 0 || rb.lo >= rb.hi)
        return false;
    // The last blends that read the same photo pixels: blends tail .. m - 1.
    const int64_t tail_at = blends.back().at;
    int32_t tail = m;
    while (tail > 0 && blends[static_cast<size_t>(tail - 1)].at == tail_at)
        --tail;
    if (m - tail < picliner_lane_tail)
        return false;
    // The photo places the blends read, each blend's among them: the places so far in one
    // register, a blend's looked for in all of them at once (they differ, so at most one is
    // equal), where a walk through them went wrong at the branch of nearly every blend.
    static_assert(picliner_lane_sources == 8, "the places fill one register of eight");
    thread_local std::vector<uint8_t> source_list;
    source_list.resize(static_cast<size_t>(m));
    uint8_t *const source_of = source_list.data();
    int64_t places[picliner_lane_sources];
    int sources = 0;
    __m512i place_lanes = _mm512_setzero_si512();
    __mmask8 used = 0;
    for (int32_t i = 0; i < m; ++i) {
        const picliner_row_blend &b = blends[static_cast<size_t>(i)];
        if (!b.opaque)
            return false;
        const __mmask8 equal = _mm512_mask_cmpeq_epi64_mask(used, place_lanes, _mm512_set1_epi64(b.at));
        int j = __builtin_ctz(static_cast<uint32_t>(equal) | 0x100u);
        if (equal == 0) {
            if (sources == picliner_lane_sources)
                return false;
            j = sources++;
            places[j] = b.at;
            place_lanes = _mm512_mask_set1_epi64(place_lanes, static_cast<__mmask8>(1u << j), b.at);
            used = static_cast<__mmask8>(used | 1u << j);
        }
        source_of[i] = static_cast<uint8_t>(j);
    }

    // The frame's and the photo's pixels of the blocks to draw, asked for while the values run:
    // the frame row was last drawn a whole frame of columns ago.
    for (int32_t bx = rb.lo - rb.lo % 16; bx < rb.hi; bx += 16)
        if (!done || done[bx / 16] == 0) {
            const int32_t x = std::max(bx, rb.lo);
            _mm_prefetch(reinterpret_cast<const char *>(row + x), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char *>(photo + tail_at + x), _MM_HINT_T0);
        }

    // Every value through the tail from 0 and from 255, 64 values a time in four registers: the
    // runs from 0 in the first two, those from 255 in the last two.
    alignas(64) uint16_t values[4 * lanes], runs[4 * lanes], entry[256];
    const uint16_t *value_source[picliner_lane_sources] = {};
    value_source[source_of[m - 1]] = values;
    for (int32_t v0 = 0; v0 < 256; v0 += 2 * lanes) {
        for (int k = 0; k < 2 * lanes; ++k) {
            values[k] = values[2 * lanes + k] = static_cast<uint16_t>(v0 + k);
            runs[k] = 0, runs[2 * lanes + k] = 255;
        }
        run_lanes<4>(runs, value_source, 0, blends, source_of, tail, cycles);
        // Where the runs agree, that is the value's colour whatever lies under the tail; the
        // values whose start counts are marked by 0x100.
        for (int k = 0; k < 2 * lanes; ++k)
            entry[v0 + k] = static_cast<uint16_t>(runs[k] | (runs[k] != runs[2 * lanes + k] ? 0x100 : 0));
    }
    __m512i table[8];
    for (int k = 0; k < 8; ++k)
        table[k] = _mm512_load_si512(entry + lanes * k);

    // Each block's colour bytes looked up, its A byte the frame's plus every blend's rise, at
    // most 255; the bytes left open listed with the frame's byte under them.
    thread_local std::vector<open_byte> open;
    thread_local std::vector<uint16_t> start;
    open.clear(), start.clear();
    const __m512i low_bytes = _mm512_set1_epi32(0x00FF00FF), value_bytes = _mm512_set1_epi16(0x00FF);
    const __m512i start_counts = _mm512_set1_epi16(0x100);
    const __m512i rise = _mm512_set1_epi32(static_cast<int32_t>(opaque_rise));
    for (int32_t bx = rb.lo - rb.lo % 16; bx < rb.hi; bx += 16) {
        if (done && done[bx / 16] != 0)
            continue;
        const int32_t from = std::max(rb.lo - bx, 0), to = std::min(rb.hi - bx, 16);
        const auto on = static_cast<__mmask16>(((1u << to) - 1) & ~((1u << from) - 1));
        const __mmask32 on_lanes = _mm512_movepi16_mask(_mm512_maskz_set1_epi32(on, -1));
        const __m512i d = _mm512_maskz_loadu_epi32(on, row + bx);
        const __m512i sv = _mm512_maskz_loadu_epi32(on, photo + tail_at + bx);
        const __m512i br = look_up(table, _mm512_and_si512(sv, low_bytes));
        const __m512i ga = look_up(table, _mm512_srli_epi16(sv, 8));
        // B and R lanes, and G lanes (the even ones of G, A), whose start counts.
        const __mmask32 open_br = _mm512_test_epi16_mask(br, start_counts) & on_lanes;
        const __mmask32 open_g = _mm512_test_epi16_mask(ga, start_counts) & on_lanes & 0x55555555u;
        const __m512i a = _mm512_min_epu32(_mm512_set1_epi32(255), _mm512_add_epi32(_mm512_srli_epi32(d, 24), rise));
        const __m512i colour = _mm512_or_si512(_mm512_and_si512(br, value_bytes),
                                               _mm512_slli_epi16(_mm512_and_si512(ga, value_bytes), 8));
        if ((open_br | open_g) != 0) {
            alignas(64) uint32_t frame[16];
            _mm512_store_si512(frame, d);
            const auto add = [&](int32_t pixel, int32_t shift) {
                open.push_back({bx + pixel, shift});
                start.push_back(static_cast<uint16_t>(frame[pixel] >> shift & 255));
            };
            for (uint32_t bits = open_br; bits != 0; bits &= bits - 1) {
                const int lane = __builtin_ctz(bits);
                add(lane / 2, lane % 2 == 0 ? 0 : 16);
            }
            for (uint32_t bits = open_g; bits != 0; bits &= bits - 1)
                add(__builtin_ctz(bits) / 2, 8);
        }
        _mm512_mask_storeu_epi32(row + bx, on,
                                 _mm512_or_si512(_mm512_and_si512(colour, _mm512_set1_epi32(0x00FFFFFF)),
                                                 _mm512_slli_epi32(a, 24)));
    }
    if (open.empty())
        return true;

    // The open bytes from the frame's through every blend, each with its own photo bytes. The
    // spare lanes of the last register run 0 over photo bytes 0, which every blend leaves 0.
    const int regs = static_cast<int>((open.size() + lanes - 1) / lanes);
    start.resize(static_cast<size_t>(regs * lanes), 0);
    thread_local std::vector<uint16_t> photo_bytes;
    photo_bytes.assign(static_cast<size_t>(sources * regs * lanes), 0);
    const uint16_t *source[picliner_lane_sources] = {};
    for (int j = 0; j < sources; ++j) {
        uint16_t *bytes = photo_bytes.data() + static_cast<ptrdiff_t>(j) * regs * lanes;
        for (size_t k = 0; k < open.size(); ++k)
            bytes[k] = static_cast<uint16_t>(photo[places[j] + open[k].x] >> open[k].shift & 255);
        source[j] = bytes;
    }
    run_all_lanes(start.data(), source, regs, blends, source_of, 0, cycles);
    for (size_t k = 0; k < open.size(); ++k) {
        uint32_t &pixel = row[open[k].x];
        pixel = (pixel & ~(255u << open[k].shift)) | static_cast<uint32_t>(start[k]) << open[k].shift;
    }
    return true;
}

} // namespace

bool picliner_lane_runs_row_avx512(uint32_t *row, const uint32_t *photo, const picliner_row_blends &row_blends,
                            std::span<const picliner_blend_cycle> cycles, uint8_t *done, uint32_t opaque_rise)
{
    return lane_runs16(row, photo, row_blends, cycles, done, opaque_rise);
}
