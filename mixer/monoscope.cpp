// The monoscope test card: a fixed 640 x 480 picture with a patch of grey noise and a clock
// in its top-right corner, shown instead of the mix while monoscope_on is set.
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"

#include "core/frames.h"
#include "core/memory.h"
#include "gfx/font.h"
#include "gfx/scale.h"
#include "platform/platform.h"

#include <cstring>

picture monoscope_card = {};
picture monoscope_digits = {};

namespace {

constexpr int32_t card_w = monoscope_width, card_h = monoscope_height;
constexpr size_t card_pixels = size_t{card_w} * card_h;

// The noise patch and the clock.
constexpr int32_t noise_x = 480, noise_w = 160, noise_h = 120;
constexpr int32_t glyph_w = 24, glyph_h = 40, glyph_cell = 50, glyph_y = 40, colon_cell = 10;
constexpr uint8_t glyph_key = 127;

// A card of its own to compose in when a frame of the render size is too small to hold one.
picture canvas = {};

uint32_t grey(uint32_t v)
{
    return v * 0x010101u;
}

uint32_t rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r << 16 | g << 8 | b;
}

// The picture: a grid on grey, a circle, colour bars, a grey wedge and a centre cross.
void card_draw(uint32_t *card)
{
    static const uint32_t bars[8] = {rgb(255, 255, 255), rgb(255, 255, 0), rgb(0, 255, 255), rgb(0, 255, 0),
                                     rgb(255, 0, 255),   rgb(255, 0, 0),   rgb(0, 0, 255),   rgb(0, 0, 0)};
    constexpr int32_t cx = card_w / 2, cy = card_h / 2, r_out = 200 * 200, r_in = 197 * 197;
    for (int32_t y = 0; y < card_h; ++y)
        for (int32_t x = 0; x < card_w; ++x) {
            uint32_t p = grey(0x50);
            if (x % 40 == 0 || y % 40 == 0 || x == card_w - 1 || y == card_h - 1)
                p = grey(0xE0);
            const int32_t d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d <= r_out && d >= r_in)
                p = grey(0xFF);
            if (x >= 120 && x < 520 && y >= 170 && y < 290)
                p = bars[(x - 120) / 50];
            if (x >= 120 && x < 520 && y >= 290 && y < 330)
                p = grey(static_cast<uint32_t>((x - 120) / 50) * 255 / 7);
            if ((x == cx || y == cy) && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 20 * 20)
                p = grey(0);
            card[size_t{static_cast<uint32_t>(y)} * card_w + static_cast<uint32_t>(x)] = p;
        }
}

// Cells 0..9 the digits, cell 10 the colon: the 8 x 16 font's glyphs enlarged to 24 x 40,
// white with a black edge, the rest of each cell transparent.
void digits_draw(uint8_t *strip)
{
    std::memset(strip, glyph_key, size_t{glyph_w} * glyph_cell * 11);
    const bitmap_font &font = *bitmap_font_get(4);
    auto on = [&](int g, int c, int r) {
        return c >= 0 && c < glyph_w && r >= 0 && r < glyph_h &&
               bitmap_font_pixel(font, g, c * font.width / glyph_w, r * font.height / glyph_h);
    };
    for (int cell = 0; cell <= colon_cell; ++cell) {
        const int g = (cell == colon_cell ? ':' : '0' + cell) - font.first;
        for (int r = 0; r < glyph_h; ++r)
            for (int c = 0; c < glyph_w; ++c) {
                uint8_t &v = strip[size_t{static_cast<uint32_t>(cell * glyph_cell + r)} * glyph_w +
                                   static_cast<uint32_t>(c)];
                if (on(g, c, r)) {
                    v = 255;
                    continue;
                }
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (on(g, c + dx, r + dy))
                            v = 0;
            }
    }
}

// A picture the first start made stays; a failed one is tried again at the next start.
bool make(picture &pic, bool rgba, int32_t w, int32_t h)
{
    if (pic.pixels)
        return true;
    return rgba ? img_alloc_rgba(&pic, w, h) != 0 : img_alloc_grey(&pic, w, h) != 0;
}

// The glyph of cell d at (x, glyph_y) of a card-sized buffer; transparent pixels stay.
void glyph_draw(uint32_t *card, int32_t x, int d)
{
    const uint8_t *src = monoscope_digits.pixels + size_t{static_cast<uint32_t>(d * glyph_cell)} * glyph_w;
    for (int32_t r = 0; r < glyph_h; ++r) {
        uint32_t *row = card + size_t{static_cast<uint32_t>(glyph_y + r)} * card_w + static_cast<uint32_t>(x);
        for (int32_t c = 0; c < glyph_w; ++c) {
            const uint8_t v = src[r * glyph_w + c];
            if (v != glyph_key)
                row[c] = grey(v);
        }
    }
}

// The card with fresh noise and the current time, in a buffer of card_pixels.
void compose(uint32_t *card)
{
    std::memcpy(card, monoscope_card.pixels, card_pixels * 4);
    for (int32_t y = 0; y < noise_h; ++y) {
        uint32_t *row = card + size_t{static_cast<uint32_t>(y)} * card_w + noise_x;
        for (int32_t x = 0; x < noise_w; ++x)
            row[x] = (row[x] & 0xFF000000u) | grey(static_cast<uint32_t>(sys_rand()) & 0xFF);
    }
    char stamp[14];
    date_time_stamp(stamp); // DDMMYY-HHMMSS
    auto digit = [&](int i) { return stamp[i] >= '0' && stamp[i] <= '9' ? stamp[i] - '0' : 0; };
    glyph_draw(card, 510, digit(7));
    glyph_draw(card, 530, digit(8));
    if (digit(12) % 2 == 1)
        glyph_draw(card, 550, colon_cell);
    glyph_draw(card, 570, digit(9));
    glyph_draw(card, 590, digit(10));
}

} // namespace

bool monoscope_pictures_make()
{
    if (!make(monoscope_card, true, card_w, card_h) || !make(monoscope_digits, false, glyph_w, glyph_cell * 11))
        return false;
    card_draw(reinterpret_cast<uint32_t *>(monoscope_card.pixels));
    digits_draw(monoscope_digits.pixels);
    return make(canvas, true, card_w, card_h);
}

void monoscope_draw()
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (!monoscope_card.pixels || !monoscope_digits.pixels || !canvas.pixels) {
        std::memset(work_frame, 0, mixer_frame_bytes());
        return;
    }
    uint32_t *target = work_frame;
    uint32_t *card = reinterpret_cast<uint32_t *>(canvas.pixels);
    if (w == card_w && h == card_h)
        card = target;
    else if (static_cast<int64_t>(w) * h >= static_cast<int64_t>(card_pixels))
        card = channel_work_frames[0]; // a frame of the render size holds a card
    compose(card);
    if (card != target)
        img_scale_bilinear(target, w, h, card, card_w, card_h, card_w, w);
}

void monoscope_stage()
{
    sys_swap_pointers(work_frame, output_frame);
    monoscope_draw();
    sys_swap_pointers(work_frame, output_frame);
}
