// The mk-3d renderer (message 4): the frame kept or cleared, the two objects chosen, placed,
// culled and drawn in their passes, the merge between them, the output level and the kept
// picture.
#include "sources/mk3d/mk3d.h"

#include "core/frames.h"
#include "faders/maps.h"
#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "gfx/pixelops.h"
#include "gfx/tables.h"
#include "r3d/face_draw.h"
#include "r3d/geometry.h"
#include "sources/kit/kit.h"
#include "sources/kit/shared_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>

mk3d_pass mk3d_pass_settings[mk3d_channel_count];
bool mk3d_cover_ahead = true;
mk3d_dot_item mk3d_dot_queues[mk3d_channel_count][mk3d_dot_queue_max];

namespace {

constexpr double two_pi = 6.283185306;

// What differs between object 1 and object 2.
struct object_view {
    int index; // 0 object 1, 1 object 2
    const mk3d_look &look;
    const mk3d_deform &deform;
    uint8_t &show;
    int32_t show_time, show_start;
    int32_t effect, effect_level;
    const uint8_t *flat_colour, *line_colour;
};

object_view view_of(mk3d_state &st, int index)
{
    if (index == 0)
        return {0, st.look1, st.deform1, st.show_effect_obj1, st.show_effect_obj1_time, st.show_effect_obj1_start,
                st.render_effect, st.render_effect_level, st.col[3], st.col[0]};
    return {1, st.look2, st.deform2, st.show_effect_obj2, st.show_effect_obj2_time, st.show_effect_obj2_start,
            st.render2_effect, st.render2_effect_level, st.col[4], st.col[1]};
}

// The copy drawn for the object, after the deformations it asks for; null when its model
// slot holds no object.
obj3d *choose_copy(const mk3d_state &st, const object_view &v, uint32_t c, int32_t now)
{
    const int32_t m = v.look.model;
    obj3d *undeformed = mk3d_model_object(v.index, m, static_cast<int>(c));
    obj3d *morph_buffer = mk3d_model_object(2, m, static_cast<int>(c));
    if (!undeformed || !morph_buffer)
        return nullptr;
    const mk3d_deform &d = v.deform;
    if (mk3d_model_interpol[m] != -1) {
        mk3d_interpol_play(m, static_cast<int>(c), now);
        if (d.morph)
            mk3d_shape_morph(d, *morph_buffer, *morph_buffer, now);
        if (d.fft_distort)
            mk3d_fft_distort(st, v.index, m, static_cast<int>(c), true, now);
        return morph_buffer;
    }
    if (!d.fft_distort && !d.morph)
        return undeformed;
    if (d.fft_distort)
        mk3d_fft_distort(st, v.index, m, static_cast<int>(c), false, now);
    if (d.morph) {
        const obj3d *source = d.fft_distort ? morph_buffer : mk3d_model_object(1, m, static_cast<int>(c));
        mk3d_shape_morph(d, *source, *morph_buffer, now);
    }
    return morph_buffer;
}

// The deck frames an object is textured with, one record per channel and object.
picture deck_textures[mk3d_channel_count][2];

// Sets the object's texture; false when it has none to draw with (the textured pass is then
// left out).
bool choose_texture(const object_view &v, obj3d &object, uint32_t c, uint32_t *frame)
{
    const int32_t txt = v.look.txt, count = source_picture_count(mk3d_textures);
    if (txt >= 0) {
        picture *entry = source_choice_entry(mk3d_textures, txt);
        if (!entry)
            return false;
        obj3d_set_texture(&object, entry);
        return true;
    }
    if (txt < -4 || count <= 0)
        return false;
    const int32_t d = -txt - 1;
    picture &pic = deck_textures[c][v.index];
    if (static_cast<uint32_t>(d) == c) {
        // The deck's own frame as prepared so far, through the row's work frame.
        uint32_t *work = source_work_frame(c);
        if (!work)
            return false;
        std::memcpy(work, frame, static_cast<size_t>(render_size.width) * render_size.height * 4);
        pic = {};
        pic.type = 2;
        pic.width = render_size.width;
        pic.height = render_size.height;
        pic.pixels = reinterpret_cast<uint8_t *>(work);
    } else if (v.index == 0) {
        if (!deck_picture_select(static_cast<int32_t>(c), txt, &pic, nullptr, 0))
            return false;
    } else {
        // Object 2 takes the deck's last frame without marking it used.
        pic = {};
        pic.type = 2;
        pic.width = render_size.width;
        pic.height = render_size.height;
        pic.pixels = reinterpret_cast<uint8_t *>(deck_image_buffers[4 + d]);
    }
    if (!pic.pixels)
        return false;
    obj3d_set_texture(&object, &pic);
    return true;
}

// The object's show effect at now: the draw mode (0 all faces, 1 the first n / 10000, else
// none) and n; clears the switch once its time is over.
void show_effect(const object_view &v, int32_t now, int &mode, int32_t &n)
{
    n = 0;
    if (v.show) {
        const int64_t elapsed = std::max<int64_t>(0, int64_t{now} - v.show_start);
        if (v.show_time > 0 && elapsed < v.show_time)
            n = static_cast<int32_t>(elapsed * 10000 / v.show_time);
        else
            v.show = 0;
    }
    mode = v.show;
}

// Per channel: the queued dots as they are drawn.
mk3d_dot_place dot_places[mk3d_channel_count][mk3d_dot_queue_max];

// Draws the queued dots of channel c and empties the queue.
void drain_dots(uint32_t *frame, uint32_t c)
{
    mk3d_pass &ps = mk3d_pass_settings[c];
    const int32_t w = render_size.width, h = render_size.height;
    // The blend table checked once for all the small sprites (img_draw_alpha would look it up
    // pixel by pixel in rows this short).
    const alpha_table table = ps.dot_queue_count > 0 ? alpha_table_check() : alpha_table{false};
    size_t n = 0;
    for (int32_t i = 0; i < ps.dot_queue_count; ++i) {
        const mk3d_dot_item &d = mk3d_dot_queues[c][i];
        if (d.x <= 1 || d.x >= w - 2 || d.y <= 0 || d.y >= h - 2)
            continue;
        const int32_t index = d.colour * dot_size_count + d.size;
        const picture &sprite = dot_sprites[index];
        dot_places[c][n++] = {d.x - sprite.width / 2, d.y - sprite.height / 2, index, d.alpha};
    }
    mk3d_draw_dots(table, frame, static_cast<int>(c), std::span(dot_places[c], n));
    ps.dot_queue_count = 0;
}

void draw_passes(const object_view &v, obj3d &object, uint32_t c, uint32_t *frame, bool textured, int32_t now,
                 const r3d_settled_pixels *hidden)
{
    int mode = 0;
    int32_t n = 0;
    show_effect(v, now, mode, n);
    mk3d_pass &ps = mk3d_pass_settings[c];
    ps.pass_alpha = v.look.alfa;
    ps.pass_effect = v.effect;
    ps.pass_effect_level = v.effect_level;
    const int ch = static_cast<int>(c);
    const bool mapped = v.look.tmap && source_picture_count(mk3d_textures) > 0;
    if (mapped && textured) {
        mk3d_draw_textured(frame, ch, object, mode, n, hidden);
    }
    if (v.look.flat) {
        ps.pass_flat_level = v.look.flat_level;
        ps.pass_colour = v.flat_colour;
        if (mapped) {
            mk3d_draw_tinted(frame, ch, object, mode, n);
        } else {
            r3d_set_face_renderer(ch, mk3d_face_flat);
            obj3d_draw_clipped(frame, ch, &object, mode, n);
        }
    }
    if (v.look.on) {
        r3d_set_face_renderer(ch, mk3d_face_outline);
        ps.pass_colour = v.line_colour;
        ps.pass_line = v.look.line;
        obj3d_draw_clipped(frame, ch, &object, mode, n);
    }
    if (v.look.dots) {
        ps.pass_alpha = v.look.dots_alfa;
        r3d_set_face_renderer(ch, mk3d_face_dots);
        ps.dots = mk3d_dot_settings[v.index];
        obj3d_draw_clipped(frame, ch, &object, 0, 0);
        drain_dots(frame, c);
    }
}

// An object chosen, textured, placed, culled, transformed and projected: the copy to draw
// (null when its model slot holds no object), whether its textured pass draws, and its clip
// distances.
struct placed_object {
    obj3d *object = nullptr;
    bool textured = false;
    int32_t near_clip = 0, far_clip = 0;
};

placed_object place_object(mk3d_state &st, int index, uint32_t c, uint32_t *frame, int32_t now)
{
    const object_view v = view_of(st, index);
    placed_object out;
    out.object = choose_copy(st, v, c, now);
    if (!out.object)
        return out;
    obj3d &object = *out.object;
    out.textured = v.look.tmap && source_picture_count(mk3d_textures) > 0 && choose_texture(v, object, c, frame);
    const mk3d_placement p = mk3d_position(st, index, now, c);
    std::memcpy(object.matrix, p.matrix, sizeof p.matrix);
    out.near_clip = p.near_clip;
    out.far_clip = p.far_clip;
    const int ch = static_cast<int>(c);
    r3d_set_near_clip(ch, p.near_clip);
    r3d_set_far_clip(ch, p.far_clip);
    float camera[16];
    matrix_identity(camera);
    obj3d_cull(ch, &object, camera);
    obj3d_transform_lists(&object, camera);
    obj3d_project_lists(&object);
    return out;
}

// Whether object 2 can be placed before object 1 is drawn, its textured pass then known
// ahead: it draws from another model (its deformations and copies are not object 1's), and
// its texture is not the deck's own frame (which would show what object 1 drew).
bool cover_ahead(const mk3d_state &st, uint32_t c)
{
    const int32_t txt = st.look2.txt;
    return mk3d_cover_ahead && st.look2.tmap && source_picture_count(mk3d_textures) > 0 &&
           st.look2.model != st.look1.model && !(txt < 0 && txt >= -4 && static_cast<uint32_t>(-txt - 1) == c);
}

// Per channel: the pixels that object 2's textured pass draws, worked out ahead.
r3d_settled_pixels object2_covers[mk3d_channel_count];

// The sprite of dot layer 3 for the merge pair (i, j), whose object 1 vertex lies at depth z:
// its index in dot_sprites.
int32_t merge_dot(int32_t i, int32_t j, float z, int32_t now)
{
    const mk3d_dot_group &g = mk3d_dot_settings[2];
    const int32_t a = g.amp / 2, b = g.size_amp / 2;
    const int32_t colour = mk3d_dot_colour(g.col, a, now - int64_t{i} * g.mul, g.sin);
    const double size = g.size - (g.zsub / 1024.0) * z + b + b * source_sine(now - int64_t{j} * g.size_mul, g.size_sin);
    return colour * dot_size_count + mk3d_dot_size(source_trunc(size), g.size_wrap);
}

void draw_merge(const mk3d_state &st, const obj3d &one, const obj3d &two, uint32_t *frame, int c, int32_t now)
{
    const int32_t n1 = one.listed_vertex_count, n2 = two.listed_vertex_count;
    const int32_t extra = st.merge_skip > 0 ? st.merge_skip : 0;
    const uint8_t alpha = static_cast<uint8_t>(st.merge_alfa), dot_alpha = static_cast<uint8_t>(st.merge_dots_alfa);
    // A dotted line needs a step of at least 1: 0 and steps below -1 draw every position.
    const int32_t step = st.merge_line >= 1 ? st.merge_line : 1;
    const alpha_table table = st.merge_dots ? alpha_table_check() : alpha_table{false};
    for (int32_t i = 0; i < n1; ++i) {
        const obj3d_vertex &p = *one.vertex_list[i];
        for (int32_t j = 0; j < n2; ++j) {
            const obj3d_vertex &q = *two.vertex_list[j];
            if (p.index == q.index) {
                if (st.merge_on) {
                    if (st.merge_line == -1)
                        source_draw.line_aa(frame, p.screen_x, p.screen_y, q.screen_x, q.screen_y, st.col[2], alpha, 0);
                    else
                        source_draw.line_aa_dotted(frame, p.screen_x, p.screen_y, q.screen_x, q.screen_y, step,
                                                   st.col[2], alpha, 0);
                }
                if (st.merge_dots) {
                    const int32_t index = merge_dot(i, j, p.cam_z, now);
                    const picture &sprite = dot_sprites[index];
                    for (const obj3d_vertex *at : {&p, &q}) {
                        const mk3d_dot_place one_dot{at->screen_x - sprite.width / 2, at->screen_y - sprite.height / 2,
                                                     index, dot_alpha};
                        mk3d_draw_dots(table, frame, c, std::span(&one_dot, 1));
                    }
                }
            }
            if (st.merge_dir)
                j += extra;
        }
        if (!st.merge_dir)
            i += extra;
    }
}

} // namespace

