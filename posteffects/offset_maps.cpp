// The OFFSET effect's maps: pairs of grey pictures that give each pixel the place it shows,
// turned into tables of source offsets, with a thumbnail each for the operator screen.
#include "core/frames.h"
#include "core/memory.h"
#include "gfx/picture.h"
#include "gfx/picture_load.h"
#include "posteffects/list_file.h"
#include "posteffects/module_data.h"

#include <algorithm>
#include <cstdlib>
#include <string>

pfx_offset_map pfx_offset_maps[pfx_offset_map_max] = {};
int32_t pfx_offset_map_count = 0;

namespace {

constexpr const char *offset_folder = "wendarolith\\posteffects\\offset\\";

// Offsets of the 17 samples that smooth the table inside a 2-pixel border.
constexpr int samples[17][2] = {
    {0, 0},  {-1, 0}, {1, 0},  {-2, 0},  {2, 0},  {0, -1}, {0, 1},   {0, -2}, {0, 2},
    {-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {-2, -2}, {2, -2}, {-2, 2}, {2, 2},
};

void free_picture(picture &pic)
{
    if (pic.pixels)
        picture_free(&pic);
    pic = picture{};
}

void free_map(pfx_offset_map &map)
{
    std::free(map.table);
    free_picture(map.x_picture);
    free_picture(map.y_picture);
    free_picture(map.thumb);
    map = pfx_offset_map{};
}

bool is_grey_frame(const picture &pic, int32_t w, int32_t h)
{
    return pic.pixels && pic.type == 1 && pic.width == w && pic.height == h;
}

} // namespace

void pfx_offset_table_fill(int32_t *table, const pfx_offset_map &map, int32_t level, bool smooth)
{
    const int32_t w = render_size.width, h = render_size.height;
    const uint8_t *xs = map.x_picture.pixels;
    const uint8_t *ys = map.y_picture.pixels;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            int64_t column, row;
            if (smooth && x >= 2 && x <= w - 3 && y >= 2 && y <= h - 3) {
                int64_t sx = 0, sy = 0;
                for (const auto &s : samples) {
                    const size_t j = static_cast<size_t>(y + s[1]) * w + (x + s[0]);
                    sx += xs[j];
                    sy += ys[j];
                }
                column = (w - 1) * sx / 4335;
                row = (h - 1) * sy / 4335;
            } else {
                column = (w - 1) * int64_t{xs[i]} / 255;
                row = (h - 1) * int64_t{ys[i]} / 255;
            }
            column = x + level * (column - x) / 255;
            row = y + level * (row - y) / 255;
            table[i] = static_cast<int32_t>(4 * (column + w * row));
        }
}

namespace {

// 32 x 24 thumbnail from two samples per cell, at (20c, 20r) and (20c + 10, 20r + 10), so
// it covers 640 x 480; samples beyond a smaller frame are taken at its edge.
void fill_thumb(pfx_offset_map &map, int32_t w, int32_t h)
{
    const uint8_t *xs = map.x_picture.pixels;
    const uint8_t *ys = map.y_picture.pixels;
    auto at = [&](const uint8_t *plane, int32_t x, int32_t y) {
        return int32_t{plane[static_cast<size_t>(std::min(y, h - 1)) * w + std::min(x, w - 1)]};
    };
    for (int32_t r = 0; r < 24; ++r)
        for (int32_t c = 0; c < 32; ++c) {
            const int32_t x1 = at(xs, 20 * c, 20 * r), y1 = at(ys, 20 * c, 20 * r);
            const int32_t x2 = at(xs, 20 * c + 10, 20 * r + 10), y2 = at(ys, 20 * c + 10, 20 * r + 10);
            const int32_t across = 31 * x1 / 255 + 31 * x2 / 255;
            const int32_t down = (23 * y1 / 255 + 23 * y2 / 255) / 2;
            int32_t hue = across / 2 % 16;
            if (hue >= 8)
                hue = 15 - hue;
            int32_t value = down;
            if (value >= 12)
                value = 23 - value;
            map.thumb.pixels[r * 32 + c] = static_cast<uint8_t>(128 * hue / 7 + 127 * value / 11);
        }
}

// One list record: the table, both pictures at the frame size and the thumbnail. A
// picture that cannot be loaded, or is not 8-bit at the frame size, drops the record.
bool load_map(pfx_offset_map &map, const char *file1, const char *file2)
{
    const int32_t w = render_size.width, h = render_size.height;
    if (w <= 0 || h <= 0)
        return false;
    const int64_t table_bytes = int64_t{w} * h * 4;
    if (table_bytes > INT32_MAX || !alloc_mem(&map.table, static_cast<int32_t>(table_bytes), 1))
        return false;
    const std::string x_name = std::string(offset_folder) + file1;
    const std::string y_name = std::string(offset_folder) + file2;
    picture_load(x_name.c_str(), &map.x_picture, w, h);
    picture_load(y_name.c_str(), &map.y_picture, w, h);
    if (!is_grey_frame(map.x_picture, w, h) || !is_grey_frame(map.y_picture, w, h) ||
        !img_alloc_grey(&map.thumb, 32, 24))
        return false;
    fill_thumb(map, w, h);
    pfx_offset_table_fill(map.table, map, 255, true);
    return true;
}

} // namespace

void pfx_offset_maps_release()
{
    for (pfx_offset_map &map : pfx_offset_maps)
        free_map(map);
    pfx_offset_map_count = 0;
}

void pfx_offset_maps_load()
{
    pfx_offset_maps_release();
    char file1[260];
    char file2[260];
    const confman_field fields[] = {
        {confman_quoted_text, "file1", file1, 0, 0, sizeof file1},
        {confman_quoted_text, "file2", file2, 0, 0, sizeof file2},
        {confman_end, nullptr, nullptr, 0, 0, 0},
    };
    pfx_list_read("POSTEFFECTS-OFFSET", offset_folder, pfx_offset_map_max, fields, [&] {
        if (pfx_offset_map_count >= pfx_offset_map_max)
            return;
        pfx_offset_map &map = pfx_offset_maps[pfx_offset_map_count];
        if (load_map(map, file1, file2))
            ++pfx_offset_map_count;
        else
            free_map(map);
    });
}
