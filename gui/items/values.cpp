// Bars and numbers: fader bars (types 0, 31), integers (1, 23, 33) and the float (35).
// Knobs (15, 29) are in knobs.cpp.
#include "gui/items/item_support.h"
#include "gui/items/items.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// ---- Fader bars ------------------------------------------------------------------------------

enum bar_style : uint8_t { bar_vertical = 0, bar_horizontal = 1, bar_custom = 2 };
constexpr uint8_t bar_read_only = 0x80;
constexpr uint8_t bar_empty_level = 64, bar_full_level = 255;

template <typename Bar>
uint8_t bar_style_of(const Bar *d)
{
    return d->flags & 3;
}

// Styles 0 and 1 fill a grey picture; the custom style hands the picture to its callback.
template <typename Bar>
void bar_draw(Bar *d, int32_t value)
{
    const uint8_t style = bar_style_of(d);
    if (style == bar_custom) {
        if (d->custom_draw)
            d->custom_draw(d);
        return;
    }
    picture &p = d->picture;
    if (!p.pixels || p.type != 1)
        return;
    if (style == bar_horizontal) {
        const int32_t filled = item_scaled(value, d->min, d->max, p.width);
        for (int32_t y = 0; y < p.height; ++y) {
            uint8_t *row = p.pixels + static_cast<size_t>(y) * p.width;
            std::memset(row, bar_full_level, static_cast<size_t>(filled));
            std::memset(row + filled, bar_empty_level, static_cast<size_t>(p.width - filled));
        }
    } else {
        const int32_t filled = item_scaled(value, d->min, d->max, p.height);
        const size_t empty_bytes = static_cast<size_t>(p.height - filled) * p.width;
        std::memset(p.pixels, bar_empty_level, empty_bytes);
        std::memset(p.pixels + empty_bytes, bar_full_level, static_cast<size_t>(filled) * p.width);
    }
}

template <typename Bar>
void bar_open(Bar *d)
{
    d->last_shown = bound_get(d);
    if (d->label && d->label[0]) {
        if (bar_style_of(d) == bar_horizontal)
            gui_printf(-markup_length(d->label), 0, "%s", d->label);
        else
            gui_printf(0, d->height, "%s", d->label);
    }
    d->redraws_left = item_redraws();
}

// The value at a mouse position along the bar: x of 0..W - 1 from min to max, or y of
// H - 1..0 from min to max.
template <typename Bar>
int32_t bar_value_at(const Bar *d, int32_t x, int32_t y)
{
    const int64_t range = static_cast<int64_t>(d->max) - d->min;
    if (bar_style_of(d) == bar_horizontal) {
        const int32_t w = 8 * d->width;
        return static_cast<int32_t>(d->min + range * x / std::max(w - 1, 1));
    }
    const int32_t h = 8 * d->height;
    return static_cast<int32_t>(d->min + range * (h - y - 1) / std::max(h - 1, 1));
}

// One wheel notch: (range + 1) / L along a bar of L pixels (times 4 with left Ctrl), or a
// single step with left Alt or when the range is smaller than the bar. The horizontal bar
// follows the vertical rule: a range smaller than its width steps by 1, not by 0.
template <typename Bar>
int64_t bar_wheel_step(const Bar *d)
{
    const int64_t span = static_cast<int64_t>(d->max) - d->min + 1;
    const int32_t length = bar_style_of(d) == bar_horizontal ? 8 * d->width : 8 * d->height;
    if (wheel_alt() || length <= 0 || span < length)
        return gui_event.wheel;
    return gui_event.wheel * (span / length) * (wheel_ctrl() ? 4 : 1);
}

template <typename Bar>
void bar_input(Bar *d)
{
    if (d->flags & bar_read_only)
        return;
    gui_state_block &s = gui_state;
    const gui_event_block &e = gui_event;
    if (s.capture_active && !e.button1_held) {
        s.capture_active = 0;
        return;
    }
    const int32_t w = 8 * d->width, h = 8 * d->height;
    const bool horizontal = bar_style_of(d) == bar_horizontal;
    if (gui_mouse_in(0, 0, w - 1, h - 1)) {
        if (e.button1_held) {
            bound_set(d, bar_value_at(d, e.x, e.y));
            s.capture_active = 1;
        }
        if (e.wheel != 0)
            bound_set(d, item_clamp(bound_get(d) + bar_wheel_step(d), d->min, d->max));
        return;
    }
    if (!s.capture_active)
        return;
    // A drag that left the bar: beyond either end the value sits at that end.
    if (horizontal)
        bound_set(d, e.x < 0 ? d->min : e.x >= w ? d->max : bar_value_at(d, e.x, 0));
    else
        bound_set(d, e.y < 0 ? d->max : e.y >= h ? d->min : bar_value_at(d, 0, e.y));
}

