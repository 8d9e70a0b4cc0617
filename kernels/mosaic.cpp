// Mosaics.
#include "kernels/mosaic.h"

#include "gfx/picture.h"
#include "kernels/channel_frames.h"

#include <algorithm>
#include <cstddef>

#include <emmintrin.h>

mosaic_weights mosaic_weight_tables;

void mosaic_weight_tables_init()
{
    // Single-precision products, all exact, truncated toward zero.
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 16; ++k) {
            float fi = static_cast<float>(i), fk = static_cast<float>(k);
            float down = 1.0f - fi / 16.0f, across = 1.0f - fk / 16.0f;
            mosaic_weight_tables.tl[i * 16 + k] = static_cast<uint8_t>((255.0f * down) * across);
            mosaic_weight_tables.tr[i * 16 + k] = static_cast<uint8_t>((15.9375f * down) * fk);
            mosaic_weight_tables.bl[i * 16 + k] = static_cast<uint8_t>(across * (15.9375f * fi));
            mosaic_weight_tables.br[i * 16 + k] = static_cast<uint8_t>(fk * (0.99609375f * fi));
        }
}

void mosaic_repeat(uint32_t **frame_ref, int type, int n)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (n < 1 || type < 0 || type > 2)
        return;
    uint32_t *f = *frame_ref;
    const int step_x = type == 2 ? 1 : n;
    const int step_y = type == 1 ? 1 : n;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t *from = f + static_cast<size_t>(y - y % step_y) * w;
        uint32_t *row = f + static_cast<size_t>(y) * w;
        // Run by run: the run's first pixel is read before any pixel of the run is written.
        for (int32_t x0 = 0; x0 < w; x0 += step_x) {
            const uint32_t v = from[x0];
            const int32_t end = std::min(w, x0 + step_x);
            for (int32_t x = x0; x < end; ++x)
                row[x] = v;
        }
    }
}

namespace {

void mosaic_plain(uint32_t *f, int s)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    for (int32_t y0 = 0; y0 + s <= h; y0 += s)
        for (int32_t x0 = 0; x0 + s <= w; x0 += s) {
            const uint32_t v = f[static_cast<size_t>(y0) * w + x0];
            for (int r = 0; r < s; ++r) {
                uint32_t *row = f + static_cast<size_t>(y0 + r) * w + x0;
                for (int c = 0; c < s; ++c)
                    row[c] = v;
            }
        }
}

// Weights of every position of an s x s cell, as 16-bit pairs (TL, TR) and (BL, BR)
// repeated over the four bytes, ready for multiply-and-add of interleaved corner bytes.
struct cell_weights {
    __m128i top[256], bottom[256];
    explicit cell_weights(int s)
    {
        const mosaic_weights &t = mosaic_weight_tables;
        const int step = 16 / s; // 8x8 cells use the even positions of the 16x16 table
        for (int r = 0; r < s; ++r)
            for (int c = 0; c < s; ++c) {
                const int at = (r * step) * 16 + c * step;
                top[r * s + c] = _mm_set1_epi32(t.tr[at] << 16 | t.tl[at]);
                bottom[r * s + c] = _mm_set1_epi32(t.br[at] << 16 | t.bl[at]);
            }
    }
};

// Fills one s x s cell of dst from four corner colours: each of B, G and R becomes
// (TL w_TL + TR w_TR + BL w_BL + BR w_BR) >> 8; the alpha bytes are left as they were.
void fill_cell(uint32_t *dst, int32_t w, int s, const cell_weights &cw, uint32_t tl, uint32_t tr, uint32_t bl,
               uint32_t br)
{
    const __m128i zero = _mm_setzero_si128();
    // 16-bit lanes TL.B, TR.B, TL.G, TR.G, TL.R, TR.R, TL.A, TR.A (and the same below).
    const __m128i top =
        _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(tl)), _mm_cvtsi32_si128(static_cast<int>(tr))), zero);
    const __m128i bottom =
        _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bl)), _mm_cvtsi32_si128(static_cast<int>(br))), zero);
    for (int r = 0; r < s; ++r) {
        uint32_t *row = dst + static_cast<size_t>(r) * w;
        for (int c = 0; c < s; ++c) {
            const int at = r * s + c;
            __m128i sum = _mm_add_epi32(_mm_madd_epi16(top, cw.top[at]), _mm_madd_epi16(bottom, cw.bottom[at]));
            sum = _mm_srli_epi32(sum, 8); // every sum is below 65536: the bytes fit
            const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(sum, sum), zero);
            const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
            row[c] = (row[c] & 0xFF000000u) | (v & 0x00FFFFFFu);
        }
    }
}

