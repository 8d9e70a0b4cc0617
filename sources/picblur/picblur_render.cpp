// The picblur render (message 4): the picture placed, blended into the row's trail, fire and
// flash on the trail, and the trail written out through the colour cut.
#include "sources/picblur/picblur.h"

#include "gfx/blit.h"
#include "gfx/pixelops.h"
#include "gfx/resample.h"
#include "gfx/scale.h"
#include "gfx/tables.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The trail of each deck row: render size, kept from one render of the row to the next
// and written by that row's render only.
std::vector<uint32_t> trails[picblur_rows];

// The levels of the colour cut: the low bits each level sets in every colour byte.
constexpr uint8_t cut_masks[8] = {0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01, 0x00};

// What the trail blends from: a window of W x H pixels at (x0, y0) of a sw x sh picture.
struct source_view {
    const uint8_t *pixels = nullptr;
    int32_t sw = 0, sh = 0;
    uint8_t type = 2;
};

void clear_frame(uint32_t *frame, size_t n) { std::memset(frame, 0, n * 4); }

// The load-error picture: cleared, then two white diagonals at half alpha at the fixed
// coordinates of a 640 x 480 frame (clipped to the frame).
void draw_load_error(uint32_t *frame, size_t n)
{
    clear_frame(frame, n);
    static const uint8_t white[3] = {255, 255, 255};
    source_draw.line_aa(frame, 0, 0, 639, 479, white, 128, 0);
    source_draw.line_aa(frame, 0, 479, 639, 0, white, 128, 0);
}

// The placement shared by stills and animations: orbit and shift after the jitter.
int32_t orbit(int32_t v, double wave, int32_t radius, int32_t shift)
{
    const int64_t moved = static_cast<int64_t>(source_trunc(v + wave * radius)) - shift;
    return static_cast<int32_t>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
}

int32_t jitter(int32_t r) { return r != 0 ? sys_rand() % r - r / 2 : 0; }

// The animation frame placed into the row's work frame.
bool place_animation(picblur_state &st, const picblur_entry &e, uint32_t row, source_view &out)
{
    uint32_t *work = source_work_frame(row);
    if (!work || !e.frames || e.frame_count <= 0)
        return false;
    const int32_t f = st.frame >= 0 && st.frame < e.frame_count ? st.frame : 0;
    const picture *fp = e.frames[f];
    if (!fp || !fp->pixels)
        return false;
    const int32_t W = render_size.width, H = render_size.height;
    int32_t x = source_trunc(static_cast<float>(W) * st.pos_x - static_cast<float>(fp->width / 2));
    int32_t y = source_trunc(static_cast<float>(H) * st.pos_y - static_cast<float>(fp->height / 2));
    x += jitter(st.rand_size);
    y += jitter(st.rand_size);
    const double s = std::sin(static_cast<double>(st.rot_pos)), c = std::cos(static_cast<double>(st.rot_pos));
    std::memset(work, 0, static_cast<size_t>(W) * static_cast<size_t>(H) * 4);
    img_blit(work, orbit(x, s, st.rot_size, st.shift_size), orbit(y, c, st.rot_size, st.shift_size), -1, -1, fp, 0, 0);
    out = {reinterpret_cast<const uint8_t *>(work), W, H, 2};
    return true;
}