template <typename Bar>
void bar_alloc(Bar *d)
{
    item_picture_alloc(d->picture, 8 * d->width, 8 * d->height, bar_style_of(d) == bar_custom ? 2 : 1);
}

// A glide that its owner started moves the value on from the engine clock, in units of 2 ms.
void fader_glide(fader_item *d)
{
    if (!d->glide_active)
        return;
    const int32_t t = (item_now_ms() - d->glide_start_ms) / 2;
    // A duration of 0 or less ends at once (the share below would divide by it).
    if (t > d->glide_duration || d->glide_duration <= 0) {
        *d->value = d->glide_target;
        d->glide_active = 0;
        return;
    }
    *d->value = static_cast<int32_t>(d->glide_start_value + static_cast<int64_t>(t) *
                                                                 (static_cast<int64_t>(d->glide_target) -
                                                                  d->glide_start_value) /
                                                                 d->glide_duration);
}

// Types 0 and 31 alike; only type 0 glides, and type 31 reads its value when its picture is
// allocated.
template <typename Bar>
void bar_handle(uint8_t mode, Bar *d)
{
    constexpr bool pointer = std::is_same_v<Bar, fader_item>;
    switch (mode) {
    case item_mode_open:
        if constexpr (pointer)
            d->glide_active = 0;
        bar_open(d);
        break;
    case item_mode_update:
        if constexpr (pointer)
            fader_glide(d);
        item_value_picture_update(d, bar_draw<Bar>);
        break;
    case item_mode_input:
        bar_input(d);
        break;
    case item_mode_alloc:
        bar_alloc(d);
        if constexpr (!pointer)
            d->last_shown = bound_get(d);
        break;
    case item_mode_free:
        gui_picture_pixels_free(&d->picture);
        break;
    default:
        break;
    }
}

// ---- Integers --------------------------------------------------------------------------------

constexpr int32_t int_hit_right = 24; // three digit cells, the last pixel column included

// The drag of types 1 and 33 while they hold the mouse: one unit per pixel, upward adds.
template <typename Int>
void int_drag(Int *d)
{
    gui_state_block &s = gui_state;
    if (!gui_event.button1_held) {
        s.capture_active = 0;
        d->drag_origin = -1;
        return;
    }
    *d->value = item_clamp(static_cast<int64_t>(*d->value) + d->drag_origin - gui_event.y, d->min, d->max);
    d->drag_origin = gui_event.y;
}

int64_t int_wheel_step()
{
    return static_cast<int64_t>(gui_event.wheel) * (wheel_ctrl() ? 4 : 1);
}

// The hit test of types 1 and 33: the wheel adds, else a held button starts a drag.
template <typename Int>
void int_hit(Int *d, int32_t right)
{
    if (!gui_mouse_in(0, 0, right, 7))
        return;
    if (gui_event.wheel != 0) {
        *d->value = item_clamp(*d->value + int_wheel_step(), d->min, d->max);
    } else if (gui_event.button1_held) {
        gui_state.capture_active = 1;
        d->drag_origin = gui_event.y;
    }
}

// printf with a format from a window table, given the value twice.
void int_format_print(const int_format_item *d, int32_t value)
{
    gui_printf(0, 0, d->format, value, value);
}

// ---- Float -----------------------------------------------------------------------------------

