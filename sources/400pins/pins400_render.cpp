// The 400pins frame: the pins, the triangles' centres and the particles brought into the
// camera's view, one list of them sorted far to near and painted in that order, with scene
// 3's grid under the field and scene 4's progressive reveal and blend of deck 1's previous
// frame.
#include "sources/400pins/pins400.h"

#include "core/frames.h"
#include "core/shell_gl.h"
#include "faders/maps.h"
#include "faders/protocol.h"
#include "gfx/pixelops.h"
#include "r3d/geometry.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr uint8_t white[3] = {255, 255, 255};

} // namespace

// Taking a 64-bit value lets callers pass a widened time difference without wrapping it first; -8
// gives 0 and 263 gives 255.
int32_t pins400_byte(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 255));
}

// Builds the rotation once per frame, so pins, triangle centres and normals are all turned by the
// same one.
pins400_camera pins400_camera_of(const pins400_state &inst)
{
    return {rotation_3d_of(inst.rot_x, inst.rot_y, inst.rot_z), inst.cam_x, inst.cam_y, inst.cam_z};
}

void pins400_view(const pins400_camera &c, float x, float y, float z, float &ox, float &oy, float &oz)
{
    rotate_3d_by(c.turn, x, y, z, &ox, &oy, &oz);
    ox += c.cam_x;
    oy += c.cam_y;
    oz -= c.cam_z;
    if (oz == 0.0f)
        oz = 0.0001f;
}

// Must run before the crash test and the list building, which read the view coordinates written
// here. depth_max is only ever raised, so the caller resets it for each frame.
void pins400_transform_pins(pins400_state &inst, const pins400_camera &cam)
{
    const float hw = static_cast<float>(render_size.width >> 1);
    const float hh = static_cast<float>(render_size.height >> 1);
    for (pins400_pin_live &p : inst.pins) {
        pins400_view(cam, p.pos_x, p.pos_y, p.pos_z, p.view_x, p.view_y, p.view_z);
        if (p.view_z > 0.0f)
            inst.depth_max = std::max(inst.depth_max, p.view_z);
        // Perspective projection cut to whole pixels. With a 1920 wide frame, view_x 100, focal
        // 500 and view_z 1000 this gives 50 + 960 = 1010. The y term is subtracted because screen
        // rows count downwards.
        p.screen_x = static_cast<float>(source_trunc(p.view_x * inst.focal / p.view_z + hw));
        p.screen_y = static_cast<float>(source_trunc(hh - p.view_y * inst.focal / p.view_z));
    }
}

// The scene number doubles as the layout index, so it must already be checked to lie in 0 to 4.
// Vertex indices come from the fixed layout but positions from the live pins, so a triangle
// follows its pins as they move.
void pins400_transform_triangles(pins400_state &inst, const pins400_layouts &t, const pins400_camera &cam)
{
    const int L = inst.scene;
    for (int k = 0; k < pins400_triangle_count; ++k) {
        const int32_t *v = t.triangles[k].vertex[L];
        const pins400_pin_live &a = inst.pins[v[0]], &b = inst.pins[v[1]], &c = inst.pins[v[2]];
        pins400_triangle_live &tri = inst.triangles[k];
        tri.centre_x = (a.pos_x + b.pos_x + c.pos_x) / 3.0f;
        tri.centre_y = (a.pos_y + b.pos_y + c.pos_y) / 3.0f;
        tri.centre_z = (a.pos_z + b.pos_z + c.pos_z) / 3.0f;

        triangle_normal(&tri.normal[0], &tri.normal[1], &tri.normal[2], a.pos_x, a.pos_y, a.pos_z, b.pos_x, b.pos_y,
                        b.pos_z, c.pos_x, c.pos_y, c.pos_z);
        if (tri.normal[0] == 0.0f && tri.normal[1] == 0.0f && tri.normal[2] == 0.0f) {
            // Three pins on one line: no direction, so no needle (every test on it fails).
            tri.normal[0] = tri.normal[1] = tri.normal[2] = std::numeric_limits<float>::quiet_NaN();
        }
        pins400_view(cam, tri.centre_x, tri.centre_y, tri.centre_z, tri.view_x, tri.view_y, tri.view_z);
        tri.head_radius = 100.0f;
        // The normal is a direction, so it is only turned; adding the camera offset as for the
        // centre would bend it.
        rotate_3d_by(cam.turn, tri.normal[0], tri.normal[1], tri.normal[2], &tri.view_normal[0],
                     &tri.view_normal[1], &tri.view_normal[2]);
    }
}

