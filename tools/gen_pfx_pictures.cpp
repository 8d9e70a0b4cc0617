// gen_pfx_pictures: writes the pictures of the posteffects windows (24-bit TGA).
//
//   gen_pfx_pictures OUTPUT.tga NAME
//
//   wpesel_sub       240 x 64  the page tabs: one 16-row band per channel (red, green, blue,
//                              grey), rows 0..7 of a band the selected looks (the channel's
//                              colour, black text), rows 8..15 the others (dark, text in the
//                              channel's colour); tabs at x 0..39 SET 1, 44..87 SET 2,
//                              88..127 SET 3, 132..191 PIPELINE, 196..239 COMBO
//   wpe_pipe_in      40 x 20   "IN" over an arrow whose tip ends at (20, 19)
//   wpe_pipe_out     40 x 20   an arrow from (20, 0) down over "OUT"
//   wpe_pipe_order   34 x 14   "ORDER" over a downward arrow: the chain runs top to bottom
//   wpe_combo_sel    64 x 24   a marked combo: an amber frame two pixels wide and a corner
//                              tick over the key colour (128, 128, 128), which is left out
//   wpe_combo_seln   9 x 7     brackets of a combo name: "[" at x 0 and "]" at x 3 in green
//                              (chosen for automatic change), at x 6 a dim bar (not chosen)
#include "tools/canvas.h"

#include <cstdio>
#include <string>

namespace {

constexpr rgb black = {0, 0, 0};
constexpr rgb dark = {30, 30, 34};
constexpr rgb grey = {90, 90, 96};
constexpr rgb light = {210, 210, 220};
constexpr rgb amber = {255, 170, 0};
constexpr rgb green = {40, 230, 60};
constexpr rgb key = {128, 128, 128};
constexpr rgb channel_colours[4] = {{192, 0, 0}, {0, 128, 0}, {0, 0, 192}, {192, 192, 192}};

struct tab {
    int32_t x0, x1;
    const char *label;
};
constexpr tab tabs[5] = {{0, 39, "SET 1"}, {44, 87, "SET 2"}, {88, 127, "SET 3"}, {132, 191, "PIPELINE"},
                         {196, 239, "COMBO"}};

void centred_text(canvas &c, int32_t x0, int32_t x1, int32_t y, const char *text, rgb ink)
{
    int32_t w = 0, h = 0;
    text_measure(&w, &h, 0, "%s", text);
    c.text(x0 + (x1 - x0 + 1 - w) / 2, y, 0, text, ink);
}

canvas tab_strip()
{
    canvas c(240, 64);
    for (int32_t band = 0; band < 4; ++band)
        for (int32_t look = 0; look < 2; ++look) {
            const int32_t y = 16 * band + 8 * look;
            for (const tab &t : tabs) {
                c.fill(t.x0, y, t.x1 - t.x0 + 1, 8, look == 0 ? channel_colours[band] : dark);
                centred_text(c, t.x0, t.x1, y + 1, t.label, look == 0 ? black : channel_colours[band]);
            }
        }
    return c;
}

// A downward arrow: a shaft in column x from y0 to the tip row, a head three rows high.
void arrow_down(canvas &c, int32_t x, int32_t y0, int32_t tip, rgb ink)
{
    c.fill(x, y0, 1, tip - y0 + 1, ink);
    for (int32_t k = 1; k <= 3; ++k)
        c.fill(x - k, tip - k, 2 * k + 1, 1, ink);
}

canvas pipe_in()
{
    canvas c(40, 20);
    centred_text(c, 0, 39, 0, "IN", light);
    arrow_down(c, 20, 9, 19, light);
    return c;
}

canvas pipe_out()
{
    canvas c(40, 20);
    arrow_down(c, 20, 0, 9, light);
    centred_text(c, 0, 39, 12, "OUT", light);
    return c;
}

canvas pipe_order()
{
    canvas c(34, 14);
    centred_text(c, 0, 33, 0, "ORDER", grey);
    arrow_down(c, 16, 8, 13, grey);
    return c;
}

canvas combo_mark()
{
    canvas c(64, 24);
    c.fill(0, 0, 64, 24, key);
    for (int32_t k = 0; k < 2; ++k) {
        c.fill(k, k, 64 - 2 * k, 1, amber);
        c.fill(k, 23 - k, 64 - 2 * k, 1, amber);
        c.fill(k, k, 1, 24 - 2 * k, amber);
        c.fill(63 - k, k, 1, 24 - 2 * k, amber);
    }
    // A tick in the top right corner.
    for (int32_t k = 0; k < 4; ++k) {
        c.set(52 + k, 8 + k, amber);
        c.set(56 + k, 11 - 2 * k, amber);
        c.set(56 + k, 10 - 2 * k, amber);
    }
    return c;
}

canvas combo_brackets()
{
    canvas c(9, 7);
    c.fill(0, 0, 1, 7, green);
    c.fill(0, 0, 2, 1, green);
    c.fill(0, 6, 2, 1, green);
    c.fill(5, 0, 1, 7, green);
    c.fill(4, 0, 2, 1, green);
    c.fill(4, 6, 2, 1, green);
    c.fill(7, 2, 1, 3, grey);
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string what = argc == 3 ? argv[2] : "";
    canvas out(0, 0);
    if (what == "wpesel_sub")
        out = tab_strip();
    else if (what == "wpe_pipe_in")
        out = pipe_in();
    else if (what == "wpe_pipe_out")
        out = pipe_out();
    else if (what == "wpe_pipe_order")
        out = pipe_order();
    else if (what == "wpe_combo_sel")
        out = combo_mark();
    else if (what == "wpe_combo_seln")
        out = combo_brackets();
    else {
        std::fprintf(stderr, "usage: gen_pfx_pictures OUTPUT.tga "
                             "wpesel_sub|wpe_pipe_in|wpe_pipe_out|wpe_pipe_order|wpe_combo_sel|wpe_combo_seln\n");
        return 2;
    }
    if (out.save(argv[1]) != 0) {
        std::fprintf(stderr, "gen_pfx_pictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