// Copies the pixels that lie outside whole cells (right band and bottom band).
void copy_partial_cells(const uint32_t *src, uint32_t *dst, int s)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const int32_t cw = w - w % s, ch = h - h % s;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = y < ch ? cw : 0; x < w; ++x)
            dst[static_cast<size_t>(y) * w + x] = src[static_cast<size_t>(y) * w + x];
}

void mosaic_bilinear(uint32_t **frame_ref, uint32_t **work_ref, int s)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    if (w > 0 && h > 0) {
        // Last pixel of the buffer (the spare row's): stands in for the sample past it.
        const size_t last = static_cast<size_t>(w) * (h + 1) - 1;
        auto sample = [&](int32_t x, int32_t y) {
            size_t at = static_cast<size_t>(y) * w + x;
            return src[at > last ? last : at];
        };
        const cell_weights cw(s);
        for (int32_t y0 = 0; y0 + s <= h; y0 += s)
            for (int32_t x0 = 0; x0 + s <= w; x0 += s)
                fill_cell(dst + static_cast<size_t>(y0) * w + x0, w, s, cw, sample(x0, y0), sample(x0 + s, y0),
                          sample(x0, y0 + s), sample(x0 + s, y0 + s));
        copy_partial_cells(src, dst, s);
    }
    kernel_exchange_frames(frame_ref, work_ref);
}

// Floor mean of B, G and R over a q x q block.
uint32_t block_mean(const uint32_t *p, int32_t w, int q)
{
    uint32_t sum[3] = {0, 0, 0};
    for (int r = 0; r < q; ++r)
        for (int c = 0; c < q; ++c) {
            uint32_t v = p[static_cast<size_t>(r) * w + c];
            sum[0] += v & 0xFF;
            sum[1] += v >> 8 & 0xFF;
            sum[2] += v >> 16 & 0xFF;
        }
    const uint32_t n = static_cast<uint32_t>(q * q);
    return sum[0] / n | (sum[1] / n) << 8 | (sum[2] / n) << 16;
}

void mosaic_bilinear_avg(uint32_t **frame_ref, uint32_t **work_ref, int s)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    const uint32_t *src = *frame_ref;
    uint32_t *dst = *work_ref;
    const int q = s / 2;
    if (w > 0 && h > 0) {
        const cell_weights cw(s);
        for (int32_t y0 = 0; y0 + s <= h; y0 += s)
            for (int32_t x0 = 0; x0 + s <= w; x0 += s) {
                const uint32_t *cell = src + static_cast<size_t>(y0) * w + x0;
                const uint32_t *lower = cell + static_cast<size_t>(q) * w;
                fill_cell(dst + static_cast<size_t>(y0) * w + x0, w, s, cw, block_mean(cell, w, q),
                          block_mean(cell + q, w, q), block_mean(lower, w, q), block_mean(lower + q, w, q));
            }
        copy_partial_cells(src, dst, s);
    }
    kernel_exchange_frames(frame_ref, work_ref);
}

} // namespace

void mosaic8_plain(uint32_t **frame_ref) { mosaic_plain(*frame_ref, 8); }
void mosaic16_plain(uint32_t **frame_ref) { mosaic_plain(*frame_ref, 16); }
void mosaic8_bilinear(uint32_t **frame_ref, uint32_t **work_ref) { mosaic_bilinear(frame_ref, work_ref, 8); }
void mosaic16_bilinear(uint32_t **frame_ref, uint32_t **work_ref) { mosaic_bilinear(frame_ref, work_ref, 16); }
void mosaic8_bilinear_avg(uint32_t **frame_ref, uint32_t **work_ref) { mosaic_bilinear_avg(frame_ref, work_ref, 8); }
void mosaic16_bilinear_avg(uint32_t **frame_ref, uint32_t **work_ref) { mosaic_bilinear_avg(frame_ref, work_ref, 16); }
