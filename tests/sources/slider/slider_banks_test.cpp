// The slider's banks: the bank list, the picture lists and the thumbnail cache.
#include "gfx/tga.h"
#include "tests/sources/slider/slider_support.h"
#include "tests/support/log_capture.h"

#include <cstring>
#include <filesystem>

namespace {

using SliderBanks = SliderDeck;

// A key's bank number is the digit itself, or 10 plus the letter's place counted from A = 0, in
// either case: q gives 10 + 16 = 26. Only the first character counts, so 7x is bank 7 and -1 is
// not bank 1.
TEST_F(SliderBanks, BankLinesNameBanksByTheirKeysFirstCharacter)
{
    // Every folder named below really has a picture, so a bank that stays empty does so because of
    // its line and not for want of files.
    for (const char *folder : {"beach", "seven", "sky", "zed"})
        put_bank(folder, 1);
    // The word rand is matched without regard to case. In the Z line the doubled blank shifts
    // every field by one: zed is read as the still time and gives 0, 5 becomes the cross time, and
    // 6 lands where rand is expected.
    tree.put("slider\\list.txt", "# comment\n"
                                 "q beach 4000 1000 rand\n"
                                 "\n"
                                 "7x seven 100 200 RaNd\n"
                                 "?x sky 1 1\n"
                                 "-1 sky 1 1\n"
                                 ";z zed 1 1\n"
                                 "Z  zed 5 6 random\n"
                                 "S sky\n");
    start();
    struct {
        int32_t bank;
        char key;
        const char *folder;
        int32_t still, cross;
        uint8_t rand;
    } const expected[] = {
        {26, 'Q', "beach", 4000, 1000, 1},
        {7, '7', "seven", 100, 200, 1},
        {35, 'Z', "", 0, 5, 0}, // two blanks: an empty folder field, and the times move on by one
        {28, 'S', "sky", 0, 0, 0},
    };
    for (const auto &e : expected) {
        const slider_bank &b = slider_banks[e.bank];
        EXPECT_EQ(b.key, e.key) << e.bank;
        EXPECT_STREQ(b.folder, e.folder) << e.bank;
        EXPECT_EQ(b.still_ms, e.still) << e.bank;
        EXPECT_EQ(b.cross_ms, e.cross) << e.bank;
        EXPECT_EQ(b.rand, e.rand) << e.bank;
    }
    // Counting all filled banks catches a rejected line that landed in a slot the table above
    // doesn't look at.
    int32_t filled = 0;
    for (const slider_bank &b : slider_banks)
        filled += b.key != 0;
    EXPECT_EQ(filled, 4); // '?', '-' and the comments made none
    EXPECT_EQ(slider_banks[26].loaded, 1);
    EXPECT_EQ(slider_banks[35].loaded, 0); // an empty folder names no picture of a list
    // The S line has no times at all; they stay 0, but its picture is still loaded.
    EXPECT_EQ(slider_banks[28].count, 1);
}

TEST_F(SliderBanks, PictureListsKeepTheFilesThatExistInOrder)
{
    tree.put("slider\\list.txt", "1 sea 1000 500\n2 gone 1000 500\n3 short 1000 500\n");
    for (const char *name : {"a.tga", "b.jpg", "c.tga"})
        tree.put(std::string("slider\\sea\\") + name, slider_flat_tga(8, 6, 0));
    // The list mixes both comment signs, a name in another case and a missing file. A.tga comes
    // out as a.tga, the commented c.tga is skipped, and only the later plain line adds it.
    tree.put("slider\\sea\\list.txt", "; old\nA.tga\nmissing.tga\nb.jpg\n#c.tga\nc.tga\n");
    put_bank("short", 2);
    tree.put("slider\\short\\list.txt", "p0.tga\n\np1.tga\n"); // an empty line ends the list
    // Capturing has to begin before start(), which reads the lists and writes the messages.
    log_capture log;
    start();

    const slider_bank &sea = slider_banks[1];
    ASSERT_EQ(sea.count, 3);
    EXPECT_EQ(sea.loaded, 1);
    const char *paths[] = {"slider\\sea\\a.tga", "slider\\sea\\b.jpg", "slider\\sea\\c.tga"};
    for (int k = 0; k < 3; ++k) {
        // All banks share one picture table; a bank owns the run of count entries beginning at
        // first.
        EXPECT_STREQ(slider_pictures.entries[sea.first + k].path, paths[k]);
        EXPECT_EQ(slider_pictures.entries[sea.first + k].bank, 1);
        // Straight after loading, every order slot of an entry holds the entry's own table index,
        // not its position within the bank.
        for (int32_t o : slider_pictures.entries[sea.first + k].order)
            EXPECT_EQ(o, sea.first + k);
    }
    EXPECT_TRUE(log.has("!slider! file slider\\sea\\missing.tga doesn't exist!"));
    EXPECT_EQ(slider_banks[2].count, 0); // no list: no message, not loaded
    EXPECT_EQ(slider_banks[2].loaded, 0);
    EXPECT_EQ(slider_banks[3].count, 1);
    // Three from sea, none from gone and one from short; the missing file takes up no entry.
    EXPECT_EQ(slider_pictures.count, 4);
}

TEST_F(SliderBanks, AMissingBankListLeavesNoBanks)
{
    log_capture log;
    start();
    EXPECT_TRUE(log.has("!slider! can't open slider\\list.txt file"));
    // A key of 0 marks an unused bank.
    for (const slider_bank &b : slider_banks)
        EXPECT_EQ(b.key, 0);
    EXPECT_EQ(slider_pictures.count, 0);
}

TEST_F(SliderBanks, ALaterLineWithATakenKeyIsSkipped)
{
    // Different picture counts show whose list was read: 2 for the first folder, 3 for the second.
    put_bank("first", 2);
    put_bank("second", 3);
    tree.put("slider\\list.txt", "w first 100 100\nW second 200 200\n");
    log_capture log;
    start();
    EXPECT_STREQ(slider_banks[32].folder, "first");
    EXPECT_EQ(slider_banks[32].count, 2);
    // The skipped line's pictures must not reach the shared table either, or the count would be 5.
    // Both w and W mean bank 32.
    EXPECT_EQ(slider_pictures.count, 2);
    EXPECT_TRUE(log.contains("key W taken"));
}

TEST_F(SliderBanks, ThePictureTableHolds2048Entries)
{
    // Each list line makes an entry of its own even when the name repeats, so one small file is
    // enough to fill the table.
    std::string list;
    for (int k = 0; k < 1100; ++k)
        list += "p0.tga\n";
    put_bank("many", 1);
    tree.put("slider\\many\\list.txt", list);
    tree.put("slider\\list.txt", "1 many 1 1\n2 many 1 1\n3 many 1 1\n");
    start();
    EXPECT_EQ(slider_banks[1].count, 1100);
    // The second bank gets what is left, 2048 - 1100 = 948, and is cut short rather than refused.
    // The third finds no room, so it has no pictures and doesn't count as loaded.
    EXPECT_EQ(slider_banks[2].count, 948);
    EXPECT_EQ(slider_banks[3].count, 0);
    EXPECT_EQ(slider_banks[3].loaded, 0);
    EXPECT_EQ(slider_pictures.count, 2048);
}

// ---- Thumbnails ----------------------------------------------------------------------------

class SliderThumbnails : public SliderDeck {
protected:
    void SetUp() override
    {
        // The base class goes first because the file tree filled below belongs to it.
        SliderDeck::SetUp();
        engine_settings.gui_shown = 1;
        tree.put("slider\\list.txt", "1 sea 1000 1000\n");
        tree.put("slider\\sea\\list.txt", "shore.tga\n");
        tree.put("slider\\sea\\shore.tga", slider_flat_tga(72, 54, 0xFF3060C0));
    }
    // Reads the thumbnail back from disk rather than from the bank, and returns an empty picture
    // when it can't be loaded. The caller owns the pixels and must release them with picture_free.
    // The path needs the dat folder in front, which the tree's names leave out.
    picture cache_file()
    {
        picture pic{};
        if (tga_load("dat\\slider\\sea\\shore_t.tga", 0, &pic) != 0)
            return {};
        return pic;
    }
    // The index counts whole pixels of four bytes and isn't checked against the picture's size.
    // Copying the bytes avoids reading them through a pointer of another type.
    static uint32_t pixel(const picture &pic, int i)
    {
        uint32_t v;
        std::memcpy(&v, pic.pixels + 4 * i, 4);
        return v;
    }
};

TEST_F(SliderThumbnails, AreMadeOnceThenReadFromTheCache)
{
    start();
    const picture &thumb = slider_banks[1].thumbnail;
    ASSERT_NE(thumb.pixels, nullptr);
    // Half of the 72 x 54 source in each direction.
    EXPECT_EQ(thumb.width, 36);
    EXPECT_EQ(thumb.height, 27);
    EXPECT_STREQ(slider_banks[1].thumb_path, "slider\\sea\\shore_t.tga");
    picture saved = cache_file();
    ASSERT_NE(saved.pixels, nullptr);
    EXPECT_EQ(saved.width, 36);
    EXPECT_EQ(saved.height, 27);
    // The four floored bilinear weights sum to 252..255 of 256: a flat colour comes out at
    // most 2 % darker.
    EXPECT_NEAR(saved.pixels[13 * 36 * 4 + 18 * 4 + 2], 0x30, 1);
    // Byte 2 of a pixel is red and byte 0 blue. The loss grows with the value: 192 * 252 / 256 =
    // 189, hence a tolerance of 4 here against 1 for red.
    EXPECT_NEAR(saved.pixels[13 * 36 * 4 + 18 * 4 + 0], 0xC0, 4);
    picture_free(&saved);

    // A cache of the right size is taken as it is.
    tree.put("slider\\sea\\shore_t.tga", slider_flat_tga(36, 27, 0xFF0A0B0C));
    start();
    // This colour can't come from shrinking shore.tga, so finding it proves that the cache file
    // was used.
    EXPECT_EQ(pixel(slider_banks[1].thumbnail, 500), 0xFF0A0B0Cu);
}

// A colour-mapped first picture makes a thumbnail, and a colour-mapped cache file (8-bit,
// so made again) is refused; neither leaves palettes behind for LeakSanitizer to report.
TEST_F(SliderThumbnails, ColourMappedPicturesAndCachesLeaveNoPalettes)
{
    tree.put("slider\\sea\\shore.tga", tga_colour_mapped(2, 2));
    start();
    ASSERT_NE(slider_banks[1].thumbnail.pixels, nullptr);
    EXPECT_EQ(slider_banks[1].thumbnail.type, 2);
    // The size is the right one, so only the file's kind can make the slider refuse it.
    tree.put("slider\\sea\\shore_t.tga", tga_colour_mapped(36, 27));
    start();
    ASSERT_NE(slider_banks[1].thumbnail.pixels, nullptr);
    EXPECT_EQ(slider_banks[1].thumbnail.type, 2);
}

TEST_F(SliderThumbnails, ACacheOfAnotherSizeIsMadeAgain)
{
    tree.put("slider\\sea\\shore_t.tga", slider_flat_tga(40, 30, 0xFF0A0B0C));
    start();
    // Read from disk again, to show that the 40 x 30 file was replaced and not merely passed over
    // in memory.
    picture saved = cache_file();
    ASSERT_NE(saved.pixels, nullptr);
    EXPECT_EQ(saved.width, 36);
    EXPECT_EQ(saved.height, 27);
    EXPECT_NEAR(slider_banks[1].thumbnail.pixels[2], 0x30, 1);
    EXPECT_NEAR(slider_banks[1].thumbnail.pixels[0], 0xC0, 4);
    picture_free(&saved);
}

TEST_F(SliderThumbnails, NothingIsReadOrWrittenWithoutTheGui)
{
    // Must be set before start(), which is where thumbnails are made; the fixture had turned the
    // GUI on.
    engine_settings.gui_shown = 0;
    start();
    EXPECT_EQ(slider_banks[1].thumbnail.pixels, nullptr);
    EXPECT_TRUE(tree.get("slider\\sea\\shore_t.tga").empty());
}

TEST_F(SliderThumbnails, ABrokenPictureIsLoggedAndGetsNoThumbnail)
{
    // Three bytes are fewer than the 18 of a TGA header, so the load fails at once.
    tree.put("slider\\sea\\shore.tga", std::vector<uint8_t>{1, 2, 3});
    log_capture log;
    start();
    EXPECT_EQ(slider_banks[1].thumbnail.pixels, nullptr);
    EXPECT_TRUE(log.has("SLIDER PIC slider\\sea\\shore.tga CORRUPTED ? can't create thumbnail.."));
}

// A picture whose name has no extension (read as TGA by its last letters) would have the
// thumbnail written over itself: the cache takes a name of its own.
TEST_F(SliderThumbnails, NeverReplaceThePictureItself)
{
    const std::vector<uint8_t> picture_bytes = slider_flat_tga(72, 54, 0xFF3060C0);
    // The folder name contains a dot on purpose: it must not be taken for the start of the
    // picture's extension. With none found, _t.tga is added to the whole name.
    tree.put("slider\\odd.set\\photo_tga", picture_bytes);
    tree.put("slider\\odd.set\\list.txt", "photo_tga\n");
    tree.put("slider\\list.txt", "2 odd.set 1000 1000\n");
    start();
    EXPECT_STREQ(slider_banks[2].thumb_path, "slider\\odd.set\\photo_tga_t.tga");
    EXPECT_EQ(tree.get("slider\\odd.set\\photo_tga"), picture_bytes);
    // An 18-byte header plus 36 * 27 * 3 = 2916 bytes of pixels: the cache is stored in 24 bits,
    // without alpha and with nothing after the pixels.
    EXPECT_EQ(tree.get("slider\\odd.set\\photo_tga_t.tga").size(), 18u + 36 * 27 * 3);
    EXPECT_NE(slider_banks[2].thumbnail.pixels, nullptr);
}

} // namespace
