// gen_timeline_pictures: writes the timeline editor window's three pictures (24-bit TGA).
//
//   gen_timeline_pictures OUTPUT.tga background   "tml.tga": the 1568 x 8 title band, a tab
//                                                 with the window's name at its left end
//   gen_timeline_pictures OUTPUT.tga markers      "tml_cur.tga", 21 x 8 on black (black is
//                                                 transparent): columns 0..8 the cursor head,
//                                                 9..14 the loop-start flag, 15..20 the
//                                                 loop-end flag
//   gen_timeline_pictures OUTPUT.tga buttons      "tml_buttons.tga", 44 x 44: play, stop, loop
//                                                 start and loop end, 11 x 11 each side by
//                                                 side, in four rows of looks 11 pixels apart:
//                                                 normal, lit, under the mouse, both
#include "tools/canvas.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr rgb outline = {249, 209, 87};
constexpr rgb band = {24, 20, 8};
constexpr rgb cursor = {255, 160, 0};
constexpr rgb loop_start = {160, 255, 205};
constexpr rgb loop_end = {160, 224, 255};

// The title band: dark, with a tab in the window's outline colour holding "timeline" in
// black (the built-in 6 x 6 font).
canvas background()
{
    canvas c(1568, 8);
    c.fill(0, 0, 1568, 8, band);
    c.fill(0, 0, 64, 8, outline);
    c.text(4, 1, 0, "timeline", {0, 0, 0});
    return c;
}

// The cursor head: a triangle pointing down onto its line at column 4. The loop flags hang
// from a pole on their line's side: the start flag points left from column 14, the end flag
// right from column 15.
canvas markers()
{
    canvas c(21, 8);
    for (int32_t r = 0; r <= 4; ++r)
        c.fill(r, r, 9 - 2 * r, 1, cursor);
    c.fill(4, 5, 1, 3, cursor);
    c.fill(14, 0, 1, 8, loop_start);
    c.fill(9, 0, 5, 4, loop_start);
    c.fill(15, 0, 1, 8, loop_end);
    c.fill(16, 0, 5, 4, loop_end);
    return c;
}

// One transport symbol in an 11 x 11 button at (x, y).
void symbol(canvas &c, int32_t button, int32_t x, int32_t y, rgb ink)
{
    switch (button) {
    case 0: // play: a triangle pointing right
        for (int32_t k = 0; k <= 3; ++k)
            c.fill(x + 3 + k, y + 2 + k, 1, 7 - 2 * k, ink);
        break;
    case 1: // stop: a square
        c.fill(x + 3, y + 3, 5, 5, ink);
        break;
    case 2: // loop start: an opening bracket
        c.fill(x + 4, y + 2, 1, 7, ink);
        c.fill(x + 4, y + 2, 3, 1, ink);
        c.fill(x + 4, y + 8, 3, 1, ink);
        break;
    default: // loop end: a closing bracket
        c.fill(x + 6, y + 2, 1, 7, ink);
        c.fill(x + 4, y + 2, 3, 1, ink);
        c.fill(x + 4, y + 8, 3, 1, ink);
        break;
    }
}

canvas buttons()
{
    struct look {
        rgb ground, edge, ink;
    };
    const look looks[4] = {
        {{40, 40, 40}, {90, 90, 90}, {200, 200, 200}},     // normal
        {{110, 64, 0}, {255, 160, 0}, {255, 200, 80}},     // lit
        {{80, 80, 80}, {160, 160, 160}, {255, 255, 255}},  // under the mouse
        {{160, 100, 0}, {255, 200, 80}, {255, 255, 255}},  // lit and under the mouse
    };
    canvas c(44, 44);
    for (int32_t state = 0; state < 4; ++state)
        for (int32_t button = 0; button < 4; ++button) {
            const int32_t x = 11 * button, y = 11 * state;
            const look &l = looks[state];
            c.fill(x, y, 11, 11, l.edge);
            c.fill(x + 1, y + 1, 9, 9, l.ground);
            symbol(c, button, x, y, l.ink);
        }
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    const char *what = argc == 3 ? argv[2] : "";
    canvas picture_out(0, 0);
    if (std::strcmp(what, "background") == 0)
        picture_out = background();
    else if (std::strcmp(what, "markers") == 0)
        picture_out = markers();
    else if (std::strcmp(what, "buttons") == 0)
        picture_out = buttons();
    else {
        std::fprintf(stderr, "usage: gen_timeline_pictures OUTPUT.tga background|markers|buttons\n");
        return 2;
    }
    if (picture_out.save(argv[1]) != 0) {
        std::fprintf(stderr, "gen_timeline_pictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
