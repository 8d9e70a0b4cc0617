// The capture source's panel "CAPTURE" (message 11) and its thumbnail.
#include "sources/capture/capture.h"

#include "core/decks.h"
#include "core/frames.h"
#include "gui/gui.h"
#include "sources/kit/kit.h"
#include "sources/kit/row_marks.h"
#include "sources/module_procs.h"

namespace {

panel capture_panel;
bool thumbs_made = false;

bool holds_capture(int32_t row)
{
    return row < 4 && source_row_holds(row, capture_proc);
}

void panel_update(int32_t mode_bit);

custom_item help_box = source_help_box;
mode_callback_item update_item = {2, panel_update};
picture_item thumb_item = {&capture_thumbs[0], "", nullptr, nullptr, 0};

const panel_item_row capture_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_mode_callback, 0, 0, &update_item},
    {item_picture, 1, 0, &thumb_item},
    {item_table_end, 0, 0, nullptr},
};

// Every GUI update: shows the thumbnail of the deck row the GUI edits and, when no render
// refreshed it since the last pass, renders the deck once more for it.
void panel_update(int32_t)
{
    int32_t row = gui_source_panel_rows[0];
    if (!holds_capture(row))
        row = gui_source_panel_rows[1];
    if (!holds_capture(row))
        return;
    thumb_item.picture = &capture_thumbs[row];
    thumb_item.redraws_left = gui_state.redraw_count;
    if (!capture_thumb_fresh[row].load() && work_frame && channel_work_frames[row]) {
        sys_swap_pointers(work_frame, channel_work_frames[row]);
        deck_render_source(static_cast<uint32_t>(row), &work_frame);
        sys_swap_pointers(work_frame, channel_work_frames[row]);
    }
    capture_thumb_fresh[row] = 0;
}

} // namespace

void capture_build_panels(module_msg *msg)
{
    if (!thumbs_made) {
        for (int32_t i = 0; i < 4; ++i) {
            img_alloc_rgba(&capture_thumbs[i], 80, 60);
            capture_thumb_fresh[i] = 0;
        }
        thumbs_made = true;
    }
    source_panel_single(msg, capture_panel, "CAPTURE", capture_items);
}

// The panel's update callback, for tests.
void capture_panel_update()
{
    panel_update(2);
}
