// The extra3d render: the eight scenes, each placing its models, running them through the
// object pipeline on the deck's render channel and drawing their faces with the callbacks.
#include "sources/extra3d/extra3d.h"

#include "core/frames.h"
#include "core/shell_gl.h"
#include "faders/maps.h"
#include "gfx/picture.h"
#include "gfx/pixelops.h"
#include "r3d/face_draw.h"
#include "r3d/geometry.h"
#include "r3d/pipeline.h"
#include "sources/kit/kit.h"

#include <cmath>
#include <cstdlib>
#include <vector>

extra3d_callback_context extra3d_cb[extra3d_channels] = {};

namespace {

// Layers A and B of scenes 1 and 4, one pair per deck row; only the row's render touches
// its pair.
constexpr int layer_rows = 7;
std::vector<uint32_t> layers[layer_rows][2];

// The copies of the head in scenes 1 and 4, in drawing order (the centre copy last).
constexpr int copy_offsets[7] = {-3, -2, -1, 3, 2, 1, 0};

// A term with one of the scenes' double constants: computed in double, kept in single.
float f32(double v)
{
    return static_cast<float>(v);
}

struct scene {
    uint32_t *out;
    int c;             // render channel
    bool draws;        // the channel has face renderers and model copies
    int32_t clock;
    int32_t age;

    void clip(int near_clip, int far_clip) const
    {
        r3d_set_near_clip(c, near_clip);
        r3d_set_far_clip(c, far_clip);
    }
    void pipeline(obj3d *o) const
    {
        obj3d_cull_flags(c, o, extra3d_data.camera);
        obj3d_transform_deform(o, extra3d_data.camera, nullptr);
        obj3d_project_all(o);
    }
    void draw(obj3d *o, obj3d_face_renderer cb, uint32_t *into) const
    {
        if (!cb)
            return;
        r3d_set_face_renderer(c, cb);
        obj3d_draw_sorted(into, c, o);
    }
};

// Deck 0's previous frame for a render on row, marked as used by that row; null when there is
// none.
const uint32_t *deck0_previous(uint32_t row)
{
    if (row == 0)
        return deck_image_buffers[4];
    picture pic{};
    if (!deck_picture_select(static_cast<int32_t>(row), -1, &pic, nullptr, 0))
        return nullptr;
    return reinterpret_cast<const uint32_t *>(pic.pixels);
}

// The row's two layers, cleared; false when the row has none.
bool layers_cleared(uint32_t row, uint32_t *&a, uint32_t *&b)
{
    if (row >= layer_rows)
        return false;
    const size_t n = static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height);
    for (std::vector<uint32_t> &layer : layers[row])
        layer.assign(n, 0);
    a = layers[row][0].data();
    b = layers[row][1].data();
    return true;
}

// Deck 0's previous frame displaced by layer A (when displace is set and there is one), then
// layer B added with the folding blend.
void compose(uint32_t *out, const uint32_t *previous, const uint32_t *a, const uint32_t *b, bool displace)
{
    if (displace && previous)
        pix_displace_luma(out, previous, a, 128);
    pix_add_fold_fade(out, b, 128, -1);
}

void scene0(const scene &s)
{
    frame_clear(s.out);
    obj3d *o = extra3d_object(s.c, extra3d_head);
    if (!s.draws || !o)
        return;
    extra3d_cb[s.c].reveal = static_cast<float>(s.age) / 200.0f;
    s.clip(0, 1000);
    matrix_identity(o->matrix);
    matrix_scale_w(o->matrix, 0.5f);
    matrix_translate(o->matrix, 0, -0.5f, 0);
    matrix_rotate_x(o->matrix, f32(0.005 - static_cast<float>(s.age) / 5000.0f));
    s.pipeline(o);
    s.draw(o, extra3d_face_streak_cb, s.out);
    s.draw(o, extra3d_face_reveal_fill_cb, s.out);
}

// The head copy at offset d of scenes 1 and 4, placed and run through the pipeline.
void place_head_copy(const scene &s, obj3d *o, int d)
{
    const int ad = std::abs(d);
    matrix_identity(o->matrix);
    matrix_translate(o->matrix, static_cast<float>(9 * d), f32(4.5 * ad - 2), static_cast<float>(30 * ad - 30));
    matrix_rotate_y(o->matrix, f32(0.78539816325 * d + 0.1963495408125 * static_cast<float>(s.clock) / (100 * ad + 200)));
    s.pipeline(o);
}