// A still larger than the frame both ways, zoomed into the row buffer. False when the
// buffer cannot hold it.
bool zoom_still(picblur_state &st, const picture &pic, int32_t s, uint32_t row, bool rebuild, source_view &out)
{
    const int64_t W = render_size.width, H = render_size.height, w = pic.width, h = pic.height;
    picture &rb = picblur_row_buffers[row];
    if (rebuild) {
        const int64_t fw = H * w / h, dw = w - fw, dh = h - H;
        int64_t sdw = std::clamp(s, 0, 256) * dw, sdh = std::clamp(s, 0, 256) * dh;
        int64_t nw = fw + (sdw >> 8), nh = H + (sdh >> 8);
        // Grows in 256ths until the picture covers the frame; at 256 it is the picture itself.
        for (int k = 0; (nw < W || nh < H) && k < 257; ++k) {
            sdw += dw;
            sdh += dh;
            nw = fw + (sdw >> 8);
            nh = H + (sdh >> 8);
        }
        if (!rb.pixels || nw < W || nh < H || nw * nh > picblur_row_capacity)
            return false;
        rb.type = 2;
        rb.width = static_cast<int32_t>(nw);
        rb.height = static_cast<int32_t>(nh);
        auto *dst = reinterpret_cast<uint32_t *>(rb.pixels);
        if (pic.type == 2 && (pic.alpha_kind & 2))
            resample_avg2x2_rgba32(dst, rb.width, rb.height, reinterpret_cast<const uint32_t *>(pic.pixels), pic.width,
                                   pic.height, 0);
        else if (pic.type == 2)
            img_scale_down_avg(dst, rb.width, rb.height, reinterpret_cast<const uint32_t *>(pic.pixels), pic.width,
                               pic.height);
        else
            img_scale_down_grey_to_rgba(dst, rb.width, rb.height, pic.pixels, pic.width, pic.height);
        st.cached_scale = s;
        st.cached_row = static_cast<uint8_t>(row);
    }
    st.cached_index = st.index;
    if (!rb.pixels || rb.type != 2)
        return false;
    out = {rb.pixels, rb.width, rb.height, 2};
    return true;
}

// A still narrower or lower than the frame, fitted to the frame width in the row buffer.
bool fit_still(picblur_state &st, const picture &pic, uint32_t row, bool rebuild, source_view &out)
{
    const int64_t W = render_size.width, H = render_size.height;
    picture &rb = picblur_row_buffers[row];
    const int64_t fh = static_cast<int64_t>(pic.height) * W / pic.width;
    const int64_t rows = std::max(fh, H);
    if (!rb.pixels || W * rows > picblur_row_capacity)
        return false;
    if (rebuild) {
        const size_t bpp = pic.type == 2 ? 4 : 1;
        int64_t band = 0;
        if (fh < H) {
            band = (H - fh) / 2;
            std::memset(rb.pixels, 0, static_cast<size_t>(band * W) * bpp);
            std::memset(rb.pixels + static_cast<size_t>((H - band) * W) * bpp, 0, static_cast<size_t>(band * W) * bpp);
        }
        const int32_t w32 = static_cast<int32_t>(W), fh32 = static_cast<int32_t>(fh);
        if (pic.type == 2) {
            auto *dst = reinterpret_cast<uint32_t *>(rb.pixels) + band * W;
            const auto *src = reinterpret_cast<const uint32_t *>(pic.pixels);
            if (pic.alpha_kind & 2)
                img_scale_bilinear_rgba(dst, w32, fh32, src, pic.width, pic.height, 0, w32);
            else
                img_scale_bilinear(dst, w32, fh32, src, pic.width, pic.height, 0, w32);
        } else {
            img_scale_bilinear_grey(rb.pixels + band * W, w32, fh32, pic.pixels, pic.width, pic.height, 0, w32);
        }
        rb.type = pic.type == 2 ? 2 : 1;
        rb.width = w32;
        rb.height = static_cast<int32_t>(rows);
        st.cached_row = static_cast<uint8_t>(row);
        st.cached_index = st.index;
    }
    if (rb.width != W || rb.height != rows || rb.type != (pic.type == 2 ? 2 : 1))
        return false; // the buffer holds another picture's shape: draw nothing until a rebuild
    out = {rb.pixels, rb.width, rb.height, rb.type};
    return true;
}