int32_t mk3d_dot_colour(int32_t col, int32_t amp_half, int64_t phase, int32_t period)
{
    const int32_t k = source_trunc(col + amp_half + amp_half * source_sine(phase, period));
    return ((k % 32) + 32) % 32;
}

int32_t mk3d_dot_size(int32_t s, uint8_t wrap)
{
    if (wrap)
        return ((s % 40) + 40) % 40;
    return std::clamp(s, 0, 39);
}

mk3d_placement mk3d_position(const mk3d_state &st, int object, int32_t now, uint32_t row)
{
    const mk3d_place &own = object == 0 ? st.place1 : st.place2;
    const uint8_t master = object == 0 ? st.master_obj1_on : st.master_obj2_on;
    mk3d_place p = own;

    // The master morph: from the stored place towards the current one, in 64 bits.
    const int64_t elapsed = int64_t{now} - st.master_morph;
    if (st.master_morph != -1 && row < mk3d_channel_count && elapsed >= 0 && elapsed < st.master_morph_time) {
        const mk3d_place &s = mk3d_master_store[row][object];
        auto blend = [&](int32_t mk3d_place::*f) {
            p.*f = static_cast<int32_t>(s.*f + (int64_t{own.*f} - s.*f) * elapsed / st.master_morph_time);
        };
        for (int32_t mk3d_place::*f : {&mk3d_place::scale, &mk3d_place::pos_x, &mk3d_place::pos_y, &mk3d_place::pos_z,
                                       &mk3d_place::rot_x, &mk3d_place::rot_y, &mk3d_place::rot_z, &mk3d_place::hor_s,
                                       &mk3d_place::hor_e})
            blend(f);
    }

    // Object 1 drifts: one unit per pos_*_add ms since the drift was set.
    float drift[3] = {0, 0, 0};
    if (object == 0) {
        const int32_t rates[3] = {st.pos_x_add, st.pos_y_add, st.pos_z_add};
        const int32_t since[3] = {st.pos_x_add_time, st.pos_y_add_time, st.pos_z_add_time};
        for (int k = 0; k < 3; ++k)
            if (rates[k] != 0)
                drift[k] = static_cast<float>(now - int64_t{since[k]}) / static_cast<float>(rates[k]);
    }

    const int32_t master_pos[3] = {st.master_pos_x, st.master_pos_y, st.master_pos_z};
    const int32_t pos[3] = {p.pos_x, p.pos_y, p.pos_z}, period[3] = {p.pos_xs, p.pos_ys, p.pos_zs};
    const int32_t amp[3] = {p.pos_xa, p.pos_ya, p.pos_za};
    float t[3];
    for (int k = 0; k < 3; ++k)
        t[k] = static_cast<float>(static_cast<double>(static_cast<float>(pos[k]) / 10.0f) + drift[k] +
                                  amp[k] * source_sine(now, period[k]) + static_cast<double>(master_pos[k]) * master);

    const double wave = p.scale_time != 0 ? p.scale_amp / 2048.0 * source_sine(now, p.scale_time) : 0.0;
    const auto s = static_cast<float>((p.scale + static_cast<double>(st.master_scale) * master) / 2048.0 + wave);

    const int32_t rot[3] = {p.rot_x, p.rot_y, p.rot_z}, rot_period[3] = {p.rot_xs, p.rot_ys, p.rot_zs};
    const int32_t rot_amp[3] = {p.rot_xa, p.rot_ya, p.rot_za}, spin[3] = {p.rot_xadd, p.rot_yadd, p.rot_zadd};
    const int32_t master_rot[3] = {st.master_rot_x, st.master_rot_y, st.master_rot_z};
    float angle[3];
    for (int k = 0; k < 3; ++k) {
        const double turn = spin[k] != 0 ? two_pi * static_cast<double>(now % spin[k]) / spin[k] : 0.0;
        angle[k] = static_cast<float>(turn + (two_pi * rot[k] + rot_amp[k] * source_sine(now, rot_period[k])) / 1024 +
                                      master * master_rot[k] * 0.0007669903937988281);
    }

    mk3d_placement out{};
    matrix_identity(out.matrix);
    matrix_translate(out.matrix, t[0], t[1], t[2]);
    matrix_scale_w(out.matrix, s);
    matrix_rotate_x(out.matrix, angle[0]);
    matrix_rotate_y(out.matrix, angle[1]);
    matrix_rotate_z(out.matrix, angle[2]);
    out.near_clip = master && st.master_hor_s > p.hor_s ? st.master_hor_s : p.hor_s;
    out.far_clip = p.hor_e;
    return out;
}

