// The scope (type 14), a scrolling trace of a value with a spring-loaded drag, and the XY
// pads (types 17 and 27), a grey field with a cross marker bound to two values.
#include "gui/items/item_support.h"
#include "gui/items/items.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint8_t ground_level = 64, mark_level = 255;

// ---- Scope -----------------------------------------------------------------------------------

bool scope_ready(const scope_item *d)
{
    const picture &p = d->picture;
    return p.pixels && p.type == 1 && p.width == 8 * d->width && p.height == 8 * d->height && p.width > 0 &&
           p.height > 0;
}

// The scale divides the traced value; one of 0 or less traces as 1.
int64_t scope_scale(const scope_item *d)
{
    return std::max(d->scale, 1);
}

void scope_open(scope_item *d)
{
    if (!scope_ready(d))
        return;
    picture &p = d->picture;
    std::memset(p.pixels, ground_level, static_cast<size_t>(p.width) * p.height);
    std::memset(p.pixels + static_cast<size_t>(p.height / 2) * p.width, mark_level, static_cast<size_t>(p.width));
}

// Every update: the trace moves one pixel to the left and the new right column shows a bar
// from the centre row up (positive values) or down (negative ones), held to the picture.
void scope_update(scope_item *d)
{
    if (!scope_ready(d))
        return;
    picture &p = d->picture;
    const int32_t w = p.width, h = p.height, mid = h / 2;
    const int64_t v = *d->input;
    int64_t top = mid, bottom = mid;
    if (v >= 0)
        top = std::max<int64_t>(0, mid - v / scope_scale(d));
    else
        bottom = std::min<int64_t>(h - 1, mid + (-v) / scope_scale(d));
    for (int32_t y = 0; y < h; ++y) {
        uint8_t *row = p.pixels + static_cast<size_t>(y) * w;
        std::memmove(row, row + 1, static_cast<size_t>(w - 1));
        row[w - 1] = y >= top && y <= bottom ? mark_level : ground_level;
    }
    gui_blit_picture_at(0, 0, &p);
}

void scope_input(scope_item *d)
{
    gui_state_block &s = gui_state;
    const gui_event_block &e = gui_event;
    const int32_t w = 8 * d->width, h = 8 * d->height;
    if (gui_mouse_in(0, 0, w - 1, h - 1)) {
        if (e.button1_held) {
            s.capture_active = 1;
            *d->output = item_clamp((static_cast<int64_t>(h / 2) - e.y) * d->scale, INT32_MIN, INT32_MAX);
        } else {
            s.capture_active = 0;
            *d->output = 0;
        }
    } else if (s.capture_active && !e.button1_held) {
        s.capture_active = 0; // the output springs back
        *d->output = 0;
    }
}

// ---- XY pads ---------------------------------------------------------------------------------

// What types 17 and 27 share: the geometry, the ranges, the values and the picture.
struct pad_view {
    int32_t width, height;
    int32_t x_min, x_max, y_min, y_max;
    int32_t x_default, y_default;
    int32_t &x, &y;
    int32_t &last_x, &last_y;
    int32_t &redraws_left;
    picture &pic;
};

pad_view view_of(xy_pad_item *d)
{
    return {d->width,     d->height,   d->x_min,  d->x_max,  d->y_min,         d->y_max, d->x_default,
            d->y_default, *d->x_value, *d->y_value, d->last_x, d->last_y, d->redraws_left, d->picture};
}

pad_view view_of(xy_pad_cb_item *d)
{
    return {d->width,     d->height, d->x_min,  d->x_max,  d->y_min,         d->y_max, d->x_default,
            d->y_default, d->x,      d->y,      d->last_x, d->last_y, d->redraws_left, d->picture};
}

// The pixel of a value along an axis of n pixels: rounded to the nearest, halves upward.
// Infinite (a range of 0 with the value off it) or NaN results stay outside every picture.
double pad_pixel(int32_t v, int32_t lo, int32_t hi, int32_t n)
{
    const double exact = (double(v) - lo) * (n - 1) / (double(hi) - lo);
    return std::floor(exact + 0.5);
}

bool pad_ready(const pad_view &v)
{
    return v.pic.pixels && v.pic.type == 1 && v.pic.width == v.width && v.pic.height == v.height;
}

