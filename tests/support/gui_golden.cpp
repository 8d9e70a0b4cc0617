/*
 * Builds test data by running generator tools and packing what they wrote, and checks a screen
 * against a stored picture. The pack helpers feed one another: icon names become picture records,
 * these become file entries, and the entries are generated, read back and packed. The tools write
 * to the current folder, so callers of the pack helpers hold a temp_folder.
 */
#include "tests/support/gui_golden.h"

#include "gfx/tga.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>

std::vector<uint8_t> gui_real_font()
{
    // The tool writes into the current folder, so this one must outlive the read below.
    temp_folder folder;
    if (run_tool("gen_gui_font", "guidev6.fnt guidev6") != 0)
        return {};
    return temp_folder::read("guidev6.fnt");
}

int generated_pack_open(const std::vector<generated_data> &files)
{
    std::vector<datapack_source> sources;
    for (const generated_data &f : files) {
        // The first tool that fails ends the loop with -1, before a pack is opened.
        if (run_tool(f.tool, f.file + " " + f.arguments) != 0)
            return -1;
        sources.push_back({f.entry, temp_folder::read(f.file)});
    }
    return open_separate_pack(sources);
}

std::vector<generated_data> gui_pictures_data(const std::vector<gui_generated_picture> &pictures)
{
    std::vector<generated_data> files;
    // {"gen_gui_icons", "ico_a", "ico_a"} runs as "gen_gui_icons ico_a.tga ico_a" and is packed as
    // "wendarolith\gui\ico_a.tga".
    for (const gui_generated_picture &p : pictures)
        files.push_back({p.tool, p.name + ".tga", p.kind, "wendarolith\\gui\\" + p.name + ".tga"});
    return files;
}

int gui_pictures_pack_open(const std::vector<gui_generated_picture> &pictures)
{
    return generated_pack_open(gui_pictures_data(pictures));
}

int gui_icons_pack_open(const std::vector<std::string> &names)
{
    std::vector<gui_generated_picture> pictures;
    for (const std::string &name : names)
        pictures.push_back({"gen_gui_icons", name, name});
    return gui_pictures_pack_open(pictures);
}

void gui_golden_check(const gui_screen &screen, const std::string &name, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // The default is the full screen size, not what is left beyond x and y, so it belongs with an
    // origin of 0, 0.
    if (w < 0)
        w = screen.width;
    if (h < 0)
        h = screen.height;
    const std::filesystem::path golden = std::filesystem::path(WL_SOURCE_DIR) / "tests/gui/golden" / name;
    std::vector<uint32_t> shown(static_cast<size_t>(w) * h);
    std::vector<uint8_t> bgra(shown.size() * 4);
    for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
            const size_t k = static_cast<size_t>(j) * w + i;
            const uint32_t p = screen.pixel(x + i, y + j) & 0xFFFFFF;
            shown[k] = p;
            // Bytes go in as B, G, R, A: 0x112233 is stored as 33 22 11 FF.
            bgra[k * 4 + 0] = static_cast<uint8_t>(p);
            bgra[k * 4 + 1] = static_cast<uint8_t>(p >> 8);
            bgra[k * 4 + 2] = static_cast<uint8_t>(p >> 16);
            bgra[k * 4 + 3] = 255;
        }
    // A fresh golden still goes through the load and comparison below, which checks that it reads
    // back as the same colours.
    if (std::getenv("WL_GOLDEN_UPDATE")) {
        temp_folder folder;
        ASSERT_EQ(tga_save(name.c_str(), bgra.data(), w, h, 2, 0), 0);
        std::filesystem::copy_file(name, golden, std::filesystem::copy_options::overwrite_existing);
    }
    picture expected_picture = {};
    ASSERT_EQ(tga_load(golden.c_str(), 0, &expected_picture), 0) << golden;
    ASSERT_EQ(std::make_tuple(expected_picture.width, expected_picture.height), std::make_tuple(w, h));
    int differing = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const uint8_t *e = expected_picture.pixels + i * 4;
        const uint32_t want = (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
        // A pixel counts once, however many of its colour bytes differ.
        differing += shown[i] != want;
    }
    picture_free(&expected_picture);
    EXPECT_EQ(differing, 0) << "pixels differ from " << golden;
}
