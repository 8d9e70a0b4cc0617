// The picmaze render (message 4): background, strips or textured lines, levels, overlay.
#include "sources/picmaze/picmaze.h"

#include "core/fields.h"
#include "core/frames.h"
#include "gfx/alpha.h"
#include "gfx/line.h"
#include "gfx/picture.h"
#include "gfx/pixelops.h"
#include "gfx/tables.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"

#include <cmath>
#include <cstring>

namespace {

// Draws one frame for a deck from its walkers' current positions. The render entry at the end
// gathers the frame, size, clock and walker count into this context, restores the kept background,
// selects both pictures and runs the strip or the line drawing. It then darkens the frame, stores
// it as the next background and lays the discs on top. The line drawing passes its current picture
// and offsets to the texel callback through the state, so these must be set before each line.
struct render_ctx {
    uint32_t *frame;
    int32_t width, height;
    int32_t now;
    int32_t slides; // walkers drawn, held to the walkers there are
};

// The walkers' distance, made whole by truncation.
int32_t distance(const picmaze_walker &a, const picmaze_walker &b)
{
    // Converting before subtracting keeps far-apart positions from overflowing; offsets of 1 and 1
    // give 1.41, cut to 1.
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return source_trunc(std::sqrt(dx * dx + dy * dy));
}

// The picture weight: base v12 plus a swing of v11 over the period v10, 0..255.
int32_t picture_weight(const picmaze_state &st, int32_t now)
{
    // Half the swing is added to the base so that v12 is the low end: v12 = 20 and v11 = 100 give
    // 70 plus or minus 50, so 20 to 120.
    const double swing = source_sine(now, st.v10) * (st.v11 / 2);
    return clamp_int(source_trunc(st.v12 + st.v11 / 2 + swing), 0, 255);
}

// Type 0: a strip across each walker's path, pic1 on horizontal moves and pic2 on vertical
// ones, over the other picture's strip when the weight is not 0.
void render_strips(picmaze_state &st, const render_ctx &c, const picture &a_pic, const picture &b_pic)
{
    // A picture 1000 wide on a frame 800 wide has an excess of 200, so the pan swings from 0 to
    // 200. A narrower picture does not pan.
    const int32_t excess = a_pic.width - c.width > 0 ? a_pic.width - c.width : 0;
    const int32_t half = excess / 2;
    const int32_t xoff = source_trunc(half + source_sine(c.now, st.v14) * half);
    const int32_t skew_off = st.skew ? (excess - xoff) >> 1 : 0;
    const uint8_t a_alpha = st.pic1 >= 0 ? 1 : 0; // deck frames blend by the weight alone
    const uint8_t b_alpha = st.pic2 >= 0 ? 1 : 0;
    const int32_t a = picture_weight(st, c.now);
    for (int32_t i = 0; i < c.slides; ++i) {
        picmaze_walker &w = st.walkers[i];
        // The lag makes the swing travel along the walker numbers; 64 bits hold the product and
        // the difference, which may be negative.
        const double s = source_sine(static_cast<int64_t>(c.now) - static_cast<int64_t>(st.v8) * i, st.v7);
        // Without jitter no random number is drawn, so the sequence the walkers turn by is not
        // disturbed.
        const int32_t j = st.strip_jitter != 0 ? source_rem(sys_rand(), st.strip_jitter) : 0;
        // With v6 = 10, v9 = 20 and no jitter the width runs from 10 to 30.
        const int32_t width = source_trunc(st.v6 + j + st.v9 / 2 + s * (st.v9 / 2));
        w.width = width;
        if (width < 1)
            continue; // -1 would mean the picture's whole size
        const int32_t m = st.mid ? width >> 1 : 0;
        const auto weight = static_cast<uint8_t>(255 - a);
        // The source point follows the walker alone; centring and skew move only where the strip
        // lands, so they shift the picture's content on the frame.
        const int32_t sx = xoff + w.x, sy = w.y + 1;
        // Horizontal moves get a strip one pixel wide and width tall, vertical ones the reverse,
        // so the strip always lies across the path.
        if (w.dir == 0 || w.dir == 1) {
            img_draw_alpha(c.frame, w.x, w.y + skew_off - m, 1, width, &a_pic, sx, sy, a_alpha, 0, weight);
            if (a != 0)
                img_draw_alpha(c.frame, w.x, w.y + skew_off - m, 1, width, &b_pic, sx, sy, b_alpha, 0,
                               static_cast<uint8_t>(a));
        } else {
            img_draw_alpha(c.frame, w.x - m, w.y, width, 1, &b_pic, sx, sy, b_alpha, 0, weight);
            if (a != 0)
                img_draw_alpha(c.frame, w.x - m, w.y, width, 1, &a_pic, sx, sy, a_alpha, 0, static_cast<uint8_t>(a));
        }
    }
}

// Type 1: a line between each pair of walkers, textured with pic1 and then with pic2, and
// with the overlay its mirror through the frame's centre in the overlay colour.
void render_lines(picmaze_state &st, const render_ctx &c, const picture &a_pic, const picture &b_pic)
{
    const int64_t dx = static_cast<int64_t>(a_pic.width) - c.width;
    const int64_t dy = static_cast<int64_t>(a_pic.height) - c.height;
    // An excess of 400 with v1 = 128 gives ax = 200, and the offset swings around the middle, from
    // 100 to 300. A picture smaller than the frame makes these values negative.
    const int64_t ax = (st.v1 * dx) >> 8, ay = (st.v2 * dy) >> 8;
    st.cb_off_x = source_trunc(static_cast<double>(((dx - ax) >> 1) + ax / 2) + source_sine(c.now, st.v14) * (ax / 2));
    st.cb_off_y = source_trunc(static_cast<double>(((dy - ay) >> 1) + ay / 2) + source_sine(c.now, st.v15) * (ay / 2));
    // An odd count still draws whole pairs: 5 slides use walkers 0 to 5.
    for (int32_t i = 0; i < c.slides; i += 2) {
        const picmaze_walker &p = st.walkers[i];
        const picmaze_walker &q = st.walkers[i + 1]; // slides is at most 255
        const double swing = source_sine(c.now, st.v10) * (st.v11 / 2);
        // Here pic1 takes the weight and pic2 the rest, the other way round from the main strips
        // of type 0.
        const int32_t a = clamp_int(source_trunc(st.v11 / 2 + swing + st.v12), 0, 255);
        // The index and the picture must change together, since the callback judges by the index's
        // sign whether the texel's alpha counts.
        st.cb_index = st.pic1;
        st.cb_picture = &a_pic;
        line_aa_callback(c.frame, p.x, p.y, q.x, q.y, picmaze_texel_cb, &st, static_cast<uint8_t>(a), 0);
        st.cb_index = st.pic2;
        st.cb_picture = &b_pic;
        line_aa_callback(c.frame, p.x, p.y, q.x, q.y, picmaze_texel_cb, &st, static_cast<uint8_t>(255 - a), 0);
        if (st.overlay) {
            const int32_t d = distance(p, q);
            if (d < st.v13) {
                // Closer walkers give a fainter line: d = 60 with v16 = 128 gives 30 * 128 >> 9 =
                // 7. Only the low byte is kept, so large factors wrap.
                const auto alpha = static_cast<uint8_t>(((static_cast<int64_t>(d >> 1) * st.v16) >> 9) & 0xFF);
                source_draw.line_aa(c.frame, c.width - 1 - p.x, c.height - 1 - p.y, c.width - 1 - q.x,
                                    c.height - 1 - q.y, &st.col_r, alpha, 0);
            }
        }
    }
    // The pictures are locals of the caller, so the pointer must not outlive this render.
    st.cb_picture = nullptr;
}

// Type 0's overlay: a disc between every ordered pair of drawn walkers closer than v13,
// larger and fainter the closer they are.
void overlay_discs(const picmaze_state &st, const render_ctx &c)
{
    // Each pair comes up in both orders, so its disc is drawn twice on the same spot. The work
    // grows with the square of the count: 80 walkers mean 6320 distances.
    for (int32_t i = 0; i < c.slides; ++i)
        for (int32_t j = 0; j < c.slides; ++j) {
            if (i == j)
                continue;
            const picmaze_walker &p = st.walkers[i], &q = st.walkers[j];
            const int32_t d = distance(p, q);
            if (d >= st.v13)
                continue;
            // At d = 60 and v16 = 128 the alpha is 120 * 128 >> 8 = 60 and the size 71 - 60 = 11.
            const auto alpha = static_cast<int32_t>((2 * static_cast<int64_t>(d) * st.v16) >> 8);
            source_draw.disc_aa(c.frame, (p.x + q.x) >> 1, (p.y + q.y) >> 1, 71 - d, &st.col_r, alpha);
        }
}

} // namespace

