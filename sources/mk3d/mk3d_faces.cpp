// The mk-3d face renderers: textured (with the wobble effect), flat, tinted, outlined (with
// the fold effect) and dots, each drawing one face of a pass on its deck's render channel
// with the channel's pass settings.
#include "sources/mk3d/mk3d.h"

#include "core/frames.h"
#include "r3d/face_draw.h"
#include "r3d/pipeline.h"
#include "r3d/tri_outline.h"
#include "r3d/triangle.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

uint32_t *frame_of(void *user)
{
    return static_cast<uint32_t *>(user);
}

bool channel_ok(int c)
{
    return c >= 0 && c < mk3d_channel_count;
}

// Per channel: where the queued dots lie in the queue, by a hash of a dot's position,
// colour and size, so that a dot that is queued already is found without searching the
// queue (a pass queues every corner of every face, and neighbouring faces share corners).
// Open addressing, probing on slot by slot. A slot holds the generation it was written in
// and the dot's place; a slot of another generation is free. The generation moves on when a
// dot comes to an empty queue, which frees every slot at once: the queue is only ever
// appended to (queue_dot) or emptied (drained). Within a generation no slot is freed, so
// probing from a queued dot's slot meets the dot before it meets a free slot; and at most
// mk3d_dot_queue_max of the twice as many slots are taken, so there is always a free slot.
constexpr uint32_t dot_slot_count = 2 * mk3d_dot_queue_max;
constexpr uint32_t dot_place_bits = 16;
static_assert(mk3d_dot_queue_max <= 1 << dot_place_bits);
struct dot_index {
    uint32_t generation = 0;             // 1..65535 once a dot came; 0 before
    uint32_t slots[dot_slot_count] = {}; // generation << dot_place_bits | place
};
dot_index dot_indexes[mk3d_channel_count];

bool same_dot(const mk3d_dot_item &d, int32_t x, int32_t y, uint8_t colour, uint8_t size)
{
    return d.x == x && d.y == y && d.size == size && d.colour == colour;
}

// Appends one dot unless the queue is full or holds the same one. A full queue is tested
// first: it takes no dot either way. (Only this source drains the queue, so a dots renderer
// left on a channel that another source then draws through fills it and keeps it full.)
// A dot is left out only when the place its slot names lies in the queue and holds the same
// dot, so the queue is the one a search through it for every dot would leave.
void queue_dot(int c, mk3d_pass &ps, mk3d_dot_item *queue, int32_t x, int32_t y, uint8_t colour, uint8_t size)
{
    const int32_t count = ps.dot_queue_count;
    if (count >= mk3d_dot_queue_max)
        return;
    dot_index &index = dot_indexes[c];
    if (count == 0 && ++index.generation == 1u << (32 - dot_place_bits)) {
        // Come round: slots of generation 1 may still be about.
        std::fill(std::begin(index.slots), std::end(index.slots), 0u);
        index.generation = 1;
    }
    const uint32_t place_mask = (1u << dot_place_bits) - 1;
    uint32_t h = mk3d_dot_slot(x, y, colour, size);
    for (uint32_t probes = 0; probes < dot_slot_count; ++probes, h = (h + 1) & (dot_slot_count - 1)) {
        const uint32_t slot = index.slots[h];
        if (slot >> dot_place_bits != index.generation) {
            index.slots[h] = index.generation << dot_place_bits | static_cast<uint32_t>(count);
            queue[count] = {x, y, 2, colour, static_cast<uint8_t>(ps.pass_alpha), size};
            ps.dot_queue_count = count + 1;
            return;
        }
        const uint32_t place = slot & place_mask;
        if (static_cast<int32_t>(place) < count && same_dot(queue[place], x, y, colour, size))
            return;
    }
}

} // namespace

void mk3d_wobble_face(const obj3d_face &face, int32_t level, obj3d_face &out, obj3d_vertex (&corners)[3])
{
    const float l = static_cast<float>(level) / 10.0f;
    const int32_t i = face.index;
    const double d = std::sin(5 * l / (i + 2)) * (l + i / 128);
    const int32_t sx0 = face.corner[0]->screen_x;
    out = face;
    int32_t x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        corners[k] = *face.corner[k];
        out.corner[k] = &corners[k];
        x[k] = source_trunc(corners[k].screen_x + d);
        y[k] = source_trunc(corners[k].screen_y - l / 8.0f - (sx0 + i * l) / 512.0f);
    }
    const int32_t cx = static_cast<int32_t>((int64_t{x[0]} + x[1] + x[2]) / 3);
    const int32_t cy = static_cast<int32_t>((int64_t{y[0]} + y[1] + y[2]) / 3);
    const double a = i * l / 204800.0, ca = std::cos(a), sa = std::sin(a);
    for (int k = 0; k < 3; ++k) {
        const double dx = static_cast<double>(x[k]) - cx, dy = static_cast<double>(y[k]) - cy;
        corners[k].screen_x = source_trunc(cx + dx * ca - dy * sa);
        corners[k].screen_y = source_trunc(cy + dx * sa + dy * ca);
    }
}