// Fire: each colour byte becomes the quarter-sum of four bytes below it, top row first, so
// that rows not yet changed feed the row above.
void fire(uint32_t *trail, int32_t W, int32_t H)
{
    auto *p = reinterpret_cast<uint8_t *>(trail);
    const int64_t row = int64_t{W} * 4;
    for (int32_t y = 0; y + 3 < H; ++y)
        for (int32_t x = 1; x + 1 < W; ++x) {
            uint8_t *d = p + y * row + int64_t{x} * 4;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>((d[row + c] >> 2) + (d[2 * row - 4 + c] >> 2) + (d[2 * row + 4 + c] >> 2) +
                                            (d[3 * row + c] >> 2));
        }
}

// The blend of the source window into the trail through the blend table.
void blend_coltab(uint32_t *trail, const source_view &v, int32_t x0, int32_t y0, int32_t blur, bool flash_row)
{
    const int32_t W = render_size.width, H = render_size.height;
    const int32_t b = std::clamp(blur, 0, 127);
    const uint8_t *keep = coltab[b];
    const uint8_t *take = coltab[127 - b + (flash_row ? 1 : 0)];
    for (int32_t y = 0; y < H; ++y) {
        auto *t = reinterpret_cast<uint8_t *>(trail + int64_t{y} * W);
        if (v.type == 2) {
            const uint8_t *s = v.pixels + ((int64_t{y0} + y) * v.sw + x0) * 4;
            for (int32_t x = 0; x < W; ++x, t += 4, s += 4) {
                for (int c = 0; c < 3; ++c)
                    t[c] = static_cast<uint8_t>(keep[t[c]] + take[s[c]]);
                t[3] = s[3];
            }
        } else {
            const uint8_t *s = v.pixels + (int64_t{y0} + y) * v.sw + x0;
            for (int32_t x = 0; x < W; ++x, t += 4, ++s) {
                for (int c = 0; c < 3; ++c)
                    t[c] = static_cast<uint8_t>(keep[t[c]] + take[*s]);
                t[3] = *s;
            }
        }
    }
}

void colour_cut(const picblur_state &st, const uint32_t *trail, uint32_t *out, size_t n)
{
    uint32_t level = st.color_cut_rand ? static_cast<uint32_t>(sys_rand() % 4) : static_cast<uint32_t>(st.color_cut) & 0xFF;
    level = std::min<uint32_t>(level, 7); // only a copied state can hold more; the lines refuse it
    const uint32_t m = cut_masks[level];
    switch (st.color_cut_type) {
    case 0: {
        const uint32_t mask = 0xFF000000u | (st.red_on ? 0x00FF0000u : 0) | (st.green_on ? 0x0000FF00u : 0) |
                              (st.blue_on ? 0x000000FFu : 0);
        const uint32_t low = m * 0x010101u;
        for (size_t i = 0; i < n; ++i)
            out[i] = (trail[i] | low) & mask;
        break;
    }
    case 1: {
        const uint32_t v = m ^ 0xFFu;
        const uint32_t mask = (st.red_on ? v << 16 : 0) + (st.green_on ? v << 8 : 0) + (st.blue_on ? v : 0);
        for (size_t i = 0; i < n; ++i)
            out[i] = trail[i] & mask;
        break;
    }
    case 2: {
        const uint32_t limit = level * 96 + 1;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t p = trail[i];
            out[i] = (p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF) > limit ? 0xFFFFFFFFu : 0;
        }
        break;
    }
    default:
        break; // other kinds write nothing
    }
}

} // namespace

