// The painter's test set-up: a data folder with a brush of known levels, a small table of
// fader maps and painter decks on a 64 x 48 frame.
#pragma once

#include "faders/maps.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/painter/painter.h"
#include "tests/support/source_harness.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// The test brush: a square pyramid whose level is 255 less the larger of the distances
// across and down from pixel (256, 256), so that with ramp size n the stamp covers the
// square of half-width n - 1 and entry 255 - d paints at distance d.
inline uint8_t pyramid_level(int x, int y)
{
    const int d = std::max(std::abs(x - 256), std::abs(y - 256));
    return static_cast<uint8_t>(std::max(0, 255 - d));
}

// An uncompressed grey TGA, rows stored bottom-up, of level(x, y).
template <typename Level>
std::vector<uint8_t> grey_tga(int w, int h, Level &&level)
{
    std::vector<uint8_t> body(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            body[static_cast<size_t>(h - 1 - y) * w + x] = level(x, y);
    return tga_file(3, 8, static_cast<uint16_t>(w), static_cast<uint16_t>(h), body);
}

constexpr const char *brush_name = "wendarolith\\tools\\paintblob.tga";

// Fader maps of the render size, installed in the faders' table while it lives: map 0 of
// level (x * 4 + y) mod 256 named "wendarolith\fadermaps\painted.tga", map 1 all 200, then
// the "missing-fader" row of zeros. Thumbnails are 32 x 24 and start at 7.
class map_table {
public:
    map_table()
    {
        std::copy(std::begin(fader_maps), std::end(fader_maps), saved_);
        saved_count_ = fader_map_count;
        for (fader_map_row &row : fader_maps)
            row = {};
        static char painted[] = "wendarolith\\fadermaps\\painted.tga";
        static char flat[] = "wendarolith\\fadermaps\\flat.tga";
        static char missing[] = "missing-fader";
        char *names[3] = {painted, flat, missing};
        for (int m = 0; m < 3; ++m) {
            fader_map_row &row = fader_maps[m];
            row.key = static_cast<char>('a' + m);
            img_alloc_grey(&row.map, render_size.width, render_size.height);
            img_alloc_grey(&row.thumbnail, 32, 24);
            std::memset(row.thumbnail.pixels, 7, 32 * 24);
            row.name = names[m];
            for (int y = 0; y < render_size.height; ++y)
                for (int x = 0; x < render_size.width; ++x)
                    row.map.pixels[y * render_size.width + x] =
                        m == 0 ? static_cast<uint8_t>(x * 4 + y) : m == 1 ? 200 : 0;
        }
        fader_map_count = 3;
    }
    ~map_table()
    {
        for (int m = 0; m < 3; ++m) {
            picture_free(&fader_maps[m].map);
            picture_free(&fader_maps[m].thumbnail);
        }
        std::copy(std::begin(saved_), std::end(saved_), std::begin(fader_maps));
        fader_map_count = saved_count_;
    }
    map_table(const map_table &) = delete;
    map_table &operator=(const map_table &) = delete;

    static uint8_t level(int m, int x, int y) { return fader_maps[m].map.pixels[y * render_size.width + x]; }

private:
    fader_map_row saved_[fader_map_list_max + 1];
    int32_t saved_count_ = 0;
};

class PainterTest : public ::testing::Test {
protected:
    static constexpr int32_t W = 64, H = 48;
    source_data_tree tree;
    source_env env{W, H};
    map_table maps;
    source_deck deck{env, painter_proc, 1};

    void SetUp() override
    {
        coltab_fill_default();
        tree.put(brush_name, grey_tga(512, 512, pyramid_level));
        ASSERT_TRUE(deck.load("painter"));
        deck.reset();
    }
    void TearDown() override { painter_release(); }

    painter_state &working() { return deck.working_as<painter_state>(); }
    painter_state &instance() { return deck.instance_as<painter_state>(); }

    // A mouse event with the left button held, then one render.
    void paint_at(int32_t x, int32_t y)
    {
        deck.mouse(x, y, 1);
        deck.render();
    }
};