void mk3d_fold_face(obj3d_face &face, int32_t level)
{
    const float k = level != 0 ? static_cast<float>(level) : 1.0f;
    obj3d_vertex &a = *face.corner[0], &b = *face.corner[1], &c = *face.corner[2];
    auto distance = [](const obj3d_vertex &v) {
        const float dx = static_cast<float>(v.screen_x) - 1000.0f, dy = static_cast<float>(v.screen_y) - 500.0f;
        return std::sqrt(dx * dx + dy * dy);
    };
    const float d0 = distance(a), d1 = distance(b), d2 = distance(c);
    if (a.screen_x > a.screen_x / 50 + 1000 || d0 < 150)
        a.screen_x = source_trunc(1000.0f - (a.screen_x - 1000.0f) / k);
    if (a.screen_y > a.screen_y / 100 + 500 || d0 < 100)
        a.screen_y = source_trunc(500.0f - (a.screen_y - 500.0f) / k);
    if (b.screen_x > 968 || d1 < 50)
        b.screen_x = source_trunc((2000.0f - b.screen_x) - b.screen_y / k);
    if (b.screen_y > 468 || d1 < 100)
        b.screen_y = source_trunc((1000.0f - b.screen_y) - b.screen_x / k);
    if (c.screen_x > 936 || d2 < 100)
        c.screen_x = source_trunc(1000.0f - (c.screen_x - 1000.0f) / k);
    if (c.screen_y > 436 || d2 < 100)
        c.screen_y = source_trunc(500.0f - (c.screen_y - 500.0f) / k);
}

void mk3d_shaded_colour(const uint8_t rgb[3], float normal_x, int32_t level, uint8_t out[3])
{
    const int32_t v = std::abs(source_trunc(normal_x * 255.0f));
    const int64_t shade = 255 - v;
    const auto factor = static_cast<uint32_t>(255 - int64_t{level}) +
                        (static_cast<uint32_t>(int64_t{level} * shade) >> 8);
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<uint8_t>((rgb[k] * factor) >> 8);
}

namespace {

// A face of a textured pass as it is drawn (wobbled with effect 4), with copies of its
// corners; the corner pointers are set when it is drawn.
struct textured_face {
    obj3d_face face;
    obj3d_vertex corners[3];
};

// Per channel: the faces of the running textured pass in drawing order, and its pixels
// settled so far.
std::vector<textured_face> textured_faces[mk3d_channel_count];
r3d_settled_pixels textured_settled[mk3d_channel_count];

// The faces a textured pass holds without growing its list: the busiest models pass under a
// thousand.
constexpr size_t textured_face_room = 2048;

void collect_textured(void *, int c, obj3d_face *face)
{
    if (!channel_ok(c))
        return;
    const mk3d_pass &ps = mk3d_pass_settings[c];
    textured_face &t = textured_faces[c].emplace_back();
    if (ps.pass_effect == 4) {
        mk3d_wobble_face(*face, ps.pass_effect_level, t.face, t.corners);
        return;
    }
    t.face = *face;
    for (int k = 0; k < 3; ++k)
        t.corners[k] = *face->corner[k];
}

} // namespace

uint32_t mk3d_dot_slot(int32_t x, int32_t y, uint8_t colour, uint8_t size)
{
    uint64_t k = static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y);
    k = (k ^ (uint64_t{colour} << 8 | size) * 0xC2B2AE3D27D4EB4Full) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(k >> 32) & (dot_slot_count - 1);
}

void mk3d_dots_prepare(int c)
{
    if (!channel_ok(c))
        return;
    // Only an index and a queue never used yet: writing them then changes nothing.
    dot_index &index = dot_indexes[c];
    if (index.generation == 0)
        std::fill(std::begin(index.slots), std::end(index.slots), 0u);
    if (mk3d_pass_settings[c].dot_queue_count == 0)
        std::fill(std::begin(mk3d_dot_queues[c]), std::end(mk3d_dot_queues[c]), mk3d_dot_item{});
}