void scene1(const scene &s, extra3d_state &st, uint32_t row)
{
    uint32_t *a = nullptr, *b = nullptr;
    const bool have_layers = layers_cleared(row, a, b);
    const uint32_t *previous = deck0_previous(row);
    obj3d *o = extra3d_object(s.c, extra3d_head);
    if (have_layers && s.draws && o) {
        s.clip(0, 1000);
        for (const int d : copy_offsets) {
            place_head_copy(s, o, d);
            if (d >= -1 && d <= 1)
                s.draw(o, extra3d_face_tint_cb, a);
            if (d >= -2 && d <= 2)
                s.draw(o, extra3d_face_black_cb, b);
            s.draw(o, extra3d_face_ring_plain_cb, b);
        }
    }
    if (have_layers)
        compose(s.out, previous, a, b, st.frame_count != 0);
    ++st.frame_count;
}

void scene2(const scene &s, const extra3d_state &st)
{
    frame_clear(s.out);
    for (int k = 3; k >= 0; --k) {
        obj3d *o = extra3d_object(s.c, extra3d_human0 + k);
        const float d = st.zpos[k] - 75.0f;
        if (d < -75.0f)
            extra3d_hits_clear(k, extra3d_data.faces[extra3d_human0 + k]);
        if (!s.draws || !o)
            continue;
        extra3d_callback_context &cb = extra3d_cb[s.c];
        cb.walks = extra3d_data.walks[extra3d_human0 + k];
        cb.obj = o;
        cb.hits = extra3d_data.hit_times[k];
        cb.first = source_trunc(st.window_first[k]);
        cb.span = 15;
        cb.life = 60;
        cb.shrink = 0;
        s.clip(0, 1000);
        const float sz = d < 0.0f ? 1.0f : std::sqrt(d / 250.0f) + 1.0f;
        cb.spread = d > 550.0f ? sz + (sz - 550.0f) / 100.0f : sz;
        matrix_identity(o->matrix);
        matrix_scale_w(o->matrix, 1.0f);
        matrix_translate(o->matrix, 0, -0.5f, d);
        matrix_rotate_y(o->matrix, 3.1415927f);
        matrix_rotate_z(o->matrix, f32(static_cast<float>(s.age) / 10000.0f - 0.392699081625));
        s.pipeline(o);
        s.draw(o, extra3d_face_ring_cb, s.out);
        s.clip(100, 1000);
        s.pipeline(o);
        s.draw(o, extra3d_face_walks_hit_cb, s.out);
    }
}

void scene3(const scene &s, extra3d_state &st)
{
    frame_clear(s.out);
    obj3d *o = extra3d_object(s.c, extra3d_head2);
    if (s.draws && o) {
        extra3d_callback_context &cb = extra3d_cb[s.c];
        cb.obj = o;
        cb.walks = extra3d_data.walks[extra3d_head2];
        cb.spread = static_cast<float>(s.age) / 10000.0f;
        cb.hits = extra3d_data.hit_times[0];
        cb.first = source_trunc(st.window_first[0]);
        cb.span = 15;
        cb.life = 800;
        cb.shrink = 0;
        s.clip(0, 1000);
        const float e = static_cast<float>(st.start_ms - s.clock - 4050) / 2000.0f;
        matrix_identity(o->matrix);
        matrix_scale_w(o->matrix, 1.0f);
        matrix_translate(o->matrix, 0, -0.25f, static_cast<float>(s.age) / 300.0f - 10.0f);
        matrix_rotate_y(o->matrix, 0.125f * std::sin(e));
        matrix_rotate_x(o->matrix, f32(0.0625 * std::sin(e + 1.5707963265) + 0.09817477040625));
        s.pipeline(o);
        s.draw(o, extra3d_face_spike_cb, s.out);
        s.draw(o, extra3d_face_ring_front_cb, s.out);
        s.draw(o, extra3d_face_walks_hit_cb, s.out);
    }
    gl_shader_select(3);
    ++st.frame_count;
}

