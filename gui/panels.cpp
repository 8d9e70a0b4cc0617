// Panels: building them from window tables, the active list, descriptor copies and the
// passes that send a mode to the items of a panel.
#include "gui/panel_pass.h"

#include "core/memory.h"

#include <cstring>

namespace {

void set_panel_size(const panel *p)
{
    gui_state.panel_cols = p->w;
    gui_state.panel_rows = p->h;
}

// The origin is in cells of 8 pixels: a panel at x 10 with an item at column 3 gives origin_col
// 13, pixel 104.
void set_origin(const panel *p, const panel_item *item)
{
    gui_state.origin_col = p->x + item->column;
    gui_state.origin_row = p->y + item->row;
}

// Sends the mode to every visible item with its origin and the panel size set.
void visible_items_pass(panel *p, uint8_t mode)
{
    for (panel_item *item = p->first_item; item; item = item->next) {
        if (!item->visible)
            continue;
        // Set again for each item, so nothing an earlier handler left in the shared state reaches
        // this one.
        set_panel_size(p);
        set_origin(p, item);
        panel_item_handle(mode, item);
    }
}

// Hidden items are included and no origin is set, unlike visible_items_pass.
void every_item(panel *p, uint8_t mode)
{
    for (panel_item *item = p->first_item; item; item = item->next)
        panel_item_handle(mode, item);
}

bool is_registered(const panel *p)
{
    for (const panel_node *n = gui_state.active_panels; n; n = n->next)
        if (n->p == p)
            return true;
    return false;
}

// Matches by the address of the live descriptor; if two items share one, the first in the list
// wins.
panel_item *item_bound_to(panel *p, const void *descriptor)
{
    for (panel_item *item = p->first_item; item; item = item->next)
        if (item->descriptor == descriptor)
            return item;
    return nullptr;
}

// Closes (show false) or opens the item bound to the descriptor inside the pass bracket.
void item_visibility(panel *p, const void *descriptor, bool show)
{
    // An unregistered panel is left untouched: no callbacks run and the visible flag keeps its
    // value.
    if (!is_registered(p))
        return;
    pass_frame frame;
    panel_pass_open(p);
    panel_item *item = item_bound_to(p, descriptor);
    if (item && (item->visible != 0) != show) {
        set_panel_size(p);
        set_origin(p, item);
        // The handler runs before the flag changes, so it still sees the old visible value.
        panel_item_handle(show ? item_mode_open : item_mode_close, item);
        item->visible = show ? 1 : 0;
    }
    panel_pass_close(p);
}

} // namespace

// The load comes second, so whatever the pre-pass callback writes into a copied descriptor is
// overwritten.
void panel_pass_open(panel *p)
{
    if (p->pre_pass)
        p->pre_pass();
    if (p->has_copies)
        panel_descriptors_load(p);
}

// Saving first keeps changes made by the post-pass callback out of the copies.
void panel_pass_close(panel *p)
{
    if (p->has_copies)
        panel_descriptors_save(p);
    if (p->post_pass)
        p->post_pass();
}

void panel_capture(panel *p, const panel_item *item)
{
    if (gui_state.capture_taken)
        return;
    // Column and row hold pixels here, not cells: origin_col 13 is stored as 104, and
    // route_captured divides by 8 to get 13 back. The descriptor pointer is still the live one, so
    // the panel's bracket has to surround each later call.
    gui_state.captured_item = {item->type, gui_state.origin_col * 8, gui_state.origin_row * 8, item->visible,
                               item->descriptor, nullptr, 0, nullptr};
    gui_state.capture_panel = p;
    gui_state.capture_taken = 1;
}

// The callbacks and has_copies are not set here, yet panel_pass_open reads them, so they need
// values before the first pass.
void panel_create(panel *p, const char *name, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const size_t length = std::strlen(name);
    char *copy = nullptr;
    if (alloc_mem(&copy, static_cast<int32_t>(length + 1), 1))
        std::memcpy(copy, name, length);
    p->name = copy;
    p->x = x;
    p->y = y;
    p->w = w;
    p->h = h;
    p->shown = 0;
    p->first_item = nullptr;
}

panel_item *panel_add_item(panel *p, int32_t column, int32_t row, void *descriptor, int32_t type)
{
    panel_item *item = nullptr;
    if (!alloc_mem(&item, sizeof(panel_item), 1))
        return nullptr;
    item->type = type;
    item->column = column;
    item->row = row;
    item->visible = 1;
    item->descriptor = descriptor;
    // Walks the links rather than the items, so an empty list needs no special case. Appending
    // makes call order the order of every pass.
    panel_item **end = &p->first_item;
    while (*end)
        end = &(*end)->next;
    *end = item;
    return item;
}

