// The two "PICBLUR" panels (message 11), their preview and their picture steps.
#include "sources/picblur/picblur.h"

#include "core/decks.h"
#include "gfx/scale.h"
#include "gui/gui.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <cstring>
#include <vector>

picture picblur_previews[picblur_rows] = {};
uint8_t picblur_preview_dirty[picblur_rows] = {};

namespace {

constexpr picblur_state &s = picblur_working;

panel picblur_panels[2];

// The frame a preview renders the deck into: the preview's own, so that no deck's work
// frame, where other sources keep their pictures, is written.
std::vector<uint32_t> preview_frame;

// Item 2, at the start of each update pass: every preview is due again.
void preview_pass(int32_t)
{
    std::memset(picblur_preview_dirty, 0, sizeof picblur_preview_dirty);
}

// The side (0, 1) whose panel holds this copy of the preview item, or -1.
int32_t side_of(const picture_item *d)
{
    for (int32_t side = 0; side < 2; ++side)
        for (const panel_item *it = picblur_panels[side].first_item; it; it = it->next)
            if (it->descriptor_copy == d || it->descriptor == d)
                return side;
    return -1;
}

// Item 3, every update before the picture shows: the preview of the deck this side edits.
void preview_draw(picture_item *d)
{
    const int32_t side = side_of(d);
    const int32_t row = side >= 0 ? gui_source_panel_rows[side] : -1;
    if (row < 0 || row >= picblur_rows)
        return;
    d->picture = &picblur_previews[row];
    d->redraws_left = gui_state.redraw_count;
    if (!picblur_preview_dirty[row])
        picblur_preview_render(row);
}

// Item 3's input: wheel steps over the preview.
void preview_wheel(picture_item *)
{
    if (gui_mouse_in(0, 0, 79, 59) && gui_event.wheel != 0)
        picblur_wheel_steps(gui_event.wheel);
}

custom_item help_box = source_help_box;
mode_callback_item preview_pass_item = {2, preview_pass};
picture_item preview = {&picblur_previews[0], "^HELP^", preview_wheel, preview_draw, 0};
const placed_text_row prev_next_rows[] = {{0, 0, "~175~prev~134~", "^HELP^"}, {7, 0, "~175~next~134~", "^HELP^"}};
label_list_item prev_next = {2, picblur_prev_next, prev_next_rows};

int_item blur = {"~169~~167~~167~~170~blur", 0, 127, &s.blur, -1, "^HELP^", -1};
int_item rand_size = {"~169~~167~~167~~170~rand size", 0, 999, &s.rand_size, -1, "^HELP^", -1};
int_item rot_size = {"~169~~167~~167~~170~rot size", 0, 999, &s.rot_size, -1, "^HELP^", -1};
int_item rot_speed = {"~169~~167~~167~~170~rot speed", 0, 999, &s.rot_speed, -1, "^HELP^", -1};
int_item shift = {"~169~~167~~167~~170~shift", -99, 99, &s.shift_size, -1, "^HELP^", -1};
int_item color_cut = {"~169~~167~~167~~170~color cut", 0, 7, &s.color_cut, -1, "^HELP^", -1};
int_item cut_type = {"~169~~167~~167~~170~cut type", 0, 2, &s.color_cut_type, -1, "^HELP^", -1};

#define PICBLUR_TOGGLE(field, name) toggle_item field = {&s.field, -1, name SOURCE_TOGGLE_OFF, "^HELP^", name SOURCE_TOGGLE_ON, "^HELP^"}
PICBLUR_TOGGLE(fire, "fire");
PICBLUR_TOGGLE(flash, "flash");
PICBLUR_TOGGLE(red_on, "red");
PICBLUR_TOGGLE(green_on, "green");
PICBLUR_TOGGLE(blue_on, "blue");
PICBLUR_TOGGLE(color_cut_rand, "cut rand");
PICBLUR_TOGGLE(scale_anim, "sc anim");
#undef PICBLUR_TOGGLE

fader_item scale = source_fader("SCL", 3, 4, 0, 255, &s.scale);
fader_item scale_time = source_fader("scT", 3, 4, 2, 10000, &s.scale_anim_time);
fader_item scale_min = source_fader("scM", 3, 4, 0, 255, &s.scale_anim_min);
fader_item gif_speed = source_fader("gif", 3, 4, 0, 255, &s.gif_speed);
fader_item rot_fader = source_fader("rot", 3, 4, 0, 512, &s.rot_speed);

const panel_item_row picblur_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_mode_callback, 0, 0, &preview_pass_item},
    {item_picture, 1, 0, &preview},
    {item_label_list, 12, 1, &prev_next},
    {item_int, 15, 3, &blur},
    {item_toggle, 15, 5, &fire},
    {item_toggle, 15, 6, &flash},
    {item_toggle, 15, 8, &red_on},
    {item_toggle, 15, 9, &green_on},
    {item_toggle, 15, 10, &blue_on},
    {item_int, 15, 12, &rand_size},
    {item_int, 15, 14, &rot_size},
    {item_int, 15, 15, &rot_speed},
    {item_int, 15, 17, &shift},
    {item_int, 15, 19, &color_cut},
    {item_int, 15, 20, &cut_type},
    {item_toggle, 15, 21, &color_cut_rand},
    {item_fader, 30, 1, &scale},
    {item_fader, 34, 1, &scale_time},
    {item_fader, 38, 1, &scale_min},
    {item_fader, 42, 1, &gif_speed},
    {item_toggle, 34, 7, &scale_anim},
    {item_fader, 1, 10, &rot_fader},
    {item_table_end, 0, 0, nullptr},
};

// One step of the working state in its bank, at most one while the changed flag is set.
void working_step(int32_t direction)
{
    const int32_t i = [&] {
        std::shared_lock lock(picblur_table_lock);
        return picblur_bank_step(s, direction);
    }();
    if (i >= 0 && !s.changed)
        picblur_select(s, i);
}

} // namespace

void picblur_panels_build(module_msg *msg)
{
    for (int32_t row = 0; row < picblur_rows; ++row) {
        img_alloc_rgba(&picblur_previews[row], 80, 60);
        picblur_preview_dirty[row] = 0;
    }
    source_panels_twin(msg, picblur_panels, "PICBLUR", picblur_items);
}

void picblur_preview_render(int32_t d)
{
    // Only a deck that shows picblur: another module might hand one of its own frames back
    // in the holder.
    if (d < 0 || d >= picblur_rows || decks[d].module < 0 || decks[d].module >= module_count ||
        module_registry[decks[d].module].proc != picblur_proc)
        return;
    const size_t n = static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height + 1);
    if (preview_frame.size() != n)
        preview_frame.assign(n, 0);
    uint32_t *holder = preview_frame.data();
    deck_render_source(static_cast<uint32_t>(d), &holder);
    // The deck may have handed back another frame of its own row in the holder.
    picture &p = picblur_previews[d];
    if (holder && p.pixels && p.width == 80 && p.height == 60)
        img_thumb_80x60(reinterpret_cast<uint32_t *>(p.pixels), holder);
    picblur_preview_dirty[d] = 1;
}

void picblur_prev_next(int32_t label)
{
    working_step(label == 0 ? -1 : +1);
}

void picblur_wheel_steps(int32_t wheel)
{
    const int32_t steps = wheel < 0 ? -wheel : wheel;
    for (int32_t k = 0; k < steps && k < 64; ++k)
        working_step(wheel > 0 ? +1 : -1);
}

void picblur_preview_free()
{
    std::vector<uint32_t>().swap(preview_frame);
}
