// gen_scroll_pictures: writes the pictures and lists of the noise, nocturn and twister
// sources.
//
//   gen_scroll_pictures OUTPUT KIND
//
// noise (the frame is 1280 x 720; the source fits pictures to the frame width):
//   noise_list        the list: the three pictures below, after a comment line
//   noise_gradient    32-bit 1280 x 720 diagonal colour gradient (taken as it is)
//   noise_clouds      32-bit 800 x 600 smooth value noise (scaled to 1280 x 960)
//   noise_stripes     8-bit 1920 x 1080 slanted stripes (covers the frame: taken, 8-bit)
// nocturn (six 32-bit layers with alpha, drawn back to front, tiled 1900 apart, the rock
// 2300; tall enough for their base offsets of up to -440 and the sky's rise of 400):
//   nocturn_sky, nocturn_stars, nocturn_moon, nocturn_hills, nocturn_village, nocturn_rock
// twister:
//   twister_list      the list of the two 1024 x 1024 pictures
//   twister_checker   32-bit 1024 x 1024 checkerboard in two colour ramps
//   twister_rings     32-bit 1024 x 1024 rings and spokes
//   twister_shade     8-bit 1536 x 1536 shading ("d.tga"): a smooth noise of 0..63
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

const double pi = 3.14159265358979323846;

