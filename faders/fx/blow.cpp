// The "blow" scene fade: the start frame broken into spinning triangles that fly off over the
// new mix; its mesh, and the motion buffer that fx_blow_mesh_init allocates beside it.
#include "faders/fx/fx.h"
#include "faders/scene_fx.h"

#include "core/memory.h"
#include "platform/platform.h"
#include "r3d/triangle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Cuts the start frame into a grid of cells, two triangles to a cell, and draws every triangle
// moved and turned over the new mix. The mesh set-up lays out corners, faces and centres for the
// current render size, the prepare gives the pieces new motion, and the fade reads both without
// changing them. A piece's place therefore depends on elapsed alone, not on how many frames were
// drawn. After a change of render size the mesh has to be built again, or the fade shows just the
// mix.
fx_blow_mesh fx_blow = {};

namespace {

// The 3D engine's scratch the mixer's frame draws with: no deck row uses it.
constexpr int blow_render_channel = 9;

constexpr int corner_columns = fx_blow_columns + 1;

obj3d_vertex &corner(int r, int c)
{
    return fx_blow.corners[r * corner_columns + c];
}

// A screen position as an integer, truncated; far-off or undefined values are held where
// the conversion is defined (nothing that far off is drawn).
int32_t screen_int(float v)
{
    constexpr float far_off = 1.0e9f;
    // Written as a negated comparison so that NaN, which fails every ordered comparison, lands
    // here too and becomes 0.
    if (!(v > -far_off))
        return v != v ? 0 : -1000000000;
    if (v > far_off)
        return 1000000000;
    return static_cast<int32_t>(v);
}

// One velocity: a magnitude of 0.25..0.746 pixels per ms, then its sign, each from its own
// draw.
float piece_velocity()
{
    const int magnitude = sys_rand() % 128;
    const float sign = (sys_rand() & 1) ? 1.0f : -1.0f;
    return (static_cast<float>(magnitude) / 256.0f + 0.25f) * sign;
}

void motion_buffer_alloc()
{
    // The size is kept from the allocation because render_size may differ by the next call, and
    // mem_usage must drop by what was added.
    static int32_t bytes_held = 0;
    if (fx_motion.frame) {
        std::free(fx_motion.frame);
        mem_usage.fetch_sub(bytes_held);
        // Clears held along with the pointer, so the motion fade cannot take the freed frame for a
        // held one.
        fx_motion = {};
    }
    const int64_t bytes = int64_t{render_size.width} * render_size.height * 4;
    bytes_held = 0;
    // alloc_mem takes a 32-bit size, so larger frames are not requested. bytes_held stays 0 unless
    // the allocation succeeds.
    if (bytes > 0 && bytes <= INT32_MAX && alloc_mem(&fx_motion.frame, static_cast<int32_t>(bytes), 1))
        bytes_held = static_cast<int32_t>(bytes);
}

} // namespace

