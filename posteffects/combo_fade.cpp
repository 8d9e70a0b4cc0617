// Combo fades: a channel's live state rebuilt each frame between the state it had when the
// fade began and a combo's state, field by field, by the rules below.
#include "core/log.h"
#include "posteffects/combos.h"
#include "posteffects/commands.h"
#include "posteffects/module_data.h"
#include "posteffects/module_internal.h"

#include <cstddef>
#include <vector>

namespace {

// How a field (or an effect's fields) goes from the fade-from value a to the target value b
// at progress p of D ticks (H = D / 2).
enum rule_kind : uint8_t {
    rule_plain,  // a + (b - a) p / D
    rule_switch, // a before half time, b from then on
    rule_level,  // an effect's on byte, level and type, through a neutral level
    rule_mode,   // an effect with a cross-fade mode: switched or, delux, cross-faded
    rule_contour, // as rule_level through 16, but on in one state only goes by halves
    rule_colour, // the three components of a colour, each plain
    rule_or,     // a | b
};

struct rule {
    rule_kind kind;
    const char *field; // the on byte of level, mode and contour rules
    const char *level;
    const char *type;
    int32_t neutral;
    uint8_t pfx_state::*fade_mode;
    bool switch_when_both; // mode rule: on in both or neither follows the half switch
};

constexpr rule plain(const char *field) { return {rule_plain, field, nullptr, nullptr, 0, nullptr, false}; }
constexpr rule half(const char *field) { return {rule_switch, field, nullptr, nullptr, 0, nullptr, false}; }
constexpr rule colour(const char *field) { return {rule_colour, field, nullptr, nullptr, 0, nullptr, false}; }
constexpr rule bit_or(const char *field) { return {rule_or, field, nullptr, nullptr, 0, nullptr, false}; }
constexpr rule level(const char *on, const char *lvl, const char *type, int32_t neutral)
{
    return {rule_level, on, lvl, type, neutral, nullptr, false};
}
constexpr rule mode(const char *on, const char *lvl, const char *type, uint8_t pfx_state::*fade_mode,
                    bool switch_when_both = false)
{
    return {rule_mode, on, lvl, type, 0, fade_mode, switch_when_both};
}
constexpr rule contour(const char *on, const char *lvl, const char *type)
{
    return {rule_contour, on, lvl, type, 16, nullptr, false};
}

// The faded fields in the order they are processed. The scroll, the generators and the
// pipeline positions follow in code.
const rule rules_before_scroll[] = {
    level("zoom", "zoom_size", nullptr, 0),
    level("mosaic", "mosaic_size", nullptr, 0),
    level("hue", "hue_level", nullptr, 0),
};

const rule rules[] = {
    colour("low_color"),
    colour("high_color"),
    mode("trashhold", "trashhold_level", nullptr, &pfx_state::trashhold_fade_mode),
    half("trashhold_mix"),
    mode("dither", "dither_level", nullptr, &pfx_state::dither_fade_mode),
    half("dither_type"),
    level("posterize", "posterize_level", nullptr, 0),
    half("blur"),
    half("blur_size"),
    mode("flip_hor", nullptr, nullptr, &pfx_state::flip_hor_fade_mode),
    mode("flip_ver", nullptr, nullptr, &pfx_state::flip_ver_fade_mode),
    mode("mirror_hor", nullptr, nullptr, &pfx_state::mirror_hor_fade_mode),
    mode("mirror_ver", nullptr, nullptr, &pfx_state::mirror_ver_fade_mode),
    mode("mirror_hor_cross", nullptr, nullptr, &pfx_state::mirror_hor_cross_fade_mode),
    mode("mirror_ver_cross", nullptr, nullptr, &pfx_state::mirror_ver_cross_fade_mode),
    level("feedback", "feedback_level", "feedback_fader", 0),
    level("merge", "merge_level", "merge_fader", 0),
    level("offset", "offset_level", "offset_map", 0),
    half("mosaic816"),
    half("mosaic816_type"),
    half("zoom2x"),
    plain("zoom2x_pos_x"),
    plain("zoom2x_pos_y"),
    plain("red_level"),
    plain("green_level"),
    plain("blue_level"),
    level("emboss", "emboss_level", "emboss_type", 0),
    mode("difference", nullptr, "difference_type", &pfx_state::difference_fade_mode, true),
    half("gray"),
    half("nega"),
    half("strobo"),
    plain("strobo_delay"),
    half("strobo_xfd"),
    level("saturation", "saturation_level", nullptr, 64),
    level("gamma", "gamma_level", nullptr, 127),
    level("luma_blur", "luma_blur_size", "luma_blur_type", 0),
    level("luma_pixel", "luma_pixel_size", "luma_pixel_type", 0),
    level("pixelate_interpol", "pixelate_interpol_size", nullptr, 0),
    level("gausian", "gausian_size", nullptr, 4),
    level("emboss_blur", "emboss_blur_size", nullptr, 0),
    level("vertical3d", "vertical3d_size", "vertical3d_type", 0),
    level("3dsphere", "3dsphere_size", "3dsphere_type", 0),
    contour("countour", "countour_step", "countour_type"),
    half("font"),
    half("font_face"),
    half("font_mix"),
    half("raster"),
    half("raster_type"),
    half("modulo"),
    half("modulo_type"),
    level("tile", "tile_size", nullptr, 0),
    level("stretch", "stretch_level", "stretch_type", 0),
    level("copper", "copper_level", "copper_type", 0),
    half("copper_shade"),
    level("vectorize", "vectorize_level", "vectorize_type", 200),
    bit_or("3dplane"),
    plain("3dplane_angle_x"),
    plain("3dplane_angle_y"),
    plain("3dplane_angle_z"),
    plain("3dplane_scale"),
    plain("3dplane_pos_x"),
    plain("3dplane_pos_y"),
    level("kaleido", "kaleido_size", "kaleido_type", 256),
    plain("kaleido_rot"),
    plain("kaleido_pos_x"),
    plain("kaleido_pos_y"),
    // The generator selectors of the effects above (not STRETCH's, not the scroll's).
    half("zoom_size_gen"),
    half("mosaic_size_gen"),
    half("hue_level_gen"),
    half("trashhold_level_gen"),
    half("dither_level_gen"),
    half("posterize_level_gen"),
    half("feedback_level_gen"),
    half("merge_level_gen"),
    half("offset_level_gen"),
    half("red_level_gen"),
    half("green_level_gen"),
    half("blue_level_gen"),
    half("saturation_level_gen"),
    half("gamma_level_gen"),
    half("luma_blur_size_gen"),
    half("luma_pixel_size_gen"),
    half("pixelate_interpol_size_gen"),
    half("gausian_size_gen"),
    half("emboss_blur_size_gen"),
    half("vertical3d_size_gen"),
    half("3dsphere_size_gen"),
    half("countour_step_gen"),
    half("tile_size_gen"),
    half("copper_level_gen"),
    half("vecetoriz_level_gen"),
    half("3dplane_angle_gen"),
    half("kaleido_size_gen"),
    half("histodistort_level_gen"),
    half("3dplane_angle_control"),
};

// A rule with its keywords found in the command table.
struct bound_rule {
    rule_kind kind;
    pfx_command_row field, level, type;
    bool has_level, has_type;
    int32_t neutral;
    uint8_t pfx_state::*fade_mode;
    bool switch_when_both;
};

const pfx_command_row *find(const char *keyword)
{
    const pfx_command_row *row = pfx_command_find(keyword);
    if (!row)
        log_format("Posteffects combo fade: no command %s", keyword);
    return row;
}

bool bind(const rule &r, bound_rule &out)
{
    const pfx_command_row *field = find(r.field);
    const pfx_command_row *lvl = r.level ? find(r.level) : nullptr;
    const pfx_command_row *type = r.type ? find(r.type) : nullptr;
    if (!field || (r.level && !lvl) || (r.type && !type))
        return false;
    out = bound_rule{r.kind, *field, lvl ? *lvl : pfx_command_row{}, type ? *type : pfx_command_row{},
                     lvl != nullptr, type != nullptr, r.neutral, r.fade_mode, r.switch_when_both};
    return true;
}

std::vector<bound_rule> bind_all(const rule *first, size_t count)
{
    std::vector<bound_rule> bound;
    for (size_t i = 0; i < count; ++i) {
        bound_rule b;
        if (bind(first[i], b))
            bound.push_back(b);
    }
    return bound;
}

const std::vector<bound_rule> &bound_before_scroll()
{
    static const std::vector<bound_rule> bound = bind_all(rules_before_scroll, std::size(rules_before_scroll));
    return bound;
}

const std::vector<bound_rule> &bound_rules()
{
    static const std::vector<bound_rule> bound = bind_all(rules, std::size(rules));
    return bound;
}

// One frame of a fade: the live state, both ends, progress p of d ticks (d >= 2).
struct fade_frame {
    pfx_state &live;
    const pfx_state &from;
    const pfx_state &to;
    int32_t p, d, h;
    bool delux;
};

// a + (b - a) x p / d, multiplying before dividing, truncating toward zero.
int32_t lerp(int32_t a, int32_t b, int32_t p, int32_t d)
{
    return a + static_cast<int32_t>(static_cast<int64_t>(b - a) * p / d);
}

void set(const fade_frame &f, const pfx_command_row &row, int32_t value) { pfx_field_set(f.live, row, value); }

void by_plain(const fade_frame &f, const pfx_command_row &row)
{
    set(f, row, lerp(pfx_field_get(f.from, row), pfx_field_get(f.to, row), f.p, f.d));
}

void by_switch(const fade_frame &f, const pfx_command_row &row)
{
    set(f, row, pfx_field_get(f.p < f.h ? f.from : f.to, row));
}

void by_level(const fade_frame &f, const bound_rule &r)
{
    const int32_t on_a = pfx_field_get(f.from, r.field), on_b = pfx_field_get(f.to, r.field);
    const int32_t la = pfx_field_get(f.from, r.level), lb = pfx_field_get(f.to, r.level);
    const int32_t n = r.neutral;
    if (on_a && on_b && r.has_type && la != 0 && lb != 0 &&
        pfx_field_get(f.from, r.type) != pfx_field_get(f.to, r.type)) {
        // Out to the neutral level under the old type, back in under the new one.
        if (f.p < f.h) {
            set(f, r.level, lerp(la, n, f.p, f.h));
            set(f, r.type, pfx_field_get(f.from, r.type));
        } else {
            set(f, r.level, lerp(n, lb, f.p - f.h, f.h));
            set(f, r.type, pfx_field_get(f.to, r.type));
        }
        return;
    }
    const int32_t a = on_a ? la : n, b = on_b ? lb : n;
    set(f, r.level, lerp(a, b, f.p, f.d));
    set(f, r.field, on_a ? on_a : on_b);
    if (r.has_type)
        set(f, r.type, pfx_field_get(b != 0 && on_b ? f.to : f.from, r.type));
}

// The on byte and type taken from one end.
void take_switches(const fade_frame &f, const bound_rule &r, const pfx_state &end)
{
    set(f, r.field, pfx_field_get(end, r.field));
    if (r.has_type)
        set(f, r.type, pfx_field_get(end, r.type));
}

void by_mode(const fade_frame &f, const bound_rule &r)
{
    if (r.has_level)
        by_plain(f, r.level);
    const int32_t on_a = pfx_field_get(f.from, r.field), on_b = pfx_field_get(f.to, r.field);
    uint8_t fade_mode = 0;
    if (!f.delux) {
        take_switches(f, r, f.p < f.h ? f.from : f.to);
    } else if (on_a && !on_b) {
        take_switches(f, r, f.from);
        fade_mode = 1;
    } else if (!on_a && on_b) {
        take_switches(f, r, f.to);
        fade_mode = 2;
    } else if (r.switch_when_both) {
        take_switches(f, r, f.p < f.h ? f.from : f.to);
    } else {
        set(f, r.field, on_a ? on_a : on_b);
    }
    f.live.*r.fade_mode = fade_mode;
}

void by_contour(const fade_frame &f, const bound_rule &r)
{
    const int32_t on_a = pfx_field_get(f.from, r.field), on_b = pfx_field_get(f.to, r.field);
    const int32_t n = r.neutral;
    if (on_a && !on_b) {
        if (f.p < f.h) {
            set(f, r.level, lerp(pfx_field_get(f.from, r.level), n, f.p, f.h));
            set(f, r.field, on_a);
        } else {
            set(f, r.field, 0);
            set(f, r.level, n);
            set(f, r.type, pfx_field_get(f.to, r.type));
        }
    } else if (!on_a && on_b) {
        if (f.p < f.h) {
            set(f, r.field, 0);
            set(f, r.level, n);
        } else {
            set(f, r.level, lerp(n, pfx_field_get(f.to, r.level), f.p - f.h, f.h));
            set(f, r.field, on_b);
            set(f, r.type, pfx_field_get(f.to, r.type));
        }
    } else {
        by_level(f, r);
    }
}

void apply(const fade_frame &f, const bound_rule &r)
{
    switch (r.kind) {
    case rule_plain: by_plain(f, r.field); break;
    case rule_switch: by_switch(f, r.field); break;
    case rule_level: by_level(f, r); break;
    case rule_mode: by_mode(f, r); break;
    case rule_contour: by_contour(f, r); break;
    case rule_colour:
        for (int k = 0; k < 3; ++k)
            by_plain(f, pfx_colour_part(r.field, k));
        break;
    case rule_or: set(f, r.field, pfx_field_get(f.from, r.field) | pfx_field_get(f.to, r.field)); break;
    }
}

// Generator values fall to 0 over the first half and rise to the target's over the second.
int32_t by_halves(int32_t a, int32_t b, const fade_frame &f)
{
    return f.p < f.h ? a - static_cast<int32_t>(static_cast<int64_t>(a) * f.p / f.h)
                     : static_cast<int32_t>(static_cast<int64_t>(b) * (f.p - f.h) / f.h);
}

void fade_fields(const fade_frame &f, int32_t end_x, int32_t end_y)
{
    for (const bound_rule &r : bound_before_scroll())
        apply(f, r);
    f.live.pos_x = lerp(f.from.pos_x, end_x, f.p, f.d);
    f.live.pos_y = lerp(f.from.pos_y, end_y, f.p, f.d);
    for (const bound_rule &r : bound_rules())
        apply(f, r);
    f.live.zoom2x_target = f.live.zoom2x_on;

    for (int g = 0; g < 4; ++g) {
        const param_gen &a = f.from.gens[g], &b = f.to.gens[g];
        param_gen &live = f.live.gens[g];
        live.rand = by_halves(a.rand, b.rand, f);
        live.sin = by_halves(a.sin, b.sin, f);
        live.freq = by_halves(a.freq, b.freq, f);
        live.hold = by_halves(a.hold, b.hold, f);
    }
    for (int e = 0; e < pfx_effect_count; ++e) {
        f.live.pipeline[e].x = lerp(f.from.pipeline[e].x, f.to.pipeline[e].x, f.p, f.d);
        f.live.pipeline[e].y = lerp(f.from.pipeline[e].y, f.to.pipeline[e].y, f.p, f.d);
    }
}

void fade_end(pfx_channel &record, pfx_state *state, const pfx_state &target)
{
    *state = target;
    pfx_state_invalidate_tables(state);
    state->pos_x = record.fade_end_pos_x;
    state->pos_y = record.fade_end_pos_y;
    record.fade_active = 0;
    record.fade_pos = 0;
    state->combo_fade_level = 0;
}

} // namespace

