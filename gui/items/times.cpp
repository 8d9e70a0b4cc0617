// Time items: the time field (type 38), a time in ms as hours, minutes, seconds and
// milliseconds edited part by part with the wheel, and the timeline strip (type 37), a ruler
// of minutes and seconds on which the owner's entries are shown as pictures that can be
// selected and dragged in time.
#include "gui/items/item_support.h"
#include "gui/items/items.h"

#include "gfx/text.h"

#include <cstring>

namespace {

// ---- Time field ------------------------------------------------------------------------------

constexpr int32_t ms_per_hour = 3600000, ms_per_minute = 60000, ms_per_second = 1000;

void time_field_update(time_field_item *d)
{
    int32_t value = *d->value;
    if (value == d->last_shown)
        return;
    if (d->max != -1 && value > d->max) {
        value = d->max;
        *d->value = value;
    }
    d->last_shown = value;
    d->hours = value / ms_per_hour;
    int32_t rest = value % ms_per_hour;
    d->minutes = rest / ms_per_minute;
    rest %= ms_per_minute;
    d->seconds = rest / ms_per_second;
    d->millis = rest % ms_per_second;
    const char *label = d->label ? d->label : "";
    if (d->short_form)
        gui_printf(0, 0, "^+#0a#%02d#00#.#0a#%03d#00#%s", d->seconds, d->millis, label);
    else
        gui_printf(0, 0, "^+#0a#%02d#00#:#0a#%02d#00#:#0a#%02d#00#.#0a#%03d#00#%s", d->hours, d->minutes,
                   d->seconds, d->millis, label);
    if (d->on_change)
        d->on_change();
}

// Carries and borrows between the parts, milliseconds first. Nothing goes below zero: a
// borrow with nothing above to borrow from stops at 0.
void time_field_normalise(time_field_item *d)
{
    if (d->millis < 0) {
        if (d->seconds > 0 || d->minutes > 0 || d->hours > 0) {
            --d->seconds;
            d->millis = 999;
        } else {
            d->millis = 0;
        }
    } else if (d->millis > 999) {
        ++d->seconds;
        d->millis = 0;
    }
    if (d->seconds < 0) {
        if (d->minutes > 0 || d->hours > 0) {
            --d->minutes;
            d->seconds = 59;
        } else {
            d->seconds = 0;
        }
    } else if (d->seconds > 59) {
        ++d->minutes;
        d->seconds = 0;
    }
    if (d->minutes < 0) {
        if (d->hours > 0) {
            --d->hours;
            d->minutes = 59;
        } else {
            d->minutes = 0;
        }
    } else if (d->minutes > 59) {
        d->minutes = 0;
        ++d->hours;
    }
    d->hours = item_clamp(d->hours, 0, 99);
}

// The wheel over a part steps it by one in the wheel's direction; milliseconds by 100 with
// left Ctrl or 10 with left Alt. The maximum applies at the next update.
void time_field_input(time_field_item *d)
{
    const int32_t wheel = gui_event.wheel;
    if (wheel == 0 || !gui_mouse_in(0, 0, 95, 7))
        return;
    const int32_t direction = wheel > 0 ? 1 : -1;
    const int32_t ms_step = wheel_ctrl() ? 100 : wheel_alt() ? 10 : 1;
    if (d->short_form) {
        if (gui_mouse_in(0, 0, 15, 7))
            d->seconds += direction;
        else if (gui_mouse_in(24, 0, 47, 7))
            d->millis += direction * ms_step;
    } else {
        if (gui_mouse_in(0, 0, 15, 7))
            d->hours += direction;
        else if (gui_mouse_in(24, 0, 39, 7))
            d->minutes += direction;
        else if (gui_mouse_in(48, 0, 63, 7))
            d->seconds += direction;
        else if (gui_mouse_in(72, 0, 103, 7))
            d->millis += direction * ms_step;
    }
    time_field_normalise(d);
    *d->value = d->hours * ms_per_hour + d->minutes * ms_per_minute + d->seconds * ms_per_second + d->millis;
}

// ---- Timeline strip --------------------------------------------------------------------------

constexpr int32_t label_width = 55, label_height = 8;
constexpr int32_t entry_top = 16;   // entries hang 16 pixels below the strip's top
constexpr int32_t outline_size = 40;
constexpr uint8_t black[3] = {0, 0, 0};
constexpr uint8_t dots[3] = {32, 32, 32};
constexpr uint8_t white[3] = {255, 255, 255};
constexpr uint8_t orange[3] = {255, 192, 0};

// Pixels per minute: zoom x 16384 / 1000, at least 1.
int32_t strip_ppm(const timeline_strip_item *d)
{
    return static_cast<int32_t>(std::max<int64_t>(1, int64_t{*d->zoom} * 16384 / 1000));
}

int32_t strip_count(const timeline_strip_item *d)
{
    return d->count ? d->count() : 0;
}

bool strip_entry(const timeline_strip_item *d, int32_t index, timeline_entry_view &view)
{
    view = {-1, 0, nullptr};
    if (!d->get_entry)
        return false;
    d->get_entry(index, &view);
    return true;
}

// The pixel of time t from the strip's left, or -1 when t lies outside the view.
int32_t strip_x(const timeline_strip_item *d, int32_t t)
{
    const int64_t start = gui_item_calc_product(d), span = gui_item_calc_ratio(d), w = 8 * int64_t{d->width};
    if (span <= 0 || t < start || t >= start + span)
        return -1;
    return static_cast<int32_t>((int64_t{t} * w - start * w) / span);
}

// A label "hh:mm:ss.mmm" drawn into the label picture, shown at (x, y) in grey, or through a
// ramp from black to orange for minutes.
void strip_label(timeline_strip_item *d, int64_t t, int32_t x, int32_t y, bool minute)
{
    picture &p = d->label_picture;
    if (!p.pixels || p.type != 1)
        return;
    std::memset(p.pixels, 0, static_cast<size_t>(p.width) * p.height);
    const int64_t h = t / ms_per_hour, m = t % ms_per_hour / ms_per_minute, s = t % ms_per_minute / ms_per_second;
    text_printf_image(&p, 255, 3, 1, 0, "%02d:%02d:%02d.%03d", static_cast<int>(h), static_cast<int>(m),
                      static_cast<int>(s), static_cast<int>(t % ms_per_second));
    if (minute)
        gui_blit_grey_ramp(x, y, -1, -1, &p, 0, 0, orange);
    else
        gui_blit_grey(x, y, -1, -1, &p, 0, 0);
}

// The ruler: a tick for every second, longer ones at 10, 20, 40 and 50 seconds, the longest
// at 30 seconds and at every minute; labels at 30 seconds and minutes always, at the tens
// above zoom 20 and at every second above zoom 200, each where it fits the strip.
void strip_ruler(timeline_strip_item *d, int32_t x0, int32_t bottom)
{
    const int32_t w = 8 * d->width, q = strip_ppm(d), zoom = *d->zoom;
    const int64_t start = gui_item_calc_product(d);
    // The first block: the whole minute at or before the start time.
    const int64_t first_minute = start - start % ms_per_minute;
    int64_t block_x = (ms_per_minute - start % ms_per_minute) * q / ms_per_minute - q;
    for (int64_t block_ms = first_minute; block_x < int64_t{w} + q; block_x += q, block_ms += ms_per_minute) {
        for (int32_t i = 1; i <= 59; ++i) {
            const int64_t sx = block_x + int64_t{i} * q / 60;
            if (sx < 0 || sx > w - 1)
                continue;
            const int32_t x = x0 + static_cast<int32_t>(sx);
            const bool fits = sx + label_width < w;
            int32_t tick_top;
            bool labelled;
            if (i == 30) {
                labelled = true;
                tick_top = bottom - 16;
            } else if (i % 10 == 0) {
                labelled = zoom > 20;
                tick_top = bottom - 12;
            } else {
                labelled = zoom > 200;
                tick_top = bottom - 12;
            }
            if (labelled && fits)
                strip_label(d, block_ms + int64_t{i} * ms_per_second, x, bottom - 6, false);
            const int32_t tick_bottom = i == 30 ? bottom - 1 : i % 10 == 0 ? bottom - 4 : bottom - 8;
            gui_draw_line(x, tick_bottom, x, tick_top, white);
        }
        if (block_x >= 0 && block_x <= w - 1) {
            const int32_t x = x0 + static_cast<int32_t>(block_x);
            if (block_x + label_width < w)
                strip_label(d, block_ms, x, bottom - 6, true);
            gui_draw_line(x, bottom - 1, x, bottom - 16, orange);
        }
    }
}

void strip_update(timeline_strip_item *d)
{
    if (*d->zoom != d->last_zoom || *d->scroll != d->last_scroll) {
        d->last_zoom = *d->zoom;
        d->last_scroll = *d->scroll;
        d->redraws_left = item_redraws();
    }
    if (d->redraws_left == 0)
        return;
    const int32_t w = 8 * d->width, h = 8 * d->height;
    const int32_t x0 = 8 * gui_state.origin_col, y0 = 8 * gui_state.origin_row, bottom = y0 + h;
    gui_fill_rect(x0 - 5, y0, w + 10, h, black);
    gui_line(x0, y0, x0 + w - 1, y0, 2, dots);
    gui_draw_line(x0, bottom - 8, x0 + w - 1, bottom - 8, white);
    strip_ruler(d, x0, bottom);
    const int32_t count = strip_count(d);
    for (int32_t i = 0; i < count; ++i) {
        timeline_entry_view view;
        if (!strip_entry(d, i, view) || !view.picture)
            continue;
        const int32_t x = strip_x(d, view.time);
        if (x < 0)
            continue;
        const int32_t ex = x0 + x, ey = y0 + entry_top;
        item_blit(ex, ey, -1, -1, view.picture, 0, 0);
        if (d->draw_entry)
            d->draw_entry(&view, ex, ey);
        if (view.id == d->selected_id) {
            gui_rect_outline(ex, ey, outline_size, outline_size, white);
            gui_rect_outline(ex + 1, ey + 1, outline_size - 2, outline_size - 2, black);
        }
    }
    --d->redraws_left;
}

// Not dragging: the entry under the mouse becomes the selected one (a click also reports it
// to the owner) and a press on it starts a drag.
void strip_pick(timeline_strip_item *d)
{
    const gui_event_block &e = gui_event;
    const int32_t count = strip_count(d);
    if (count > 0) {
        const int32_t previous = d->selected_id;
        bool reported = false;
        d->selected_id = -1;
        for (int32_t i = 0; i < count; ++i) {
            timeline_entry_view view;
            if (!strip_entry(d, i, view) || !view.picture)
                continue;
            const int32_t x = strip_x(d, view.time);
            if (x < 0 ||
                !gui_mouse_in(x, entry_top, x + view.picture->width - 1, view.picture->height + entry_top))
                continue;
            d->selected_id = view.id;
            d->selected_time = view.time;
            d->selected_x = x;
            if (e.button1_pressed && d->on_select) {
                d->on_select(&view);
                reported = true;
            }
            break;
        }
        if (d->selected_id != previous || reported)
            d->redraws_left = item_redraws();
    }
    if (d->selected_id != -1 && e.button1_pressed) {
        gui_state.capture_active = 1;
        d->grab_x = e.x;
    }
}

// Dragging: the entry moves by the mouse's way from the grab, never before the strip's left
// edge, and to 8 pixels before its right edge when the mouse leaves it on the right.
void strip_drag(timeline_strip_item *d)
{
    const gui_event_block &e = gui_event;
    if (!e.button1_held) {
        gui_state.capture_active = 0;
        return;
    }
    const int32_t w = 8 * d->width, m = e.x;
    const int64_t d_px = m < 0    ? -int64_t{d->selected_x}
                         : m >= w ? int64_t{w} - d->selected_x - 8
                                  : std::max<int64_t>(int64_t{m} - d->grab_x, -int64_t{d->selected_x});
    if (d->move)
        d->move(d->selected_id, item_clamp(d->selected_time + d_px * ms_per_minute / strip_ppm(d), INT32_MIN,
                                           INT32_MAX));
    d->redraws_left = item_redraws();
}

} // namespace

