// gen_picblur: writes the picblur source's banks: list files, stills, an animation and a
// browse folder, for the folder "parolux2017spot" that the built-in configuration names.
//
//   gen_picblur OUTPUT KIND
//
// Packed (OUTPUT is the file):
//   top_list     the top list: four stills and a browse folder in bank 0, an animation, and
//                the bank lines of the sea (bank 1) and sky (bank 2, "noload") folders
//   sea_list, sky_list   their lists
//   skyline      32-bit TGA 1280 x 720, the frame's size: shown as it is
//   dunes        JPEG 1920 x 1080, larger both ways: zoomed by the scale
//   tiles        32-bit TGA 640 x 360, smaller: fitted to the frame width
//   waves        32-bit TGA 1600 x 900; foam 8-bit TGA 1280 x 720
//   clouds       JPEG 1280 x 720; stars 32-bit TGA 1280 x 720 (both loaded on first use)
//   walk0, walk1, walk2   JPEG 1280 x 720, the browse folder's stills walk\0.jpg .. walk\2.jpg
// Read from disk under dat\ (OUTPUT is the folder dat/pictures/parolux2017spot):
//   disk         ribbons.gif, an animation of 12 frames of 320 x 240 written with the
//                engine's own GIF writer, and walk\0.jpg .. walk\2.jpg, the browse folder:
//                picblur finds its files on disk and loads each from the pack
#include "codecs/gifmaker.h"
#include "tools/kind_generator.h"
#include "tools/text_output.h"
#include "tools/tga_output.h"
#include "tools/value_noise.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

const double pi = 3.14159265358979323846;

