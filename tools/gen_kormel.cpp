// gen_kormel: writes the about screen's model, texture, font strip and logo picture.
//
//   gen_kormel OUTPUT KIND [FONT]
//
//   model    kormel.3d           a ring 12 units across and 1.2 thick (a slab with a round
//                                hole), 48 segments: 192 vertices with texture coordinates (u
//                                round the ring, v across it), 384 triangles
//                                (tools/model_output.h); the about screen sees it from 120
//                                units, about 400 pixels across
//   texture  txt3.tga            32-bit, 256 x 256: bands of warm colour drifting down the
//                                picture, so the 128-row window the about screen scrolls
//                                through it shows them moving
//   font     fontterminal12.tga  an 8-bit font strip (gfx/fontstrip.h) of the codes 32..126
//                                rendered with FreeType from FONT (a TrueType file, DejaVu
//                                Sans Mono of fonts-dejavu-core), 12 pixels high: row 0 holds
//                                the glyphs side by side, each followed by a marker byte of 127,
//                                ink is 255 and blank 0, and the row after the glyphs starts
//                                with 127
//   logo     velm_logo.tga       24-bit, 176 x 40: the project's name in white on a dark
//                                blue bar with a glowing underline
#include "tools/canvas.h"
#include "tools/model_output.h"
#include "tools/tga_output.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

mesh_out ring()
{
    constexpr int segments = 48;
    constexpr float outer = 6.0f, inner = 3.6f, half = 0.6f;
    mesh_out m;
    // Per segment four points: outer front, inner front, outer back, inner back.
    for (int s = 0; s < segments; ++s) {
        const double a = 2 * pi * s / segments;
        const auto c = static_cast<float>(std::cos(a)), sn = static_cast<float>(std::sin(a));
        const float u = static_cast<float>(s) / segments;
        m.add(outer * c, outer * sn, -half, u, 0.0f);
        m.add(inner * c, inner * sn, -half, u, 1.0f);
        m.add(outer * c, outer * sn, half, u, 0.0f);
        m.add(inner * c, inner * sn, half, u, 1.0f);
    }
    for (int s = 0; s < segments; ++s) {
        const int a = 4 * s, b = 4 * ((s + 1) % segments);
        // front (z -half) and back faces
        m.face(a, b, b + 1);
        m.face(a, b + 1, a + 1);
        m.face(a + 2, b + 3, b + 2);
        m.face(a + 2, a + 3, b + 3);
        // outer and inner walls
        m.face(a, a + 2, b + 2);
        m.face(a, b + 2, b);
        m.face(a + 1, b + 1, b + 3);
        m.face(a + 1, b + 3, a + 3);
    }
    return m;
}

int texture(const char *output)
{
    constexpr int w = 256, h = 256;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double band = 0.5 + 0.5 * std::sin(2 * pi * (y / 32.0 + 0.15 * std::sin(2 * pi * x / 128.0)));
            const double spark = 0.5 + 0.5 * std::sin(2 * pi * (x + y) / 21.0);
            uint8_t *p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(40 + 80 * spark * (1 - band));        // blue
            p[1] = static_cast<uint8_t>(60 + 150 * band * band);              // green
            p[2] = static_cast<uint8_t>(std::min(255.0, 120 + 135 * band));   // red
            p[3] = 255;
        }
    return tga_save_rgba_at(output, px.data(), w, h);
}

int font(const char *output, const char *ttf)
{
    constexpr int height = 12, ascent = 10;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return 1;
    if (FT_New_Face(lib, ttf, 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, height) != 0) {
        std::fprintf(stderr, "gen_kormel: cannot open the font %s\n", ttf);
        FT_Done_FreeType(lib);
        return 1;
    }
    struct glyph {
        int width;
        std::vector<uint8_t> ink; // height rows of width bytes
    };
    std::vector<glyph> glyphs;
    for (int c = 32; c < 127; ++c) {
        glyph g;
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        g.width = std::max(1, static_cast<int>(slot->advance.x >> 6));
        g.ink.assign(static_cast<size_t>(g.width) * height, 0);
        const FT_Bitmap &bm = slot->bitmap;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned k = 0; k < bm.width; ++k) {
                const int x = slot->bitmap_left + static_cast<int>(k);
                const int y = ascent - slot->bitmap_top + static_cast<int>(r);
                const bool on = bm.buffer[r * bm.pitch + (k >> 3)] & (0x80 >> (k & 7));
                if (on && x >= 0 && x < g.width && y >= 0 && y < height)
                    g.ink[static_cast<size_t>(y) * g.width + x] = 255;
            }
        glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    if (glyphs.size() != 95)
        return 1;

    int strip_width = 0;
    for (const glyph &g : glyphs)
        strip_width += g.width + 1;
    std::vector<uint8_t> strip(static_cast<size_t>(strip_width) * (height + 1), 0);
    int x = 0;
    for (const glyph &g : glyphs) {
        for (int y = 0; y < height; ++y)
            for (int k = 0; k < g.width; ++k)
                strip[static_cast<size_t>(y) * strip_width + x + k] = g.ink[static_cast<size_t>(y) * g.width + k];
        strip[static_cast<size_t>(x + g.width)] = 127; // the glyph's end, in row 0
        x += g.width + 1;
    }
    strip[static_cast<size_t>(height) * strip_width] = 127; // the glyphs' height
    return tga_save_at(output, strip.data(), strip_width, height + 1, 1);
}

int logo(const char *output)
{
    canvas c(176, 40);
    for (int y = 0; y < 40; ++y)
        c.fill(0, y, 176, 1, {0, static_cast<uint8_t>(8 + y), static_cast<uint8_t>(40 + 3 * y)});
    c.text(0, 8, 3, "WENDAROLITH", {255, 255, 255});
    for (int x = 0; x < 176; ++x) {
        const auto glow = static_cast<uint8_t>(128 + 127 * std::sin(pi * x / 175));
        c.fill(x, 30, 1, 2, {glow, static_cast<uint8_t>(glow / 2), 0});
    }
    return c.save(output);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_kormel OUTPUT model|texture|font|logo [FONT]\n");
        return 2;
    }
    const std::string kind = argv[2];
    int result = 0;
    if (kind == "model")
        result = write_model3d(argv[1], ring()) ? 0 : 1;
    else if (kind == "texture")
        result = texture(argv[1]);
    else if (kind == "font" && argc == 4)
        result = font(argv[1], argv[3]);
    else if (kind == "logo")
        result = logo(argv[1]);
    else {
        std::fprintf(stderr, "gen_kormel: unknown kind %s (font needs the TrueType file)\n", argv[2]);
        return 2;
    }
    if (result != 0) {
        std::fprintf(stderr, "gen_kormel: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
