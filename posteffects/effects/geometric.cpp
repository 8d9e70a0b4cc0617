// LENS/TWIRL, FLIP, MIRROR, MIRROR SMOOTH, ZOOM2X and ZOOM.
#include "posteffects/effects/geometric.h"

#include "core/input.h"
#include "gfx/pixelops.h"
#include "gfx/tables.h"
#include "kernels/channel_frames.h"
#include "kernels/median_sort.h"
#include "posteffects/effect_support.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t square = pfx_lens_size; // the LENS/TWIRL square's side
constexpr int32_t square_pixels = square * square;
constexpr int32_t seam = 256;             // MIRROR SMOOTH's band
constexpr int32_t lanczos_min_width = 12; // zoom_crop_lanczos leaves narrower frames alone

// One of the two parts of FLIP, MIRROR or MIRROR SMOOTH: its on byte, its fade mode and
// its work on the frame.
struct part {
    uint8_t on;
    uint8_t fade_mode;
    void (*run)(uint32_t *frame);
};

// Each part that is on, in order. A combo fade gives a part a fade mode: the part's result
// is then cross-faded toward the frame it received, by combo_fade_level (mode 1) or
// 255 - combo_fade_level (mode 2).
void run_parts(module_msg *msg, const part &first, const part &second)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int32_t level = pfx_msg_state(msg)->combo_fade_level;
    if (!frame)
        return;
    for (const part *p : {&first, &second}) {
        if (!p->on)
            continue;
        const uint32_t *before = pfx_fade_keep(frame, p->fade_mode, pfx_scratch_frame(pfx_msg_channel(msg)));
        p->run(frame);
        pfx_fade_blend(frame, before, p->fade_mode, level);
    }
}

uint32_t *row_of(uint32_t *frame, int32_t y) { return frame + static_cast<size_t>(y) * render_size.width; }

void flip_rows(uint32_t *frame)
{
    for (int32_t y = 0; y < render_size.height; ++y)
        std::reverse(row_of(frame, y), row_of(frame, y) + render_size.width);
}

void flip_columns(uint32_t *frame)
{
    const int32_t w = render_size.width, h = render_size.height;
    for (int32_t y = 0; y < h / 2; ++y)
        std::swap_ranges(row_of(frame, y), row_of(frame, y) + w, row_of(frame, h - 1 - y));
}

// The right half shows the left half mirrored (an odd middle column keeps its pixel).
void mirror_rows(uint32_t *frame)
{
    const int32_t w = render_size.width;
    for (int32_t y = 0; y < render_size.height; ++y) {
        uint32_t *row = row_of(frame, y);
        std::reverse_copy(row, row + w / 2, row + w - w / 2);
    }
}

// The lower half shows the upper half mirrored.
void mirror_columns(uint32_t *frame)
{
    const int32_t w = render_size.width, h = render_size.height;
    for (int32_t y = 0; y < h / 2; ++y)
        std::memcpy(row_of(frame, h - 1 - y), row_of(frame, y), static_cast<size_t>(w) * 4);
}

// B, G and R of a at band position k blended with b through the blend table: weight
// 127 - k/2 for a, k/2 for b; a's alpha stays.
struct seam_blend {
    const uint8_t *ta, *tb;
    explicit seam_blend(int k) : ta(coltab[127 - k / 2]), tb(coltab[k / 2]) {}
    uint32_t operator()(uint32_t a, uint32_t b) const
    {
        uint32_t out = a & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t v = ta[(a >> shift) & 255] + tb[(b >> shift) & 255];
            out |= (v & 255) << shift;
        }
        return out;
    }
};

// Left to right over the band in the middle of every row, each pixel blends with its
// mirror (in place: the right half of the band reads pixels already blended); then the
// right margin mirrors the left one. A frame narrower than the band uses the band's part
// that lies in it.
void mirror_rows_smooth(uint32_t *frame)
{
    const int32_t w = render_size.width, h = render_size.height;
    const int32_t m = (w - seam) / 2;
    const int32_t k_first = std::max(0, -m), k_end = std::min(seam, w - m);
    for (int32_t y = 0; y < h; ++y) {
        uint32_t *row = row_of(frame, y);
        for (int32_t k = k_first; k < k_end; ++k) {
            const int32_t a = m + k;
            row[a] = seam_blend(k)(row[a], row[w - 1 - a]);
        }
        for (int32_t x = 0; x < m; ++x)
            row[w - 1 - x] = row[x];
    }
}

