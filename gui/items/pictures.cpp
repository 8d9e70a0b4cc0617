// Pictures: picture areas (type 8), the picture (11) and picture buttons (25). The colour
// picker is in colour_picker.cpp, the scope and XY pads in pads.cpp, the cell grid and the
// position handle in grids.cpp.
#include "gui/items/item_support.h"
#include "gui/items/items.h"

namespace {

int32_t origin_x()
{
    return 8 * gui_state.origin_col;
}
int32_t origin_y()
{
    return 8 * gui_state.origin_row;
}

// ---- Picture areas ---------------------------------------------------------------------------

void areas_update(picture_areas_item *d)
{
    if (d->redraws_left == 0)
        return;
    const picture_area *areas = picture_areas_rows(d);
    for (int32_t i = 0; i < d->count; ++i) {
        const picture_area &a = areas[i];
        const int32_t look_dy = i != d->selected ? d->unselected_dy : 0;
        item_blit(origin_x() + d->x + a.x0, origin_y() + d->y + a.y0, a.x1 - a.x0 + 1, a.y1 - a.y0 + 1, d->picture,
                  a.x0, a.y0 + look_dy);
    }
    --d->redraws_left;
}

// Every area under a click that is not the selected one becomes selected, in table order, so
// of overlapping areas the last one under the mouse stays selected.
void areas_input(picture_areas_item *d)
{
    if (!gui_event.button1_pressed)
        return;
    const picture_area *areas = picture_areas_rows(d);
    for (int32_t i = 0; i < d->count; ++i) {
        const picture_area &a = areas[i];
        if (i == d->selected || !gui_mouse_in(d->x + a.x0, d->y + a.y0, d->x + a.x1, d->y + a.y1))
            continue;
        d->selected = i;
        if (d->on_select)
            d->on_select(i);
        d->redraws_left = item_redraws();
    }
}

// ---- Picture buttons -------------------------------------------------------------------------

// Where button b lies from the item's areas offset.
void button_place(const picture_button &b, int32_t &dx, int32_t &dy)
{
    dx = b.dst_x == -1 ? b.src_x : b.dst_x;
    dy = b.dst_x == -1 ? b.src_y : b.dst_y;
}

int32_t button_on(const picture_buttons_item *d, int32_t i)
{
    if (d->selected)
        return i == *d->selected ? 1 : 0;
    return d->is_on && d->is_on(i) != 0 ? 1 : 0;
}

void buttons_open(picture_buttons_item *d)
{
    picture_button *rows = picture_buttons_rows(d);
    for (int32_t i = 0; i < d->count; ++i)
        rows[i].last_state = -1;
    d->hover = -1;
}

// Looks: 0 normal, 1 on, 2 hovered, 3 on and hovered, stacked state_step pixels apart.
void buttons_update(picture_buttons_item *d)
{
    picture_button *rows = picture_buttons_rows(d);
    for (int32_t i = 0; i < d->count; ++i) {
        const int32_t state = button_on(d, i) + (i == d->hover ? 2 : 0);
        if (state != rows[i].last_state) {
            rows[i].last_state = state;
            rows[i].redraws_left = item_redraws();
        }
    }
    for (int32_t i = 0; i < d->count; ++i) {
        picture_button &b = rows[i];
        if (b.redraws_left == 0)
            continue;
        int32_t dx, dy;
        button_place(b, dx, dy);
        item_blit(origin_x() + d->x + dx, origin_y() + d->y + dy, b.w, b.h, d->picture, b.src_x,
                  b.src_y + b.last_state * d->state_step);
        --b.redraws_left;
    }
}

void buttons_input(picture_buttons_item *d)
{
    const picture_button *rows = picture_buttons_rows(d);
    d->hover = -1;
    for (int32_t i = 0; i < d->count && d->hover == -1; ++i) {
        int32_t dx, dy;
        button_place(rows[i], dx, dy);
        if (gui_mouse_in(d->x + dx, d->y + dy, d->x + dx + rows[i].w - 1, d->y + dy + rows[i].h - 1))
            d->hover = i;
    }
    if (d->hover == -1 || !gui_event.button1_pressed)
        return;
    if (d->selected)
        *d->selected = d->hover;
    else if (d->on_click)
        d->on_click(d->hover);
}

} // namespace

void item_picture_areas_handle(uint8_t mode, void *descriptor)
{
    picture_areas_item *d = static_cast<picture_areas_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        d->redraws_left = item_redraws();
        break;
    case item_mode_update:
        areas_update(d);
        break;
    case item_mode_input:
        areas_input(d);
        break;
    default:
        break;
    }
}

void item_picture_handle(uint8_t mode, void *descriptor)
{
    picture_item *d = static_cast<picture_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        d->redraws_left = item_redraws();
        break;
    case item_mode_update:
        // The owner's draw callback refreshes the picture and sets the countdown itself.
        if (d->draw)
            d->draw(d);
        if (d->redraws_left != 0) {
            gui_blit_picture_at(0, 0, d->picture);
            --d->redraws_left;
        }
        break;
    case item_mode_input:
        if (d->input)
            d->input(d);
        break;
    default:
        break;
    }
}

void item_picture_buttons_handle(uint8_t mode, void *descriptor)
{
    picture_buttons_item *d = static_cast<picture_buttons_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        buttons_open(d);
        break;
    case item_mode_update:
        buttons_update(d);
        break;
    case item_mode_input:
        buttons_input(d);
        break;
    default:
        break;
    }
}