uint32_t picmaze_texel_cb(int32_t, int32_t x, int32_t y, void *user, int32_t shade)
{
    const auto &st = *static_cast<const picmaze_state *>(user);
    const picture *p = st.cb_picture;
    if (!p || !p->pixels || p->width <= 0 || p->height <= 0)
        return 0;
    const int64_t u = static_cast<int64_t>(x) + st.cb_off_x, v = static_cast<int64_t>(y) + st.cb_off_y;
    // Positions left of or above the picture repeat its first column or row, while those past the
    // far edge wrap: u = 250 in a picture 100 wide reads column 50.
    const int64_t column = u < 0 ? 0 : u % p->width;
    const int64_t row = v < 0 ? 0 : v % p->height;
    uint32_t texel;
    std::memcpy(&texel, p->pixels + 4 * (row * p->width + column), 4);
    // This comes before the scaling, so the shade weakens a deck frame's alpha as well.
    if (st.cb_index < 0)
        texel |= 0xFF000000u;
    const uint8_t *scale = coltab[(shade & 0xFF) >> 1];
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8)
        out |= static_cast<uint32_t>(scale[(texel >> k) & 0xFF]) << k;
    return out;
}

void picmaze_render(picmaze_state &st, uint32_t *frame, uint32_t row)
{
    const int32_t width = render_size.width, height = render_size.height;
    if (!frame || width <= 0 || height <= 0)
        return;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // The limit is one below the walker count because render_lines also reads the walker after an
    // even index: 254 pairs with 255, the last.
    const render_ctx c{frame, width, height, source_now_ms(), clamp_int(st.slides, 0, picmaze_walker_count - 1)};

    uint32_t *kept = st.keep_bg ? source_bg_frame(row) : nullptr;
    if (kept)
        std::memcpy(frame, kept, bytes);

    picture a_pic{}, b_pic{};
    // Both choices must succeed, even where the weight would hide one of the pictures.
    const bool a_ok = source_choice_select(row, st.pic1, picmaze_pictures, a_pic);
    const bool b_ok = source_choice_select(row, st.pic2, picmaze_pictures, b_pic);
    if (a_ok && b_ok) {
        if (st.type == 0)
            render_strips(st, c, a_pic, b_pic);
        else if (st.type == 1)
            render_lines(st, c, a_pic, b_pic);
    }

    if (st.levels < 255) {
        // The one level goes into all three colour bytes: 200 becomes 0xC8C8C8.
        const auto level = static_cast<uint32_t>(clamp_int(st.levels, 0, 255));
        pix_mul_colour(frame, level << 16 | level << 8 | level);
    }
    // Saving after the darkening lets old paths fade further each render; saving before the discs
    // keeps them from piling up, whereas the mirrored lines of type 1 are already in the frame and
    // stay.
    if (kept)
        std::memcpy(kept, frame, bytes);
    if (st.overlay && st.type == 0 && c.slides > 0)
        overlay_discs(st, c);
}
