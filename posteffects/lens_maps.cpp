// The twirl and lens maps as message 0 builds them (level 64): for every cell of a
// 440 x 440 square, the index of the cell it shows.
#include "posteffects/module_data.h"

#include <cmath>

namespace {

constexpr int n = pfx_lens_size;
constexpr int centre = 220;
constexpr int32_t centre_index = centre * n + centre; // 97020

} // namespace

// Inside the circle of radius 220 each cell is turned about the centre by
// -2 (1 - d/220)^2 radians: most near the centre, not at all at the rim.
void pfx_twirl_map_build(int32_t *map)
{
    for (int v = 0; v < n; ++v)
        for (int x = 0; x < n; ++x) {
            const int dx = centre - x, dy = centre - v;
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            int32_t value = v * n + x;
            if (d <= centre) {
                const double t = 1.0 - d / centre;
                const double a = -2.0 * t * t;
                const double s = std::sin(a), c = std::cos(a);
                value = centre_index - n * static_cast<int32_t>(std::trunc(dx * s + dy * c)) -
                        static_cast<int32_t>(std::trunc(dx * c - dy * s));
            }
            map[v * n + x] = value;
        }
}

// Inside the circle each cell looks at the point a sphere cap would refract to it,
// magnifying the middle.
void pfx_lens_map_build(int32_t *map)
{
    for (int v = 0; v < n; ++v)
        for (int x = 0; x < n; ++x) {
            const int dx = centre - x, dy = centre - v;
            const int d2 = dx * dx + dy * dy;
            const int d = static_cast<int>(std::sqrt(static_cast<double>(d2)));
            int32_t value = v * n + x;
            if (d <= centre) {
                const double s = std::sqrt(static_cast<double>(60500 - d2));
                const double z = s * (311 - d) / 311 + 221;
                const double k = centre / z;
                value = centre_index - n * static_cast<int32_t>(std::trunc(dy * k)) -
                        static_cast<int32_t>(std::trunc(dx * k));
            }
            map[v * n + x] = value;
        }
}
