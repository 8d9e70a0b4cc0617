// The overlays that work on the whole frame ("fade", "flash", "rgb_split") and the picture
// overlay ("pic"), with their setups.
#include "faders/fx/fx.h"

#include "core/fields.h"
#include "gfx/alpha.h"
#include "gfx/imgcache.h"
#include "gfx/pixelops.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>

picture *fx_overlay_picture = nullptr;

namespace {

constexpr int32_t random_shift = 32; // rgb_split's parameter bit for a random shift

// level * 255 / 2047 for a level held to 0..2047.
int32_t level_byte(int32_t level)
{
    return clamp_int(level, 0, 2047) * 255 / 2047;
}

// Byte channel ch of a row of w pixels moves s pixels to the left; the last s pixels are
// refilled from the row's end mirrored (pixel w - s + k from pixel w - 1 - k, k < s / 2), the
// rest of that tail keeping its values. 0 < s < w.
void channel_left(uint8_t *row, int ch, int32_t w, int32_t s)
{
    for (int32_t x = 0; x < w - s; ++x)
        row[4 * x + ch] = row[4 * (x + s) + ch];
    // The shift wrote pixels below w - s only, so the mirrored pixels are still unmoved.
    for (int32_t k = 0; k < s / 2; ++k)
        row[4 * (w - s + k) + ch] = row[4 * (w - 1 - k) + ch];
}

// The same to the right: pixel s - 1 - k (k < s / 2) takes what pixel k held.
void channel_right(uint8_t *row, int ch, int32_t w, int32_t s)
{
    for (int32_t x = w - 1; x >= s; --x)
        row[4 * x + ch] = row[4 * (x - s) + ch];
    for (int32_t k = 0; k < s / 2; ++k)
        row[4 * (s - 1 - k) + ch] = row[4 * k + ch];
}

} // namespace

void fx_overlay_fade(uint32_t *frame, uint32_t *, int32_t level, int32_t)
{
    const uint32_t c = static_cast<uint32_t>(level_byte(level));
    pix_mul_colour(frame, c | c << 8 | c << 16);
}

void fx_overlay_flash(uint32_t *frame, uint32_t *, int32_t level, int32_t)
{
    pix_add_colour_sat(frame, static_cast<uint32_t>(level_byte(level)) * 0x010101u, -1);
}

int32_t fx_rgb_split_setup(const char *text)
{
    return std::strcmp(text, "rnd") == 0 ? random_shift : str_to_int(text);
}

void fx_overlay_rgb_split(uint32_t *frame, uint32_t *, int32_t level, int32_t parameter)
{
    level = clamp_int(level, 0, 2047);
    int32_t shift = level_byte(level);
    if (parameter & random_shift) {
        shift = level > 0 ? sys_rand() % level * 255 / 2047 : 0;
        parameter &= ~random_shift;
    }
    // Channels moving to the left and to the right, per mode.
    static constexpr int moves[3][2] = {{0, 2}, {0, 1}, {1, 2}};
    if (parameter < 0 || parameter > 2)
        return;
    const int32_t w = render_size.width, h = render_size.height;
    // A shift as wide as the row would reach past its ends.
    if (shift > w - 1)
        shift = w - 1;
    if (shift <= 0)
        return;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t *row = reinterpret_cast<uint8_t *>(frame + int64_t{y} * w);
        channel_left(row, moves[parameter][0], w, shift);
        channel_right(row, moves[parameter][1], w, shift);
    }
}

int32_t fx_pic_setup(const char *text)
{
    char name[128];
    std::strncpy(name, text, sizeof name - 1);
    name[sizeof name - 1] = 0;
    uint32_t colour = 0;
    char *col = name[0] ? std::strstr(name + 1, "+col:") : nullptr;
    if (col) {
        *col = 0;
        colour = static_cast<uint32_t>(std::strtoul(col + 5, nullptr, 16));
    }
    fx_overlay_picture = imgcache_find(name);
    return static_cast<int32_t>(colour);
}

void fx_overlay_pic(uint32_t *frame, uint32_t *, int32_t level, int32_t parameter)
{
    const picture *pic = fx_overlay_picture;
    // A grey picture has a quarter of the bytes a 32-bit draw would read.
    if (!pic || pic->type != 2 || !pic->pixels)
        return;
    img_draw_alpha(frame, 0, 0, -1, -1, pic, 0, 0, 1, static_cast<uint32_t>(parameter),
                   static_cast<uint8_t>(level_byte(level)));
}
