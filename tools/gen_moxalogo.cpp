// gen_moxalogo: writes the moxalogo source's pictures and models.
//
//   gen_moxalogo OUTPUT logo      moxalogo_sm.tga, the colour logo (32-bit, 1280 x 720)
//   gen_moxalogo OUTPUT mask      moxalogo_bw_sm.tga, the same shapes in opaque black on white
//   gen_moxalogo OUTPUT colors    colors.tga, 11 swatches of 9 colours (9 x 11, 24-bit)
//   gen_moxalogo OUTPUT android   android.tga, a small green figure (kept loaded, not drawn)
//   gen_moxalogo OUTPUT mesh      moxalogo2.3ds, the logo's plate as a grid of triangles
//   gen_moxalogo OUTPUT neuron    moxaneuron2.3ds, a small sphere (kept loaded, not drawn)
//   gen_moxalogo OUTPUT claim     moxa_claim.3ds, a flat bar (kept loaded, not drawn)
//
// The logo, at the built-in render size: a thick ring on the left with a bar through it and
// four wide strokes to its right. The packing reads the mask and the colour logo as frames
// of the render size, so both are exactly 1280 wide and 720 high. The colour logo runs from
// orange at the top to violet at the bottom over its shapes, with alpha 255 there and alpha 0
// (black) around them, so that the tiles of the logo show only its shapes.
#include "tools/model_output.h"
#include "tools/tga_output.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int32_t width = 1280, height = 720;

bool inside_logo(int32_t x, int32_t y)
{
    const double dx = x + 0.5 - 330, dy = y + 0.5 - 360;
    const double r = std::hypot(dx, dy);
    const bool ring = r > 130 && r < 230;
    const bool bar = std::abs(dx) < 40 && std::abs(dy) < 260;
    bool strokes = false;
    for (int k = 0; k < 4; ++k) {
        const int32_t top = 190 + 90 * k;
        strokes = strokes || (x >= 620 && x < 1160 - 80 * k && y >= top && y < top + 55);
    }
    return ring || bar || strokes;
}

uint32_t logo_colour(int32_t x, int32_t y)
{
    if (!inside_logo(x, y))
        return 0x00000000u;
    const double t = y / double(height - 1), u = x / double(width - 1);
    const auto r = static_cast<uint32_t>(250 - 110 * t);
    const auto g = static_cast<uint32_t>(150 - 120 * t + 40 * u);
    const auto b = static_cast<uint32_t>(30 + 200 * t);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// Swatch row q: from a start colour to an end colour across nine pixels.
uint32_t swatch(int32_t x, int32_t y)
{
    const double a = y / 10.0, f = x / 8.0;
    const double r0 = 255 * a, g0 = 80 + 100 * std::sin(a * 3), b0 = 255 - 200 * a;
    const double r1 = 40 + 30 * a, g1 = 220 - 150 * a, b1 = 120 + 100 * a;
    const auto mix = [f](double s, double e) { return static_cast<uint32_t>(std::lround(s + (e - s) * f)) & 255u; };
    return 0xFF000000u | mix(r0, r1) << 16 | mix(g0, g1) << 8 | mix(b0, b1);
}

uint32_t android(int32_t x, int32_t y)
{
    const double dx = x - 31.5, dy = y - 31.5;
    const bool head = dy < -4 && std::hypot(dx, dy + 4) < 20;
    const bool body = dy > 0 && dy < 26 && std::abs(dx) < 20;
    return head || body ? 0xFF3DDC84u : 0xFF000000u;
}

// A grid plate of columns x rows cells across the logo's extent in model units.
mesh_out plate(int columns, int rows, double w, double h)
{
    mesh_out m;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const double u = c / double(columns), v = r / double(rows);
            m.add(static_cast<float>((u - 0.5) * w), static_cast<float>((0.5 - v) * h),
                  static_cast<float>(10 * std::sin(u * 6.283) * std::cos(v * 3.14)), static_cast<float>(u),
                  static_cast<float>(v));
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
            m.face(a, b, e);
            m.face(a, e, d);
        }
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const char *out = argv[1];
    const char *what = argv[2];
    if (!std::strcmp(what, "logo"))
        return tga_save_colours_at(out, width, height, logo_colour, true) == 0 ? 0 : 1;
    if (!std::strcmp(what, "mask"))
        return tga_save_colours_at(out, width, height, [](int32_t x, int32_t y) {
                   return inside_logo(x, y) ? 0xFF000000u : 0xFFFFFFFFu;
               }) == 0 ? 0 : 1;
    if (!std::strcmp(what, "colors"))
        return tga_save_colours_at(out, 9, 11, swatch) == 0 ? 0 : 1;
    if (!std::strcmp(what, "android"))
        return tga_save_colours_at(out, 64, 64, android) == 0 ? 0 : 1;
    if (!std::strcmp(what, "mesh"))
        return write_model3ds(out, plate(32, 18, 320, 180)) ? 0 : 1;
    if (!std::strcmp(what, "neuron"))
        return write_model3ds(out, sphere_mesh(12, 8, 40)) ? 0 : 1;
    if (!std::strcmp(what, "claim"))
        return write_model3ds(out, plate(8, 1, 200, 20)) ? 0 : 1;
    return 2;
}
