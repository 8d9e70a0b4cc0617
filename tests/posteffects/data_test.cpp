// The project's posteffects fonts and offset maps, as the generators in tools/ write them,
// loaded by message 0.
#include "platform/platform.h"
#include "posteffects/combos.h"
#include "posteffects/posteffects.h"
#include "tests/posteffects/pfx_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs a generator built beside this test program; its exit status.
int generate(const char *tool, const std::string &output, const std::string &kind)
{
    // The tool is looked up next to the running test executable, so the working directory doesn't
    // decide which tool runs, though the relative output paths do depend on it.
    const fs::path program = fs::path(sys_executable_path()).parent_path() / tool;
    // The tool's own messages are thrown away, which leaves the exit status as the one sign of a
    // failure.
    const std::string command = program.string() + " " + output + " " + kind + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // A tool ended by a signal has no exit code and yields -1, which lies outside the 0 to 255 of
    // real exit codes and can't pass for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ASSERT_EQ returns from the function it stands in, so this helper must return void, and a failed
// run ends the helper but not the test that called it.
void generate_all(const char *tool, const std::string &folder, std::initializer_list<const char *> kinds,
                  const char *extension)
{
    fs::create_directories(folder);
    ASSERT_EQ(generate(tool, folder + "/list.txt", "list"), 0);
    for (const char *kind : kinds)
        ASSERT_EQ(generate(tool, folder + "/" + kind + extension, kind), 0) << kind;
}

TEST(PfxData, GeneratedFontsGiveGlyphsForEveryBrightness)
{
    pfx_world world(64, 48, false);
    // The files have to be written before start(), because the font count is read straight after
    // it.
    generate_all("gen_pfx_fonts", "dat/wendarolith/posteffects/font",
                 {"vga8x8", "vga8x16", "vga16x16", "dots8x8", "dots16"}, ".fnt");
    world.start();
    // An ASSERT, since the loop below reads entries 0 to 4 and must not run on a shorter list.
    ASSERT_EQ(pfx_font_count, 5);
    struct font_case {
        const char *name;
        int32_t width, height, glyphs;
    };
    // dots8x8 has 65 glyphs because the ink runs from 0 to all 64 pixels of the cell, both ends
    // included.
    const font_case want[] = {
        {"vga8x8", 8, 8, 256}, {"vga8x16", 8, 16, 256}, {"vga16x16", 16, 16, 96},
        {"dots8x8", 8, 8, 65}, {"dots16", 16, 16, 129},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(want[i].name);
        const pfx_font &f = pfx_fonts[i];
        EXPECT_STREQ(f.name, want[i].name);
        EXPECT_EQ(f.cell_width, want[i].width);
        EXPECT_EQ(f.cell_height, want[i].height);
        EXPECT_EQ(f.glyph_count, want[i].glyphs);
        // The set drops repeats, so its size is the number of different glyphs the 256 brightness
        // levels reach.
        std::set<int> used(f.luma_to_glyph, f.luma_to_glyph + 256);
        EXPECT_GE(used.size(), 12u) << "brightness picks from many glyphs";
    }
    // Code page 437's full block (219) is the brightest glyph of the VGA fonts.
    EXPECT_EQ(pfx_fonts[0].luma_to_glyph[255], 219);
    // The third VGA font is left out: with 96 glyphs it has no index 219.
    EXPECT_EQ(pfx_fonts[1].luma_to_glyph[255], 219);
    // Dither glyph k inks k pixels: darkest the single dot, brightest all 64, in order.
    const pfx_font &dots = pfx_fonts[3];
    EXPECT_EQ(dots.luma_to_glyph[0], 1);
    EXPECT_EQ(dots.luma_to_glyph[255], 64);
    for (int m = 1; m < 256; ++m)
        EXPECT_LE(dots.luma_to_glyph[m - 1], dots.luma_to_glyph[m]) << m;
    EXPECT_EQ(pfx_fonts[4].luma_to_glyph[255], 128);
}

TEST(PfxData, GeneratedOffsetMapsLoadAndTheRampsKeepEveryPixel)
{
    constexpr int W = 320, H = 180; // the pictures' own size: no fitting
    pfx_world world(W, H, false);
    // Eleven pictures make six maps: five x and y pairs, then mirror_x without a partner. That
    // puts the ramp at index 0 and the mirror at index 5.
    generate_all("gen_offset_maps", "dat/wendarolith/posteffects/offset",
                 {"ramp_x", "ramp_y", "ripple_x", "ripple_y", "swirl_x", "swirl_y", "noise_x", "noise_y", "tiles_x",
                  "tiles_y", "mirror_x"},
                 ".tga");
    world.start();
    ASSERT_EQ(pfx_offset_map_count, 6);
    // The ramp pair shows each pixel itself, give or take the 8-bit steps of the ramps.
    const int32_t *ramp = pfx_offset_maps[0].table;
    printf("\n");
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // An entry is four times a pixel index. For x 5, y 2 an exact ramp holds 2580: 2580 /
            // 4 is 645, 645 % 320 is 5 and 645 / 320 is 2.
            const int32_t pixel = ramp[y * W + x] / 4;
            ASSERT_LE(std::abs(pixel % W - x), 1) << x << "," << y;
            ASSERT_LE(std::abs(pixel / W - y), 1) << x << "," << y;
        }
    // Mirror: the right edge shows the left edge.
    EXPECT_LE(pfx_offset_maps[5].table[10 * W + W - 1] / 4 % W, 1);
    for (int m = 0; m < 6; ++m)
        EXPECT_NE(pfx_offset_maps[m].thumb.pixels, nullptr);
}

