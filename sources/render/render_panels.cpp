// The render source's two "RENDER" panels (message 11) and their previews.
#include "sources/render/render.h"

#include "core/decks.h"
#include "gfx/scale.h"
#include "gui/gui.h"
#include "mixer/mixer.h"
#include "sources/kit/kit.h"
#include "sources/kit/row_marks.h"
#include "sources/module_procs.h"

#include <vector>

picture render_previews[4] = {};

namespace {

panel render_panels[2];
bool previews_made = false;

// The frame a preview renders its deck into: the preview's own, so that no channel work
// frame, where other sources keep their pictures, is written.
std::vector<uint32_t> preview_frame;

// The side (0, 1) whose panel holds this copy of the picture item, or -1.
int32_t side_of(const picture_item *d)
{
    for (int32_t side = 0; side < 2; ++side)
        for (const panel_item *it = render_panels[side].first_item; it; it = it->next)
            if (it->descriptor_copy == d || it->descriptor == d)
                return side;
    return -1;
}

// The update pass's masked callback: nothing to prepare; the picture item renders its
// deck's preview as it is drawn.
void preview_pass(int32_t) {}

// The picture item, every update before it shows: the preview of the deck its side edits
// (rows 0..3 only, the four previews).
void preview_draw(picture_item *d)
{
    const int32_t side = side_of(d);
    const int32_t row = side >= 0 ? gui_source_panel_rows[side] : -1;
    if (row < 0 || row >= 4)
        return;
    d->picture = &render_previews[row];
    d->redraws_left = gui_state.redraw_count;
    render_preview_render(row);
}

void do_nothing(picture_item *) {}

custom_item help_box = source_help_box;
mode_callback_item preview_pass_item = {2, preview_pass};
picture_item preview = {&render_previews[0], "^HELP^", do_nothing, preview_draw, 0};
const text_row store_point_rows[] = {{"mixer2", "^HELP^"}, {"output", "^HELP^"}};
choice_item store_point = {2, &render_store_point, -1, store_point_rows};
int_item render_pos = {"~169~~167~~167~~170~len", 0, 7, &render_working.render_pos, -1, "^HELP^", -1};

const panel_item_row render_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_mode_callback, 0, 0, &preview_pass_item},
    {item_picture, 1, 0, &preview},
    {item_choice, 12, 1, &store_point},
    {item_int, 12, 2, &render_pos},
    {item_table_end, 0, 0, nullptr},
};

} // namespace

void render_preview_render(int32_t row)
{
    // Only a deck that shows the render source: another module might hand one of its own
    // frames back in the holder.
    if (row >= 4 || !source_row_holds(row, render_proc))
        return;
    const size_t n = static_cast<size_t>(render_size.width) * static_cast<size_t>(render_size.height + 1);
    if (preview_frame.size() != n)
        preview_frame.assign(n, 0);
    uint32_t *holder = preview_frame.data();
    deck_render_source(static_cast<uint32_t>(row), &holder);
    picture &p = render_previews[row];
    if (holder && p.pixels && p.width == 80 && p.height == 60)
        img_thumb_80x60(reinterpret_cast<uint32_t *>(p.pixels), holder);
}

void render_build_panels(module_msg *msg)
{
    if (!previews_made) {
        for (picture &p : render_previews)
            img_alloc_rgba(&p, 80, 60);
        previews_made = true;
    }
    source_panels_twin(msg, render_panels, "RENDER", render_items);
}
