// gen_slider_banks: writes the slider source's bank list, the banks' picture lists and their
// pictures.
//
//   gen_slider_banks OUTPUT KIND
//
//   list           "slider\list.txt": bank 1 "ramps" (3 s still, 1 s cross), bank Q "waves"
//                  (4 s, 1 s, random order), bank T "tower" (6 s, 1.5 s), after comments
//   ramps_list     its pictures a, b, c and "missing.tga", a name with no file (logged at load)
//   ramps_a .. ramps_c   32-bit 640 x 360 colour ramps (fitted to the frame width: 1280 x 720)
//   waves_list     w1 .. w4
//   waves_w1 .. waves_w4 32-bit 640 x 480 interference rings, each in its own colours
//   tower_list     tower.tga, grey.tga
//   tower_tower    32-bit 640 x 1280 tall picture (2560 rows at 1280 wide): it scrolls
//   tower_grey     8-bit 800 x 450 grey bands (converted to 32-bit grey at load)
#include "tools/kind_generator.h"
#include "tools/text_output.h"
#include "tools/tga_output.h"
#include "tools/value_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

uint8_t byte_of(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

uint32_t rgb(double r, double g, double b)
{
    return 0xFF000000u | static_cast<uint32_t>(byte_of(r)) << 16 | static_cast<uint32_t>(byte_of(g)) << 8 | byte_of(b);
}

int save_rgba(const char *out, int w, int h, const std::function<uint32_t(int x, int y)> &colour)
{
    return tga_save_colours_at(out, w, h, colour);
}

int save_grey(const char *out, int w, int h, const std::function<double(int x, int y)> &level)
{
    return tga_save_grey_levels_at(out, w, h, level);
}

int text(const char *out, const char *body)
{
    return write_text_file(out, body) ? 0 : -1;
}

// A colour ramp across the picture, turned by the picture's number.
int ramp(const char *out, int n)
{
    return save_rgba(out, 640, 360, [n](int x, int y) {
        const double u = x / 639.0, v = y / 359.0;
        return n == 0 ? rgb(255 * u, 60, 255 * v) : n == 1 ? rgb(40, 255 * v, 255 * (1 - u)) : rgb(255 * (1 - v), 255 * u, 90);
    });
}

// Rings around two centres, their interference in the picture's own colours.
int waves(const char *out, int n)
{
    return save_rgba(out, 640, 480, [n](int x, int y) {
        const double a = std::hypot(x - 160.0 - 80 * n, y - 200.0), b = std::hypot(x - 480.0, y - 300.0 + 40 * n);
        const double v = 0.5 + 0.25 * std::sin(a / (6 + n)) + 0.25 * std::sin(b / (9 - n));
        return rgb(255 * v * (n & 1), 255 * v * (n == 1 || n == 2 ? 0.4 : 1), 255 * (1 - v) * (n < 3 ? 1 : 0.3));
    });
}

// A tower of floors on a sky that darkens upwards, 1280 rows.
uint32_t tower(int x, int y)
{
    const double sky = y / 1279.0;
    const bool body = x >= 200 && x < 440;
    if (!body)
        return rgb(20 + 80 * sky, 30 + 120 * sky, 90 + 140 * sky);
    const int floor = y / 64, in_floor = y % 64;
    const bool window = in_floor >= 16 && in_floor < 44 && (x - 200) % 40 >= 10 && (x - 200) % 40 < 30;
    if (window)
        return (floor * 7 + (x - 200) / 40) % 3 ? rgb(240, 210, 120) : rgb(40, 40, 60);
    const double n = 0.8 + 0.2 * value_noise(x / 16.0, y / 16.0, 3);
    return rgb(110 * n, 100 * n, 95 * n);
}

int write(const char *out, const char *kind)
{
    struct entry {
        const char *kind;
        std::function<int(const char *)> make;
    };
    const std::vector<entry> kinds = {
        {"list", [](const char *o) {
             return text(o, "# slider banks: key folder still_ms cross_ms [rand]\n"
                            "; one bank a line\n"
                            "1 ramps 3000 1000\n"
                            "q waves 4000 1000 rand\n"
                            "t tower 6000 1500\n");
         }},
        {"ramps_list", [](const char *o) { return text(o, "a.tga\nb.tga\nmissing.tga\nc.tga\n"); }},
        {"ramps_a", [](const char *o) { return ramp(o, 0); }},
        {"ramps_b", [](const char *o) { return ramp(o, 1); }},
        {"ramps_c", [](const char *o) { return ramp(o, 2); }},
        {"waves_list", [](const char *o) { return text(o, "w1.tga\nw2.tga\nw3.tga\nw4.tga\n"); }},
        {"waves_w1", [](const char *o) { return waves(o, 0); }},
        {"waves_w2", [](const char *o) { return waves(o, 1); }},
        {"waves_w3", [](const char *o) { return waves(o, 2); }},
        {"waves_w4", [](const char *o) { return waves(o, 3); }},
        {"tower_list", [](const char *o) { return text(o, "tower.tga\ngrey.tga\n"); }},
        {"tower_tower", [](const char *o) { return save_rgba(o, 640, 1280, tower); }},
        {"tower_grey", [](const char *o) { return save_grey(o, 800, 450, [](int, int y) { return (y / 30) % 2 ? 200 : 50; }); }},
    };
    for (const entry &e : kinds)
        if (std::strcmp(kind, e.kind) == 0)
            return e.make(out);
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_slider_banks", "KIND", write);
}