void pad_mark(picture &p, double px, double py)
{
    if (!(px >= 0 && px < p.width && py >= 0 && py < p.height))
        return;
    const int32_t cx = static_cast<int32_t>(px), cy = static_cast<int32_t>(py);
    // The cross: the point and the points up to two pixels left, right, above and below.
    for (int32_t k = -2; k <= 2; ++k) {
        if (cx + k >= 0 && cx + k < p.width)
            p.pixels[cy * p.width + cx + k] = mark_level;
        if (cy + k >= 0 && cy + k < p.height)
            p.pixels[(cy + k) * p.width + cx] = mark_level;
    }
}

template <typename Pad>
void pad_custom_draw(Pad *d)
{
    if (d->custom_draw)
        d->custom_draw(d);
}

template <typename Pad>
void pad_update(Pad *d)
{
    pad_view v = view_of(d);
    if (v.x != v.last_x || v.y != v.last_y)
        v.redraws_left = item_redraws();
    if (v.redraws_left == 0)
        return;
    if (pad_ready(v)) {
        std::memset(v.pic.pixels, ground_level, static_cast<size_t>(v.width) * v.height);
        pad_custom_draw(d);
        pad_mark(v.pic, pad_pixel(v.x, v.x_min, v.x_max, v.width), pad_pixel(v.y, v.y_min, v.y_max, v.height));
    }
    gui_blit_picture_at(0, 0, &v.pic);
    v.last_x = v.x;
    v.last_y = v.y;
    --v.redraws_left;
}

// The value at pixel m of an axis of n pixels: lo at pixel 0, hi at pixel n - 1.
int32_t pad_value_at(int32_t m, int32_t lo, int32_t hi, int32_t n)
{
    return static_cast<int32_t>(lo + (static_cast<int64_t>(hi) - lo) * m / std::max(n - 1, 1));
}

// A drag and a press of button 2 each change the values; after_change runs after each.
template <typename After>
void pad_input(pad_view v, After after_change)
{
    gui_state_block &s = gui_state;
    const gui_event_block &e = gui_event;
    if (!gui_mouse_in(0, 0, v.width - 1, v.height - 1)) {
        if (s.capture_active && !e.button1_held)
            s.capture_active = 0; // a captured pad does not follow the mouse outside
        return;
    }
    if (e.button1_held) {
        s.capture_active = 1;
        v.x = pad_value_at(e.x, v.x_min, v.x_max, v.width);
        v.y = pad_value_at(e.y, v.y_min, v.y_max, v.height);
        after_change();
    } else {
        s.capture_active = 0;
    }
    if (e.button2_held) {
        v.x = v.x_default;
        v.y = v.y_default;
        after_change();
    }
}

template <typename Pad>
void pad_alloc(Pad *d)
{
    item_picture_alloc(d->picture, d->width, d->height, 1);
}

} // namespace

void item_scope_handle(uint8_t mode, void *descriptor)
{
    scope_item *d = static_cast<scope_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        scope_open(d);
        break;
    case item_mode_update:
        scope_update(d);
        break;
    case item_mode_input:
        scope_input(d);
        break;
    case item_mode_alloc:
        item_picture_alloc(d->picture, 8 * d->width, 8 * d->height, 1);
        break;
    case item_mode_free:
        gui_picture_pixels_free(&d->picture);
        break;
    default:
        break;
    }
}

void item_xy_pad_handle(uint8_t mode, void *descriptor)
{
    xy_pad_item *d = static_cast<xy_pad_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        d->last_x = *d->x_value;
        d->last_y = *d->y_value;
        d->redraws_left = item_redraws();
        break;
    case item_mode_update:
        pad_update(d);
        break;
    case item_mode_input:
        pad_input(view_of(d), [] {});
        break;
    case item_mode_alloc:
        pad_alloc(d);
        break;
    case item_mode_free:
        gui_picture_pixels_free(&d->picture);
        break;
    default:
        break;
    }
}

void item_xy_pad_cb_handle(uint8_t mode, void *descriptor)
{
    xy_pad_cb_item *d = static_cast<xy_pad_cb_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        d->load(d);
        d->last_x = d->x;
        d->last_y = d->y;
        d->redraws_left = item_redraws();
        break;
    case item_mode_update:
        d->load(d);
        pad_update(d);
        break;
    case item_mode_input:
        pad_input(view_of(d), [d] { d->store(d); });
        break;
    case item_mode_alloc:
        pad_alloc(d);
        break;
    case item_mode_free:
        gui_picture_pixels_free(&d->picture);
        break;
    default:
        break;
    }
}
