// gen_offset_maps: writes the OFFSET posteffect's maps and their list.
//
//   gen_offset_maps OUTPUT KIND
//
// KIND "list" writes the offset-map list (one "x-picture y-picture" line per map); every
// other kind writes an 8-bit grey 320 x 180 TGA (the engine fits it to its frame). In a
// map pair each pixel's value v in the X picture names the source column v / 255 of the
// frame's width, in the Y picture the source row; a plain ramp pair leaves the frame as it
// is:
//   ramp_x, ramp_y       the ramps left to right and top to bottom
//   ripple_x, ripple_y   ramps rippled by sine waves across the other axis
//   swirl_x, swirl_y     the frame turned about its centre, most in the middle
//   noise_x, noise_y     ramps shaken by smooth value noise
//   tiles_x, tiles_y     four by three repeats of the whole frame
//   mirror_x             left half mirrored into the right (paired with ramp_y)
#include "tools/kind_generator.h"
#include "tools/tga_output.h"
#include "tools/value_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int W = 320, H = 180;
const double pi = 3.14159265358979323846;

// The point (x, y) (0..1 each, frame aspect 16:9) turned about the centre.
void swirl(double x, double y, double &sx, double &sy)
{
    const double dx = (x - 0.5) * 16 / 9, dy = y - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    const double a = 2.5 * std::max(0.0, 1 - r / 0.6);
    const double c = std::cos(a), s = std::sin(a);
    sx = 0.5 + (dx * c - dy * s) * 9 / 16;
    sy = 0.5 + dx * s + dy * c;
}

struct map_picture {
    const char *name;
    std::function<double(double x, double y)> value; // 0..1 for x, y in 0..1
};

const std::vector<map_picture> &pictures()
{
    static const std::vector<map_picture> list = {
        {"ramp_x", [](double x, double) { return x; }},
        {"ramp_y", [](double, double y) { return y; }},
        {"ripple_x", [](double x, double y) { return x + 0.03 * std::sin(y * 6 * pi); }},
        {"ripple_y", [](double x, double y) { return y + 0.03 * std::sin(x * 8 * pi); }},
        {"swirl_x",
         [](double x, double y) {
             double sx, sy;
             swirl(x, y, sx, sy);
             return sx;
         }},
        {"swirl_y",
         [](double x, double y) {
             double sx, sy;
             swirl(x, y, sx, sy);
             return sy;
         }},
        {"noise_x", [](double x, double y) { return x + 0.08 * (value_noise(x * 6, y * 4, 11) - 0.5); }},
        {"noise_y", [](double x, double y) { return y + 0.08 * (value_noise(x * 6, y * 4, 23) - 0.5); }},
        {"tiles_x", [](double x, double) { return std::fmod(x * 4, 1.0); }},
        {"tiles_y", [](double, double y) { return std::fmod(y * 3, 1.0); }},
        {"mirror_x", [](double x, double) { return x < 0.5 ? x : 1 - x; }},
    };
    return list;
}

// The pairs the list names: X picture, Y picture.
const char *const pairs[][2] = {
    {"ramp_x", "ramp_y"},   {"ripple_x", "ripple_y"}, {"swirl_x", "swirl_y"},
    {"noise_x", "noise_y"}, {"tiles_x", "tiles_y"},   {"mirror_x", "ramp_y"},
};

int write_picture(const char *out, const map_picture &p)
{
    return tga_save_grey_function_at(out, W, H, p.value);
}

// No comment lines: a list ends at its first line that begins with '#' or ';'.
int write_list(const char *out)
{
    FILE *f = std::fopen(out, "wb");
    if (!f)
        return -1;
    for (const auto &pair : pairs)
        std::fprintf(f, "%s.tga %s.tga\n", pair[0], pair[1]);
    return std::fclose(f) == 0 ? 0 : -1;
}

int write_kind(const char *out, const char *kind)
{
    if (std::strcmp(kind, "list") == 0)
        return write_list(out);
    for (const map_picture &p : pictures())
        if (std::strcmp(p.name, kind) == 0)
            return write_picture(out, p);
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_offset_maps", "list|<picture name>", write_kind);
}
