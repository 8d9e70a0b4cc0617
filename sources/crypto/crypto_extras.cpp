// Two routines of the crypto source that no message uses: a CRC over words and a byte drawn
// as its bits.
#include "sources/crypto/crypto.h"

#include "gfx/fill.h"
#include "gfx/text.h"

#include <zlib.h>

uint32_t crc32_words(uint32_t crc, const int32_t *words, int32_t count)
{
    uLong value = crc;
    for (int32_t k = 0; words && k < count; ++k) {
        const auto byte = static_cast<Bytef>(words[k] & 0xFF);
        value = crc32(value, &byte, 1);
    }
    return static_cast<uint32_t>(value);
}

void crypto_draw_byte_bits(uint32_t *frame, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t value,
                           int32_t orientation, uint8_t low_first)
{
    if (!frame)
        return;
    for (int k = 0; k < 8; ++k) {
        const int bit = low_first ? k : 7 - k;
        const bool across_width = ((orientation + k) & 1) == 0;
        // This bit's half, and the other half where the rest go on.
        const int32_t hw = across_width ? w / 2 : w;
        const int32_t hh = across_width ? h : h / 2;
        const int32_t cx = x + hw / 2 - 2, cy = y + hh / 2 - 2;
        if ((value >> bit) & 1) {
            const auto g = static_cast<uint8_t>(255 - 8 * k);
            const uint8_t grey[3] = {g, g, g};
            draw_rect_fill(frame, x, y, x + hw - 1, y + hh - 1, grey);
            text_colour = 0;
            text_printf(frame, cx, cy, 1, "1");
        } else {
            const uint8_t grey[3] = {128, 128, 128};
            draw_rect_outline(frame, x, y, x + hw - 1, y + hh - 1, grey);
            text_colour = 0x00FFFFFF;
            text_printf(frame, cx, cy, 1, "0");
        }
        if (across_width) {
            x += hw;
            w -= hw;
        } else {
            y += hh;
            h -= hh;
        }
    }
    text_colour = 0x00FFFFFF;
}