void pins400_transform_particles(pins400_state &inst, const pins400_layouts &t, const pins400_camera &cam)
{
    const float hw = static_cast<float>(render_size.width >> 1);
    const float hh = static_cast<float>(render_size.height >> 1);
    const bool spin = inst.scene == 1;
    for (int j = 0; j < pins400_particle_count; ++j) {
        pins400_particle_live &p = inst.particles[j];
        // In scene 1 each particle turns about its own b point instead of sharing the camera's
        // turn: the offset from b is rotated, then b is added back. The phase grows with the
        // index, so particle 77 has phase 1 and turns by rot_x - 2, rot_y + 1 and rot_z + 3.
        if (spin) {
            const float phase = static_cast<float>(j) / 77.0f;
            const float px = t.particles[j].b_x[1], py = t.particles[j].b_y[1], pz = t.particles[j].b_z[1];
            rotate_3d(&p.view_x, &p.view_y, &p.view_z, p.pos_x - px, p.pos_y - py, p.pos_z - pz,
                      inst.rot_x - 2.0f * phase, inst.rot_y + phase, inst.rot_z + 3.0f * phase);
            p.view_x += px;
            p.view_y += py;
            p.view_z += pz;
        } else {
            pins400_view(cam, p.pos_x, p.pos_y, p.pos_z, p.view_x, p.view_y, p.view_z);
        }
        // The spinning branch bypasses pins400_view and its zero check, so the divisor is guarded
        // again here.
        if (p.view_z == 0.0f)
            p.view_z = 0.0001f;
        p.screen_x = p.view_x * inst.focal / p.view_z + hw;
        p.screen_y = hh - p.view_y * inst.focal / p.view_z;
    }
}

// Works on the view coordinates of pins and particles. Only particles in state 0 are tested, so a
// burst keeps its first burst_time, and the first pin close enough ends the search.
void pins400_crash_test(pins400_state &inst, int32_t now_ms)
{
    for (pins400_particle_live &p : inst.particles) {
        if (p.state != 0)
            continue;
        for (const pins400_pin_live &q : inst.pins) {
            // The sum of the absolute axis differences stands in for the distance and needs no
            // square root: offsets of 900, 700 and 300 add up to 1900 and hit, while 900, 700 and
            // 500 make 2100 and miss.
            if (std::fabs(q.view_x - p.view_x) + std::fabs(q.view_y - p.view_y) + std::fabs(q.view_z - p.view_z) <
                2000.0f) {
                p.state = 1;
                p.burst_time = now_ms;
                break;
            }
        }
    }
}

// Negative means a is painted first, which is the farther one. NaN keys, which come from triangles
// without a normal, count as equal to each other and go after all numbers. Plain comparisons would
// make NaN equal to everything, and std::sort needs a consistent ordering.
int pins400_compare_depth(const pins400_draw_entry &a, const pins400_draw_entry &b)
{
    const bool a_nan = std::isnan(a.key), b_nan = std::isnan(b.key);
    if (a_nan || b_nan)
        return a_nan == b_nan ? 0 : (a_nan ? 1 : -1);
    if (b.key > a.key)
        return 1;
    return a.key == b.key ? 0 : -1;
}

// The sort is not stable, so entries of equal depth may come out in either order.
void pins400_sort_list(pins400_draw_entry *list, int count)
{
    std::sort(list, list + count, [](const pins400_draw_entry &a, const pins400_draw_entry &b) {
        return pins400_compare_depth(a, b) < 0;
    });
}

