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
#include "r3d/triangle.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <span>
#include <vector>

extra3d_callback_context extra3d_cb[extra3d_channels] = {};

namespace {

// Layers A and B of scenes 1 and 4, one pair per deck row; only the row's render touches
// its pair.
constexpr int layer_rows = 7;
std::vector<uint32_t> layers[layer_rows][2];

struct scene {
    uint32_t *out;
    int c;             // render channel
    bool draws;        // the channel has face renderers and model copies
    std::span<const extra3d_copy> copies;

    // The channel's clips and the object's matrix as the copy has them, then the pipeline.
    void place(obj3d *o, const extra3d_copy &cp) const
    {
        clip(cp.near_clip, cp.far_clip);
        std::copy(std::begin(cp.matrix), std::end(cp.matrix), o->matrix);
        pipeline(o);
    }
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
    // Each pass's callback over the object's faces in turn, the faces sorted once: no face
    // callback moves a corner.
    void draw(obj3d *o, std::initializer_list<obj3d_face_pass> passes) const
    {
        obj3d_draw_sorted_passes(c, o, std::span<const obj3d_face_pass>(passes.begin(), passes.size()));
    }
    // The object that the channel draws of the copy's model, or null.
    obj3d *object(const extra3d_copy &cp) const { return draws ? extra3d_object(c, cp.model) : nullptr; }
};

// What the callbacks of a walker's copy read: its object and walks, its hit times and
// window, the life and shrink of its rings and the spread of its curves.
void walker_context(extra3d_callback_context &cb, obj3d *o, const extra3d_copy &cp)
{
    cb.obj = o;
    cb.walks = extra3d_data.walks[cp.model];
    cb.hits = extra3d_data.hit_times[cp.walker];
    cb.first = cp.first;
    cb.span = cp.span;
    cb.life = cp.life;
    cb.shrink = cp.shrink;
    cb.spread = cp.spread;
}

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

// The faces of a sorted draw in drawing order, one list per drawing channel.
std::vector<obj3d_face *> listed_faces[extra3d_channels];

void list_face(void *list, int, obj3d_face *face)
{
    static_cast<std::vector<obj3d_face *> *>(list)->push_back(face);
}

void scene0(const scene &s)
{
    frame_clear(s.out);
    const extra3d_copy &cp = s.copies[0];
    obj3d *o = s.object(cp);
    if (!o)
        return;
    extra3d_cb[s.c].reveal = cp.reveal;
    s.place(o, cp);
    if (source_draw.tri_fill != tri_fill || !tri_small_boxes_drawn(s.c)) {
        s.draw(o, {{extra3d_face_streak_cb, s.out}, {extra3d_face_reveal_fill_cb, s.out}});
        return;
    }
    // The fills cover the streaks and one another: they are taken near to far, once the
    // faces are listed in drawing order.
    std::vector<obj3d_face *> &faces = listed_faces[s.c];
    faces.clear();
    s.draw(o, {{extra3d_face_streak_cb, s.out}, {list_face, &faces}});
    extra3d_reveal_fills(s.out, s.c, faces);
}

// A head copy of scenes 1 and 4: its tint into layer A (the three central copies), its black
// mask into layer B (the five copies with |D| <= 2), then the passes into layer B.
void head_copy(const scene &s, obj3d *o, const extra3d_copy &cp, uint32_t *a, uint32_t *b,
               std::initializer_list<obj3d_face_renderer> into_b)
{
    obj3d_face_pass passes[4];
    size_t n = 0;
    if (cp.offset >= -1 && cp.offset <= 1)
        passes[n++] = {extra3d_face_tint_cb, a};
    // A mask where the layer is black already changes nothing.
    if (cp.offset >= -2 && cp.offset <= 2 && (source_draw.tri_fill != tri_fill || !extra3d_layer_dark_under(o, b)))
        passes[n++] = {extra3d_face_black_cb, b};
    for (obj3d_face_renderer cb : into_b)
        passes[n++] = {cb, b};
    obj3d_draw_sorted_passes(s.c, o, std::span<const obj3d_face_pass>(passes, n));
}

void scene1(const scene &s, extra3d_state &st, uint32_t row)
{
    uint32_t *a = nullptr, *b = nullptr;
    const bool have_layers = layers_cleared(row, a, b);
    const uint32_t *previous = deck0_previous(row);
    if (have_layers)
        for (const extra3d_copy &cp : s.copies) {
            obj3d *o = s.object(cp);
            if (!o)
                break;
            s.place(o, cp);
            head_copy(s, o, cp, a, b, {extra3d_face_ring_plain_cb});
        }
    if (have_layers)
        compose(s.out, previous, a, b, st.frame_count != 0);
    ++st.frame_count;
}

void scene2(const scene &s)
{
    frame_clear(s.out);
    for (const extra3d_copy &cp : s.copies) {
        if (cp.clears_hits)
            extra3d_hits_clear(cp.walker, extra3d_data.faces[cp.model]);
        obj3d *o = s.object(cp);
        if (!o)
            continue;
        walker_context(extra3d_cb[s.c], o, cp);
        s.place(o, cp);
        s.draw(o, {{extra3d_face_ring_cb, s.out}});
        s.clip(100, 1000);
        s.pipeline(o);
        s.draw(o, {{extra3d_face_walks_hit_cb, s.out}});
    }
}

void scene3(const scene &s, extra3d_state &st)
{
    frame_clear(s.out);
    const extra3d_copy &cp = s.copies[0];
    obj3d *o = s.object(cp);
    if (o) {
        walker_context(extra3d_cb[s.c], o, cp);
        s.place(o, cp);
        s.draw(o, {{extra3d_face_spike_cb, s.out},
                   {extra3d_face_ring_front_cb, s.out},
                   {extra3d_face_walks_hit_cb, s.out}});
    }
    gl_shader_select(3);
    ++st.frame_count;
}

void scene4(const scene &s, uint32_t row)
{
    uint32_t *a = nullptr, *b = nullptr;
    const bool have_layers = layers_cleared(row, a, b);
    const uint32_t *previous = deck0_previous(row);
    if (have_layers)
        for (const extra3d_copy &cp : s.copies) {
            obj3d *o = s.object(cp);
            if (!o)
                break;
            walker_context(extra3d_cb[s.c], o, cp);
            s.place(o, cp);
            head_copy(s, o, cp, a, b, {extra3d_face_ring_cb, extra3d_face_walks_hit_cb});
        }
    if (have_layers)
        compose(s.out, previous, a, b, true);
}

// Scene 5 draws a grey picture (a black frame, grey fills, white curves), so its curves can
// be drawn over one byte per pixel instead of four: a quarter of the memory under the
// millions of pixel pairs they blend a frame. One plane for each drawing channel.
std::vector<uint8_t> grey_planes[extra3d_channels];

// The frame's B bytes into plane; false unless every pixel is grey (B = G = R) with the
// byte 3 of the first pixel, which goes to top.
bool grey_plane_of(const uint32_t *frame, size_t n, uint8_t *plane, uint32_t &top)
{
    top = n ? frame[0] & 0xFF000000u : 0;
    uint32_t differ = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t b = frame[i] & 0xFFu;
        differ |= frame[i] ^ (top | b * 0x010101u);
        plane[i] = static_cast<uint8_t>(b);
    }
    return differ == 0;
}

