// gen_btcriver: writes the btcriver source's data.
//
//   gen_btcriver OUTPUT data     the transaction list, data.csv
//   gen_btcriver OUTPUT logo     the logo, logo.tga
//
// data.csv: 3000 lines without header, ascending whole seconds from 1700000000 over about
// 40 minutes, with runs of two to five lines that share one second. Each line has ten
// fields: 0 the second, 1 a 64-digit lower-case hex hash, 2..6 filler (block, index, fee,
// inputs, outputs), 7 and 9 values in hundred-millionths (mostly below one unit, now and
// then several units), 8 a short word whose first letter shifts the second shape. Made by
// a fixed linear congruential generator, so every build writes the same bytes.
//
// logo.tga: 192 x 64 pixels, a ring with a vertical bar through it and two horizontal
// strokes beside it, in orange on black (a 24-bit true-colour file).
#include "tools/tga_output.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t seed = 20260101u;

uint32_t next()
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

int write_data(const char *path)
{
    FILE *f = std::fopen(path, "wb");
    if (!f)
        return 1;
    static const char *const words[] = {"transfer", "mint", "swap", "pay", "coinbase", "change"};
    int32_t second = 1700000000;
    int lines = 0;
    while (lines < 3000) {
        const int run = (next() % 4 == 0) ? 2 + static_cast<int>(next() % 4) : 1;
        for (int k = 0; k < run && lines < 3000; ++k, ++lines) {
            char hash[65];
            for (int i = 0; i < 64; ++i)
                hash[i] = "0123456789abcdef"[next() % 16];
            hash[64] = 0;
            // Mostly small amounts, some of a few units.
            const uint32_t big = next() % 10;
            const int64_t value = big == 0 ? 100000000ll * (1 + next() % 12) + next() % 100000000
                                           : static_cast<int64_t>(next() % 90000000);
            const int64_t value2 = next() % 6 == 0 ? 100000000ll * (1 + next() % 5) : next() % 50000000;
            std::fprintf(f, "%d,%s,%u,%u,%u,%u,%u,%lld,%s,%lld\n", second, hash, 800000 + lines / 20,
                         static_cast<unsigned>(k), next() % 5000, 1 + next() % 4, 1 + next() % 4,
                         static_cast<long long>(value), words[next() % 6], static_cast<long long>(value2));
        }
        second += 1 + static_cast<int32_t>(next() % 2);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

int write_logo(const char *path)
{
    constexpr int w = 192, h = 64;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
            const double r = std::hypot(dx, dy);
            const bool ring = r > 20 && r < 28;
            const bool bar = std::abs(dx) < 3 && std::abs(dy) < 30;
            const bool strokes = x >= 72 && x < 184 && ((y >= 18 && y < 26) || (y >= 38 && y < 46));
            if (ring || bar || strokes) {
                uint8_t *p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = 26;  // B
                p[1] = 147; // G
                p[2] = 247; // R
                p[3] = 255;
            }
        }
    return tga_save_at(path, px.data(), w, h, 2) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[2], "data") == 0)
        return write_data(argv[1]);
    if (argc == 3 && std::strcmp(argv[2], "logo") == 0)
        return write_logo(argv[1]);
    std::fprintf(stderr, "usage: gen_btcriver OUTPUT data|logo\n");
    return 2;
}
