// Knobs: the 24 x 24 disc (type 15, and type 29 through callbacks) and the angle table that
// maps each of its pixels to a place along the sweep.
#include "gui/items/item_support.h"
#include "gui/items/items.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

uint8_t knob_angle_table[knob_size][knob_size] = {};

namespace {

constexpr int32_t sweep_last = 223; // places 0..223; larger values: the centre and the gap
constexpr uint8_t off_sweep = 255;
constexpr int32_t centre = 11;
constexpr double outer_radius = 12.0;
constexpr double hub_radius = 5.0;             // the centre, below this distance, is no part of the sweep
constexpr double gap = std::numbers::pi / 3.0; // 60 degrees at the bottom
constexpr uint8_t lit_level = 255, unlit_level = 64;

template <typename Knob>
void knob_draw(Knob *d, int32_t value)
{
    picture &p = d->picture;
    if (!p.pixels || p.type != 1 || p.width < knob_size || p.height < knob_size)
        return;
    // A value outside min..max draws as the nearer end.
    const int32_t level = item_scaled(value, d->min, d->max, sweep_last) & 0xFF;
    for (int32_t r = 0; r < knob_size; ++r)
        for (int32_t c = 0; c < knob_size; ++c) {
            const int32_t a = knob_angle_table[r][c];
            const double distance = std::sqrt(double((c - centre) * (c - centre) + (r - centre) * (r - centre)));
            uint8_t v = 0;
            if (a <= sweep_last && distance < outer_radius)
                v = a < level ? lit_level : unlit_level;
            p.pixels[r * p.width + c] = v;
        }
}

template <typename Knob>
void knob_open(Knob *d)
{
    const int32_t v = bound_get(d);
    knob_draw(d, v);
    d->last_shown = v;
    d->redraws_left = item_redraws();
}

// A click, then the wheel: every test of the click uses the value read at the start of the
// event. The wheel of a knob bound by pointer (type 15) steps from the value the click left;
// that of a knob with callbacks (type 29) from the value read at the start.
template <typename Knob>
void knob_input(Knob *d)
{
    gui_state_block &s = gui_state;
    const gui_event_block &e = gui_event;
    if (!gui_mouse_in(0, 0, knob_size - 1, knob_size - 1)) {
        // A captured knob does not follow the mouse outside; releasing ends the drag.
        if (s.capture_active && !e.button1_held)
            s.capture_active = 0;
        return;
    }
    const int32_t value = bound_get(d);
    const int64_t range = static_cast<int64_t>(d->max) - d->min;
    if (e.button1_held) {
        const int32_t a = knob_angle_table[e.y][e.x];
        if (a <= sweep_last) {
            const int64_t v = d->min + a * range / sweep_last;
            // A drag cannot jump across the gap: only a press takes a far place.
            if (std::llabs(value - v) < range / 4 || e.button1_pressed)
                bound_set(d, static_cast<int32_t>(v));
        } else if (value < static_cast<int64_t>(d->min) + 16) {
            bound_set(d, d->min);
        } else if (value > static_cast<int64_t>(d->max) - 16) {
            bound_set(d, d->max);
        }
        s.capture_active = 1;
    } else {
        s.capture_active = 0;
    }
    if (e.wheel != 0) {
        int32_t from = value;
        if constexpr (requires { d->value; })
            from = bound_get(d);
        const int64_t step = !wheel_alt() && range > 64 ? int64_t{e.wheel} * (wheel_ctrl() ? 16 : 4) : e.wheel;
        bound_set(d, item_clamp(from + step, d->min, d->max));
    }
}

template <typename Knob>
void knob_handle(uint8_t mode, Knob *d)
{
    switch (mode) {
    case item_mode_open:
        knob_open(d);
        break;
    case item_mode_update:
        item_value_picture_update(d, knob_draw<Knob>);
        break;
    case item_mode_input:
        knob_input(d);
        break;
    case item_mode_alloc:
        item_picture_alloc(d->picture, knob_size, knob_size, 1);
        break;
    case item_mode_free:
        gui_picture_pixels_free(&d->picture);
        break;
    default:
        break;
    }
}

} // namespace

// The sweep runs clockwise from the lower left, past the top, to the lower right, leaving a
// gap of 60 degrees at the bottom and the hub in the middle. The angle of a pixel is
// measured clockwise from straight down (screen y grows downwards).
void knob_angle_table_make()
{
    const double sweep = 2.0 * std::numbers::pi - gap;
    for (int32_t r = 0; r < knob_size; ++r)
        for (int32_t c = 0; c < knob_size; ++c) {
            const double dx = c - centre, dy = r - centre;
            double angle = std::atan2(-dx, dy);
            if (angle < 0)
                angle += 2.0 * std::numbers::pi;
            const double along = angle - gap / 2.0;
            uint8_t a = off_sweep;
            if (std::sqrt(dx * dx + dy * dy) >= hub_radius && along >= 0.0 && along <= sweep)
                a = static_cast<uint8_t>(std::min<double>(sweep_last, std::floor(along / sweep * 224.0 + 1e-9)));
            knob_angle_table[r][c] = a;
        }
}

void item_knob_handle(uint8_t mode, void *descriptor)
{
    knob_handle(mode, static_cast<knob_item *>(descriptor));
}

void item_knob_cb_handle(uint8_t mode, void *descriptor)
{
    knob_handle(mode, static_cast<knob_cb_item *>(descriptor));
}