void fx_blow_mesh_init()
{
    const int64_t w = render_size.width, h = render_size.height;
    for (int r = 0; r <= fx_blow_rows; ++r)
        for (int c = 0; c <= fx_blow_columns; ++c) {
            obj3d_vertex &v = corner(r, c);
            v = {};
            int64_t x = c * w / fx_blow_columns, y = r * h / fx_blow_rows;
            // The last column would fall one past the frame: at width 1280 column 1 is at 32 and
            // column 40 at 1280, pulled back to 1279. Its u stays 1.0.
            if (x == w && w > 0)
                x = w - 1;
            if (y == h && h > 0)
                y = h - 1;
            v.cam_z = 10.0f;
            v.screen_x = static_cast<int32_t>(x);
            v.screen_y = static_cast<int32_t>(y);
            v.u = static_cast<float>(c) / fx_blow_columns;
            v.v = static_cast<float>(r) / fx_blow_rows;
        }
    for (int r = 0; r < fx_blow_rows; ++r)
        for (int c = 0; c < fx_blow_columns; ++c) {
            // Row 1, column 2 gives 2 * (1 * 40 + 2) = 84, so that cell owns faces and pieces 84
            // and 85.
            const int i = 2 * (r * fx_blow_columns + c);
            obj3d_vertex &a = corner(r, c), &b = corner(r, c + 1), &d = corner(r + 1, c), &e = corner(r + 1, c + 1);
            fx_blow.faces[i] = {};
            // Faces point into the shared corner array, so moving a corner there would drag every
            // triangle that touches it.
            fx_blow.faces[i].corner[0] = &a;
            fx_blow.faces[i].corner[1] = &b;
            fx_blow.faces[i].corner[2] = &d;
            fx_blow.faces[i + 1] = {};
            fx_blow.faces[i + 1].corner[0] = &b;
            fx_blow.faces[i + 1].corner[1] = &d;
            fx_blow.faces[i + 1].corner[2] = &e;
            fx_blow_piece &first = fx_blow.pieces[i];
            fx_blow_piece &second = fx_blow.pieces[i + 1];
            // Both pieces of a cell get the middle of the cell as centre, not the middle of their
            // triangle. At 1280 x 720 the first cell spans 0..32 by 0..24, and both turn about
            // (16, 12).
            first.cx = static_cast<float>((a.screen_x + b.screen_x) / 2);
            first.cy = static_cast<float>((a.screen_y + d.screen_y) / 2);
            second.cx = static_cast<float>((d.screen_x + e.screen_x) / 2);
            second.cy = static_cast<float>((d.screen_y + b.screen_y) / 2);
        }
    fx_blow.built_for = render_size;
    motion_buffer_alloc();
}

void fx_blow_prepare(uint32_t *)
{
    for (fx_blow_piece &p : fx_blow.pieces) {
        p.vx = piece_velocity();
        p.vy = piece_velocity();
        p.spin = static_cast<float>(sys_rand() % 128 - 64) / 1024.0f;
    }
}

void fx_fade_blow(uint32_t *scratch, uint32_t *start, uint32_t *mix, int32_t elapsed, int32_t, int32_t)
{
    // The mix goes in first because the pieces are drawn over it; it also stands alone when the
    // mesh does not match the render size.
    std::memcpy(scratch, mix, size_t(render_size.width) * size_t(render_size.height) * 4);
    const frame_size built = fx_blow.built_for;
    if (built.width <= 0 || built.width != render_size.width || built.height != render_size.height)
        return;
    picture texture = img_frame_picture(start);
    const float te = static_cast<float>(elapsed);
    for (int i = 0; i < fx_blow_face_count; ++i) {
        const fx_blow_piece &p = fx_blow.pieces[i];
        const float a = p.spin * te;
        const float cos_a = std::cos(a), sin_a = std::sin(a);
        obj3d_vertex moved[3];
        obj3d_face face{};
        for (int k = 0; k < 3; ++k) {
            // A copy is moved, which leaves the mesh as laid out and keeps u and v, so the
            // triangle carries its own part of the picture along.
            moved[k] = *fx_blow.faces[i].corner[k];
            const float dx = static_cast<float>(moved[k].screen_x) - p.cx;
            const float dy = static_cast<float>(moved[k].screen_y) - p.cy;
            // The corner's offset from the centre is turned by the angle, then the centre's travel
            // is added. At elapsed 0 this gives the laid-out position; with vx 0.5 the centre is
            // 100 pixels further on after 200 ms.
            moved[k].screen_x = screen_int(p.cx + p.vx * te + dx * cos_a + dy * sin_a);
            moved[k].screen_y = screen_int(p.cy + p.vy * te - dx * sin_a + dy * cos_a);
            face.corner[k] = &moved[k];
        }
        face.texture = &texture;
        tri_textured(scratch, blow_render_channel, &face);
    }
}
