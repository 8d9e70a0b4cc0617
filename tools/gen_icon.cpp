// gen_icon: writes the program's window icon, 64 x 64 pixels of 32 bits with alpha.
//
//   gen_icon OUTPUT.tga
//
// A disc in the splash's colours, violet at the top to blue at the bottom, with a bright
// ring and a short stroke across its lower right that make a "Q"; outside the disc the icon
// is transparent, its edge smoothed over one pixel. The file is an uncompressed true-colour
// TGA with 8 alpha bits, rows stored bottom-up.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int size = 64;

uint8_t byte_of(double v)
{
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Coverage (0..1) of a pixel whose centre lies d pixels inside an edge (negative: outside).
double coverage(double d)
{
    return std::clamp(d + 0.5, 0.0, 1.0);
}

// Distance from p to the segment a-b.
double segment_distance(double px, double py, double ax, double ay, double bx, double by)
{
    const double vx = bx - ax, vy = by - ay;
    const double t = std::clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

// Pixel (x, y), row 0 at the top, as B, G, R, A.
void icon_pixel(int x, int y, uint8_t out[4])
{
    const double cx = x + 0.5 - size / 2.0, cy = y + 0.5 - size / 2.0;
    const double r = std::hypot(cx, cy);
    const double fy = (y + 0.5) / size;
    double b = 110 + 100 * fy, g = 30 + 20 * fy, red = 120 - 70 * fy;
    // The "Q": a ring of radius 17 and a stroke from its lower right outwards, 4 pixels wide.
    const double ring = coverage(2.0 - std::abs(r - 17.0));
    const double stroke = coverage(2.0 - segment_distance(cx, cy, 8.0, 8.0, 21.0, 21.0));
    const double light = std::max(ring, stroke);
    b += (250 - b) * light;
    g += (235 - g) * light;
    red += (225 - red) * light;
    out[0] = byte_of(b);
    out[1] = byte_of(g);
    out[2] = byte_of(red);
    out[3] = byte_of(255 * coverage(31.0 - r));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_icon OUTPUT.tga\n");
        return 2;
    }
    // Header: no identifier, no colour map, type 2 (true colour), 64 x 64, 32 bits, 8 of
    // them alpha, rows bottom-up.
    std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, size, 0, size, 0, 32, 8};
    for (int row = size - 1; row >= 0; --row)
        for (int x = 0; x < size; ++x) {
            uint8_t p[4];
            icon_pixel(x, row, p);
            file.insert(file.end(), p, p + 4);
        }
    std::FILE *f = std::fopen(argv[1], "wb");
    const bool written = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
    if (!f || std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "gen_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