// (int) v, with values outside the integer range held to it (NaN gives 0).
int32_t float_trunc(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t digits_of(int32_t v)
{
    char text[16];
    return std::snprintf(text, sizeof text, "%d", v);
}

// How many times 0.1 is divided by 10 before it is no longer greater than the step, in
// single precision: 0 for 0.1 and more, 1 for 0.01, 2 for 0.001. The walk ends where the
// quotient reaches 0, so a step of 0 or below gives a bounded count.
int32_t decimals_for(float step)
{
    int32_t n = 0;
    for (float f = 0.1f; f > step && f > 0.0f; f = f / 10.0f)
        ++n;
    return n;
}

void float_show(float_item *d)
{
    const float v = *d->value;
    const int32_t whole = float_trunc(v);
    char format[16];
    std::snprintf(format, sizeof format, "%%+0%dd", d->int_digits);
    char text[64];
    std::snprintf(text, sizeof text, format, whole);
    if (v < 0)
        text[0] = '-';
    char fraction[64];
    std::snprintf(fraction, sizeof fraction, "%.8f", std::fabs(static_cast<double>(v - static_cast<float>(whole))));
    // "0.xxxxxxxx": keep the point and the first decimals digits.
    const int keep = 1 + std::min<int32_t>(std::max(d->decimals, 0), 8);
    const size_t length = std::strlen(text);
    std::snprintf(text + length, sizeof text - length, "%.*s", keep, fraction + 1);
    gui_printf(0, 0, "%s%s", text, d->label ? d->label : "");
    d->last_shown = v;
}

float float_clamp(float v, float lo, float hi)
{
    return std::max(lo, std::min(v, hi));
}

} // namespace

void item_fader_handle(uint8_t mode, void *descriptor)
{
    bar_handle(mode, static_cast<fader_item *>(descriptor));
}

void item_fader_cb_handle(uint8_t mode, void *descriptor)
{
    bar_handle(mode, static_cast<fader_cb_item *>(descriptor));
}

void item_int_handle(uint8_t mode, void *descriptor)
{
    int_item *d = static_cast<int_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        gui_printf(0, 0, "%03d%s", *d->value, d->label ? d->label : "");
        d->last_shown = *d->value;
        break;
    case item_mode_update:
        if (*d->value != d->last_shown) {
            gui_printf(0, 0, "%03d", *d->value);
            d->last_shown = *d->value;
        }
        break;
    case item_mode_input:
        if (gui_state.capture_active)
            int_drag(d);
        else
            int_hit(d, int_hit_right);
        break;
    default:
        break;
    }
}

void item_int_cb_handle(uint8_t mode, void *descriptor)
{
    int_cb_item *d = static_cast<int_cb_item *>(descriptor);
    switch (mode) {
    case item_mode_open: {
        const int32_t v = d->get();
        gui_printf(0, 0, "%03d%s", v, d->label ? d->label : "");
        d->last_shown = v;
        break;
    }
    case item_mode_update: {
        const int32_t v = d->get();
        if (v != d->last_shown) {
            gui_printf(0, 0, "%03d", v);
            d->last_shown = v;
        }
        break;
    }
    case item_mode_input:
        if (gui_event.wheel != 0 && gui_mouse_in(0, 0, int_hit_right, 7))
            d->set(item_clamp(d->get() + int_wheel_step(), d->min, d->max));
        break;
    default:
        break;
    }
}

void item_int_format_handle(uint8_t mode, void *descriptor)
{
    int_format_item *d = static_cast<int_format_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        int_format_print(d, *d->value);
        d->last_shown = *d->value;
        break;
    case item_mode_update:
        if (*d->value != d->last_shown) {
            int_format_print(d, *d->value);
            d->last_shown = *d->value;
        }
        break;
    case item_mode_input:
        // Unlike type 1, the hit test follows the drag step in every case.
        if (gui_state.capture_active)
            int_drag(d);
        int_hit(d, 8 * d->width);
        break;
    default:
        break;
    }
}

void item_float_handle(uint8_t mode, void *descriptor)
{
    float_item *d = static_cast<float_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        d->int_digits = std::max(digits_of(float_trunc(d->min)), digits_of(float_trunc(d->max)));
        d->decimals = decimals_for(d->step);
        float_show(d);
        break;
    case item_mode_update:
        if (!(*d->value == d->last_shown))
            float_show(d);
        break;
    case item_mode_input: {
        const int32_t wheel = gui_event.wheel;
        if (wheel == 0)
            break;
        const int32_t digits_right = 8 * d->int_digits;
        if (gui_mouse_in(0, 0, digits_right, 7))
            *d->value = float_clamp(*d->value + static_cast<float>(wheel) * (wheel_ctrl() ? 10.0f : 1.0f), d->min,
                                    d->max);
        if (gui_mouse_in(digits_right, 0, 8 * (d->int_digits + d->decimals) + 8, 7))
            *d->value = float_clamp(*d->value + static_cast<float>(wheel) * (wheel_ctrl() ? d->step * 10.0f : d->step),
                                    d->min, d->max);
        break;
    }
    default:
        break;
    }
}
