#include "kernels/rotate_scale.h"

#include "gfx/picture.h"
#include "gfx/vector_lanes.h"
#include "kernels/lanes.h"

#include <immintrin.h>

#include <cmath>
#include <cstdlib>

namespace {

// One wrap into 0 .. period - 1.
inline int32_t wrap_once(int32_t v, int32_t period)
{
    if (v < 0)
        return v + period;
    return v >= period ? v - period : v;
}

// True modulo into 0 .. period - 1.
inline int32_t wrap_any(int64_t v, int64_t period)
{
    int64_t r = v % period;
    return static_cast<int32_t>(r < 0 ? r + period : r);
}

// The walk along a row: texel (u >> 16, v >> 16) of the picture, then u += A and v += B,
// each wrapped once into its period. Every pixel x of a row that starts at (u, v) thus takes
// u + x A and v + x B, each modulo its period, which the vector body works out for eight
// pixels at once: its lanes start one step apart and move on by eight steps at a time, eight
// steps modulo the period, wrapped once.
struct row_walk {
    const uint32_t *texels;
    int32_t pw;
    int32_t A, B;   // the steps
    int32_t up, vp; // the periods, pw and ph x 65536
};

// Pixels from x on, one at a time; u and v are those of pixel x.
void walk_rest(uint32_t *out, int32_t x, int32_t n, const row_walk &r, int32_t u, int32_t v)
{
    for (; x < n; ++x) {
        out[x] = r.texels[(v >> 16) * r.pw + (u >> 16)];
        v = wrap_once(v + r.B, r.vp);
        u = wrap_once(u + r.A, r.up);
    }
}

// The first eight pixels' coordinates from (u, v), one step apart.
void lane_starts(const row_walk &r, int32_t u, int32_t v, int32_t (&us)[8], int32_t (&vs)[8])
{
    for (int i = 0; i < 8; ++i) {
        us[i] = u;
        vs[i] = v;
        u = wrap_once(u + r.A, r.up);
        v = wrap_once(v + r.B, r.vp);
    }
}

// Eight pixels a step while eight remain; returns how many it drew, and u, v of the next.
__attribute__((target("avx2"))) int32_t walk8(uint32_t *out, int32_t n, const row_walk &r, int32_t &u, int32_t &v)
{
    if (n < 8)
        return 0;
    int32_t us[8], vs[8];
    lane_starts(r, u, v, us, vs);
    __m256i lu = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(us));
    __m256i lv = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(vs));
    const __m256i up = _mm256_set1_epi32(r.up), vp = _mm256_set1_epi32(r.vp);
    const __m256i up_last = _mm256_set1_epi32(r.up - 1), vp_last = _mm256_set1_epi32(r.vp - 1);
    const __m256i su = _mm256_set1_epi32(wrap_any(int64_t{r.A} * 8, r.up));
    const __m256i sv = _mm256_set1_epi32(wrap_any(int64_t{r.B} * 8, r.vp));
    const __m256i pw = _mm256_set1_epi32(r.pw);
    const auto *base = reinterpret_cast<const int *>(r.texels);
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(lv, 16), pw), _mm256_srli_epi32(lu, 16));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + x), _mm256_i32gather_epi32(base, at, 4));
        lu = _mm256_add_epi32(lu, su);
        lu = _mm256_sub_epi32(lu, _mm256_and_si256(_mm256_cmpgt_epi32(lu, up_last), up));
        lv = _mm256_add_epi32(lv, sv);
        lv = _mm256_sub_epi32(lv, _mm256_and_si256(_mm256_cmpgt_epi32(lv, vp_last), vp));
    }
    u = _mm256_cvtsi256_si32(lu);
    v = _mm256_cvtsi256_si32(lv);
    return x;
}

} // namespace

void rotate_scale_blit(uint32_t *dst, const picture *pic, int32_t cx, int32_t cy, float angle, float scale)
{
    const int32_t pw = pic->width, ph = pic->height;
    if (!pic->pixels || pw < 1 || ph < 1 || pw >= 16384 || ph >= 16384)
        return;
    const int32_t A = static_cast<int32_t>(std::sin(angle) * 65536.0f * scale);
    const int32_t B = static_cast<int32_t>(std::cos(angle) * 65536.0f * scale);
    const double a2 = static_cast<double>(angle) + 1.5707963265;
    const int32_t C = static_cast<int32_t>(std::sin(a2) * 65536.0 * scale);
    const int32_t D = static_cast<int32_t>(std::cos(a2) * 65536.0 * scale);
    const int32_t up = pw * 65536, vp = ph * 65536;
    // One wrap per step must suffice, or coordinates would leave the picture.
    if (std::abs(A) >= up || std::abs(C) >= up || std::abs(B) >= vp || std::abs(D) >= vp)
        return;

    const int64_t u0 = static_cast<int64_t>(pw & ~1) * 32768 - static_cast<int64_t>(cx) * A - static_cast<int64_t>(cx) * C;
    const int64_t v0 = static_cast<int64_t>(ph & ~1) * 32768 - static_cast<int64_t>(cy) * B - static_cast<int64_t>(cy) * D;
    int32_t u_row = wrap_any(u0, up), v_row = wrap_any(v0, vp);

    const row_walk walk{reinterpret_cast<const uint32_t *>(pic->pixels), pw, A, B, up, vp};
    const bool avx2 = kernel_widest_lanes().widest >= vector_lanes::lanes::avx2;
    const int w = render_size.width, h = render_size.height;
    for (int y = 0; y < h; ++y) {
        int32_t u = u_row, v = v_row;
        uint32_t *out = dst + static_cast<size_t>(y) * w;
        const int32_t x = avx2 ? walk8(out, w, walk, u, v) : 0;
        walk_rest(out, x, w, walk, u, v);
        v_row = wrap_once(v_row + D, vp);
        u_row = wrap_once(u_row + C, up);
    }
}
