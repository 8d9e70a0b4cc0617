// The colour picker (type 13): a 32 x 32 colour square of the chosen hue, a swatch of the
// bound colour and a hue strip, in one 40 x 40 picture that starts as a copy of
// colour_picker_template. The hues are the mixer's hue circle.
#include "gui/items/item_support.h"
#include "gui/items/items.h"

#include "mixer/mixer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

picture colour_picker_template = {};

namespace {

constexpr int32_t side = 40;         // picture width and height
constexpr int32_t square = 32;       // the colour square: columns and rows 0..31
constexpr int32_t strip_top = 32;    // the hue strip: rows 32..39
constexpr uint32_t swatch_ground = 0x202020;
constexpr int32_t hue_count = 256;

uint32_t *pixels_of(picture &p)
{
    return reinterpret_cast<uint32_t *>(p.pixels);
}

bool picture_ready(const picture &p)
{
    return p.pixels && p.type == 2 && p.width == side && p.height == side;
}

// The hue of column x of the strip, as a click there picks it.
int32_t strip_hue(int32_t x)
{
    return x * 255 / (side - 1);
}

uint32_t rgb_of(const uint8_t *c)
{
    return (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
}

// Renders the square from the template: base level from the template's blue byte at (c, r),
// colour amount from its blue byte at (31 - c, r), each channel base + hue * amount / 256.
void square_render(colour_picker_item *d)
{
    const uint32_t *t = pixels_of(colour_picker_template);
    uint32_t *out = pixels_of(d->picture);
    const uint8_t *hue = hue_palette[std::clamp(d->hue, 0, hue_count - 1)];
    for (int32_t r = 0; r < square; ++r)
        for (int32_t c = 0; c < square; ++c) {
            const int32_t base = t[r * side + c] & 0xFF;
            const int32_t amount = t[r * side + (square - 1 - c)] & 0xFF;
            uint32_t pixel = 0;
            for (int k = 0; k < 3; ++k)
                pixel = (pixel << 8) | static_cast<uint32_t>(std::min(255, base + hue[k] * amount / 256));
            out[r * side + c] = pixel;
        }
}

void swatch_fill(colour_picker_item *d, uint32_t colour)
{
    uint32_t *out = pixels_of(d->picture);
    for (int32_t r = 0; r < square; ++r)
        for (int32_t c = square; c < side; ++c)
            out[r * side + c] = colour;
}

int32_t bound_colour(const colour_picker_item *d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(*d->red) << 16) + (static_cast<uint32_t>(*d->green) << 8) +
                                static_cast<uint32_t>(*d->blue));
}