void mk3d_textured_prepare(int c)
{
    if (!channel_ok(c))
        return;
    std::vector<textured_face> &faces = textured_faces[c];
    if (faces.capacity() < textured_face_room) {
        // Written once, so that the pages are there before a frame needs them.
        faces.clear();
        faces.resize(textured_face_room);
    }
    faces.clear();
    textured_settled[c].reset();
}

void mk3d_textured_cover(int c, obj3d &object, int mode, int32_t n, r3d_settled_pixels &cover)
{
    cover.reset();
    if (!channel_ok(c))
        return;
    std::vector<textured_face> &faces = textured_faces[c];
    faces.clear();
    r3d_set_face_renderer(c, collect_textured);
    obj3d_draw_clipped(nullptr, c, &object, mode, n);
    for (textured_face &t : faces) {
        for (int k = 0; k < 3; ++k)
            t.face.corner[k] = &t.corners[k];
        tri_textured_cover(c, &t.face, cover);
    }
}

void mk3d_draw_textured(uint32_t *frame, int c, obj3d &object, int mode, int32_t n, const r3d_settled_pixels *hidden)
{
    if (!channel_ok(c))
        return;
    // The faces are collected far to near, as the pipeline hands them over, and drawn near to
    // far: textured pixels are copied whole, so each pixel keeps the texel of the nearest
    // face that reaches it, the one the far-to-near order leaves last, and the pixels that
    // nearer faces hide are not worked out. No texture lies in the frame being drawn (the
    // row's own frame is read through its work frame), so no face reads what another drew.
    std::vector<textured_face> &faces = textured_faces[c];
    faces.clear();
    r3d_set_face_renderer(c, collect_textured);
    obj3d_draw_clipped(frame, c, &object, mode, n);
    r3d_settled_pixels &settled = textured_settled[c];
    if (hidden && hidden->width() == render_size.width && hidden->height() == render_size.height)
        settled = *hidden;
    else
        settled.reset();
    for (auto t = faces.rbegin(); t != faces.rend(); ++t) {
        for (int k = 0; k < 3; ++k)
            t->face.corner[k] = &t->corners[k];
        tri_textured_unsettled(frame, c, &t->face, settled);
    }
}

void mk3d_face_flat(void *user, int c, obj3d_face *face)
{
    if (!channel_ok(c))
        return;
    const mk3d_pass &ps = mk3d_pass_settings[c];
    uint8_t rgb[3];
    mk3d_shaded_colour(ps.pass_colour, face->normal->cam_x, ps.pass_flat_level, rgb);
    source_draw.tri_fill(frame_of(user), c, face, rgb);
}

void mk3d_face_tint(void *user, int c, obj3d_face *face)
{
    if (!channel_ok(c))
        return;
    const mk3d_pass &ps = mk3d_pass_settings[c];
    uint8_t rgb[3];
    mk3d_shaded_colour(ps.pass_colour, face->normal->cam_x, ps.pass_flat_level, rgb);
    tri_fill_tint(frame_of(user), c, face, rgb);
}

void mk3d_face_outline(void *user, int c, obj3d_face *face)
{
    if (!channel_ok(c))
        return;
    const mk3d_pass &ps = mk3d_pass_settings[c];
    if (ps.pass_effect == 3)
        mk3d_fold_face(*face, ps.pass_effect_level);
    // A dotted outline needs a step of at least 1.
    const int32_t step = ps.pass_line >= 1 ? ps.pass_line : 1;
    const auto alpha = static_cast<uint8_t>(ps.pass_alpha);
    if (step == 1)
        tri_outline_alpha(frame_of(user), face, ps.pass_colour, alpha);
    else
        tri_outline_dotted(frame_of(user), face, step, ps.pass_colour, alpha);
}

void mk3d_face_dots(void *, int c, obj3d_face *face)
{
    if (!channel_ok(c))
        return;
    mk3d_pass &ps = mk3d_pass_settings[c];
    const mk3d_dot_group &g = ps.dots;
    const int32_t now = source_now_ms(), i = face->index;
    const auto colour = static_cast<uint8_t>(mk3d_dot_colour(g.col, g.amp / 2, now - int64_t{i} * g.mul, g.sin));
    const int32_t b = g.size_amp / 2;
    const double size = g.size + b + b * source_sine(now - int64_t{i} * g.size_mul, g.size_sin) -
                        (g.zsub / 1024.0) * face->corner[0]->cam_z;
    const auto s = static_cast<uint8_t>(mk3d_dot_size(source_trunc(size), g.size_wrap));
    for (const obj3d_vertex *corner : face->corner)
        queue_dot(c, ps, mk3d_dot_queues[c], corner->screen_x, corner->screen_y, colour, s);
}
