// gen_banner: the banner list and texts, loaded by the banner source with the fonts the list
// names.
#include "gfx/truetype.h"
#include "sources/banner/banner.h"
#include "sources/module_procs.h"
#include "tests/support/run_tool.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Fills a data tree with three system fonts and the generated list and texts, then lets the banner
// source load them and checks its global entries. The files must be in place before the deck
// loads. The TrueType state is shared by the whole process, so the test resets it before loading
// and again after releasing the entries.
std::vector<uint8_t> system_font(const char *file)
{
    std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(GenBanner, TheListsBannersLoadWithTheirFontsAndTexts)
{
    EXPECT_EQ(run_tool("gen_banner", "x.txt nothing"), 2);
    source_env env(320, 240);
    source_data_tree tree;
    tree.put("banner\\sans.ttf", system_font("DejaVuSans-Bold.ttf"));
    tree.put("banner\\serif.ttf", system_font("DejaVuSerif.ttf"));
    tree.put("banner\\mono.ttf", system_font("DejaVuSansMono.ttf"));
    const std::string folder = (tree.path() / "dat" / "banner").string();
    for (const char *kind : {"list", "welcome", "credits", "motto", "greeting"}) {
        const std::string file = std::strcmp(kind, "list") == 0 ? "list.txt" : std::string(kind) + ".txt";
        ASSERT_EQ(run_tool("gen_banner", folder + "/" + file + " " + kind), 0) << kind;
    }
    font_truetype_release();
    font_truetype_init();
    source_deck deck(env, banner_proc, 0);
    ASSERT_TRUE(deck.load("banner"));
    ASSERT_EQ(banner_count, 4);
    const char *names[] = {"welcome", "credits", "motto", "greeting"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_STREQ(banner_entries[k].name, names[k]);
        // The keys run from '1' to '4' in list order.
        EXPECT_EQ(banner_entries[k].key, '1' + k);
        EXPECT_NE(banner_entries[k].image.pixels, nullptr) << names[k];
    }
    // The greeting's 16-bit text behind its mark: "Dobrý večer, Quillevante!".
    const banner_entry &g = banner_entries[3];
    EXPECT_EQ(g.unicode, 1);
    // The text has 25 characters of two bytes each, and the leading mark is not counted.
    ASSERT_EQ(g.text_size, 2 * 25);
    EXPECT_EQ(g.text[0], 'D');
    // The low byte comes first, so character n starts at byte 2n: ý is character 4, č is character
    // 8.
    EXPECT_EQ(g.text[8], 0xFD); // ý
    EXPECT_EQ(g.text[16], 0x0D); // č, U+010D
    EXPECT_EQ(g.text[17], 0x01);
    banner_release_entries();
    font_truetype_release();
    font_truetype_init();
}

} // namespace
