// OFFSET, SHIFT, VERTICAL 3D, 3D SPHERE, 3D PLANE, KALEIDO and TILE.
#include "posteffects/effects/displacement.h"

#include "gfx/picture.h"
#include "gfx/pixelops.h"
#include "kernels/channel_frames.h"
#include "kernels/polar.h"
#include "kernels/shift.h"
#include "kernels/tile_seam.h"
#include "kernels/tri_effects.h"
#include "kernels/vertical3d.h"
#include "posteffects/effect_support.h"

#include <algorithm>

namespace {

// Steps of 3D PLANE's angles per radian: 512 steps a half turn, the half turn taken as
// 3.141592653.
constexpr double plane_steps_per_radian = 162.9746617566972;
constexpr int32_t plane_pos_step = 5; // pixels per step of 3dplane_pos_x and _y

// a mod n in 0..n-1 for n > 0.
int32_t wrap(int32_t a, int32_t n)
{
    const int32_t r = a % n;
    return r < 0 ? r + n : r;
}

// The offset map the state names, or null when no such map is loaded or the module's
// tables were built for another size.
const pfx_offset_map *chosen_offset_map(const pfx_state &s)
{
    if (s.offset_map < 0 || s.offset_map >= pfx_offset_map_count || !pfx_buffers_fit())
        return nullptr;
    const pfx_offset_map &map = pfx_offset_maps[s.offset_map];
    return map.table ? &map : nullptr;
}

float plane_radians(int32_t angle) { return static_cast<float>((angle - 256) / plane_steps_per_radian); }

} // namespace

// Level 255 remaps through the map's own table; other levels through the channel's table,
// rebuilt when the level or the map differs from the ones it was built for.
void pfx_apply_offset(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    const pfx_offset_map *map = frame ? chosen_offset_map(*s) : nullptr;
    if (!map || !*work)
        return;
    const int32_t level = pfx_resolve_level(c, &s->offset_level, s->offset_level_gen, *s, 0, 255);
    if (level == 0)
        return;
    const int32_t *table = map->table;
    if (level < 255) {
        int32_t *own = pfx_offset_tables[c];
        if (!own)
            return;
        if (level != s->offset_level_cache || s->offset_map != s->offset_map_cache) {
            pfx_offset_table_fill(own, *map, level, s->offset_antialias != 0);
            s->offset_level_cache = level;
            s->offset_map_cache = s->offset_map;
        }
        table = own;
    }
    pix_remap(frame, *work, table);
    kernel_exchange_frames(msg->frame, work);
}

// The stored position is brought into the frame (and kept so); a generator pair adds to a
// copy of it.
void pfx_apply_shift(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!frame || !*work)
        return;
    const int32_t w = render_size.width, h = render_size.height;
    s->pos_x = wrap(s->pos_x, w);
    s->pos_y = wrap(s->pos_y, h);
    int32_t x = s->pos_x, y = s->pos_y;
    param_gen_apply_pair(s->pos_gen, x, y, s->gens, 0, w - 1);
    x = wrap(x, w);
    y = wrap(y, h);
    if (x == 0 && y == 0)
        return;
    frame_shift_wrap(*work, frame, x, y);
    kernel_exchange_frames(msg->frame, work);
}

// Types 0..4: bars by luma, bars per colour, points by luma, points per colour, fading bars;
// another type does nothing.
void pfx_apply_vertical3d(module_msg *msg)
{
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    const vertical3d_kernel kernel = vertical3d_kernel_for_type(s->vertical3d_type);
    if (!pfx_msg_frame(msg) || !*work || !kernel)
        return;
    const int32_t size = pfx_resolve_level(c, &s->vertical3d_size, s->vertical3d_size_gen, *s, 0, 255);
    if (size > 0)
        kernel(msg->frame, work, size);
}

void pfx_apply_sphere3d(module_msg *msg)
{
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!pfx_msg_frame(msg) || !*work)
        return;
    const int32_t size = pfx_resolve_level(c, &s->sphere3d_size, s->sphere3d_size_gen, *s, 0, 255);
    if (size > 0)
        sphere3d_polar(msg->frame, work, c, size, s->sphere3d_type);
}

// The incoming frame becomes the texture (it goes to the work frame) and the former work
// frame, cleared, receives the quad. The generator drives one of the three angles, chosen
// by 3dplane_angle_control; a touchpad sets that angle for this run.
void pfx_apply_plane3d(module_msg *msg)
{
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!pfx_msg_frame(msg) || !*work)
        return;
    kernel_exchange_frames(msg->frame, work);
    uint32_t *frame = *msg->frame;
    frame_clear(frame);
    int32_t angles[3] = {s->plane3d_angle_x, s->plane3d_angle_y, s->plane3d_angle_z};
    if (s->plane3d_angle_gen && s->plane3d_angle_control < 3) {
        int32_t &angle = angles[s->plane3d_angle_control];
        const int32_t read = angle;
        const int32_t resolved = pfx_resolve_level(c, &angle, s->plane3d_angle_gen, *s, 0, 511);
        angle = angle != read ? std::clamp(angle, 0, 511) : resolved;
    }
    picture texture = img_frame_picture(*work);
    plane3d_textured(frame, c, &texture, plane_radians(angles[0]), plane_radians(angles[1]),
                     plane_radians(angles[2]), static_cast<float>(s->plane3d_scale) / 64.0f,
                     plane_pos_step * s->plane3d_pos_x, plane_pos_step * s->plane3d_pos_y);
}

// Cells drawn over the former work frame (not cleared first) from the incoming frame.
void pfx_apply_kaleido(module_msg *msg)
{
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    uint32_t **work = pfx_work_frame_ref(c);
    if (!pfx_msg_frame(msg) || !*work || s->kaleido_type > 1)
        return;
    const int32_t size = pfx_resolve_level(c, &s->kaleido_size, s->kaleido_size_gen, *s, 32, render_size.height);
    kernel_exchange_frames(msg->frame, work);
    picture texture = img_frame_picture(*work);
    if (s->kaleido_type == 0)
        kaleido_square8(*msg->frame, c, &texture, size, s->kaleido_pos_x, s->kaleido_pos_y, s->kaleido_rot);
    else
        kaleido_hex6(*msg->frame, c, &texture, size, s->kaleido_pos_x, s->kaleido_pos_y, s->kaleido_rot);
}

void pfx_apply_tile(module_msg *msg)
{
    uint32_t *frame = pfx_msg_frame(msg);
    const int c = pfx_msg_channel(msg);
    pfx_state *s = pfx_msg_state(msg);
    if (!frame)
        return;
    const int32_t size = pfx_resolve_level(c, &s->tile_size, s->tile_size_gen, *s, 0, 255);
    if (size > 0)
        tile_seam_blend(frame, size);
}
