// The about screen's credit lines and logo picture.
#include "sources/kormel/kormel_internal.h"

#include "gfx/blit.h"
#include "gfx/fontstrip.h"

// Draws a null-terminated table of text lines, then a picture, onto a layer that kormel_render has
// already filled with the shifted logo. Each line's first character picks its colour and is not
// drawn. A bare "-" shows no text but still takes up a row, which makes the gaps.
const char *const kormel_credits[] = {
    "-",
    "-",
    "-",
    "_Quillevante",
    "-a real-time audiovisual demo",
    "-",
    "!runs on the Wendarolith engine",
    "=real-time visuals for the stage:",
    "=decks, faders, posteffect chains,",
    "=records, triggers and MIDI control",
    "-",
    "!code",
    "_the Wendarolith developers",
    "-",
    "!music and pictures",
    "_made by the program itself",
    "-",
    "!fonts",
    "_DejaVu, free fonts",
    "-",
    "=thanks for watching",
    nullptr,
};

// For an unknown style rgb stays unwritten, so the result must be tested before rgb is used.
bool kormel_credit_colour(char style, uint8_t rgb[3])
{
    struct style_colour {
        char style;
        uint8_t r, g, b;
    };
    static constexpr style_colour colours[] = {
        {'_', 255, 255, 255}, {'!', 255, 192, 0}, {'-', 128, 128, 128}, {'=', 192, 180, 128}};
    for (const style_colour &c : colours)
        if (c.style == style) {
            rgb[0] = c.r;
            rgb[1] = c.g;
            rgb[2] = c.b;
            return true;
        }
    return false;
}

void kormel_credits_draw(uint32_t *layer)
{
    const picture &font = kormel_data.font;
    if (font.type == 1 && font.pixels)
        for (int32_t i = 0; kormel_credits[i]; ++i) {
            uint8_t rgb[3];
            // An empty string would give the terminator as its style and be skipped, so + 1 stays
            // within the string. The last line, i = 20, lands at y = 15 x 20 + 10 = 310, inside
            // the 360-row layer.
            if (kormel_credit_colour(kormel_credits[i][0], rgb))
                text_fontstrip_draw(layer, &font, 10, 15 * i + 10, kormel_credits[i] + 1, rgb);
        }
    const picture &logo = kormel_data.logo;
    if (logo.type == 2 && logo.pixels)
        img_blit_add(layer, 58, 7, -1, -1, &logo, 0, 0);
}