int combo_fade_frame(int channel, pfx_state *state, int ticks)
{
    if (channel < 0 || channel >= pfx_channel_count || !state)
        return 0;
    pfx_channel &record = pfx_channels[channel];
    if (!combo_held(record.fade_target)) {
        // The target was emptied while the fade ran: the fade stops where it is.
        record.fade_active = 0;
        record.fade_pos = 0;
        return 0;
    }
    const pfx_state &target = *combo_slots[record.fade_target].state;
    const int32_t d = record.fade_time * 10;
    if (d <= 0) {
        // A fade of no length is over at once.
        fade_end(record, state, target);
        return 1;
    }

    if (record.fade_external)
        record.fade_ticks = record.fade_pos * record.fade_time * 10 / 255;
    else
        record.fade_pos = record.fade_ticks * 255 / d;
    if (record.fade_delux)
        state->combo_fade_level = record.fade_pos;

    const fade_frame f{*state, record.fade_from, target, record.fade_ticks, d, d / 2, record.fade_delux != 0};
    fade_fields(f, record.fade_end_pos_x, record.fade_end_pos_y);
    if (pfx_gui_panel_redraw)
        pfx_gui_panel_redraw();

    record.fade_ticks += ticks;
    if (record.fade_ticks < d || record.fade_external)
        return 0;
    fade_end(record, state, target);
    return 1;
}