TEST(PfxData, TheProjectsCombosLoadIntoTheFirstPage)
{
    pfx_world world(128, 96); // wide enough for the zoom margin of 40
    // generate() makes no folders, so both must exist before the first tool runs.
    fs::create_directories("dat/wendarolith/combos");
    fs::create_directories("dat/wendarolith/gui");
    ASSERT_EQ(generate("gen_combos", "dat/wendarolith/gui/wpe_combo_noicon.tga", "noicon"), 0);
    for (const char *stamp : {"010126-120000", "010126-120100", "010126-120200", "010126-120300", "010126-120400",
                              "010126-120500"}) {
        for (const char *extension : {".cmb", ".tga"}) {
            // The file name serves twice, as the end of the output path and as the kind passed to
            // the tool.
            const std::string file = std::string("velm-") + stamp + extension;
            ASSERT_EQ(generate("gen_combos", "dat/wendarolith/combos/" + file, file), 0) << file;
        }
    }
    combos_load_all();
    EXPECT_EQ(combo_count, 6);
    struct combo_case {
        int slot;
        const char *name;
    };
    const combo_case want[] = {{0, "MOSAIC DRIFT"}, {9, "NEGA MIRROR"},     {18, "DUOTONE"},
                               {27, "BREATHING ZOOM"}, {36, "POSTER HUE"}, {45, "FLIP STROBE"}};
    for (const combo_case &c : want) {
        SCOPED_TRACE(c.slot);
        const combo_slot &slot = combo_slots[c.slot];
        // Ends the test on a missing combo, so the reads after the loop never go through a null
        // state.
        ASSERT_NE(slot.state, nullptr);
        EXPECT_STREQ(slot.name, c.name);
        EXPECT_EQ(slot.icon.width, 64);
        EXPECT_EQ(slot.icon.height, 24);
    }
    const pfx_state &duotone = *combo_slots[18].state;
    EXPECT_EQ(duotone.trashhold_on, 1);
    EXPECT_EQ(duotone.trashhold_level, 110);
    EXPECT_EQ(duotone.high_color_g, 210);
    EXPECT_EQ(duotone.low_color_b, 60);
    EXPECT_EQ(combo_slots[45].state->flip_ver, 1);
    EXPECT_EQ(combo_slots[45].state->strobo_on, 1);
    EXPECT_EQ(combo_slots[27].state->zoom_size, 40);
}

} // namespace
