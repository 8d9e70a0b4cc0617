// RGB SPLIT and CRT.
#include "posteffects/effects/rgb_crt.h"

#include "core/param_gen.h"
#include "kernels/channel_frames.h"
#include "posteffects/effect_support.h"

#include <algorithm>
#include <span>

namespace {

struct offset {
    int32_t x, y;
};

// n mod m in 0..m-1 for any n (m > 0).
int32_t wrap_into(int32_t n, int32_t m)
{
    const int32_t r = n % m;
    return r < 0 ? r + m : r;
}

// Offset a moved the fraction p / 127 of the way towards b, truncating.
offset toward(offset a, offset b, int32_t p) { return {a.x + (b.x - a.x) * p / 127, a.y + (b.y - a.y) * p / 127}; }

// The working offsets of red, green and blue: as set (type 0), or, for the rotating types,
// each moved around the triangle red -> green -> blue -> red by o = 3 L steps, 127 a side.
void working_offsets(const pfx_state &s, int32_t level, offset out[3])
{
    const offset r{s.rgb_split_rx, s.rgb_split_ry}, g{s.rgb_split_gx, s.rgb_split_gy},
        b{s.rgb_split_bx, s.rgb_split_by};
    const int32_t o = 3 * level;
    if (s.rgb_split_level_type == 0) {
        out[0] = r, out[1] = g, out[2] = b;
    } else if (o < 128) {
        out[0] = toward(r, g, o), out[1] = toward(g, b, o), out[2] = toward(b, r, o);
    } else if (o < 256) {
        out[0] = toward(g, b, o - 128), out[1] = toward(b, r, o - 128), out[2] = toward(r, g, o - 128);
    } else {
        out[0] = toward(b, r, o - 256), out[1] = toward(r, g, o - 256), out[2] = toward(g, b, o - 256);
    }
}

// One colour plane's move: the source row of destination row i is (i + dy) mod h, and
// destination column x reads source column x - dx (x >= dx) or x - dx + w (x < dx).
struct plane_move {
    int32_t dx, dy;
    uint32_t mask;
};

// work(x, y) byte c = frame((x - dx_c) mod w, (y + dy_c) mod h) byte c for the three colour
// bytes; the work frame's alpha stays. Each row runs in at most four pieces between the
// planes' wrap columns, so no column is reduced pixel by pixel.
void split_planes(uint32_t *work, const uint32_t *frame, const plane_move (&planes)[3])
{
    const int32_t w = render_size.width, h = render_size.height;
    int32_t cuts[5] = {0, planes[0].dx, planes[1].dx, planes[2].dx, w};
    std::sort(cuts + 1, cuts + 4);
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t *rows[3];
        for (int c = 0; c < 3; ++c)
            rows[c] = frame + static_cast<size_t>((y + planes[c].dy) % h) * w;
        uint32_t *out = work + static_cast<size_t>(y) * w;
        for (int piece = 0; piece < 4; ++piece) {
            const int32_t from = cuts[piece], to = cuts[piece + 1];
            if (from >= to)
                continue;
            const uint32_t *src[3];
            for (int c = 0; c < 3; ++c)
                src[c] = rows[c] + (from >= planes[c].dx ? -planes[c].dx : w - planes[c].dx);
            for (int32_t x = from; x < to; ++x)
                out[x] = (out[x] & 0xFF000000u) | (src[0][x] & planes[0].mask) | (src[1][x] & planes[1].mask) |
                         (src[2][x] & planes[2].mask);
        }
    }
}

// CRT's masks: red only, green only, blue only.
constexpr uint32_t crt_masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};

} // namespace

void pfx_apply_rgb_split(module_msg *msg)
{
    const uint32_t *frame = pfx_msg_frame(msg);
    const pfx_state &s = *pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(pfx_msg_channel(msg));
    if (!frame || !*work)
        return;
    int32_t level = std::clamp(s.rgb_split_level, 0, 127);
    if (s.rgb_split_level_gen >= 1 && s.rgb_split_level_gen <= 6)
        level = param_gen_apply(s.rgb_split_level, &s.gens[s.rgb_split_level_gen - 1], 0, 127, 0);
    offset moved[3]; // red, green, blue
    working_offsets(s, level, moved);
    const std::span<const param_gen, 6> gens(s.gens);
    const uint8_t selectors[3] = {s.rgb_split_r_gen, s.rgb_split_g_gen, s.rgb_split_b_gen};
    const int32_t scale = s.rgb_split_level_type == 1 ? 127 : level;
    const int32_t w = render_size.width, h = render_size.height;
    plane_move planes[3]; // blue, green, red: bytes 0, 1, 2
    for (int k = 0; k < 3; ++k) {
        offset o = moved[k];
        param_gen_apply_pair(selectors[k], o.x, o.y, gens, -9999, 9999);
        // Offsets of a frame's size or more wrap round the frame as often as they reach.
        planes[2 - k] = {wrap_into(o.x * scale / 127, w), wrap_into(o.y * scale / 127, h), 0xFFu << (8 * (2 - k))};
    }
    split_planes(*work, frame, planes);
    kernel_exchange_frames(msg->frame, work);
}

void pfx_apply_crt(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    if (!frame)
        return;
    const int32_t w = render_size.width, h = render_size.height;
    const size_t n = static_cast<size_t>(w) * h;
    switch (pfx_msg_state(msg)->crt_type) {
    case 0: // along the pixel sequence; a last incomplete triple is left
        for (size_t k = 0; k + 3 <= n; k += 3) {
            frame[k] &= 0xFF0000FFu;
            frame[k + 1] &= 0xFF00FF00u;
            frame[k + 2] &= 0xFFFF0000u;
        }
        break;
    case 1:
        for (int32_t y = 0; y < h; ++y) {
            uint32_t *row = frame + static_cast<size_t>(y) * w;
            const uint32_t mask = crt_masks[y % 3];
            for (int32_t x = 0; x < w; ++x)
                row[x] &= mask;
        }
        break;
    case 2:
        for (int32_t y = 0; y < h; ++y) {
            uint32_t *row = frame + static_cast<size_t>(y) * w;
            int32_t x = 0;
            for (; x + 3 <= w; x += 3) {
                row[x] &= crt_masks[0];
                row[x + 1] &= crt_masks[1];
                row[x + 2] &= crt_masks[2];
            }
            for (; x < w; ++x)
                row[x] &= crt_masks[x % 3];
        }
        break;
    default: break;
    }
}