uint8_t byte_of(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

uint32_t rgb(double r, double g, double b)
{
    return 0xFF000000u | static_cast<uint32_t>(byte_of(r)) << 16 | static_cast<uint32_t>(byte_of(g)) << 8 | byte_of(b);
}

using colour_fn = std::function<uint32_t(int x, int y)>;

std::vector<uint32_t> paint(int w, int h, const colour_fn &colour)
{
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = colour(x, y);
    return px;
}

int save_tga(const char *out, int w, int h, const colour_fn &colour)
{
    const auto px = paint(w, h, colour);
    return tga_save_at(out, reinterpret_cast<const uint8_t *>(px.data()), w, h, 2);
}

int save_grey_tga(const char *out, int w, int h, const std::function<double(int, int)> &level)
{
    std::vector<uint8_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = byte_of(level(x, y));
    return tga_save_at(out, px.data(), w, h, 1);
}

// A baseline JPEG at quality 90, through libjpeg's compressor.
int save_jpeg(const char *out, int w, int h, const colour_fn &colour)
{
    FILE *f = std::fopen(out, "wb");
    if (!f)
        return -1;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = colour(x, y);
            row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(p >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(p);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0 ? 0 : -1;
}

// ---- The pictures --------------------------------------------------------------------------

// A city skyline against a dusk gradient.
uint32_t skyline(int x, int y)
{
    const double sky = y / 719.0;
    const int block = x / 64;
    const double top = 260 + 300 * value_noise_lattice(block, 0, 17);
    if (y > top) {
        const bool window = (x % 64) > 8 && (x % 64) < 56 && (x % 12) < 6 && (y % 20) < 10 &&
                            value_noise_lattice(x / 12, y / 20, 5) > 0.55;
        return window ? rgb(250, 220, 120) : rgb(20, 18, 30);
    }
    return rgb(40 + 200 * sky, 30 + 80 * sky, 90 + 40 * (1 - sky));
}

// Sand dunes: layered sines shaded by slope.
uint32_t dunes(int x, int y)
{
    const double t = x / 1919.0 * 2 * pi;
    const double ridge = 500 + 90 * std::sin(3 * t) + 40 * std::sin(7 * t + 1.1) + 20 * std::sin(17 * t);
    if (y < ridge)
        return rgb(120 + 100 * y / ridge, 170 + 60 * y / ridge, 230);
    const double shade = 0.6 + 0.4 * std::sin(t * 9 + y / 60.0);
    return rgb(210 * shade, 160 * shade, 90 * shade);
}

uint32_t tiles(int x, int y)
{
    const bool dark = ((x / 40) + (y / 40)) % 2 == 0;
    const double n = value_noise(x / 30.0, y / 30.0, 3);
    return dark ? rgb(40 + 60 * n, 60 + 40 * n, 120) : rgb(220, 200 - 80 * n, 90 + 60 * n);
}

uint32_t waves(int x, int y)
{
    const double v = 0.5 + 0.25 * std::sin(x / 45.0 + 3 * std::sin(y / 70.0)) + 0.25 * value_noise(x / 90.0, y / 50.0, 8);
    return rgb(20 * v, 90 + 110 * v, 140 + 110 * v);
}

double foam(int x, int y) { return 255 * std::pow(value_noise(x / 25.0, y / 25.0, 21), 3); }

uint32_t clouds(int x, int y)
{
    const double n = 0.6 * value_noise(x / 160.0, y / 120.0, 11) + 0.4 * value_noise(x / 40.0, y / 30.0, 12);
    return rgb(90 + 165 * n, 140 + 115 * n, 230);
}

uint32_t stars(int x, int y)
{
    const double star = value_noise_lattice(x, y, 99) > 0.997 ? 255 : 0;
    return rgb(star, star, std::max(star, 20.0 + 30.0 * y / 719));
}

// One frame of the ribbons animation: three sine ribbons moving with the frame number.
uint32_t ribbons(int x, int y, int frame)
{
    double r = 0, g = 0, b = 0;
    for (int k = 0; k < 3; ++k) {
        const double centre = 120 + 70 * std::sin(x / 40.0 + frame * pi / 6 + k * 2.1);
        const double d = std::abs(y - centre);
        const double v = d < 14 ? 1 - d / 14 : 0;
        (k == 0 ? r : k == 1 ? g : b) += 255 * v;
    }
    return rgb(r, g, b);
}

// A walk through a corridor: the browse folder's three stills.
uint32_t walk(int x, int y, int step)
{
    const double dx = (x - 640) / 640.0, dy = (y - 360) / 360.0;
    const double depth = 1 / (std::max(std::abs(dx), std::abs(dy)) + 0.05) + step * 2;
    const bool stripe = static_cast<int>(depth) % 2 == 0;
    return stripe ? rgb(200 - 40 * step, 120, 60 + 60 * step) : rgb(30, 30 + 20 * step, 50);
}

// ---- The files -----------------------------------------------------------------------------

int save_walk(const char *out, int step)
{
    return save_jpeg(out, 1280, 720, [step](int x, int y) { return walk(x, y, step); });
}

int write_disk(const char *folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir(folder);
    fs::create_directories(dir / "walk", ec);
    if (ec)
        return -1;
    const int w = 320, h = 240;
    gifmaker_begin(w, h, 0);
    for (int frame = 0; frame < 12; ++frame) {
        const auto px = paint(w, h, [frame](int x, int y) { return ribbons(x, y, frame); });
        gifmaker_add_frame(reinterpret_cast<const uint8_t *>(px.data()), 8);
    }
    if (gifmaker_save_in(folder, "ribbons.gif") != 1)
        return -1;
    for (int step = 0; step < 3; ++step) {
        const std::string name = (dir / "walk" / (std::to_string(step) + ".jpg")).string();
        if (save_walk(name.c_str(), step) != 0)
            return -1;
    }
    return 0;
}

int write(const char *out, const char *kind)
{
    const std::string k = kind;
    if (k == "top_list")
        return write_text_file(out, "# picblur: bank 0 here, bank 1 the sea, bank 2 the sky (loaded on first use)\n"
                                    "a skyline.tga\n"
                                    "d dunes.jpg\n"
                                    "t tiles.tga\n"
                                    "g ribbons.gif\n"
                                    "w <browse> walk\n"
                                    "bank,1,sea\n"
                                    "bank,2,sky,noload\n")
                   ? 0
                   : -1;
    if (k == "sea_list")
        return write_text_file(out, "a waves.tga\nf foam.tga\n") ? 0 : -1;
    if (k == "sky_list")
        return write_text_file(out, "c clouds.jpg\ns stars.tga\n") ? 0 : -1;
    if (k == "skyline")
        return save_tga(out, 1280, 720, skyline);
    if (k == "dunes")
        return save_jpeg(out, 1920, 1080, dunes);
    if (k == "tiles")
        return save_tga(out, 640, 360, tiles);
    if (k == "waves")
        return save_tga(out, 1600, 900, waves);
    if (k == "foam")
        return save_grey_tga(out, 1280, 720, foam);
    if (k == "clouds")
        return save_jpeg(out, 1280, 720, clouds);
    if (k == "stars")
        return save_tga(out, 1280, 720, stars);
    for (int step = 0; step < 3; ++step)
        if (k == "walk" + std::to_string(step))
            return save_walk(out, step);
    if (k == "disk")
        return write_disk(out);
    return kind_unknown;
}

} // namespace

int main(int argc, char **argv)
{
    return run_kind_generator(argc, argv, "gen_picblur", "KIND", write);
}
