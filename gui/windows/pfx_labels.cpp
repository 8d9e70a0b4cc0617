// What the posteffects windows and the posteffects module share: the effect labels and their
// default layout, combo labels, the value limits and the SAVE button's combo save.
#include "core/decks.h"
#include "core/frames.h"
#include "core/input.h"
#include "faders/maps.h"
#include "gfx/text.h"
#include "gui/gui.h"
#include "gui/windows/pfx_internal.h"
#include "posteffects/combos.h"
#include "posteffects/effect_table.h"
#include "posteffects/module_data.h"

#include <algorithm>
#include <cstring>

pfx_label_picture pfx_label_image[pfx_effect_count] = {};
char combo_name_text[14] = "";
char combo_desc_text[40] = "";

namespace {

int32_t name_width(const char *name)
{
    int32_t w = 0, h = 0;
    text_measure(&w, &h, 0, "%s", name ? name : "");
    return w;
}

} // namespace

int32_t pfx_label_width(int32_t effect)
{
    if (effect < 0 || effect >= pfx_effect_count)
        return 0;
    return name_width(pfx_effect_table[effect].display_name) + 3;
}

void pfx_labels_layout(pfx_state *state)
{
    if (!state)
        return;
    for (int32_t i = 0; i < pfx_effect_count; ++i) {
        const int32_t w = pfx_label_width(i);
        // 5.983051 is the single-precision value nearest 353 / 59; the last row is 353 exactly.
        const int32_t y = i == pfx_effect_count - 1 ? 353 : static_cast<int32_t>(static_cast<float>(i) * 5.983051f);
        const int32_t column = (i + 2) % 5;
        int32_t x;
        if (column == 0)
            x = 0;
        else if (column == 4)
            x = 360 - w;
        else
            x = column * 74 + 30 - w / 2;
        state->pipeline[i] = {x, y};
    }
}

void pfx_label_images_build()
{
    for (int32_t i = 0; i < pfx_effect_count; ++i) {
        pfx_label_picture &label = pfx_label_image[i];
        const char *name = pfx_effect_table[i].display_name;
        const int32_t w = pfx_label_width(i);
        label.width = w;
        if (img_alloc_grey(&label.framed, w, 9)) {
            text_printf_image(&label.framed, 255, 2, 2, 0, "%s", name);
            uint8_t *p = label.framed.pixels;
            std::fill_n(p, w, 200);
            std::fill_n(p + 8 * w, w, 200);
            for (int32_t y = 1; y < 8; ++y)
                p[y * w] = p[y * w + w - 1] = 200;
        }
        if (img_alloc_grey(&label.inverse, w, 9)) {
            std::fill_n(label.inverse.pixels, w * 9, 255);
            text_printf_image(&label.inverse, 0, 2, 2, 0, "%s", name);
        }
    }
}

void combo_label_make(int slot)
{
    if (slot < 0 || slot >= pfx_combo_slot_count)
        return;
    combo_slot &s = combo_slots[slot];
    const int32_t w = name_width(s.name);
    if (w > 0 && img_alloc_grey(&s.label, w, 7))
        text_printf_image(&s.label, 255, 0, 0, 0, "%s", s.name);
}

void pfx_gui_limits_fit()
{
    const int32_t w = render_size.width, h = render_size.height;
    pfx_limit_items &l = pfx_limits;
    if (l.zoom2x_x) {
        l.zoom2x_x->max = l.position_x->max = l.position_pad->x_max = w - 1;
        l.zoom2x_y->max = l.position_y->max = l.position_pad->y_max = h - 1;
    }
    if (l.offset_map && pfx_offset_map_count > 0)
        l.offset_map->max = pfx_offset_map_count - 1;
    if (l.grad_map && fader_map_count > 0)
        l.grad_map->max = l.vector_grad_map->max = fader_map_count - 1;
    if (l.font_face && pfx_font_count > 0)
        l.font_face->count = pfx_font_count;
    if (l.overlay_pic && pfx_picture_count > 0)
        l.overlay_pic->max = pfx_picture_count - 1;
}

int combo_save_click()
{
    if (combo_name_text[0] == '\0')
        return -1;
    const int32_t channel = pfx_channel_shown();
    if (deck_pfx_channels.work_state && deck_pfx_channels.channels[channel])
        deck_pfx_state_store(static_cast<uint32_t>(channel));

    // The icon: 64 x 24 pixels of the output frame from the mouse on, moved left and up so
    // that it ends one pixel inside the frame's right and bottom edges (575, 455 in a
    // 640 x 480 frame), and inside frames of any size.
    int32_t x = input_state.mouse_x, y = input_state.mouse_y;
    if (x >= render_size.width - combo_icon_width)
        x = render_size.width - combo_icon_width - 1;
    if (y >= render_size.height - combo_icon_height)
        y = render_size.height - combo_icon_height - 1;
    uint32_t icon[combo_icon_width * combo_icon_height];
    combo_icon_grab(output_frame, x, y, icon);

    const int slot = combo_save(channel, combo_name_text, combo_desc_text, icon);
    if (slot < 0)
        return -1; // the name stays in the entry: nothing was saved

    uint8_t &page = pfx_channels[channel].combo_page;
    if (slot / 50 == page) {
        combo_grid_redraw(slot % 50);
    } else {
        page = static_cast<uint8_t>(slot / 50);
        combo_grid_redraw(-1);
    }
    combo_name_text[0] = '\0';
    combo_desc_text[0] = '\0';
    combo_name_entry.dirty = 1;
    return slot;
}