// The first hue whose colour lies nearest to the bound one (sum of channel distances).
int32_t nearest_hue(const colour_picker_item *d)
{
    int32_t best = 0;
    int64_t best_distance = INT64_MAX;
    for (int32_t i = 0; i < hue_count; ++i) {
        const uint8_t *h = hue_palette[i];
        const int64_t distance = std::llabs(int64_t{h[0]} - *d->red) + std::llabs(int64_t{h[1]} - *d->green) +
                                 std::llabs(int64_t{h[2]} - *d->blue);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// One wheel step on the hue: single steps with left Alt, else 4 (16 with left Ctrl); the hue
// wraps round by 255 (below 0 into 0..254, above 255 into 1..255).
void hue_wheel(colour_picker_item *d)
{
    const int32_t wheel = gui_event.wheel;
    if (wheel == 0)
        return;
    int64_t hue = d->hue + (wheel_alt() ? int64_t{wheel} : int64_t{wheel} * (wheel_ctrl() ? 16 : 4));
    if (hue < 0)
        hue += ((-hue + 254) / 255) * 255;
    if (hue > 255)
        hue -= ((hue - 255 + 254) / 255) * 255;
    d->hue = static_cast<int32_t>(hue);
    d->redraws_left = item_redraws();
}

void picker_open(colour_picker_item *d)
{
    d->last_colour = -1;
    d->hue = nearest_hue(d);
    if (!colour_picker_template.pixels)
        colour_picker_template_make();
    if (picture_ready(d->picture) && picture_ready(colour_picker_template)) {
        std::memcpy(d->picture.pixels, colour_picker_template.pixels, size_t{side} * side * 4);
        square_render(d);
    }
    d->redraws_left = item_redraws();
    d->drag_mode = 0;
}

void picker_update(colour_picker_item *d)
{
    const int32_t colour = bound_colour(d);
    if (colour != d->last_colour)
        d->redraws_left = item_redraws();
    if (d->redraws_left == 0)
        return;
    if (picture_ready(d->picture) && picture_ready(colour_picker_template)) {
        if (colour == d->last_colour) {
            square_render(d); // only the hue changed
        } else {
            swatch_fill(d, static_cast<uint32_t>(colour));
            if (d->last_colour == -1)
                square_render(d);
        }
    }
    d->last_colour = colour;
    gui_blit_picture_at(0, 0, &d->picture);
    --d->redraws_left;
}

void picker_input(colour_picker_item *d)
{
    gui_state_block &s = gui_state;
    const gui_event_block &e = gui_event;
    if (s.capture_active && !e.button1_held) {
        d->drag_mode = 0;
        s.capture_active = 0;
        return;
    }
    if (gui_mouse_in(0, 0, square - 1, square - 1) && d->drag_mode != 2) {
        if (!e.button1_held) {
            hue_wheel(d);
            return;
        }
        if (picture_ready(d->picture)) {
            const uint32_t v = pixels_of(d->picture)[e.y * side + e.x];
            *d->red = (v >> 16) & 0xFF;
            *d->green = (v >> 8) & 0xFF;
            *d->blue = v & 0xFF;
        }
        s.capture_active = 1;
        d->drag_mode = 1;
    } else if (gui_mouse_in(0, strip_top, side - 1, side - 1)) {
        if (e.button1_held && d->drag_mode != 1) {
            d->hue = strip_hue(e.x);
            d->redraws_left = item_redraws();
            s.capture_active = 1;
            d->drag_mode = 2;
        } else {
            hue_wheel(d);
        }
    }
}

} // namespace

// The template: the square's blue bytes hold V x (1 - S) with the value V falling from the
// top row to the bottom and the saturation S growing from the left column to the right, so
// that the mirrored read gives V x S: white at the top left, the pure hue at the top right,
// black along the bottom. The swatch starts dark grey; the strip shows the hue circle as a
// click on it picks.
void colour_picker_template_make()
{
    picture &t = colour_picker_template;
    if (!item_picture_alloc(t, side, side, 2))
        return;
    uint32_t *out = pixels_of(t);
    for (int32_t r = 0; r < square; ++r) {
        for (int32_t c = 0; c < square; ++c) {
            const double v = (square - 1 - r) / double(square - 1), white = (square - 1 - c) / double(square - 1);
            const uint32_t level = static_cast<uint32_t>(std::lround(255.0 * v * white));
            out[r * side + c] = level * 0x010101u;
        }
        for (int32_t c = square; c < side; ++c)
            out[r * side + c] = swatch_ground;
    }
    for (int32_t r = strip_top; r < side; ++r)
        for (int32_t c = 0; c < side; ++c)
            out[r * side + c] = rgb_of(hue_palette[strip_hue(c)]);
}

void item_colour_picker_handle(uint8_t mode, void *descriptor)
{
    colour_picker_item *d = static_cast<colour_picker_item *>(descriptor);
    switch (mode) {
    case item_mode_open:
        picker_open(d);
        break;
    case item_mode_update:
        picker_update(d);
        break;
    case item_mode_input:
        picker_input(d);
        break;
    case item_mode_alloc:
        item_picture_alloc(d->picture, side, side, 2);
        break;
    case item_mode_free:
        gui_picture_pixels_free(&d->picture);
        break;
    default:
        break;
    }
}