void frame_of_grey_plane(const uint8_t *plane, size_t n, uint32_t top, uint32_t *frame)
{
    for (size_t i = 0; i < n; ++i)
        frame[i] = top | plane[i] * 0x010101u;
}

void scene5(const scene &s)
{
    const extra3d_copy &cp = s.copies[0];
    obj3d *o = s.object(cp);
    if (!o) {
        frame_clear(s.out);
        return;
    }
    extra3d_callback_context &cb = extra3d_cb[s.c];
    cb.walks = extra3d_data.walks[cp.model];
    cb.obj = o;
    cb.spread = cp.spread;
    cb.xcentre = cp.xcentre;
    s.place(o, cp);
    if (source_draw.line_aa_strip != line_aa_strip) {
        frame_clear(s.out);
        s.draw(o, {{extra3d_face_band_fill_cb, s.out}, {extra3d_face_walks_spin_cb, s.out}});
        return;
    }
    std::vector<obj3d_face *> &faces = listed_faces[s.c];
    faces.clear();
    const size_t n = static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height);
    std::vector<uint8_t> &plane = grey_planes[s.c];
    if (source_draw.tri_fill == tri_fill && tri_small_boxes_drawn(s.c)) {
        // The fills' colours are grey and the frame starts black (byte 3 as well), so the
        // fills and the curves over them are all drawn on the plane.
        plane.assign(n, 0);
        s.draw(o, {{extra3d_face_band_fill_grey, plane.data()}, {list_face, &faces}});
        extra3d_faces_walks_spin_grey(plane.data(), s.c, faces);
        frame_of_grey_plane(plane.data(), n, 0, s.out);
        return;
    }
    // The curves are drawn over the grey plane of what the fills leave, in the same order.
    frame_clear(s.out);
    s.draw(o, {{extra3d_face_band_fill_cb, s.out}, {list_face, &faces}});
    plane.resize(n);
    uint32_t top = 0;
    if (!grey_plane_of(s.out, n, plane.data(), top)) {
        for (obj3d_face *face : faces)
            extra3d_face_walks_spin_cb(s.out, s.c, face);
        return;
    }
    extra3d_faces_walks_spin_grey(plane.data(), s.c, faces);
    frame_of_grey_plane(plane.data(), n, top, s.out);
}

