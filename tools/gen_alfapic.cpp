// gen_alfapic: writes the alfapic source's picture list and pictures.
//
//   gen_alfapic OUTPUT KIND
//
// Kinds:
//   list   "alfapic\list.txt", naming the four pictures below
//   disc   a 320 x 320 32-bit picture with a real alpha channel: an opaque orange disc
//          whose edge fades out, transparent outside
//   rings  a 256 x 256 32-bit picture of blue rings whose alpha follows the rings
//   wide   a 1600 x 900 opaque 32-bit landscape gradient, wider and higher than the frame,
//          for the window offsets
//   grey   a 400 x 300 8-bit grey picture of diagonal stripes
#include "tools/kind_generator.h"
#include "tools/text_output.h"
#include "tools/tga_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

uint32_t argb(int a, int r, int g, int b)
{
    const auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

int write(const char *output, const char *kind)
{
    if (std::strcmp(kind, "list") == 0)
        return write_text_file(output, "disc.tga\nrings.tga\nwide.tga\ngrey.tga\n") ? 0 : 1;
    if (std::strcmp(kind, "disc") == 0)
        return tga_save_colours_at(output, 320, 320, [](int32_t x, int32_t y) {
            const double r = std::hypot(x - 159.5, y - 159.5) / 160.0;
            const double a = std::clamp((1.0 - r) / 0.25, 0.0, 1.0);
            return argb(static_cast<int>(std::lround(a * 255)), 250, 140 + static_cast<int>(60 * r), 30);
        }, true);
    if (std::strcmp(kind, "rings") == 0)
        return tga_save_colours_at(output, 256, 256, [](int32_t x, int32_t y) {
            const double r = std::hypot(x - 127.5, y - 127.5);
            const double wave = 0.5 + 0.5 * std::cos(r * 0.35);
            const int a = r > 127 ? 0 : static_cast<int>(std::lround(wave * 255));
            return argb(a, 40, 90 + static_cast<int>(wave * 100), 230);
        }, true);
    if (std::strcmp(kind, "wide") == 0)
        return tga_save_colours_at(output, 1600, 900, [](int32_t x, int32_t y) {
            const int hill = 600 + static_cast<int>(80 * std::sin(x * 0.01) + 40 * std::sin(x * 0.037));
            if (y > hill)
                return argb(255, 30 + y / 20, 90 + x / 40, 40);
            return argb(255, 60 + x / 16, 120 + y / 8, 230 - y / 5);
        }, true);
    if (std::strcmp(kind, "grey") == 0)
        return tga_save_grey_levels_at(output, 400, 300, [](int32_t x, int32_t y) {
            return ((x + y) / 20) % 2 ? 200 : 40 + (x * 2 + y) % 60;
        });
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_alfapic", "KIND", write);
}