void panel_add_items(panel *p, const panel_item_row *table)
{
    for (const panel_item_row *r = table; r->type != item_table_end; ++r)
        panel_add_item(p, r->column, r->row, r->descriptor, r->type);
}

// List order is the order in which updates and input visit the panels.
void panel_register(panel *p)
{
    panel_node *node = nullptr;
    if (!alloc_mem(&node, sizeof(panel_node), 1))
        return;
    node->p = p;
    panel_node **end = &gui_state.active_panels;
    while (*end)
        end = &(*end)->next;
    *end = node;
}

void panel_set_callbacks(panel *p, void (*pre_pass)(), void (*post_pass)())
{
    p->pre_pass = pre_pass;
    p->post_pass = post_pass;
}

// Call it once the items are added, as only those in the list get a copy.
void panel_clone_descriptors(panel *p)
{
    p->has_copies = 1;
    for (panel_item *item = p->first_item; item; item = item->next) {
        item->copy_size = panel_item_descriptor_size(item);
        item->descriptor_copy = nullptr;
        // An item with no copy is skipped by load and save and works directly on its live
        // descriptor.
        if (item->copy_size > 0 && alloc_mem(&item->descriptor_copy, item->copy_size, 1))
            std::memcpy(item->descriptor_copy, item->descriptor, static_cast<size_t>(item->copy_size));
    }
}

void panel_descriptors_save(panel *p)
{
    for (panel_item *item = p->first_item; item; item = item->next)
        if (item->descriptor_copy)
            std::memcpy(item->descriptor_copy, item->descriptor, static_cast<size_t>(item->copy_size));
}

void panel_descriptors_load(panel *p)
{
    for (panel_item *item = p->first_item; item; item = item->next)
        if (item->descriptor_copy)
            std::memcpy(item->descriptor, item->descriptor_copy, static_cast<size_t>(item->copy_size));
}

// No bracket is opened, so items see the live descriptors as they stand and no callbacks run.
void panel_open(panel *p)
{
    p->shown = 1;
    pass_frame frame;
    visible_items_pass(p, item_mode_open);
}

// Items get no close mode; clearing the flag is what stops updates and input.
void panel_close(panel *p)
{
    p->shown = 0;
    // The windows that lie over the output preview at the top left.
    if (p->y == 0 && p->x <= 20)
        grid_clear(p->x, 0, p->w, p->h);
}

void panel_redraw(panel *p)
{
    pass_frame frame;
    visible_items_pass(p, item_mode_update);
}

void gui_panels_update()
{
    pass_frame frame;
    for (panel_node *n = gui_state.active_panels; n; n = n->next) {
        panel *p = n->p;
        if (!p->shown)
            continue;
        panel_pass_open(p);
        visible_items_pass(p, item_mode_update);
        panel_pass_close(p);
    }
}

// Input for a panel nested in another's item: the event arrives relative to this panel, and p->x
// and p->y are not used. With origin_col 10, event x 30 and an item at column 3, the item gets x 6
// and origin_col 13.
void panel_input(panel *p)
{
    if (!p->shown)
        return;
    pass_frame frame;
    const int32_t x = gui_event.x;
    const int32_t y = gui_event.y;
    for (panel_item *item = p->first_item; item; item = item->next) {
        if (!item->visible)
            continue;
        gui_event.x = x - item->column * 8;
        gui_event.y = y - item->row * 8;
        gui_state.origin_col = frame.origin_col + item->column;
        gui_state.origin_row = frame.origin_row + item->row;
        panel_item_handle(item_mode_input, item);
        // The capture must be recorded while the origin is still this item's. It sets
        // capture_taken, so the outer panel's own panel_capture call then returns early.
        if (gui_state.capture_active) {
            panel_capture(p, item);
            break;
        }
    }
    if (p->post_pass)
        p->post_pass();
    // pass_frame does not cover the event, so the caller's coordinates are put back by hand.
    gui_event.x = x;
    gui_event.y = y;
}

void panel_item_hide(panel *p, const void *descriptor)
{
    item_visibility(p, descriptor, false);
}

void panel_item_show(panel *p, const void *descriptor)
{
    item_visibility(p, descriptor, true);
}

// Hidden items are allocated too, so panel_item_show can open them later without another
// allocation pass.
void panel_alloc_item_images(panel *p)
{
    every_item(p, item_mode_alloc);
}

void panel_free_item_images(panel *p)
{
    every_item(p, item_mode_free);
}
