// gen_slot_tabs: writes the deck tabs of the slot windows (24-bit TGA).
//
//   gen_slot_tabs OUTPUT.tga tabs
//
// 284 x 16: five tabs over the pixel columns 0..60, 65..125, 130..190, 195..244 and
// 255..283 (source 1, 2, 3, master, tool), each in its deck's colour with black text in
// rows 0..7 (selected) and dark with text in the deck's colour in rows 8..15 (unselected);
// the gaps between them stay black.
#include "tools/canvas.h"

#include <cstdio>
#include <string>

namespace {

constexpr rgb dark = {36, 36, 40};
constexpr rgb black = {0, 0, 0};

struct tab {
    int32_t x0, x1;
    rgb colour;
    const char *labels[3]; // widest first; the first that fits is drawn
};
constexpr tab tabs[5] = {
    {0, 60, {192, 0, 0}, {"SOURCE 1", "SRC 1", "1"}},    {65, 125, {0, 128, 0}, {"SOURCE 2", "SRC 2", "2"}},
    {130, 190, {0, 0, 192}, {"SOURCE 3", "SRC 3", "3"}}, {195, 244, {128, 128, 128}, {"MASTER", "MST", "M"}},
    {255, 283, {255, 168, 0}, {"TOOL", "TL", "T"}},
};

void label(canvas &c, const tab &t, int32_t y, rgb ink)
{
    for (int i = 0; i < 3; ++i) {
        int32_t w = 0, h = 0;
        text_measure(&w, &h, 0, "%s", t.labels[i]);
        if (w <= t.x1 - t.x0 - 1 || i == 2) {
            c.text(t.x0 + (t.x1 - t.x0 + 1 - w) / 2, y, 0, t.labels[i], ink);
            return;
        }
    }
}

canvas deck_tabs()
{
    canvas c(284, 16);
    for (int look = 0; look < 2; ++look) {
        const int32_t y = 8 * look;
        for (const tab &t : tabs) {
            c.fill(t.x0, y, t.x1 - t.x0 + 1, 8, look == 0 ? t.colour : dark);
            label(c, t, y + 1, look == 0 ? black : t.colour);
        }
    }
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string what = argc == 3 ? argv[2] : "";
    if (what != "tabs") {
        std::fprintf(stderr, "usage: gen_slot_tabs OUTPUT.tga tabs\n");
        return 2;
    }
    if (deck_tabs().save(argv[1]) != 0) {
        std::fprintf(stderr, "gen_slot_tabs: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
