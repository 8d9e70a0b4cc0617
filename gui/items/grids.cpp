// The cell grid (type 22), cells drawn by the owner on a pitch with hover and clicks, and the
// position handle (type 26), a handle drawn by the owner on a line that can be dragged.
#include "gui/items/item_support.h"
#include "gui/items/items.h"

namespace {

// Differs from -1, which means no cell, and from the cell numbers, which start at 0. grid_update
// tests it in previous_hover.
constexpr int32_t full_redraw_mark = -11; // hover and previous_hover after an open

// ---- Cell grid -------------------------------------------------------------------------------

// The top-left pixel of a cell relative to the item origin.
void cell_place(const cell_grid_item *d, int32_t cell, int32_t &x, int32_t &y)
{
    // At least one column, so the division and remainder below never divide by zero. Cells run row
    // by row: with 4 columns, cell 6 lies in column 2 of row 1, at x0 + 2 * pitch_x, y0 + pitch_y.
    const int32_t columns = std::max(d->columns, 1);
    x = d->x0 + (cell % columns) * d->pitch_x;
    y = d->y0 + (cell / columns) * d->pitch_y;
}

// Without an exists callback every cell counts as present.
int32_t cell_exists(const cell_grid_item *d, int32_t cell)
{
    return d->exists ? d->exists(cell) : 1;
}

// Without a hit callback no cell is ever hit, so the grid has neither hover nor clicks. A nonzero
// result is handed on to click.
int32_t cell_hit(const cell_grid_item *d, int32_t cell, int32_t x, int32_t y)
{
    return d->hit ? d->hit(cell, x, y) : 0;
}

void cell_draw(const cell_grid_item *d, int32_t cell, int32_t in_use, int32_t hovered)
{
    if (!d->draw)
        return;
    int32_t x, y;
    cell_place(d, cell, x, y);
    // The owner draws in surface pixels, hence the origin at 8 pixels per text cell: origin_col 5
    // and x 3 give 43.
    d->draw(cell, in_use, 8 * gui_state.origin_col + x, 8 * gui_state.origin_row + y, hovered);
}

// A full redraw (after an open) draws every cell with its hover flag from the hit callback;
// later redraws only the hovered and the previously hovered cell.
void grid_update(cell_grid_item *d)
{
    if (d->redraws_left <= 0)
        return;
    if (d->previous_hover == full_redraw_mark) {
        const int32_t cells = d->columns * d->rows;
        for (int32_t i = 0; i < cells; ++i) {
            int32_t x, y;
            cell_place(d, i, x, y);
            x += 8 * gui_state.origin_col;
            y += 8 * gui_state.origin_row;
            const int32_t in_use = cell_exists(d, i);
            // Here hit gets the cell's place in surface pixels, while grid_input gives it relative
            // to the item. Both match gui_event.x/y at that moment, which are item-relative only
            // while input is routed.
            const int32_t hovered = cell_hit(d, i, x, y);
            if (d->draw)
                d->draw(i, in_use, x, y, hovered);
        }
        // The mark stays until the last draw of the countdown, so each flip buffer gets the whole
        // grid before the shorter branch takes over.
        if (d->redraws_left == 1)
            d->hover = d->previous_hover = -1;
    } else {
        // in_use is passed as 1 because grid_input only lets a cell that exists become the hovered
        // one.
        if (d->hover != -1)
            cell_draw(d, d->hover, 1, 1);
        if (d->previous_hover != -1)
            cell_draw(d, d->previous_hover, 1, 0);
        // Forgotten only on the last draw; otherwise one flip buffer would keep the old cell
        // highlighted.
        if (d->redraws_left == 1)
            d->previous_hover = -1;
    }
    --d->redraws_left;
}

// The first existing cell that reports a hit wins and ends the scan. Clicks are delivered at once,
// even during a redraw countdown; only the hover change has to wait.
void grid_input(cell_grid_item *d)
{
    int32_t hit_cell = -1;
    const int32_t cells = d->columns * d->rows;
    for (int32_t i = 0; i < cells && hit_cell == -1; ++i) {
        if (!cell_exists(d, i))
            continue;
        int32_t x, y;
        cell_place(d, i, x, y);
        if (const int32_t hit = cell_hit(d, i, x, y)) {
            hit_cell = i;
            if (d->click && gui_event.button1_pressed)
                d->click(i, hit, 0);
            if (d->click && gui_event.button2_pressed)
                d->click(i, hit, 1);
        }
    }
    // previous_hover has room for one cell, so a new hover must wait until the old one is drawn on
    // every buffer. A later event picks it up.
    if (d->redraws_left != 0)
        return;
    if (hit_cell == -1) {
        if (d->hover != -1) {
            d->previous_hover = d->hover;
            d->hover = -1;
            d->redraws_left = item_redraws();
            gui_state.capture_active = 0;
        }
        return;
    }
    // Moving from cell 5 to 6 leaves 5 in previous_hover to be drawn plain. Staying on one cell
    // keeps previous_hover but still restarts the countdown, so the cell is drawn again.
    if (d->hover != hit_cell && d->hover != -1)
        d->previous_hover = d->hover;
    d->hover = hit_cell;
    d->redraws_left = item_redraws();
}

// ---- Position handle -------------------------------------------------------------------------

void handle_update(position_handle_item *d)
{
    const int32_t p = d->get(d->width);
    // During a drag last_position stays at the grab point, because handle_input measures the
    // movement from it.
    if (!d->dragging)
        d->last_position = p;
    // There is no countdown here: the handle is drawn on every update unless the getter returns
    // -1, which means no position.
    if (p != -1 && d->draw)
        d->draw(p + 8 * gui_state.origin_col, 8 * gui_state.origin_row);
}

void handle_input(position_handle_item *d)
{
    gui_state_block &s = gui_state;
    const gui_event_block &e = gui_event;
    // The drag ends when button 1 is released or the position disappears.
    if (s.capture_active && (!e.button1_held || d->get(d->width) == -1)) {
        s.capture_active = 0;
        d->dragging = 0;
        return;
    }
    if (e.button1_pressed && d->jump_ok && d->jump_ok()) {
        d->set(e.x, d->width);
        // Read back through the getter, as the setter may not store exactly e.x; a grab in this
        // same event then starts from the new place.
        d->last_position = d->get(d->width);
    }
    const int32_t p = d->last_position;
    if (p == -1)
        return;
    if (!s.capture_active) {
        if (e.button1_pressed && d->grab_ok && d->grab_ok(p, 0)) {
            s.capture_active = 1;
            d->grab_x = e.x;
            d->dragging = 1;
        }
        return;
    }
    // Dragging: the handle moves with the mouse from where it was grabbed, held to the line.
    if (e.x < 0) {
        d->set(0, d->width);
    } else if (e.x >= d->width) {
        d->set(d->width - 1, d->width);
    } else {
        // Grabbed at 103 with the handle at 100, a mouse at 110 gives 107, so the handle keeps its
        // offset from the mouse. A result off the line is ignored and the position stays as last
        // set.
        const int64_t q = static_cast<int64_t>(e.x) + p - d->grab_x;
        if (q >= 0 && q < d->width)
            d->set(static_cast<int32_t>(q), d->width);
    }
}

} // namespace

void item_cell_grid_handle(uint8_t mode, void *descriptor)
{
    cell_grid_item *d = static_cast<cell_grid_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        // Makes the next updates draw the whole grid; until they are done, grid_input leaves both
        // fields alone.
        d->hover = d->previous_hover = full_redraw_mark;
        d->redraws_left = item_redraws();
        break;
    case item_mode_update:
        grid_update(d);
        break;
    case item_mode_input:
        grid_input(d);
        break;
    default:
        break;
    }
}

void item_position_handle_handle(uint8_t mode, void *descriptor)
{
    position_handle_item *d = static_cast<position_handle_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        // With no drag pending, the next update takes last_position from the getter.
        d->dragging = 0;
        break;
    case item_mode_update:
        handle_update(d);
        break;
    case item_mode_input:
        handle_input(d);
        break;
    default:
        break;
    }
}
