// The column set of picliner drawn in bands of rows, runs of equal lines cut short once they
// no longer change the frame.
#include "sources/picliner/picliner_columns.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "sources/picliner/picliner_clip.h"
#include "sources/picliner/picliner_composite.h"

#include <algorithm>

namespace {

// Rows a band: the band's frame and photo cache lines stay in the first-level cache while
// every line blends its part of it.
constexpr int32_t band_rows = 16;

// Eight rows of a one-pixel column at a time where the photo's eight pixels are opaque,
// gathered and put back pixel by pixel; returns how many rows it took, changed gets the bits
// that changed.
__attribute__((target("avx2"))) int32_t column_lanes(uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch,
                                                     int32_t rows, uint8_t alpha, uint32_t &changed)
{
    const picliner_opaque_lanes lanes = picliner_opaque_lanes_of(alpha);
    const __m256i eight = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i d_at = _mm256_mullo_epi32(eight, _mm256_set1_epi32(static_cast<int32_t>(d_pitch)));
    const __m256i s_at = _mm256_mullo_epi32(eight, _mm256_set1_epi32(static_cast<int32_t>(s_pitch)));
    int32_t y = 0;
    for (; y + 8 <= rows; y += 8) {
        uint32_t *dy = d + y * d_pitch;
        const uint32_t *sy = s + y * s_pitch;
        const __m256i sv = _mm256_i32gather_epi32(reinterpret_cast<const int *>(sy), s_at, 4);
        if (!picliner_all_opaque8(sv))
            break;
        const __m256i dv = _mm256_i32gather_epi32(reinterpret_cast<const int *>(dy), d_at, 4);
        const __m256i out = picliner_opaque8(lanes, dv, sv);
        changed |= static_cast<uint32_t>(~_mm256_movemask_epi8(_mm256_cmpeq_epi32(out, dv)));
        alignas(32) uint32_t px[8];
        _mm256_store_si256(reinterpret_cast<__m256i *>(px), out);
        for (int32_t k = 0; k < 8; ++k)
            dy[k * d_pitch] = px[k];
    }
    return y;
}

// rows x w pixels of a run, d and s at their first pixel; whether any pixel changed. lanes:
// the built-in table and AVX2, so that one-pixel columns may take column_lanes.
bool blend(uint32_t *d, int64_t d_pitch, const uint32_t *s, int64_t s_pitch, int32_t w, int32_t rows,
           uint8_t alpha, bool lanes)
{
    uint32_t changed = 0;
    if (lanes && w == 1) {
        const int32_t done = column_lanes(d, d_pitch, s, s_pitch, rows, alpha, changed);
        d += done * d_pitch, s += done * s_pitch, rows -= done;
    }
    for (int32_t y = 0; y < rows; ++y, d += d_pitch, s += s_pitch)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t out = picliner_composite(d[x], s[x], alpha);
            changed |= out ^ d[x];
            d[x] = out;
        }
    return changed != 0;
}

bool same_line(const picliner_column_run &a, const picliner_column_run &b)
{
    return a.x == b.x && a.y == b.y && a.h == b.h && a.sx == b.sx && a.sy == b.sy && a.alpha == b.alpha;
}

} // namespace

void picliner_draw_columns(uint32_t *frame, const picture &p, std::span<const picliner_draw> draws,
                           std::span<const uint8_t> hidden, picliner_column_work &work)
{
    const int32_t fw = render_size.width, fh = render_size.height;
    // Every frame column's lines in their order (a line wider than one column gives a line to
    // each), counted, then placed; then equal lines after one another within a column as one.
    std::vector<picliner_column_run> &lines = work.lines, &runs = work.runs;
    lines.clear();
    work.column_start.assign(static_cast<size_t>(fw) + 1, 0);
    for (size_t k = 0; k < draws.size(); ++k) {
        const picliner_draw &d = draws[k];
        blit_rect r{d.x, d.y, d.w, d.h, d.sx, d.sy};
        if (hidden[k] || !picliner_clip(r, p.width, p.height, fw, fh))
            continue;
        for (int32_t c = r.x; c < r.x + r.w; ++c) {
            lines.push_back({c, r.y, 1, r.h, r.sx + c - r.x, r.sy, d.alpha, 1});
            ++work.column_start[static_cast<size_t>(c) + 1];
        }
    }
    for (int32_t c = 0; c < fw; ++c)
        work.column_start[static_cast<size_t>(c) + 1] += work.column_start[static_cast<size_t>(c)];
    runs.resize(lines.size());
    for (const picliner_column_run &line : lines)
        runs[static_cast<size_t>(work.column_start[static_cast<size_t>(line.x)]++)] = line;
    size_t kept = 0;
    for (const picliner_column_run &line : runs) {
        if (kept > 0 && same_line(runs[kept - 1], line))
            ++runs[kept - 1].count;
        else
            runs[kept++] = line;
    }
    runs.resize(kept);
    const auto *photo = reinterpret_cast<const uint32_t *>(p.pixels);
    const bool lanes = vector_lanes::avx2_lanes() && coltab_rows_built_in(128);
    for (int32_t y0 = 0; y0 < fh; y0 += band_rows) {
        const int32_t y1 = std::min(fh, y0 + band_rows);
        for (const picliner_column_run &run : runs) {
            const int32_t lo = std::max(y0, run.y), hi = std::min(y1, run.y + run.h);
            if (lo >= hi)
                continue;
            uint32_t *d = frame + static_cast<int64_t>(lo) * fw + run.x;
            const uint32_t *s = photo + static_cast<int64_t>(run.sy + lo - run.y) * p.width + run.sx;
            for (int32_t n = 0; n < run.count; ++n)
                if (!blend(d, fw, s, p.width, run.w, hi - lo, run.alpha, lanes))
                    break;
        }
    }
}
