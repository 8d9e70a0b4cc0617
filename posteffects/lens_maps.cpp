// The twirl and lens maps: for every cell of a 440 x 440 square, the index of the cell it
// shows. Message 0 builds them for level 64; LENS/TWIRL rebuilds a channel's map when the
// module-wide level changes.
#include "posteffects/module_data.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int n = pfx_lens_size;
constexpr int centre = 220;
constexpr int32_t centre_index = centre * n + centre; // 97020

int32_t level_in_range(int32_t level) { return std::clamp(level, 0, 255); }

} // namespace

// Inside the circle of radius 220 each cell is turned about the centre by
// -a (1 - d/220)^2 radians with a = 4 (1 - level/128): most near the centre, not at all at
// the rim; level 128 turns nothing, levels below and above it turn opposite ways.
void pfx_twirl_map_build(int32_t *map, int32_t level)
{
    const double turn = 4.0 * (1.0 - level_in_range(level) / 128.0);
    for (int v = 0; v < n; ++v)
        for (int x = 0; x < n; ++x) {
            const int dx = centre - x, dy = centre - v;
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            int32_t value = v * n + x;
            if (d <= centre) {
                const double t = 1.0 - d / centre;
                const double a = -turn * t * t;
                const double s = std::sin(a), c = std::cos(a);
                value = centre_index - n * static_cast<int32_t>(std::trunc(dx * s + dy * c)) -
                        static_cast<int32_t>(std::trunc(dx * c - dy * s));
            }
            map[v * n + x] = value;
        }
}

// Inside the circle each cell looks at the point a sphere cap would refract to it,
// magnifying the middle; the strength k = 4 x level / 255 (integer: 0..4) scales the cap's
// height, and k = 0 leaves the picture nearly flat.
void pfx_lens_map_build(int32_t *map, int32_t level)
{
    const int k = 4 * level_in_range(level) / 255;
    for (int v = 0; v < n; ++v)
        for (int x = 0; x < n; ++x) {
            const int dx = centre - x, dy = centre - v;
            const int d2 = dx * dx + dy * dy;
            const int d = static_cast<int>(std::sqrt(static_cast<double>(d2)));
            int32_t value = v * n + x;
            if (d <= centre) {
                const double s = std::sqrt(static_cast<double>(60500 - d2));
                const double z = k * s * (311 - d) / 311 + 221;
                const double scale = centre / z;
                value = centre_index - n * static_cast<int32_t>(std::trunc(dy * scale)) -
                        static_cast<int32_t>(std::trunc(dx * scale));
            }
            map[v * n + x] = value;
        }
}