int32_t gui_item_calc_ratio(const timeline_strip_item *d)
{
    return static_cast<int32_t>(int64_t{d->width} * 480000 / strip_ppm(d));
}

int32_t gui_item_calc_product(const timeline_strip_item *d)
{
    return static_cast<int32_t>(int64_t{*d->scroll} * *d->scroll_length / 2048);
}

void item_time_field_handle(uint8_t mode, void *descriptor)
{
    time_field_item *d = static_cast<time_field_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        d->last_shown = -1;
        break;
    case item_mode_update:
        time_field_update(d);
        break;
    case item_mode_input:
        time_field_input(d);
        break;
    default:
        break;
    }
}

void item_timeline_strip_handle(uint8_t mode, void *descriptor)
{
    timeline_strip_item *d = static_cast<timeline_strip_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        d->redraws_left = item_redraws();
        break;
    case item_mode_update:
        strip_update(d);
        break;
    case item_mode_input:
        if (gui_state.capture_active)
            strip_drag(d);
        else
            strip_pick(d);
        break;
    case item_mode_alloc:
        item_picture_alloc(d->label_picture, label_width, label_height, 1);
        d->selected_id = -1;
        break;
    case item_mode_free:
        gui_picture_pixels_free(&d->label_picture);
        break;
    default:
        break;
    }
}
