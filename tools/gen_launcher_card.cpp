// gen_launcher_card: writes the setup launcher's title card "quillevante.tga", 640 x 136.
//
//   gen_launcher_card OUTPUT.tga card
//
// The card fills the launcher window from GUI row 3 (pixel 24) down to row 20 (pixel 160),
// where the fullscreen switch and WATCH stand: the GUI draws the picture after the text
// cells, so the card must end above them. It shows the demo's name in large block letters
// (the GUI's 8 x 8 code page font, six times enlarged, with a shadow) over a night-blue
// to violet ground with a glowing horizon, a subtitle, and a bottom edge that fades to black
// so that it meets the black window below.
#include "gfx/font.h"
#include "tools/kind_generator.h"
#include "tools/tga_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int width = 640, height = 136;

struct rgb {
    double r, g, b;
};

rgb mix(rgb a, rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

class canvas {
public:
    canvas() : pixels_(static_cast<size_t>(width) * height) {}
    rgb &at(int x, int y) { return pixels_[static_cast<size_t>(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Glyph c of font f with every font pixel as a scale x scale block, in colour(y) by row.
    template <typename Colour>
    void glyph(int f, unsigned char c, int x0, int y0, int scale, Colour &&colour)
    {
        const bitmap_font &font = *bitmap_font_get(f);
        const int g = c - font.first;
        if (!bitmap_font_has_glyph(font, g))
            return;
        for (int row = 0; row < font.height; ++row)
            for (int column = 0; column < font.width; ++column) {
                if (!bitmap_font_pixel(font, g, column, row))
                    continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        const int x = x0 + column * scale + dx, y = y0 + row * scale + dy;
                        if (inside(x, y))
                            at(x, y) = colour(y);
                    }
            }
    }

    template <typename Colour>
    void text(int f, const char *s, int x0, int y0, int scale, Colour &&colour)
    {
        const int advance = bitmap_font_get(f)->width * scale;
        for (int i = 0; s[i]; ++i)
            glyph(f, static_cast<unsigned char>(s[i]), x0 + i * advance, y0, scale, colour);
    }

    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out(pixels_.size() * 4);
        for (size_t i = 0; i < pixels_.size(); ++i) {
            const rgb &p = pixels_[i];
            out[4 * i + 0] = static_cast<uint8_t>(std::clamp(std::lround(p.b), 0L, 255L));
            out[4 * i + 1] = static_cast<uint8_t>(std::clamp(std::lround(p.g), 0L, 255L));
            out[4 * i + 2] = static_cast<uint8_t>(std::clamp(std::lround(p.r), 0L, 255L));
            out[4 * i + 3] = 255;
        }
        return out;
    }

private:
    std::vector<rgb> pixels_;
};

constexpr rgb night = {8, 6, 28}, violet = {46, 16, 70}, glow = {150, 60, 170};

int write_card(const char *output, const char *kind)
{
    if (std::strcmp(kind, "card") != 0)
        return kind_unknown;
    canvas c;
    // The ground: night blue to violet, a glowing horizon at row 100, black at the bottom.
    for (int y = 0; y < height; ++y) {
        const double t = y / double(height - 1);
        rgb ground = mix(night, violet, t);
        const double horizon = std::exp(-std::pow((y - 100) / 9.0, 2.0));
        ground = mix(ground, glow, 0.55 * horizon);
        const double fade = y >= height - 16 ? (height - 1 - y) / 15.0 : 1.0;
        for (int x = 0; x < width; ++x) {
            // Faint scan lines every fourth row, lighter towards the middle.
            const double middle = 1.0 - std::abs(x - 319.5) / 320.0;
            const double lines = (y % 4 == 0) ? 10.0 * middle : 0.0;
            c.at(x, y) = {(ground.r + lines) * fade, (ground.g + lines) * fade, (ground.b + lines * 1.5) * fade};
        }
    }

    // The name: 11 letters of 8 x 8 at six times, centred, with a shadow three pixels down
    // and right; the letters run from cyan at their top to rose at their foot.
    const char *name = "QUILLEVANTE";
    constexpr int scale = 6, y0 = 14;
    const int letters = static_cast<int>(std::strlen(name));
    const int x0 = (width - letters * 8 * scale) / 2;
    c.text(2, name, x0 + 3, y0 + 3, scale, [](int) { return rgb{4, 2, 12}; });
    c.text(2, name, x0, y0, scale, [](int y) {
        const double t = std::clamp((y - y0) / double(8 * scale - 1), 0.0, 1.0);
        return mix(rgb{120, 235, 255}, rgb{255, 120, 200}, t);
    });

    // The subtitle in the 8 x 16 font, centred under the name.
    const char *subtitle = "real-time visuals on the Wendarolith engine";
    const int sub_x = (width - static_cast<int>(std::strlen(subtitle)) * 8) / 2;
    c.text(4, subtitle, sub_x, 74, 1, [](int) { return rgb{200, 210, 240}; });

    const std::vector<uint8_t> pixels = c.bytes();
    return tga_save_at(output, pixels.data(), width, height, 2) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_launcher_card", "card", write_card);
}