void scene6(const scene &s)
{
    frame_clear(s.out);
    const extra3d_copy &cp = s.copies[0];
    obj3d *o = s.object(cp);
    if (!o)
        return;
    extra3d_callback_context &cb = extra3d_cb[s.c];
    cb.walks = extra3d_data.walks[cp.model];
    cb.obj = o;
    cb.spread = cp.spread;
    s.place(o, cp);
    s.draw(o, {{extra3d_face_walk_blink_cb, s.out}});
}

void scene7(const scene &s)
{
    frame_clear(s.out);
    const extra3d_copy &cp = s.copies[0];
    obj3d *o = s.object(cp);
    if (!o)
        return;
    extra3d_callback_context &cb = extra3d_cb[s.c];
    cb.xcentre = cp.xcentre;
    cb.walks = extra3d_data.walks[cp.model];
    cb.first = cp.first;
    cb.obj = o;
    cb.spread = cp.spread;
    cb.span = cp.span;
    s.place(o, cp);
    s.draw(o, {{extra3d_face_walks_band_cb, s.out}});
}

} // namespace

vector_lanes::lanes extra3d_widest_lanes()
{
    using vector_lanes::lanes;
    return vector_lanes::avx512_lanes() ? lanes::avx512 : vector_lanes::avx2_lanes() ? lanes::avx2 : lanes::sse2;
}

int32_t extra3d_clock()
{
    return source_now_ms();
}

void extra3d_render(extra3d_state &st, uint32_t *frame, uint32_t row)
{
    if (!frame || static_cast<uint32_t>(st.type) > 7)
        return;
    extra3d_copy copies[7];
    const int32_t count = extra3d_scene_copies(st, extra3d_clock(), copies);
    scene s{};
    s.out = frame;
    s.c = static_cast<int>(row);
    s.draws = row < extra3d_channels;
    if (s.draws)
        extra3d_cb[row].lanes = extra3d_widest_lanes();
    s.copies = std::span<const extra3d_copy>(copies, static_cast<size_t>(count));
    switch (st.type) {
    case 0:
        scene0(s);
        break;
    case 1:
        scene1(s, st, row);
        break;
    case 2:
        scene2(s);
        break;
    case 3:
        scene3(s, st);
        break;
    case 4:
        scene4(s, row);
        break;
    case 5:
        scene5(s);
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