// The bottom margin mirrors the top one; then, top to bottom over the band in the middle,
// each row blends with its mirror row, which then takes the blended row.
void mirror_columns_smooth(uint32_t *frame)
{
    const int32_t w = render_size.width, h = render_size.height;
    const int32_t n = (h - seam) / 2;
    const size_t row_bytes = static_cast<size_t>(w) * 4;
    for (int32_t y = 0; y < n; ++y)
        std::memcpy(row_of(frame, h - 1 - y), row_of(frame, y), row_bytes);
    const int32_t k_first = std::max(0, -n), k_end = std::min(seam, h - n);
    for (int32_t k = k_first; k < k_end; ++k) {
        uint32_t *a = row_of(frame, n + k), *b = row_of(frame, h - 1 - n - k);
        const seam_blend blend(k);
        for (int32_t x = 0; x < w; ++x)
            a[x] = blend(a[x], b[x]);
        if (b != a)
            std::memcpy(b, a, row_bytes);
    }
}

// The channel's map for the current mode and module-wide level, rebuilt when the level
// differs from the one it was built for.
const int32_t *lens_twirl_map(int channel, uint8_t twirl_mode)
{
    int32_t *map = twirl_mode ? pfx_twirl_maps[channel] : pfx_lens_maps[channel];
    int32_t &built = twirl_mode ? pfx_twirl_map_levels[channel] : pfx_lens_map_levels[channel];
    const int32_t level = twirl_mode ? twirl_level : lens_level;
    if (map && built != level) {
        if (twirl_mode)
            pfx_twirl_map_build(map, level);
        else
            pfx_lens_map_build(map, level);
        built = level;
    }
    return map;
}

int32_t clamped(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }

} // namespace

// The square around the mouse goes into the work frame (zero where it leaves the frame),
// and every pixel of the square that lies in the frame takes the square's cell its map
// names. The work frame must hold the 440 x 440 square; smaller frames are left alone.
void pfx_apply_lens_twirl(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    const pfx_state *s = pfx_msg_state(msg);
    if (!frame)
        return;
    const int32_t *map = lens_twirl_map(c, s->twirl_mode);
    uint32_t *held = *pfx_work_frame_ref(c);
    const int32_t w = render_size.width, h = render_size.height;
    if (!map || !held || int64_t{w} * (h + 1) < square_pixels)
        return;
    const input_block &input = input_current();
    const int64_t x0 = int64_t{input.mouse_x} - square / 2, y0 = int64_t{input.mouse_y} - square / 2;
    const int32_t left = static_cast<int32_t>(std::max<int64_t>(x0, 0));
    const int32_t right = static_cast<int32_t>(std::min<int64_t>(x0 + square, w));
    const int32_t top = static_cast<int32_t>(std::max<int64_t>(y0, 0));
    const int32_t bottom = static_cast<int32_t>(std::min<int64_t>(y0 + square, h));
    if (left >= right || top >= bottom)
        return;
    const int32_t sx = static_cast<int32_t>(left - x0), sy = static_cast<int32_t>(top - y0);
    const size_t span = static_cast<size_t>(right - left);
    std::memset(held, 0, static_cast<size_t>(square_pixels) * 4);
    for (int32_t y = top; y < bottom; ++y)
        std::memcpy(held + static_cast<size_t>(y - top + sy) * square + sx, row_of(frame, y) + left, span * 4);
    for (int32_t y = top; y < bottom; ++y) {
        const int32_t *cells = map + static_cast<size_t>(y - top + sy) * square + sx;
        uint32_t *row = row_of(frame, y) + left;
        for (size_t x = 0; x < span; ++x)
            row[x] = held[cells[x]];
    }
}

void pfx_apply_flip(module_msg *msg)
{
    const pfx_state *s = pfx_msg_state(msg);
    run_parts(msg, {s->flip_hor, s->flip_hor_fade_mode, flip_rows}, {s->flip_ver, s->flip_ver_fade_mode, flip_columns});
}

void pfx_apply_mirror(module_msg *msg)
{
    const pfx_state *s = pfx_msg_state(msg);
    run_parts(msg, {s->mirror_hor, s->mirror_hor_fade_mode, mirror_rows},
              {s->mirror_ver, s->mirror_ver_fade_mode, mirror_columns});
}

void pfx_apply_mirror_smooth(module_msg *msg)
{
    const pfx_state *s = pfx_msg_state(msg);
    run_parts(msg, {s->mirror_hor_cross, s->mirror_hor_cross_fade_mode, mirror_rows_smooth},
              {s->mirror_ver_cross, s->mirror_ver_cross_fade_mode, mirror_columns_smooth});
}

