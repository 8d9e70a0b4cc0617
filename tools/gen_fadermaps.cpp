// gen_fadermaps: writes the project's fader maps and their list.
//
//   gen_fadermaps OUTPUT KIND
//
// KIND "list" writes the fader map list (one "key file" line per map); every other kind
// writes an 8-bit grey 320 x 180 TGA (the engine fits maps to its frame when it loads them).
// A map pixel of value v switches from the first picture to the second at fader position v:
//   horizontal  left to right        vertical  top to bottom
//   radial      from the centre out  diamond   a square on its corner, from the centre out
//   clock       a hand sweeping clockwise from twelve o'clock
//   blinds      eight horizontal slats opening from their tops
//   noise       scattered pixels (a fixed pseudo-random field)
//   mask        a 64 x 48 soft spot, the picture the faders load beside an empty map
#include "gfx/tga.h"
#include "tools/tga_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int W = 320, H = 180;

struct map_kind {
    const char *name;
    char key;
    std::function<double(double x, double y)> value; // 0..1 for x, y in 0..1
};

const double pi = 3.14159265358979323846;

const std::vector<map_kind> &kinds()
{
    static const std::vector<map_kind> list = {
        {"horizontal", '1', [](double x, double) { return x; }},
        {"vertical", '2', [](double, double y) { return y; }},
        {"radial", '3',
         [](double x, double y) {
             const double dx = (x - 0.5) * 16 / 9, dy = y - 0.5;
             return std::sqrt(dx * dx + dy * dy) / std::sqrt((8.0 / 9) * (8.0 / 9) + 0.25);
         }},
        {"diamond", '4', [](double x, double y) { return std::abs(x - 0.5) + std::abs(y - 0.5); }},
        {"clock", '5',
         [](double x, double y) {
             const double a = std::atan2((x - 0.5) * 16 / 9, 0.5 - y); // 0 at twelve, clockwise
             return (a < 0 ? a + 2 * pi : a) / (2 * pi);
         }},
        {"blinds", '6', [](double, double y) { return std::fmod(y * 8, 1.0); }},
        {"noise", '7',
         [](double x, double y) {
             uint32_t s = static_cast<uint32_t>(std::lround(y * (H - 1))) * 7919u +
                          static_cast<uint32_t>(std::lround(x * (W - 1))) * 104729u + 12345u;
             s ^= s >> 13;
             s *= 2654435761u;
             s ^= s >> 16;
             return (s & 255) / 255.0;
         }},
    };
    return list;
}

int write_map(const char *out, const map_kind &kind)
{
    return tga_save_grey_function_at(out, W, H, kind.value);
}

int write_mask(const char *out)
{
    constexpr int w = 64, h = 48;
    std::vector<uint8_t> pixels(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - (w - 1) / 2.0) / (w / 2.0), dy = (y - (h - 1) / 2.0) / (h / 2.0);
            const double v = 1 - std::sqrt(dx * dx + dy * dy);
            pixels[y * w + x] = static_cast<uint8_t>(std::clamp(std::lround(v * 255), 0L, 255L));
        }
    return tga_save_at(out, pixels.data(), w, h, 1);
}

int write_list(const char *out)
{
    FILE *f = std::fopen(out, "wb");
    if (!f)
        return -1;
    std::fprintf(f, "# fader maps: a key (a digit or a letter) and a grey picture of this folder\n");
    for (const map_kind &k : kinds())
        std::fprintf(f, "%c %s.tga\n", k.key, k.name);
    return std::fclose(f) == 0 ? 0 : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_fadermaps OUTPUT list|mask|horizontal|vertical|radial|diamond|clock|blinds|noise\n");
        return 2;
    }
    const char *out = argv[1], *kind = argv[2];
    int result = -1;
    if (std::strcmp(kind, "list") == 0)
        result = write_list(out);
    else if (std::strcmp(kind, "mask") == 0)
        result = write_mask(out);
    else {
        auto it = std::find_if(kinds().begin(), kinds().end(), [&](const map_kind &k) { return std::strcmp(k.name, kind) == 0; });
        if (it == kinds().end()) {
            std::fprintf(stderr, "gen_fadermaps: unknown kind %s\n", kind);
            return 2;
        }
        result = write_map(out, *it);
    }
    if (result != 0) {
        std::fprintf(stderr, "gen_fadermaps: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
