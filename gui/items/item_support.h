// item_support.h: what the item handlers share: the engine time, the wheel modifiers, value
// clamps and the blit of a part of an item's picture.
#pragma once

#include "core/input.h"
#include "gfx/picture.h"
#include "gui/gui.h"
#include "records/records.h"

#include <algorithm>
#include <cstdint>

// The engine clock in ms (0 while the engine has not installed it).
inline int32_t item_now_ms()
{
    return records_links.clock_now_ms ? records_links.clock_now_ms() : 0;
}

// Wheel modifiers: the left Ctrl key makes steps larger, the left Alt key makes them single
// steps. The right-hand keys do not count.
inline bool wheel_ctrl()
{
    return input_state.input_lctrl != 0;
}
inline bool wheel_alt()
{
    return input_state.input_lalt != 0;
}

// v held to lo..hi (lo wins when the range is empty), from a wide sum so that a step never
// wraps round.
inline int32_t item_clamp(int64_t v, int32_t lo, int32_t hi)
{
    return static_cast<int32_t>(std::max<int64_t>(lo, std::min<int64_t>(v, hi)));
}

// (value - min) * length / (max - min) with the value held to min..max first, so that a bound
// value outside the item's range (from a script, a generator or MIDI) still draws inside the
// item's picture: 0..length. A range of 0 gives 0.
inline int32_t item_scaled(int32_t value, int32_t min, int32_t max, int32_t length)
{
    if (max <= min)
        return 0;
    const int64_t v = item_clamp(value, min, max);
    return static_cast<int32_t>((v - min) * length / (static_cast<int64_t>(max) - min));
}

// The bound value of a descriptor that holds it behind a pointer (value) or behind a getter
// and a setter (get, set): the types that come in both kinds share their code through these.
template <typename Item>
int32_t bound_get(const Item *d)
{
    if constexpr (requires { d->value; })
        return *d->value;
    else
        return d->get();
}
template <typename Item>
void bound_set(Item *d, int32_t v)
{
    if constexpr (requires { d->value; })
        *d->value = v;
    else
        d->set(v);
}

// The redraw countdown an item sets when something changed.
inline int32_t item_redraws()
{
    return gui_state.redraw_count;
}

// The update of bars and knobs, which draw their bound value into their picture: a value
// other than the one last shown starts redraw_count draws; each draw renders the picture
// (draw(d, value)), shows it at the item origin and counts down.
template <typename Item, typename Draw>
void item_value_picture_update(Item *d, Draw draw)
{
    const int32_t value = bound_get(d);
    if (value != d->last_shown)
        d->redraws_left = item_redraws();
    if (d->redraws_left == 0)
        return;
    draw(d, value);
    gui_blit_picture_at(0, 0, &d->picture);
    d->last_shown = value;
    --d->redraws_left;
}

// Copies w x h pixels of the picture from (sx, sy) to the surface at (x, y): a 32-bit
// picture as it is, an 8-bit one as grey.
void item_blit(int32_t x, int32_t y, int32_t w, int32_t h, const picture *pic, int32_t sx, int32_t sy);

// Mode alloc of an item's picture: w x h pixels of the type (1 grey, 2 32-bit). A picture that
// already holds pixels of that type and size keeps them: panels built from one table share
// the live descriptor, whose picture the second panel's alloc pass would otherwise replace
// while the first panel's copy still points to it. Returns true when the picture has pixels.
bool item_picture_alloc(picture &pic, int32_t w, int32_t h, uint8_t type);
