// gen_picliner: writes the picliner source's photo list and photos.
//
//   gen_picliner OUTPUT KIND
//
// Kinds:
//   list    "picliner\list.txt": a comment line, then the two photos below
//   coast   a 1280 x 960 opaque 32-bit landscape, exactly as wide as the built-in frame and
//           taller, so that it drifts vertically
//   towers  a 960 x 640 opaque 32-bit night skyline, narrower than the frame, so that it
//           drifts horizontally by a negative amount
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
        return write_text_file(output, "; photos of the picliner source\ncoast.tga\ntowers.tga\n") ? 0 : 1;
    if (std::strcmp(kind, "coast") == 0)
        return tga_save_colours_at(output, 1280, 960, [](int32_t x, int32_t y) {
            const int shore = 560 + static_cast<int>(60 * std::sin(x * 0.006) + 25 * std::sin(x * 0.031));
            if (y < 420) // sky brightening toward the horizon
                return argb(255, 90 + y / 4, 140 + y / 5, 220 - y / 10);
            if (y < shore) { // sea with bands of light
                const int glint = static_cast<int>(40 * std::sin(y * 0.35 + x * 0.01));
                return argb(255, 20 + glint / 2, 80 + glint, 140 + glint);
            }
            const int grain = ((x * 7 + y * 13) % 17) * 2;
            return argb(255, 200 - (y - shore) / 8 + grain, 170 - (y - shore) / 6 + grain, 110 + grain);
        }, true);
    if (std::strcmp(kind, "towers") == 0)
        return tga_save_colours_at(output, 960, 640, [](int32_t x, int32_t y) {
            const int column = x / 40;
            const int top = 200 + (column * 97) % 260;
            if (y < top)
                return argb(255, 10, 12 + y / 20, 40 + y / 8);
            const bool window = (x % 40) > 6 && (x % 40) < 34 && (x % 10) < 5 && (y % 16) < 8;
            const bool lit = ((x / 10) * 31 + (y / 16) * 17 + column) % 5 < 2;
            if (window && lit)
                return argb(255, 250, 210, 120);
            return argb(255, 30 + column % 3 * 10, 30, 45);
        }, true);
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_picliner", "KIND", write);
}
