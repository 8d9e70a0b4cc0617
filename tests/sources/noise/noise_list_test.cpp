// The noise source's list: the list file fitted to the frame, the registered pictures it
// takes, and the log lines of what it refuses.
#include "core/config.h"
#include "gfx/imgcache.h"
#include "tests/sources/noise/noise_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/tga_fixture.h"

#include <string>
#include <vector>

namespace {

// An uncompressed TGA of w x h pixels of one grey level, 8-bit (type 3) or 32-bit (type 2).
std::vector<uint8_t> flat_tga(uint16_t w, uint16_t h, uint8_t level, bool grey)
{
    std::vector<uint8_t> body;
    if (grey)
        body.assign(static_cast<size_t>(w) * h, level);
    else
        for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i)
            body.insert(body.end(), {level, level, level, 255});
    return tga_file(grey ? 3 : 2, grey ? 8 : 32, w, h, body, 0, grey ? 0 : 8);
}

class NoiseList : public NoiseDeck {
protected:
    NoiseList() : NoiseDeck(1280, 720) {}
};

TEST_F(NoiseList, FitsKeepsAndRefusesAsTheFrameSizeAsks)
{
    tree.put("noise\\stars.tga", flat_tga(800, 600, 90, false));   // scaled to 1280 x 960
    tree.put("noise\\grey.tga", flat_tga(800, 600, 90, true));     // 8-bit and small: refused
    tree.put("noise\\low.tga", flat_tga(1280, 500, 90, false));    // 1280 x 500: refused
    tree.put("noise\\wide.tga", flat_tga(1920, 1080, 90, true));   // covers the frame: kept, 8-bit
    tree.put("noise\\big.tga", flat_tga(1920, 1080, 90, false));   // kept
    tree.put("noise\\list.txt", "# pictures\n\n;old.tga\nStars.TGA\ngrey.tga\nlow.tga\nmissing.tga\nwide.tga\n"
                                "big.tga\n");
    log_capture log;
    start();
    ASSERT_EQ(count(), 3);
    struct {
        const char *name;
        int32_t width, height;
        uint8_t type;
    } const kept[] = {{"noise\\stars.tga", 1280, 960, 2}, {"noise\\wide.tga", 1920, 1080, 1},
                      {"noise\\big.tga", 1920, 1080, 2}};
    for (int i = 0; i < 3; ++i) {
        const picture *pic = noise_pictures.entries[i];
        EXPECT_STREQ(imgcache_name_of(pic), kept[i].name) << i;
        EXPECT_EQ(pic->width, kept[i].width) << i;
        EXPECT_EQ(pic->height, kept[i].height) << i;
        EXPECT_EQ(pic->type, kept[i].type) << i;
    }
    // The scaled picture keeps its flat grey.
    EXPECT_NEAR(noise_pictures.entries[0]->pixels[(500 * 1280 + 700) * 4 + 1], 90, 3); // the scaler's weights sum to a little under 1
    EXPECT_TRUE(log.has("can't load noise\\grey.tga to noise source"));
    EXPECT_TRUE(log.has("can't load noise\\low.tga to noise source"));
    EXPECT_TRUE(log.has("noise error load noise\\missing.tga"));
    EXPECT_FALSE(log.contains("old.tga"));
}

TEST_F(NoiseList, AMissingListIsLoggedAndTheKeyNamesAnother)
{
    {
        log_capture log;
        start();
        EXPECT_TRUE(log.has("noise error access noise\\list.txt"));
        EXPECT_EQ(count(), 0);
    }
    tree.put("noise\\other.txt", "a.tga\n");
    tree.put("noise\\a.tga", flat_tga(1280, 720, 10, false));
    const config_store saved = config_table;
    config_add_line("noise_list=Other.txt");
    deck.load("noise");
    config_table = saved;
    EXPECT_EQ(count(), 1);
}

// A colour-mapped picture's palettes go with its load: a list naming one leaves nothing
// behind for LeakSanitizer to report.
TEST_F(NoiseList, AColourMappedPictureLeavesNoPalettes)
{
    tree.put("noise\\mapped.tga", tga_colour_mapped(2, 2));
    tree.put("noise\\list.txt", "mapped.tga\n");
    log_capture log;
    start();
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(log.has("can't load noise\\mapped.tga to noise source"));
}

class NoiseTakes : public NoiseDeck {};

TEST_F(NoiseTakes, RegisteredPicturesOfOtherOwnersTheFrameWideAndAbove8Rows)
{
    world.add("own", "noise", 16, 12, 1u);       // its own tag
    world.add("narrow", "x", 15, 12, 1u);        // narrower than the frame
    world.add("rows8", "x", 16, 8, 1u);          // 8 rows: no scroll range
    world.add("row1", "x", 40, 1, 1u);
    world.add("grey", "x", 16, 12, 1u, 1);       // 8-bit
    picture *a = world.add("a", "x", 16, 9, 1u); // 9 rows: taken
    picture *b = world.add("b", "y", 64, 40, 1u);
    start();
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(noise_pictures.entries[0], a);
    EXPECT_EQ(noise_pictures.entries[1], b);

    // Message 14 takes an announced picture by the same rule, for kind 0 only.
    picture *c = world.add("c", "z", 16, 20, 1u);
    picture *low = world.add("low", "z", 16, 8, 1u);
    module_msg news{};
    news.pic = low;
    deck.send(module_msg_picture_news, news);
    news.pic = c;
    news.pic_kind = 1;
    deck.send(module_msg_picture_news, news);
    EXPECT_EQ(count(), 2);
    news.pic_kind = 0;
    deck.send(module_msg_picture_news, news);
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(noise_pictures.entries[2], c);

    // The list stops at 1024 entries.
    for (int i = 0; i < 1100; ++i)
        deck.send(module_msg_picture_news, news);
    EXPECT_EQ(count(), 1024);
}

} // namespace
