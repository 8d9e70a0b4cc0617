// Input routing: one gui_event to the key items, to the captured item of a running drag, or
// to the items of the panels under the mouse.
#include "gui/panel_pass.h"

namespace {

// Every shown panel's visible key items, in list order; origin and event stay as they are.
void route_key()
{
    for (panel_node *n = gui_state.active_panels; n; n = n->next) {
        panel *p = n->p;
        if (!p->shown)
            continue;
        panel_pass_open(p);
        for (panel_item *item = p->first_item; item; item = item->next)
            if (item->visible && item->type == item_key)
                panel_item_handle(item_mode_input, item);
        panel_pass_close(p);
    }
}

// The running drag: the captured item alone, the event relative to its top-left pixel.
void route_captured(int32_t x, int32_t y)
{
    panel *p = gui_state.capture_panel;
    panel_item &item = gui_state.captured_item;
    panel_pass_open(p);
    gui_state.origin_col = item.column / 8;
    gui_state.origin_row = item.row / 8;
    gui_event.x = x - item.column;
    gui_event.y = y - item.row;
    panel_item_handle(item_mode_input, &item);
    panel_pass_close(p);
}

bool panel_holds(const panel *p, int32_t x, int32_t y)
{
    return p->x * 8 <= x && x < (p->x + p->w) * 8 && p->y * 8 <= y && y < (p->y + p->h) * 8;
}

// Every visible item of every shown panel under (x, y), until an item starts a drag: its
// panel's bracket then closes post-pass first, and the walk ends there.
void route_pointer(int32_t x, int32_t y)
{
    gui_state.capture_taken = 0;
    for (panel_node *n = gui_state.active_panels; n; n = n->next) {
        panel *p = n->p;
        if (!p->shown || !panel_holds(p, x, y))
            continue;
        panel_pass_open(p);
        for (panel_item *item = p->first_item; item; item = item->next) {
            if (!item->visible)
                continue;
            gui_state.panel_cols = p->w;
            gui_state.panel_rows = p->h;
            gui_state.origin_col = p->x + item->column;
            gui_state.origin_row = p->y + item->row;
            gui_event.x = x - gui_state.origin_col * 8;
            gui_event.y = y - gui_state.origin_row * 8;
            panel_item_handle(item_mode_input, item);
            if (gui_state.capture_active) {
                if (p->post_pass)
                    p->post_pass();
                if (p->has_copies)
                    panel_descriptors_save(p);
                panel_capture(p, item);
                return;
            }
        }
        panel_pass_close(p);
    }
}

} // namespace

void gui_input()
{
    pass_frame frame;
    const int32_t x = gui_event.x;
    const int32_t y = gui_event.y;
    {
        pfx_channel_bracket channel;
        const bool key = gui_event.kind == 1 || gui_event.kind == 3;
        if (key && !gui_state.key_capture)
            route_key();
        else if (gui_state.capture_active && gui_state.capture_panel)
            route_captured(x, y);
        else
            route_pointer(x, y);
    }
    gui_event.x = x;
    gui_event.y = y;
}