// One step a frame toward the target: steps 1..7 show a window that shrinks from the
// whole frame toward the quarter at half the zoom position, step 8 doubles that quarter's
// pixels. Positions outside the frame are held to its edges.
void pfx_apply_zoom2x(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    if (!frame)
        return;
    int32_t z = std::min<int32_t>(s->zoom2x_fade, 8);
    z = s->zoom2x_target ? std::min(z + 1, 8) : std::max(z - 1, 0);
    s->zoom2x_fade = static_cast<uint8_t>(z);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!*work)
        return;
    const int32_t w = render_size.width, h = render_size.height;
    const int32_t px = clamped(s->zoom2x_pos_x, 0, w - 1) / 2;
    const int32_t py = clamped(s->zoom2x_pos_y, 0, h - 1) / 2;
    uint32_t *out = *work;
    const size_t row_bytes = static_cast<size_t>(w) * 4;
    if (z >= 1 && z <= 7) {
        const int64_t x0 = z * px / 8, x1 = w - z * (w / 2 - px - 1) / 8;
        const int64_t y0 = z * py / 8, y1 = h - z * (h / 2 - py - 1) / 8;
        const int64_t xs = ((x1 << 16) - (x0 << 16)) / w, ys = ((y1 << 16) - (y0 << 16)) / h;
        int32_t previous = -1;
        for (int32_t y = 0; y < h; ++y) {
            const int32_t from = static_cast<int32_t>(((y0 << 16) + y * ys) >> 16);
            uint32_t *dst = row_of(out, y);
            if (from == previous) { // the window is smaller than the frame: rows repeat
                std::memcpy(dst, dst - w, row_bytes);
                continue;
            }
            previous = from;
            const uint32_t *src = row_of(frame, from);
            int64_t acc = x0 << 16;
            for (int32_t x = 0; x < w; ++x, acc += xs)
                dst[x] = src[acc >> 16];
        }
    } else if (z == 8 && s->zoom2x_on) {
        // Output (x, y) takes (px + x/2, py + y/2): every pixel becomes a 2 x 2 block, and
        // an odd last column or row takes the block's next column or row.
        for (int32_t y = 0; y < h; ++y) {
            uint32_t *dst = row_of(out, y);
            if (y % 2) {
                std::memcpy(dst, dst - w, row_bytes);
                continue;
            }
            const uint32_t *src = row_of(frame, py + y / 2) + px;
            for (int32_t x = 0; x + 1 < w; x += 2)
                dst[x] = dst[x + 1] = src[x / 2];
            if (w % 2)
                dst[w - 1] = src[w / 2];
        }
    } else {
        return;
    }
    kernel_exchange_frames(msg->frame, work);
}

void pfx_zoom_table_build(int32_t *table, int32_t m)
{
    const int64_t w = render_size.width, h = render_size.height;
    if (!table || w <= 0 || h <= 0)
        return;
    m = clamped(m, 0, static_cast<int32_t>(w / 2));
    const int64_t xs = ((w - 2 * m) << 16) / w;
    const int64_t ys = ((h - (2 * m * h) / w) << 16) / h;
    int64_t row_acc = ((m * h) / w) << 16;
    for (int64_t y = 0; y < h; ++y, row_acc += ys) {
        const int64_t row_offset = (row_acc >> 16) * w;
        int64_t col_acc = int64_t{m} << 16;
        int32_t *entries = table + y * w;
        for (int64_t x = 0; x < w; ++x, col_acc += xs)
            entries[x] = static_cast<int32_t>(4 * (row_offset + (col_acc >> 16)));
    }
}

// The margin is held to 0..W/2 on every path (the command allows up to 640 whatever the
// width, which would reach outside narrower frames).
void pfx_apply_zoom(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    if (!frame)
        return;
    const int32_t w = render_size.width;
    const int32_t m = pfx_resolve_level(c, &s->zoom_size, s->zoom_size_gen, *s, 0, w / 2);
    uint32_t **work = pfx_work_frame_ref(c);
    if (m == 0 || !*work)
        return;
    if (s->zoom_aa && w >= lanczos_min_width) {
        zoom_crop_lanczos(*work, frame, m);
        kernel_exchange_frames(msg->frame, work);
        s->zoom_cache = -1;
        return;
    }
    int32_t *table = pfx_zoom_tables[c];
    if (!table || !pfx_buffers_fit())
        return;
    if (s->zoom_cache != m) {
        pfx_zoom_table_build(table, m);
        s->zoom_cache = m;
    }
    pix_remap(frame, *work, table);
    kernel_exchange_frames(msg->frame, work);
}