void scene4(const scene &s, const extra3d_state &st, uint32_t row)
{
    uint32_t *a = nullptr, *b = nullptr;
    const bool have_layers = layers_cleared(row, a, b);
    const uint32_t *previous = deck0_previous(row);
    obj3d *o = extra3d_object(s.c, extra3d_head);
    if (have_layers && s.draws && o) {
        extra3d_callback_context &cb = extra3d_cb[s.c];
        cb.obj = o;
        s.clip(0, 1000);
        for (int i = 0; i < 7; ++i) {
            const int d = copy_offsets[i];
            cb.walks = extra3d_data.walks[extra3d_head];
            cb.hits = extra3d_data.hit_times[i];
            cb.first = source_trunc(st.window_first[i]);
            cb.span = 5;
            cb.life = 200;
            cb.shrink = 1;
            cb.spread = f32(0.25 * std::abs(d) + 0.25);
            place_head_copy(s, o, d);
            if (d >= -1 && d <= 1)
                s.draw(o, extra3d_face_tint_cb, a);
            if (d >= -2 && d <= 2)
                s.draw(o, extra3d_face_black_cb, b);
            s.draw(o, extra3d_face_ring_cb, b);
            s.draw(o, extra3d_face_walks_hit_cb, b);
        }
    }
    if (have_layers)
        compose(s.out, previous, a, b, true);
}

void scene5(const scene &s, const extra3d_state &st)
{
    frame_clear(s.out);
    obj3d *o = extra3d_object(s.c, extra3d_head);
    if (!s.draws || !o)
        return;
    extra3d_callback_context &cb = extra3d_cb[s.c];
    cb.walks = extra3d_data.walks[extra3d_head];
    cb.obj = o;
    cb.spread = std::min(20.0f, static_cast<float>(st.start_ms - s.clock) / 20.0f);
    cb.xcentre = st.swing;
    s.clip(0, 1000);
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
    const float clock = static_cast<float>(s.clock);
    matrix_identity(o->matrix);
    matrix_scale_w(o->matrix, 0.5f);
    matrix_translate(o->matrix, x, -0.5f, 10.0f);
    matrix_rotate_x(o->matrix, f32(std::sin(clock / 1000.0f) / 24.0f + 0.005));
    matrix_rotate_y(o->matrix, f32(base + std::sin(clock / 1500.0f + 1.5707963265) / 24));
    s.pipeline(o);
    s.draw(o, extra3d_face_band_fill_cb, s.out);
    s.draw(o, extra3d_face_walks_spin_cb, s.out);
}

void scene6(const scene &s)
{
    frame_clear(s.out);
    obj3d *o = extra3d_object(s.c, extra3d_titles);
    if (!s.draws || !o)
        return;
    extra3d_callback_context &cb = extra3d_cb[s.c];
    cb.walks = extra3d_data.walks[extra3d_titles];
    cb.obj = o;
    cb.spread = 0.0f;
    s.clip(0, 10000);
    matrix_identity(o->matrix);
    matrix_translate(o->matrix, -5.0f, -125.0f, 1000.0f);
    s.pipeline(o);
    s.draw(o, extra3d_face_walk_blink_cb, s.out);
}

void scene7(const scene &s)
{
    frame_clear(s.out);
    obj3d *o = extra3d_object(s.c, extra3d_titles);
    if (!s.draws || !o)
        return;
    extra3d_callback_context &cb = extra3d_cb[s.c];
    cb.xcentre = static_cast<float>(s.clock) / 100.0f - 75.0f;
    cb.walks = extra3d_data.walks[extra3d_titles];
    cb.first = (s.clock >> 4) % 255;
    cb.obj = o;
    cb.spread = 1.25f;
    cb.span = 5;
    s.clip(0, 10000);
    matrix_identity(o->matrix);
    matrix_translate(o->matrix, 0.0f, 0.0f, 155.0f);
    s.pipeline(o);
    s.draw(o, extra3d_face_walks_band_cb, s.out);
}

} // namespace

int32_t extra3d_clock()
{
    return source_now_ms();
}

void extra3d_render(extra3d_state &st, uint32_t *frame, uint32_t row)
{
    if (!frame || static_cast<uint32_t>(st.type) > 7)
        return;
    scene s{};
    s.out = frame;
    s.c = static_cast<int>(row);
    s.draws = row < extra3d_channels;
    s.clock = extra3d_clock();
    s.age = static_cast<int32_t>(static_cast<uint32_t>(s.clock) - static_cast<uint32_t>(st.start_ms));
    switch (st.type) {
    case 0:
        scene0(s);
        break;
    case 1:
        scene1(s, st, row);
        break;
    case 2:
        scene2(s, st);
        break;
    case 3:
        scene3(s, st);
        break;
    case 4:
        scene4(s, st, row);
        break;
    case 5:
        scene5(s, st);
        break;
    case 6:
        scene6(s);
        break;
    default:
        scene7(s);
        break;
    }
}

void extra3d_layers_free()
{
    for (auto &row : layers)
        for (std::vector<uint32_t> &layer : row)
            std::vector<uint32_t>().swap(layer);
}
