// gen_geoplay: the geoplay source's list and videos, loaded and played by the source itself.
#include "sources/geoplay/geoplay.h"
#include "sources/module_procs.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/run_tool.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> generated(const std::string &kind)
{
    const std::string file = std::filesystem::current_path() / (kind + ".out");
    EXPECT_EQ(run_tool("gen_geoplay", file + " " + kind), 0) << kind;
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(GenGeoplay, ListAndVideosPlayInTheSource)
{
    source_env env(1280, 720);
    source_data_tree tree;
    EXPECT_EQ(run_tool("gen_geoplay", "x.vec teapot"), 2);
    tree.put("geoplay\\list.txt", generated("list"));
    for (const char *video : {"tide", "ember", "moss"})
        tree.put(std::string("geoplay\\") + video + ".vec", generated(video));

    source_deck deck(env, geoplay_proc, 0);
    ASSERT_TRUE(deck.load("geoplay"));
    ASSERT_EQ(geoplay_video_count, 3);
    const char *names[] = {"tide.vec", "ember.vec", "moss.vec"};
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        EXPECT_STREQ(geoplay_videos[v].name, names[v]);
        const vector_video &index = geoplay_videos[v].index;
        ASSERT_EQ(index.frame_count, 96);
        // Every byte of the file belongs to a frame; each frame opens with a line start and
        // ends with a 30 x 17 grid.
        int64_t bytes = 0;
        for (int32_t k = 0; k < index.frame_count; ++k) {
            const vector_video_frame &f = index.frames[k];
            ASSERT_GT(f.record_bytes, 0) << k;
            EXPECT_EQ(f.records[0], 0xFF);
            EXPECT_EQ(f.records[1], 0xFF);
            EXPECT_EQ(f.grid_cells, 510);
            bytes += f.record_bytes + 9 + 3 * f.grid_cells;
        }
        EXPECT_EQ(bytes, geoplay_videos[v].size);
    }

    // Strokes with a fill every 32nd stroke, and the grid.
    deck.reset();
    deck.read_line("disp_type,1");
    for (int v = 0; v < 3; ++v) {
        draw_recorder rec;
        deck.render();
        EXPECT_GT(rec.of(draw_call::line_aa).size(), 200u) << v;
        EXPECT_FALSE(rec.of(draw_call::tri_fill).empty()) << v;
        deck.key_down('W');
    }
    deck.key_down('1');
    deck.render();
    EXPECT_NE(deck.pixel(640, 360), 0u);
}

} // namespace