uint8_t byte_of(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

uint32_t rgba(double r, double g, double b, double a = 255)
{
    return static_cast<uint32_t>(byte_of(a)) << 24 | static_cast<uint32_t>(byte_of(r)) << 16 |
           static_cast<uint32_t>(byte_of(g)) << 8 | byte_of(b);
}

using colour_fn = std::function<uint32_t(int x, int y)>;

int save_rgba(const char *out, int w, int h, const colour_fn &colour, bool keep_alpha)
{
    return tga_save_colours_at(out, w, h, colour, keep_alpha);
}

int save_grey(const char *out, int w, int h, const std::function<double(int x, int y)> &level)
{
    return tga_save_grey_levels_at(out, w, h, level);
}

// ---- nocturn ---------------------------------------------------------------------------

// The skyline of a layer: the row where ground starts at column x, periodic over width so
// that the tiles join.
double ridge(int x, int width, double base, double amp, int waves, uint32_t seed)
{
    const double t = 2 * pi * x / width;
    return base - amp * (0.6 * std::sin(waves * t) + 0.3 * std::sin(2 * waves * t + 1.3) +
                         0.1 * std::sin(5 * waves * t + seed % 7));
}

uint32_t sky(int, int y)
{
    const double t = y / 1119.0;
    return rgba(10 + 50 * t, 8 + 20 * t, 40 + 60 * t);
}

uint32_t stars(int x, int y)
{
    const uint32_t cell = static_cast<uint32_t>(x / 3) * 2654435761u ^ static_cast<uint32_t>(y / 3) * 40503u;
    if (y > 560 || (cell >> 7) % 211 != 0 || x % 3 != 1 || y % 3 != 1)
        return 0;
    const double level = 150 + (cell >> 20) % 100;
    return rgba(level, level, level + 10);
}

uint32_t moon(int x, int y)
{
    const double dx = x - 1400, dy = y - 170, r = std::sqrt(dx * dx + dy * dy);
    if (r > 90)
        return 0;
    const double edge = std::clamp(90 - r, 0.0, 1.0); // a soft rim
    const double shade = 230 - 40 * value_noise(x / 22.0, y / 22.0, 7);
    return rgba(shade, shade, shade - 20, 255 * edge);
}

colour_fn ground(int width, double base, double amp, int waves, uint32_t seed, double r, double g, double b)
{
    return [=](int x, int y) {
        const double top = ridge(x, width, base, amp, waves, seed);
        if (y < top - 1)
            return 0u;
        const double cover = std::clamp(y - top + 1, 0.0, 1.0);
        const double n = 0.8 + 0.2 * value_noise(x / 40.0, y / 40.0, seed);
        return rgba(r * n, g * n, b * n, 255 * cover);
    };
}

uint32_t village(int x, int y)
{
    const double hill = ridge(x, 1900, 1000, 30, 2, 4);
    const int lot = x / 60, in_lot = x % 60;
    const uint32_t h = static_cast<uint32_t>(lot) * 2654435761u;
    const bool house = (h >> 9) % 3 != 0 && in_lot >= 8 && in_lot < 52;
    const double roof = hill - 40 - (h >> 13) % 30;
    if (house && y >= roof - (22 - std::abs(in_lot - 30)) && y < hill + 4) {
        if (y >= roof + 10 && y < roof + 22 && in_lot % 14 >= 4 && in_lot % 14 < 10 && (h >> 17) % 2)
            return rgba(240, 200, 90); // a lit window
        return rgba(22, 18, 30);
    }
    if (y >= hill)
        return rgba(18, 22, 20);
    return 0;
}

uint32_t rock(int x, int y)
{
    // A cliff at the left of each tile, falling towards the right.
    const double edge = 420 + 500 * std::pow(std::max(0.0, (x - 100) / 700.0), 1.5) +
                        30 * value_noise(x / 30.0, 0, 11);
    if (x > 900 || y < edge)
        return 0;
    const double n = 0.7 + 0.3 * value_noise(x / 25.0, y / 25.0, 12);
    return rgba(30 * n, 28 * n, 34 * n);
}

// ---- twister ---------------------------------------------------------------------------

uint32_t checker(int x, int y)
{
    const bool odd = ((x >> 6) + (y >> 6)) & 1;
    return odd ? rgba(255 * x / 1023.0, 80, 255 - 255 * y / 1023.0) : rgba(20, 200 * y / 1023.0, 40 + 200 * x / 1023.0);
}

uint32_t rings(int x, int y)
{
    const double dx = x - 512, dy = y - 512, r = std::sqrt(dx * dx + dy * dy);
    const double a = std::atan2(dy, dx);
    const double v = 0.5 + 0.5 * std::sin(r / 12) * std::cos(8 * a);
    return rgba(255 * v, 128 + 127 * std::sin(r / 40), 255 * (1 - v));
}

int write(const char *out, const char *kind)
{
    struct entry {
        const char *kind;
        std::function<int(const char *)> make;
    };
    const std::vector<entry> kinds = {
        {"noise_list",
         [](const char *o) {
             return write_text_file(o, "# noise source pictures, fitted to the frame width at load\n"
                                       "gradient.tga\nclouds.tga\nstripes.tga\n")
                        ? 0
                        : -1;
         }},
        {"noise_gradient",
         [](const char *o) {
             return save_rgba(o, 1280, 720, [](int x, int y) { return rgba(x / 5.0, y / 2.9, 255 - x / 5.0); }, false);
         }},
        {"noise_clouds",
         [](const char *o) {
             return save_rgba(o, 800, 600, [](int x, int y) {
                 const double v = value_noise(x / 60.0, y / 60.0, 1) * 0.7 + value_noise(x / 13.0, y / 13.0, 2) * 0.3;
                 return rgba(255 * v, 180 * v * v, 255 * (1 - v));
             }, false);
         }},
        {"noise_stripes",
         [](const char *o) { return save_grey(o, 1920, 1080, [](int x, int y) { return ((x + y / 2) / 24) % 2 ? 230 : 30; }); }},
        {"nocturn_sky", [](const char *o) { return save_rgba(o, 1900, 1120, sky, true); }},
        {"nocturn_stars", [](const char *o) { return save_rgba(o, 1900, 720, stars, true); }},
        {"nocturn_moon", [](const char *o) { return save_rgba(o, 1900, 720, moon, true); }},
        {"nocturn_hills", [](const char *o) { return save_rgba(o, 1900, 1140, ground(1900, 880, 120, 3, 3, 40, 45, 70), true); }},
        {"nocturn_village", [](const char *o) { return save_rgba(o, 1900, 1160, village, true); }},
        {"nocturn_rock", [](const char *o) { return save_rgba(o, 2300, 1160, rock, true); }},
        {"twister_list", [](const char *o) { return write_text_file(o, "checker.tga\nrings.tga\n") ? 0 : -1; }},
        {"twister_checker", [](const char *o) { return save_rgba(o, 1024, 1024, checker, false); }},
        {"twister_rings", [](const char *o) { return save_rgba(o, 1024, 1024, rings, false); }},
        {"twister_shade",
         [](const char *o) { return save_grey(o, 1536, 1536, [](int x, int y) { return 63 * value_noise(x / 96.0, y / 96.0, 5); }); }},
    };
    for (const entry &e : kinds)
        if (std::strcmp(kind, e.kind) == 0)
            return e.make(out);
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_scroll_pictures", "KIND", write);
}