vector_lanes::lanes mk3d_widest_lanes()
{
    using vector_lanes::lanes;
    return vector_lanes::avx512_lanes() ? lanes::avx512 : vector_lanes::avx2_lanes() ? lanes::avx2 : lanes::sse2;
}

void mk3d_render_prepare(uint32_t row)
{
    if (row >= mk3d_channel_count)
        return;
    const int c = static_cast<int>(row);
    obj3d_sort_list_prepare(c);
    mk3d_tint_prepare(c);
    mk3d_textured_prepare(c);
    mk3d_dots_prepare(c);
    object2_covers[row].reset();
}

void mk3d_render(mk3d_state &st, uint32_t *frame, uint32_t row)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (!frame || w <= 0 || h <= 0)
        return;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    uint32_t *work = source_work_frame(row);
    if (st.keep_bg && work)
        std::memcpy(frame, work, bytes);
    if (st.clear_bg)
        frame_clear(frame);

    // Objects only on the rows that have model copies and a render channel of their own.
    if (st.master_on && row < mk3d_channel_count) {
        mk3d_pass_settings[row].lanes = mk3d_widest_lanes();
        const int32_t now = source_now_ms();
        const bool second = st.merge_on || st.merge_dots || st.look2.tmap || st.look2.flat || st.look2.on ||
                            st.look2.dots;
        const int ch = static_cast<int>(row);
        // Object 2 placed first where that changes nothing it draws: object 1 then leaves out
        // the textured pixels that object 2's textured pass overwrites.
        const bool ahead = second && cover_ahead(st, row);
        placed_object two;
        const r3d_settled_pixels *hidden = nullptr;
        if (ahead) {
            two = place_object(st, 1, row, frame, now);
            if (two.object && two.textured) {
                const object_view v = view_of(st, 1);
                int mode = 0;
                int32_t n = 0;
                show_effect(v, now, mode, n);
                mk3d_pass &ps = mk3d_pass_settings[row];
                ps.pass_effect = v.effect;
                ps.pass_effect_level = v.effect_level;
                mk3d_textured_cover(ch, *two.object, mode, n, object2_covers[row]);
                hidden = &object2_covers[row];
            }
        }
        const placed_object one = place_object(st, 0, row, frame, now);
        if (one.object)
            draw_passes(view_of(st, 0), *one.object, row, frame, one.textured, now, hidden);
        if (second) {
            if (!ahead) {
                two = place_object(st, 1, row, frame, now);
            } else {
                r3d_set_near_clip(ch, two.near_clip);
                r3d_set_far_clip(ch, two.far_clip);
            }
            if (two.object)
                draw_passes(view_of(st, 1), *two.object, row, frame, two.textured, now, nullptr);
            if ((st.merge_on || st.merge_dots) && one.object && two.object && one.object->listed_vertex_count > 0)
                draw_merge(st, *one.object, *two.object, frame, ch, now);
        }
    }

    if (st.levels < 255) {
        const auto level = static_cast<uint32_t>(std::max(st.levels, 0));
        pix_mul_colour(frame, level << 16 | level << 8 | level);
    }
    if (st.keep_bg && work)
        std::memcpy(work, frame, bytes);
}
