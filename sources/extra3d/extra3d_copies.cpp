// Where each extra3d scene stands its models in a frame and the numbers its face callbacks
// read: the copies that the render then draws.
#include "sources/extra3d/extra3d.h"

#include "r3d/geometry.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The copies of the head in scenes 1 and 4, in drawing order (the centre copy last).
constexpr int copy_offsets[7] = {-3, -2, -1, 3, 2, 1, 0};

// A term with one of the scenes' double constants: computed in double, kept in single.
float f32(double v)
{
    return static_cast<float>(v);
}

// a - b as the engine's 32-bit clock differences wrap.
int32_t clock_difference(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

struct copy_list {
    extra3d_copy *copies;
    int32_t count = 0;

    // A new copy of model at the identity, drawing no walker, with the channel's clips.
    extra3d_copy &add(int32_t model, int32_t near_clip, int32_t far_clip)
    {
        extra3d_copy &c = copies[count++];
        c = extra3d_copy{};
        c.model = model;
        c.walker = -1;
        c.near_clip = near_clip;
        c.far_clip = far_clip;
        matrix_identity(c.matrix);
        return c;
    }
};

void scene0(copy_list &list, int32_t age)
{
    extra3d_copy &c = list.add(extra3d_head, 0, 1000);
    c.reveal = static_cast<float>(age) / 200.0f;
    matrix_scale_w(c.matrix, 0.5f);
    matrix_translate(c.matrix, 0, -0.5f, 0);
    matrix_rotate_x(c.matrix, f32(0.005 - static_cast<float>(age) / 5000.0f));
}

// Scenes 1 and 4: seven heads in a row, each turning at its own speed; in scene 4 each
// carries walker i (its place in the drawing order) with a spread that grows outwards.
void head_row(copy_list &list, const extra3d_state &st, int32_t clock, bool walkers)
{
    for (int i = 0; i < 7; ++i) {
        const int d = copy_offsets[i];
        const int ad = std::abs(d);
        extra3d_copy &c = list.add(extra3d_head, 0, 1000);
        c.offset = d;
        matrix_translate(c.matrix, static_cast<float>(9 * d), f32(4.5 * ad - 2), static_cast<float>(30 * ad - 30));
        matrix_rotate_y(c.matrix,
                        f32(0.78539816325 * d + 0.1963495408125 * static_cast<float>(clock) / (100 * ad + 200)));
        if (walkers) {
            c.walker = i;
            c.first = source_trunc(st.window_first[i]);
            c.span = 5;
            c.life = 200;
            c.shrink = 1;
            c.spread = f32(0.25 * ad + 0.25);
        }
    }
}

// Scene 2: the four human figures, the fourth first, each d = zpos - 75 along z.
void scene2(copy_list &list, const extra3d_state &st, int32_t age)
{
    for (int k = 3; k >= 0; --k) {
        extra3d_copy &c = list.add(extra3d_human0 + k, 0, 1000);
        const float d = st.zpos[k] - 75.0f;
        c.walker = k;
        c.clears_hits = d < -75.0f;
        c.first = source_trunc(st.window_first[k]);
        c.span = 15;
        c.life = 60;
        c.shrink = 0;
        // Beyond 550 the spread subtracts 550 from s (not from d) and turns negative.
        const float s = d < 0.0f ? 1.0f : std::sqrt(d / 250.0f) + 1.0f;
        c.spread = d > 550.0f ? s + (s - 550.0f) / 100.0f : s;
        matrix_scale_w(c.matrix, 1.0f);
        matrix_translate(c.matrix, 0, -0.5f, d);
        matrix_rotate_y(c.matrix, 3.1415927f);
        matrix_rotate_z(c.matrix, f32(static_cast<float>(age) / 10000.0f - 0.392699081625));
    }
}

void scene3(copy_list &list, const extra3d_state &st, int32_t clock, int32_t age)
{
    extra3d_copy &c = list.add(extra3d_head2, 0, 1000);
    c.walker = 0;
    c.spread = static_cast<float>(age) / 10000.0f;
    c.first = source_trunc(st.window_first[0]);
    c.span = 15;
    c.life = 800;
    c.shrink = 0;
    const float e = static_cast<float>(clock_difference(clock_difference(st.start_ms, clock), 4050)) / 2000.0f;
    matrix_scale_w(c.matrix, 1.0f);
    matrix_translate(c.matrix, 0, -0.25f, static_cast<float>(age) / 300.0f - 10.0f);
    matrix_rotate_y(c.matrix, 0.125f * std::sin(e));
    matrix_rotate_x(c.matrix, f32(0.0625 * std::sin(e + 1.5707963265) + 0.09817477040625));
}

// Scene 5: the head in the pose of the phase, a band swept by the swing.
void scene5(copy_list &list, const extra3d_state &st, int32_t clock)
{
    extra3d_copy &c = list.add(extra3d_head, 0, 1000);
    c.spread = std::min(20.0f, static_cast<float>(clock_difference(st.start_ms, clock)) / 20.0f);
    c.xcentre = st.swing;
    float base = 0.0f, x = 0.0f;
    switch (st.phase) {
    case 1:
        base = -1.5707964f;
        x = -3.0f;
        break;
    case 2:
        base = 1.5707964f;
        x = 3.0f;
        break;
    case 3:
        base = 3.1415927f;
        break;
    default:
        break;
    }
    const float t = static_cast<float>(clock);
    matrix_scale_w(c.matrix, 0.5f);
    matrix_translate(c.matrix, x, -0.5f, 10.0f);
    matrix_rotate_x(c.matrix, f32(std::sin(t / 1000.0f) / 24.0f + 0.005));
    matrix_rotate_y(c.matrix, f32(base + std::sin(t / 1500.0f + 1.5707963265) / 24));
}

void scene6(copy_list &list)
{
    extra3d_copy &c = list.add(extra3d_titles, 0, 10000);
    c.spread = 0.0f;
    matrix_translate(c.matrix, -5.0f, -125.0f, 1000.0f);
}

void scene7(copy_list &list, int32_t clock)
{
    extra3d_copy &c = list.add(extra3d_titles, 0, 10000);
    c.xcentre = static_cast<float>(clock) / 100.0f - 75.0f;
    c.first = (clock >> 4) % 255;
    c.spread = 1.25f;
    c.span = 5;
    matrix_translate(c.matrix, 0.0f, 0.0f, 155.0f);
}

} // namespace

int32_t extra3d_scene_copies(const extra3d_state &st, int32_t clock, extra3d_copy (&copies)[7])
{
    copy_list list{copies};
    const int32_t age = clock_difference(clock, st.start_ms);
    switch (static_cast<uint32_t>(st.type)) {
    case 0:
        scene0(list, age);
        break;
    case 1:
        head_row(list, st, clock, false);
        break;
    case 2:
        scene2(list, st, age);
        break;
    case 3:
        scene3(list, st, clock, age);
        break;
    case 4:
        head_row(list, st, clock, true);
        break;
    case 5:
        scene5(list, st, clock);
        break;
    case 6:
        scene6(list);
        break;
    case 7:
        scene7(list, clock);
        break;
    default:
        break;
    }
    return list.count;
}