void picblur_render(picblur_state &st, uint32_t *frame, uint32_t row)
{
    const int32_t W = render_size.width, H = render_size.height;
    if (!frame || W <= 0 || H <= 0)
        return;
    const size_t n = static_cast<size_t>(W) * static_cast<size_t>(H);
    if (row >= picblur_rows) {
        clear_frame(frame, n);
        return;
    }
    std::shared_lock lock(picblur_table_lock);
    const int32_t count = picblur_count.load();
    picblur_entry *e = st.index >= 0 && st.index < count ? &picblur_entries[st.index] : nullptr;
    if (e && e->generation != st.entry_generation) {
        // The entry was replaced (a browse step, a new table): the reference this instance
        // held went with the old picture; take the new one like a fresh selection.
        st.entry_generation = e->generation;
        st.holds_ref = 0;
        st.load_error = 0;
        st.animated = e->animated;
        st.frame_pos = 0;
        st.frame = 0;
        st.changed = 1;
    }
    if (e && e->on_demand && !st.holds_ref && (st.load_error || !picblur_demand(st))) {
        draw_load_error(frame, n);
        return;
    }
    const int32_t s = st.scale_anim ? st.anim_scale : st.scale;
    if (!e) {
        clear_frame(frame, n); // an empty table, or an index a copied state brought
        return;
    }
    if (e->browse && !(e->animated ? e->frames != nullptr : e->pic.pixels != nullptr)) {
        clear_frame(frame, n);
        return;
    }
    const bool stale = st.changed || st.buffer_generation != picblur_buffer_generation.load();
    source_view v;
    bool have = false;
    bool still = false;
    if (e->animated) {
        have = place_animation(st, *e, row, v);
    } else if (e->pic.pixels && e->pic.width > 0 && e->pic.height > 0) {
        const picture &pic = e->pic;
        still = true;
        if (pic.width > W && pic.height > H && s != 255) {
            const bool rebuild = stale || s != st.cached_scale || row != st.cached_row || st.index != st.cached_index;
            if (!zoom_still(st, pic, s, row, rebuild, v)) {
                clear_frame(frame, n);
                return;
            }
            have = true;
        } else if (pic.width < W || pic.height < H) {
            const bool rebuild = stale || row != st.cached_row || st.index != st.cached_index;
            have = fit_still(st, pic, row, rebuild, v);
        } else {
            v = {pic.pixels, pic.width, pic.height, pic.type == 2 ? uint8_t{2} : uint8_t{1}};
            have = true;
        }
    }
    int32_t x0 = 0, y0 = 0;
    if (have && still) {
        const int32_t rx = v.sw - W, ry = v.sh - H;
        int32_t x = source_trunc(static_cast<float>(rx) * st.pos_x);
        int32_t y = source_trunc(static_cast<float>(ry) * st.pos_y);
        x += jitter(st.rand_size);
        y += jitter(st.rand_size);
        const double sn = std::sin(static_cast<double>(st.rot_pos)), cs = std::cos(static_cast<double>(st.rot_pos));
        x0 = std::clamp(orbit(x, sn, st.rot_size, st.shift_size), 0, std::max(rx, 0));
        y0 = std::clamp(orbit(y, cs, st.rot_size, st.shift_size), 0, std::max(ry, 0));
        if (rx < 0 || ry < 0)
            have = false;
    }
    picblur_last_width[row] = v.sw;
    picblur_last_height[row] = v.sh;
    if (!have || !v.pixels) {
        clear_frame(frame, n);
        return;
    }

    std::vector<uint32_t> &trail = trails[row];
    if (trail.size() != n)
        trail.assign(n, 0);
    if (st.fire && H > 3)
        fire(trail.data(), W, H);
    if (v.type == 2 && picblur_crossfade) {
        const int64_t f = 254 - int64_t{2} * st.blur;
        const uint8_t *start = v.pixels + (int64_t{y0} * v.sw + x0) * 4;
        pix_crossfade_pitch(trail.data(), reinterpret_cast<const uint32_t *>(start),
                            static_cast<int32_t>(std::clamp<int64_t>(f, 0, 256)), (v.sw - W) * 4);
    } else {
        blend_coltab(trail.data(), v, x0, y0, st.blur, st.blur_flash != 0);
    }
    if (st.flash)
        for (uint32_t &p : trail)
            p ^= 0x00FFFFFFu;
    colour_cut(st, trail.data(), frame, n);
    st.changed = 0;
    st.buffer_generation = picblur_buffer_generation.load();
}

void picblur_frames_free()
{
    for (std::vector<uint32_t> &trail : trails)
        std::vector<uint32_t>().swap(trail);
}