// Kinds are 0 for pins, 1 for triangles, 2 for particles and 3 for the blend step. draw_list must
// have room for all three sets plus one entry.
int pins400_build_list(pins400_state &inst, const pins400_layouts &t, uint32_t row, const uint32_t **blend_source)
{
    int n = 0;
    pins400_draw_entry *list = inst.draw_list;
    for (int i = 0; i < pins400_pin_count; ++i)
        list[n++] = {inst.pins[i].view_z, i, 0};
    if (inst.triangles_on)
        for (int k = 0; k < pins400_triangle_count; ++k) {
            // The depth of the needle's outer end.
            const pins400_triangle_live &tri = inst.triangles[k];
            // For example, a centre at depth 3000 with a view normal z of -0.5 and a size_rest of
            // 1400 sorts at 2300.
            list[n++] = {tri.view_z + tri.view_normal[2] * t.triangles[k].size_rest, k, 1};
        }
    if (inst.particles_on)
        for (int j = 0; j < pins400_particle_count; ++j)
            list[n++] = {inst.particles[j].view_z, j, 2};
    if (blend_source)
        *blend_source = nullptr;
    if (inst.scene == 4) {
        // The blend takes its place in the painting order at depth 1000: farther entries are
        // already in the frame when it runs, nearer ones are painted over its result.
        list[n++] = {1000.0f, 0, 3};
        // Deck 1's previous frame: marked as used by this row so that the engine keeps it.
        if (row < 4)
            fader_current().deck_uses[row][1] = 1;
        if (blend_source)
            *blend_source = deck_image_buffers[4 + 1];
    }
    pins400_sort_list(list, n);
    return n;
}

// Falls in a straight line from 255 to 0 over 300 ms; at 150 ms it is 255 - 127 = 128. The first
// call after that also clears crash_on, so reading the level changes the state.
int32_t pins400_flash_level(pins400_state &inst, int32_t now_ms)
{
    if (!inst.crash_on)
        return 0;
    const int64_t e = int64_t{now_ms} - inst.crash_time;
    if (e < 300)
        return pins400_byte(255 - e * 255 / 300);
    inst.crash_on = 0;
    return 0;
}

void pins400_grid_overlay(const pins400_frame &f, const float *spectrum)
{
    const int32_t W = render_size.width, H = render_size.height;
    // The division is done in whole numbers, so k steps up by one every 3000 ms. At a width of
    // 1920 the corner circles' inset ex goes 240, 120, 80.
    const float k = static_cast<float>((int64_t{f.now_ms} - f.inst->start_time) / 3000 + 1);
    const float g = std::fabs(f.inst->cam_z) * 0.25f + 100.0f;
    const float cx = static_cast<float>(W / 2), cy = static_cast<float>(H / 2);
    const float ex = static_cast<float>(W / 8) / k, ey = static_cast<float>(H / 8) / k;
    // The start at -10.5 gives 21 steps each way and puts the middle cell, from -0.5 to 0.5,
    // across the picture's centre.
    for (float i = -10.5f; i < 10.0f; i += 1.0f)
        for (float j = -10.5f; j < 10.0f; j += 1.0f) {
            // Each cell draws only its top and left edges, since the neighbours supply the others.
            // Both ends come from the same formula, so adjoining cells truncate to the same pixel
            // and leave no gap.
            const int32_t x0 = source_trunc(cx + g * i), x1 = source_trunc(cx + g * (i + 1.0f));
            const int32_t y0 = source_trunc(cy + g * j), y1 = source_trunc(cy + g * (j + 1.0f));
            source_draw.line_aa_dotted(f.frame, x0, y0, x1, y0, 2, white, 255, 0);
            source_draw.line_aa_dotted(f.frame, x0, y0, x0, y1, 2, white, 255, 0);
            const int32_t ym = source_trunc(cy + g * (j + 0.5f));
            source_draw.line_aa(f.frame, source_trunc(cx + g * (i + 0.25f)), ym, source_trunc(cx + g * (i + 0.75f)), ym,
                                white, 128, 0);
            const int32_t xm = source_trunc(cx + g * (i + 0.5f));
            source_draw.line_aa(f.frame, xm, source_trunc(cy + g * (j + 0.25f)), xm, source_trunc(cy + g * (j + 0.75f)),
                                white, 128, 0);
        }
    // The spectrum's alphas reach past 255 for bands above about 0.1: held at 255.
    const int32_t mx = source_trunc(cx), my = source_trunc(cy);
    const int32_t left = source_trunc(ex), top = source_trunc(ey);
    const int32_t right = source_trunc(static_cast<float>(W) - ex), bottom = source_trunc(static_cast<float>(H) - ey);
    for (int b = 0; b < 200; ++b) {
        // The spectrum must hold at least 200 values. A band of 0.05 gives a centre circle of
        // radius 500 at alpha 125 and corner circles of radius 50 at alpha 75.
        const float s = spectrum[b];
        source_draw.circle(f.frame, mx, my, source_trunc(10000.0f * s), white, pins400_byte(source_trunc(2500.0f * s)));
        const int32_t r = source_trunc(1000.0f * s);
        const int32_t a = pins400_byte(source_trunc(1500.0f * s));
        source_draw.circle(f.frame, left, top, r, white, a);
        source_draw.circle(f.frame, right, top, r, white, a);
        source_draw.circle(f.frame, left, bottom, r, white, a);
        source_draw.circle(f.frame, right, bottom, r, white, a);
    }
}

