// Texts, buttons and callbacks: button (type 3), static text (5), text source (6), custom
// (7), label list (9), nested panel (10), mode callback (12) and key handler (20). The text
// entry (21) and the menu bar (36) have files of their own.
#include "gui/gui.h"
#include "gui/items/items.h"

#include <cstring>

namespace {

// A click: button 1 went down in this event inside the item-relative rectangle.
bool clicked(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return gui_event.button1_pressed && gui_mouse_in(x0, y0, x1, y1);
}

// The text source's text, cut to its buffer.
void text_source_take(text_source_item *d, const char *text)
{
    // strncpy leaves the copy unterminated when the text fills the limit, so the next line sets
    // the last byte. A null text is shown as an empty one.
    std::strncpy(d->shown, text ? text : "", sizeof d->shown - 1);
    d->shown[sizeof d->shown - 1] = 0;
    // Measured on the cut copy, so the mouse area used for input matches what was printed.
    d->length = markup_length(d->shown);
    gui_printf(0, 0, "%s", d->shown);
}

} // namespace

void item_button_handle(uint8_t mode, void *descriptor)
{
    button_item *d = static_cast<button_item *>(descriptor);
    // Eight pixels per character cell: a text of 6 cells takes clicks from x 0 to 47.
    if (mode == item_mode_open)
        gui_printf(0, 0, "%s", d->text);
    else if (mode == item_mode_input && clicked(0, 0, 8 * markup_length(d->text) - 1, 7) && d->on_click)
        d->on_click();
}

void item_text_handle(uint8_t mode, void *descriptor)
{
    // Drawn at open only; a later change of the text does not appear until the item is opened
    // again.
    if (mode == item_mode_open)
        gui_printf(0, 0, "%s", static_cast<text_item *>(descriptor)->text);
}

void item_text_source_handle(uint8_t mode, void *descriptor)
{
    text_source_item *d = static_cast<text_source_item *>(descriptor);
    if (mode == item_mode_open || mode == item_mode_update) {
        if (!d->get_text)
            return;
        // Cleared before each call; the callback sets it to have the text printed again even if it
        // is unchanged.
        uint8_t force = 0;
        const char *text = d->get_text(d->arg, &force);
        // Opening prints without comparing, since the buffer may still hold the same text from an
        // earlier opening.
        if (mode == item_mode_open || force || std::strcmp(text ? text : "", d->shown) != 0)
            text_source_take(d, text);
    } else if (mode == item_mode_input) {
        // Every event over the text, moves and wheel included; the callback reads the event.
        if (d->on_input && gui_mouse_in(0, 0, 8 * d->length, 7))
            d->on_input(d->arg);
    }
}

void item_custom_handle(uint8_t mode, void *descriptor)
{
    custom_item *d = static_cast<custom_item *>(descriptor);
    const int32_t col = gui_state.origin_col, row = gui_state.origin_row;
    switch (mode) {
    case item_mode_open:
        // Cleared before the callback, which gets the descriptor and can set a new count for the
        // updates that follow.
        d->cell_redraws = 0;
        if (d->draw_cells)
            d->draw_cells(col, row, d);
        // Set after the callback, so a pixel count written there is replaced.
        d->pixel_redraws = gui_state.redraw_count;
        break;
    case item_mode_update:
        // Each countdown asks for one call per frame until it runs out.
        if (d->pixel_redraws != 0) {
            // The callback sees the count before it drops: from 2 it sees 2, then 1. Without a
            // callback the count still runs down.
            if (d->draw_pixels)
                d->draw_pixels(col * 8, row * 8, d);
            --d->pixel_redraws;
        }
        if (d->cell_redraws != 0) {
            if (d->draw_cells)
                d->draw_cells(col, row, d);
            --d->cell_redraws;
        }
        break;
    case item_mode_input:
        if (d->input)
            d->input(col * 8, row * 8, d);
        break;
    default:
        break;
    }
}

void item_label_list_handle(uint8_t mode, void *descriptor)
{
    label_list_item *d = static_cast<label_list_item *>(descriptor);
    for (int32_t i = 0; i < d->count; ++i) {
        const placed_text_row &r = d->rows[i];
        const int32_t length = markup_length(r.text);
        if (mode == item_mode_open) {
            gui_printf(r.x, r.y, "%s", r.text);
        } else if (mode == item_mode_input) {
            // A row at x 2, y 1 with 5 cells takes clicks in 16 to 55 by 8 to 15. The loop goes on
            // after a hit, so overlapping rows each report their index.
            if (d->on_click && clicked(8 * r.x, 8 * r.y, 8 * r.x + 8 * length - 1, 8 * r.y + 7))
                d->on_click(i);
        } else if (mode == item_mode_close) {
            // The origin is added here because grid_fill gets grid positions, while gui_printf
            // above gets item-relative ones.
            grid_fill(gui_state.origin_col + r.x, gui_state.origin_row + r.y, length, 1, 255, 0);
        }
    }
}

void item_nested_panel_handle(uint8_t mode, void *descriptor)
{
    panel *p = static_cast<nested_panel_item *>(descriptor)->panel;
    if (!p)
        return;
    // The place is refreshed in every mode and before pre_pass, so the callback and the panel
    // calls below work with the current origin and size.
    p->x = gui_state.origin_col;
    p->y = gui_state.origin_row;
    p->w = gui_state.panel_cols;
    p->h = gui_state.panel_rows;
    if (p->pre_pass)
        p->pre_pass();
    // Load and save enclose the mode's work; pre_pass runs before the load and post_pass after the
    // save.
    if (p->has_copies)
        panel_descriptors_load(p);
    switch (mode) {
    case item_mode_open:
        panel_open(p);
        break;
    case item_mode_update:
        panel_redraw(p);
        break;
    case item_mode_input:
        panel_input(p);
        break;
    case item_mode_close:
        panel_close(p);
        break;
    default: // the picture modes swap the copies and run the callbacks only
        break;
    }
    if (p->has_copies)
        panel_descriptors_save(p);
    if (p->post_pass)
        p->post_pass();
}

void item_mode_callback_handle(uint8_t mode, void *descriptor)
{
    mode_callback_item *d = static_cast<mode_callback_item *>(descriptor);
    if (mode > item_mode_close)
        return;
    // The callback gets the mode's bit, not its number: mode 2 arrives as 4 and needs bit 4 in the
    // mask.
    const int32_t bit = 1 << mode;
    if ((d->mask & bit) && d->callback)
        d->callback(bit);
}

void item_key_handle(uint8_t mode, void *descriptor)
{
    key_item *d = static_cast<key_item *>(descriptor);
    // key_capture is a single flag shared with the text entry, not a count; only items with grab
    // set touch it here.
    if (mode == item_mode_open && d->grab)
        gui_state.key_capture = 1;
    else if (mode == item_mode_close && d->grab)
        gui_state.key_capture = 0;
    else if (mode == item_mode_input && d->on_input)
        d->on_input();
}
