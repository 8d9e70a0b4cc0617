// gen_combos: writes the project's own posteffect combos, their icons and the icon shown
// for a combo without one.
//
//   gen_combos OUTPUT KIND
//
// KIND is the file to write: "velm-<stamp>.cmb" a combo file, "velm-<stamp>.tga" its
// 64 x 24 icon, "noicon" the fallback icon. A combo file is what saving a combo writes:
// the posteffects state is built by running command lines after a reset, then written by
// the combo writer with CR LF line ends. The combos sit in slots 0, 9, 18, ... 45: the
// first page of the combo list, where the script command "combo" reaches them by number
// and its random draws (which fall on every ninth slot) find them.
#include "core/frames.h"
#include "posteffects/combos.h"
#include "posteffects/commands.h"
#include "tools/kind_generator.h"
#include "tools/tga_output.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t iw = combo_icon_width, ih = combo_icon_height;

// An icon pixel for (x, y): 0xRRGGBB.
using icon_painter = uint32_t (*)(int x, int y);

uint32_t rgb(int r, int g, int b)
{
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

struct project_combo {
    const char *stamp;
    int slot;
    const char *name;
    const char *description;
    std::vector<const char *> lines;
    icon_painter icon;
};

const std::vector<project_combo> &combos()
{
    static const std::vector<project_combo> list = {
        {"010126-120000", 0, "Mosaic drift", "blocks on a slow scroll",
         {"mosaic,16", "mosaic_type,sqr", "shift_x,2", "shift_y,1", "pos_gen,off"},
         [](int x, int y) {
             const int v = ((x / 8 + y / 8) % 2) ? 200 : 90;
             return rgb(v / 2, v, v + 40);
         }},
        {"010126-120100", 9, "Nega mirror", "mirrored negative",
         {"nega", "mirror_hor"},
         [](int x, int y) {
             const int m = x < iw / 2 ? x : iw - 1 - x;
             return rgb(255 - m * 8, 255 - y * 10, 255 - m * 4);
         }},
        {"010126-120200", 18, "Duotone", "two colours at a threshold",
         {"trashhold,110,luma", "high_color,255,210,80", "low_color,20,0,60"},
         [](int x, int y) { return (x + y) % 16 < 8 ? rgb(255, 210, 80) : rgb(20, 0, 60); }},
        {"010126-120300", 27, "Breathing zoom", "zoom on a slow sine",
         {"zoom,40", "zoom_size_gen,1", "gen,1,sin,60", "gen,1,freq,8"},
         [](int x, int y) {
             const double d = std::hypot(x - iw / 2.0, (y - ih / 2.0) * 2);
             const int v = static_cast<int>(127 + 127 * std::cos(d / 3));
             return rgb(v, v / 2, 255 - v);
         }},
        {"010126-120400", 36, "Poster hue", "posterized colours turning",
         {"posterize,48", "hue,96", "hue_level_gen,2", "gen,2,sin,100", "gen,2,freq,4"},
         [](int x, int) {
             const int band = x / 8;
             return rgb(band * 36, 255 - band * 30, (band * 90) % 256);
         }},
        {"010126-120500", 45, "Flip strobe", "grey, upside down, flashing",
         {"flip_ver", "strobo,on", "strobo_delay,3", "gray"},
         [](int x, int y) {
             const int v = (x / 4) % 2 ? 230 : 40;
             return rgb(v, v, v - y);
         }},
    };
    return list;
}

// The fallback icon: dark grey with a lighter frame and a cross.
uint32_t no_icon(int x, int y)
{
    const bool frame = x == 0 || y == 0 || x == iw - 1 || y == ih - 1;
    const bool cross = std::abs((x - iw / 2) - (y - ih / 2) * 2) < 2 || std::abs((x - iw / 2) + (y - ih / 2) * 2) < 2;
    return frame || cross ? rgb(150, 150, 150) : rgb(48, 48, 48);
}

int write_icon(const char *out, icon_painter paint)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(iw) * ih);
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x)
            pixels[static_cast<size_t>(y) * iw + x] = paint(x, y);
    return tga_save_at(out, reinterpret_cast<const uint8_t *>(pixels.data()), iw, ih, 2);
}

void write_crlf(void *context, const char *line)
{
    std::FILE *f = static_cast<std::FILE *>(context);
    std::fputs(line, f);
    std::fputs("\r\n", f);
}

int write_combo(const char *out, const project_combo &c)
{
    pfx_state state{};
    pfx_command_line("init", &state, 0);
    for (const char *line : c.lines)
        pfx_command_line(line, &state, 0);
    std::FILE *f = std::fopen(out, "wb");
    if (!f)
        return -1;
    combo_write(state, c.name, c.description, c.slot, c.stamp, write_crlf, f);
    const bool written = !std::ferror(f);
    return std::fclose(f) == 0 && written ? 0 : -1;
}

int write_kind(const char *out, const char *kind)
{
    if (std::strcmp(kind, "noicon") == 0)
        return write_icon(out, no_icon);
    for (const project_combo &c : combos()) {
        const std::string base = std::string("velm-") + c.stamp;
        if (base + ".cmb" == kind)
            return write_combo(out, c);
        if (base + ".tga" == kind)
            return write_icon(out, c.icon);
    }
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    // States are written for the engine's starting frame size (its SHIFT and ZOOM2X
    // positions are read back within the frame the program runs at).
    render_size = {640, 480};
    return run_kind_generator(argc, argv, "gen_combos", "velm-<stamp>.cmb|velm-<stamp>.tga|noicon", write_kind);
}
