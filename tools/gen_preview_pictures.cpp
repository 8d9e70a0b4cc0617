// gen_preview_pictures: writes the output preview window's three pictures (24-bit TGA).
//
//   gen_preview_pictures OUTPUT.tga modes|strip|markers
//
//   modes    519 x 18: nine mode buttons over the pixel columns 0..51, 56..108, 113..159,
//            164..210, 215..279, 284..348, 353..417, 422..475 and 480..518 (FINAL, QUAD,
//            FADER, FADER2, SOURCE 1..3, MASTER, TOOL), each in its mode's border colour with
//            black text in rows 0..8 (selected) and dark with text in that colour in rows
//            9..17 (unselected); the gaps stay black
//   strip    640 x 8: a dark band under the preview with a thin rule on its top row and the
//            word OUTPUT at its right end
//   markers  88 x 11: eight cells of 11 x 11, cell i for mouse layer i, a ring in the layer's
//            colour with a white centre on black (black is transparent where it is drawn)
#include "tools/canvas.h"
#include "tools/kind_generator.h"

#include <cmath>
#include <cstring>

namespace {

constexpr rgb dark = {36, 36, 40};
constexpr rgb black = {0, 0, 0};
constexpr rgb white = {255, 255, 255};

struct button {
    int32_t x0, x1;
    rgb colour;
    const char *labels[2]; // widest first; the first that fits is drawn
};
constexpr button buttons[9] = {
    {0, 51, {255, 255, 255}, {"FINAL", "F"}},     {56, 108, {96, 160, 96}, {"QUAD", "Q"}},
    {113, 159, {192, 128, 0}, {"FADER", "F1"}},   {164, 210, {128, 128, 128}, {"FADER2", "F2"}},
    {215, 279, {192, 0, 0}, {"SOURCE 1", "S1"}},  {284, 348, {0, 128, 0}, {"SOURCE 2", "S2"}},
    {353, 417, {0, 0, 192}, {"SOURCE 3", "S3"}},  {422, 475, {255, 255, 255}, {"MASTER", "M"}},
    {480, 518, {255, 168, 0}, {"TOOL", "T"}},
};

void label(canvas &c, const button &b, int32_t y, rgb ink)
{
    for (int i = 0; i < 2; ++i) {
        int32_t w = 0, h = 0;
        text_measure(&w, &h, 0, "%s", b.labels[i]);
        if (w <= b.x1 - b.x0 - 1 || i == 1) {
            c.text(b.x0 + (b.x1 - b.x0 + 1 - w) / 2, y, 0, b.labels[i], ink);
            return;
        }
    }
}

canvas mode_bar()
{
    canvas c(519, 18);
    for (int look = 0; look < 2; ++look) {
        const int32_t y = 9 * look;
        for (const button &b : buttons) {
            c.fill(b.x0, y, b.x1 - b.x0 + 1, 9, look == 0 ? b.colour : dark);
            label(c, b, y + 1, look == 0 ? black : b.colour);
        }
    }
    return c;
}

canvas strip()
{
    canvas c(640, 8);
    c.fill(0, 0, 640, 8, dark);
    c.fill(0, 0, 640, 1, {70, 70, 78});
    int32_t w = 0, h = 0;
    text_measure(&w, &h, 0, "OUTPUT");
    c.text(640 - 4 - w, 1, 0, "OUTPUT", {150, 150, 160});
    return c;
}

// Layers 0 fader3, 1 fader, 2 fader2, 3..6 decks 0..3, 7 deck 4.
canvas markers()
{
    constexpr rgb colours[8] = {{255, 255, 255}, {192, 128, 0}, {160, 160, 160}, {255, 40, 40},
                                {40, 200, 40},   {60, 90, 255}, {255, 255, 160}, {255, 168, 0}};
    canvas c(88, 11);
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t y = 0; y < 11; ++y)
            for (int32_t x = 0; x < 11; ++x) {
                const double d = std::hypot(x - 5.0, y - 5.0);
                if (d >= 3.5 && d <= 5.3)
                    c.set(11 * i + x, y, colours[i]);
                else if (d <= 1.0)
                    c.set(11 * i + x, y, white);
            }
    return c;
}

int write(const char *output, const char *kind)
{
    if (std::strcmp(kind, "modes") == 0)
        return mode_bar().save(output);
    if (std::strcmp(kind, "strip") == 0)
        return strip().save(output);
    if (std::strcmp(kind, "markers") == 0)
        return markers().save(output);
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_preview_pictures", "modes|strip|markers", write);
}
