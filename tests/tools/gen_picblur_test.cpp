// The picblur banks that gen_picblur writes, loaded by the picblur source as the program
// loads them (here all from the data folder) and shown one by one.
#include "core/config.h"
#include "gfx/imgcache.h"
#include "gfx/scale.h"
#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/picblur/picblur.h"
#include "tests/support/run_tool.h"
#include "tests/support/source_harness.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(gen_picblur, banks_with_every_kind_of_entry_that_picblur_loads_and_shows)
{
    source_env env(1280, 720);
    source_data_tree tree;
    // The list in this folder gives bank 0 in the table below, sea gives bank 1 and sky bank 2.
    const std::string dir = "dat/pictures/parolux2017spot";
    std::filesystem::create_directories(dir + "/sea");
    std::filesystem::create_directories(dir + "/sky");
    const char *const files[][2] = {
        {"top_list", "list.txt"},     {"sea_list", "sea/list.txt"}, {"sky_list", "sky/list.txt"},
        {"skyline", "skyline.tga"},   {"dunes", "dunes.jpg"},       {"tiles", "tiles.tga"},
        {"waves", "sea/waves.tga"},   {"foam", "sea/foam.tga"},     {"clouds", "sky/clouds.jpg"},
        {"stars", "sky/stars.tga"},
    };
    // The pairs hold the kind first, but the tool wants the output path first, so they are swapped
    // here.
    for (const auto &f : files)
        ASSERT_EQ(run_tool("gen_picblur", dir + "/" + f[1] + " " + f[0]), 0) << f[0];
    // The disk kind is given the folder itself, not a file to write.
    ASSERT_EQ(run_tool("gen_picblur", dir + " disk"), 0);
    EXPECT_EQ(run_tool("gen_picblur", dir + "/x.txt nothing"), 2);
    // The browse folder is found on disk and its stills are loaded from the pack: the packed
    // stills are those on disk.
    for (const char *step : {"0", "1", "2"}) {
        const std::string packed = std::string("walk") + step + ".jpg";
        ASSERT_EQ(run_tool("gen_picblur", packed + " walk" + step), 0) << step;
        // The still is fetched through the data tree by its backslash name and compared byte for
        // byte with the one the tool has just written to the working folder. The check for empty
        // bytes keeps two missing files from passing as equal.
        const std::vector<uint8_t> bytes = tree.get(std::string("pictures\\parolux2017spot\\walk\\") + step + ".jpg");
        EXPECT_FALSE(bytes.empty()) << step;
        EXPECT_EQ(temp_folder::read(packed), bytes) << step;
    }

    // The configuration is global, so it is copied before the folder setting is added and put back
    // at the end.
    const config_store saved = config_table;
    config_add_line("picblur_dir=parolux2017spot");
    // The colour table, the scaling weights and an emptied image cache are set up before the
    // source loads its pictures.
    coltab_fill_default();
    gfxlib_bilinear_weights_fill();
    imgcache_reset();
    source_deck deck(env, picblur_proc, 0);
    ASSERT_TRUE(deck.load("picblur"));
    deck.reset();

    // Rows stand in the order the entries are expected in: the top list, then sea, then sky. The
    // nameless row is the browse entry, with key W.
    struct {
        const char *name;
        char key;
        uint8_t bank, browse, animated, on_demand;
        int32_t width, height;
    } const table[] = {
        {"skyline.tga", 'A', 0, 0, 0, 0, 1280, 720}, {"dunes.jpg", 'D', 0, 0, 0, 0, 1920, 1080},
        {"tiles.tga", 'T', 0, 0, 0, 0, 640, 360},    {"ribbons.gif", 'G', 0, 0, 1, 1, 320, 240},
        {"", 'W', 0, 1, 0, 0, 1280, 720},            {"waves.tga", 'A', 1, 0, 0, 0, 1600, 900},
        {"foam.tga", 'F', 1, 0, 0, 0, 1280, 720},    {"clouds.jpg", 'C', 2, 0, 0, 1, 1280, 720},
        {"stars.tga", 'S', 2, 0, 0, 1, 1280, 720},
    };
    // Has to stop the test on a mismatch, because the loop runs to picblur_count and would index
    // past the nine rows if there were more entries.
    ASSERT_EQ(picblur_count.load(), static_cast<int32_t>(std::size(table)));
    for (int32_t i = 0; i < picblur_count.load(); ++i) {
        const auto &x = table[i];
        const picblur_entry &e = picblur_entries[i];
        SCOPED_TRACE(x.name);
        EXPECT_STREQ(e.name, x.name);
        EXPECT_EQ(e.key, x.key);
        EXPECT_EQ(e.bank, x.bank);
        EXPECT_EQ(e.browse, x.browse);
        EXPECT_EQ(e.animated, x.animated);
        EXPECT_EQ(e.on_demand, x.on_demand);
        EXPECT_EQ(e.pic.width, x.width);
        EXPECT_EQ(e.pic.height, x.height);

        // Shown with the trail copying the picture: the frame is not black.
        deck.reset();
        deck.read_lines({std::string("pic,") + x.name, "blur,0", "scale,128"});
        deck.render();
        // Samples 20 rows by 32 columns and ORs their colour bits together, so a single sample
        // that is not black is enough. The mask drops the top byte, which could be set on a black
        // pixel too.
        uint32_t lit = 0;
        for (int y = 0; y < 720; y += 37)
            for (int x0 = 0; x0 < 1280; x0 += 41)
                lit |= deck.pixel(x0, y) & 0xFFFFFFu;
        EXPECT_NE(lit, 0u);
        EXPECT_EQ(deck.instance_as<picblur_state>().load_error, 0);
    }
    // Indexes follow the table above: 3 is ribbons.gif and 6 is foam.tga.
    EXPECT_EQ(picblur_entries[3].frame_count, 12);
    EXPECT_EQ(picblur_entries[6].pic.type, 1); // foam is 8-bit

    // Entries, frames and cached images are global as well, and are dropped here so that later
    // tests in the same process do not start with them.
    picblur_forget();
    picblur_frames_free();
    imgcache_reset();
    config_table = saved;
}

} // namespace