void pins400_render(pins400_state &inst, const pins400_layouts &t, uint32_t *frame, uint32_t row, int32_t now_ms,
                    const float *spectrum)
{
    frame_clear(frame);
    inst.depth_max = 0.0f;
    // The scene indexes the layout tables further on, so a number outside them leaves just the
    // cleared frame.
    if (inst.scene < 0 || inst.scene > 4)
        return;
    const pins400_camera cam = pins400_camera_of(inst);
    pins400_transform_pins(inst, cam);
    pins400_transform_triangles(inst, t, cam);
    if (inst.particles_on)
        pins400_transform_particles(inst, t, cam);
    if (inst.scene == 1)
        pins400_crash_test(inst, now_ms);

    pins400_frame f{};
    f.inst = &inst;
    f.t = &t;
    f.frame = frame;
    f.row = row;
    f.now_ms = now_ms;
    const int count = pins400_build_list(inst, t, row, &f.blend_source);

    // Scene 4 reveals the list from its near end, three entries more every millisecond.
    int first = 0;
    // With 1000 entries and 100 ms elapsed, first is 700 and the nearest 300 are painted. The
    // clamp gives an empty range before the start and the whole list once everything is revealed.
    if (inst.scene == 4)
        first = static_cast<int>(std::clamp<int64_t>(count - 3 * (int64_t{now_ms} - inst.start_time), 0, count));
    // Taken once per frame, so every entry is drawn with the same level.
    f.flash = pins400_flash_level(inst, now_ms);

    if (inst.scene == 3)
        pins400_grid_overlay(f, spectrum);
    // A pass of its own ahead of the main one, so whatever it paints lies beneath all the sorted
    // entries.
    if (inst.triangles_on)
        for (int e = first; e < count; ++e)
            if (inst.draw_list[e].kind == 1)
                pins400_draw_buried(f, inst.draw_list[e].index);

    f.fill_toggle = 1;
    for (int e = first; e < count; ++e) {
        const pins400_draw_entry &d = inst.draw_list[e];
        switch (d.kind) {
        case 0:
            pins400_draw_pin(f, d.index);
            break;
        case 1:
            if (inst.triangles_on)
                pins400_draw_triangle(f, d.index);
            break;
        case 2:
            if (inst.particles_on)
                pins400_draw_particle(f, d.index);
            break;
        case 3:
            // The counter advances only when this entry is reached, that is, once the reveal has
            // come as far as depth 1000. Blending waits until it has passed 8.
            if (inst.blend_frames > 8 && f.blend_source)
                pix_add_sat_fade(frame, f.blend_source, 128, -1);
            // Stops at the largest value, as a signed overflow would be undefined.
            if (inst.blend_frames < std::numeric_limits<int32_t>::max())
                ++inst.blend_frames;
            break;
        default:
            break;
        }
    }
    if (inst.scene == 3)
        gl_shader_select(1);
}
