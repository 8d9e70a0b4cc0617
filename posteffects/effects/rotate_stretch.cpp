// ROTATE 90, STRETCH, BLOCK SWAP and ANAGLYPH.
#include "posteffects/effects/rotate_stretch.h"

#include "gfx/picture.h"
#include "gfx/scale.h"
#include "kernels/block_swap.h"
#include "kernels/channel_frames.h"
#include "kernels/contour.h"
#include "kernels/tri_effects.h"
#include "posteffects/effect_support.h"
#include "r3d/model3d.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t tile = 32;          // the quarter turn goes tile by tile to stay in the cache
constexpr int32_t scaled_origin = 20; // column and row where the scaled variant's region starts

// The square of side n at column x0 of src turned into the same square of dst (stride w):
// clockwise, dst(x, y) = src(y, n - 1 - x); counter-clockwise, dst(x, y) = src(n - 1 - y, x).
void turn_square(uint32_t *dst, const uint32_t *src, int32_t w, int32_t n, int32_t x0, bool clockwise)
{
    const size_t stride = static_cast<size_t>(w);
    src += x0;
    dst += x0;
    for (int32_t ty = 0; ty < n; ty += tile)
        for (int32_t tx = 0; tx < n; tx += tile) {
            const int32_t y_end = std::min(ty + tile, n), x_end = std::min(tx + tile, n);
            for (int32_t y = ty; y < y_end; ++y) {
                uint32_t *out = dst + y * stride;
                if (clockwise)
                    for (int32_t x = tx; x < x_end; ++x)
                        out[x] = src[(n - 1 - x) * stride + y];
                else
                    for (int32_t x = tx; x < x_end; ++x)
                        out[x] = src[x * stride + (n - 1 - y)];
            }
        }
}

// The scaled variant reads a region w pixels wide and w / 2 rows high from (20, 20) at row
// pitch w; it must lie within the frame and its spare row.
bool scaled_region_fits(int32_t w, int32_t h)
{
    const int64_t last = (int64_t{scaled_origin} + w / 2 - 1) * w + scaled_origin + w - 1;
    return w / 2 >= 1 && last < int64_t{w} * (h + 1);
}

obj3d_vertex corner(int32_t x, int32_t y, float u, float v)
{
    obj3d_vertex k{};
    k.screen_x = x;
    k.screen_y = y;
    k.cam_z = 1.0f;
    k.u = u;
    k.v = v;
    return k;
}

} // namespace

// Needs a landscape frame (w >= h): the square is the frame's centred h x h. The scaled
// variant shows the turned frame unscaled when its region would pass the frame's end.
void pfx_apply_rotate_90(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(pfx_msg_channel(msg));
    const int32_t w = render_size.width, h = render_size.height;
    if (!frame || !*work || w < h)
        return;
    const int32_t x0 = (w - h) / 2;
    uint32_t *out = *work;
    for (int32_t y = 0; y < h; ++y) {
        uint32_t *row = out + static_cast<size_t>(y) * w;
        std::memset(row, 0, static_cast<size_t>(x0) * 4);
        std::memset(row + x0 + h, 0, static_cast<size_t>(w - x0 - h) * 4);
    }
    turn_square(out, frame, w, h, x0, s->rotate_90_dir == 0);
    if (s->rotate_90_scale && scaled_region_fits(w, h))
        img_scale_bilinear(frame, w, h, out + static_cast<size_t>(scaled_origin) * w + scaled_origin, w, w / 2, w, w);
    else
        kernel_exchange_frames(msg->frame, work);
}

// The incoming frame becomes the texture (it goes to the work frame); the former work frame,
// cleared, receives the quad with its corners moved by d = level - 128 pixels.
void pfx_apply_stretch(module_msg *msg)
{
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!pfx_msg_frame(msg) || !*work || s->stretch_type > 3)
        return;
    kernel_exchange_frames(msg->frame, work);
    uint32_t *frame = *msg->frame;
    frame_clear(frame);
    const int32_t d = pfx_resolve_level(c, &s->stretch_level, s->stretch_level_gen, *s, 0, 255) - 128;
    const int32_t r = render_size.width - 1, b = render_size.height - 1;
    obj3d_vertex tl = corner(0, 0, 0, 0), tr = corner(r, 0, 1, 0), bl = corner(0, b, 0, 1), br = corner(r, b, 1, 1);
    switch (s->stretch_type) {
    case 0: // hor
        tl.screen_x -= d, bl.screen_x -= d, tr.screen_x += d, br.screen_x += d;
        break;
    case 1: // ver
        tl.screen_y -= d, tr.screen_y -= d, bl.screen_y += d, br.screen_y += d;
        break;
    case 2: // skew_hor
        tl.screen_x -= d, tr.screen_x -= d, bl.screen_x += d, br.screen_x += d;
        break;
    default: // skew_ver
        tr.screen_y -= d, br.screen_y -= d, tl.screen_y += d, bl.screen_y += d;
        break;
    }
    picture texture = img_frame_picture(*work);
    tri_draw_textured(frame, c, &texture, &tl, &tr, &bl);
    tri_draw_textured(frame, c, &texture, &tr, &br, &bl);
}

void pfx_apply_block_swap(module_msg *msg)
{
    const uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    uint32_t *cells = pfx_scratch_frame(c);
    if (!frame || !*work || !cells)
        return;
    const int32_t size = pfx_resolve_level(c, &s->block_swap_size, s->block_swap_size_gen, *s, 16, 512);
    const int32_t amount = pfx_resolve_level(c, &s->block_swap_rand, s->block_swap_rand_gen, *s, 0, 512);
    block_swap_shuffle(*work, frame, cells, s->block_swap_type, size, amount, s->block_swap_rand_type,
                       static_cast<uint32_t>(s->block_swap_rand_seed));
    kernel_exchange_frames(msg->frame, work);
}

// The strength is the stored level; its generator selector and the red/green type are kept
// for the state lines but the picture is always red/blue.
void pfx_apply_anaglyph(module_msg *msg)
{
    const int c = pfx_msg_channel(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    uint32_t *depth = pfx_scratch_frame(c);
    if (pfx_msg_frame(msg) && *work && depth)
        anaglyph_luma_depth(msg->frame, work, depth, pfx_msg_state(msg)->anaglyph_level);
}
