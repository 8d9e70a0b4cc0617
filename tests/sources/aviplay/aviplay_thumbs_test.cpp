// aviplay's thumbnails: the cache file's bytes, when it is taken and when it is made anew,
// the clips' own thumbnail files and clips that give no thumbnail.
#include "tests/sources/aviplay/aviplay_support.h"

#include "core/engine_settings.h"
#include "gfx/tga.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t bottom = 0x00000000;

// Frame k of a 36 x 28 clip: the top half frame_colour(k + base), the bottom half black.
std::vector<uint8_t> halves_clip(int frames, int base = 0)
{
    return coded_clip(frames, 36, 28, [base](int32_t, int32_t y, int k) { return y < 14 ? frame_colour(k + base) : bottom; });
}

// A TGA file of w x h true-colour pixels of one colour, 24 or 32 bits, rows bottom-up.
std::vector<uint8_t> tga_file(int w, int h, int bits, uint32_t colour)
{
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = uint8_t(w), bytes[13] = uint8_t(w >> 8);
    bytes[14] = uint8_t(h), bytes[15] = uint8_t(h >> 8);
    bytes[16] = uint8_t(bits);
    for (int k = 0; k < w * h; ++k) {
        bytes.push_back(uint8_t(colour)), bytes.push_back(uint8_t(colour >> 8)), bytes.push_back(uint8_t(colour >> 16));
        if (bits == 32)
            bytes.push_back(255);
    }
    return bytes;
}

class AviplayThumbs : public AviplayTest {
protected:
    AviplayThumbs() : saved_gui_(engine_settings.gui_shown)
    {
        engine_settings.gui_shown = 1;
        tree.put("aviplay\\one.avi", halves_clip(8));
        tree.put("aviplay\\two.avi", halves_clip(4, 3));
    }
    ~AviplayThumbs() override { engine_settings.gui_shown = saved_gui_; }

    // Message 0 with the main list; the log of the load.
    std::vector<std::string> load(const std::string &list)
    {
        log_capture log;
        load_lists(list);
        return log.lines();
    }
    static bool logged(const std::vector<std::string> &lines, const std::string &text)
    {
        for (const std::string &line : lines)
            if (line == text)
                return true;
        return false;
    }
    std::vector<uint8_t> cache() const { return tree.get("aviplay\\list.txt.thumbcache"); }
    // The thumbnail's pixel in the top and in the bottom half.
    static uint32_t top_of(const picture &thumb) { return reinterpret_cast<const uint32_t *>(thumb.pixels)[36 * 3 + 18]; }
    static uint32_t bottom_of(const picture &thumb) { return reinterpret_cast<const uint32_t *>(thumb.pixels)[36 * 24 + 18]; }
    static bool thumb_is(const picture &thumb, uint32_t top)
    {
        return thumb.pixels && thumb.width == 36 && thumb.height == 27 && near_colour(top_of(thumb), top, 2) &&
               near_colour(bottom_of(thumb), bottom, 2);
    }

    uint8_t saved_gui_;
    const std::string two_clips = "1 q one.avi\n1 w two.avi\n";
};

// The first load makes the thumbnails from the middle frames, upright, writes them beside
// the clips and writes the cache: 36 x 55 pixels, the header row last in the file.
TEST_F(AviplayThumbs, ARebuildWritesTheClipsThumbnailsAndTheCache)
{
    const auto log = load(two_clips);
    EXPECT_TRUE(logged(log, "aviplay: thumb cache saving"));
    EXPECT_FALSE(logged(log, "aviplay: thumb cache loading"));
    ASSERT_EQ(aviplay_clip_count, 2);
    EXPECT_TRUE(thumb_is(aviplay_clips[0].thumb, frame_colour(4)));
    EXPECT_TRUE(thumb_is(aviplay_clips[1].thumb, frame_colour(5)));
    EXPECT_EQ(tree.get("aviplay\\one.tga").size(), 18u + 36 * 27 * 3);

    const std::vector<uint8_t> file = cache();
    ASSERT_EQ(file.size(), 18u + 108 * (27 * 2 + 1));
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[12] | file[13] << 8, 36);
    EXPECT_EQ(file[14] | file[15] << 8, 55);
    EXPECT_EQ(file[16], 24);
    EXPECT_EQ(file[17], 0);
    uint32_t hash = aviplay_list_hash_update(0, "1 q one.avi", 11);
    hash = aviplay_list_hash_update(hash, "1 w two.avi", 11);
    const size_t header = 18 + 108 * 54;
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(file[header + 3 * k], (hash >> (8 * k)) & 0xFF) << k;
    EXPECT_EQ(file[header + 12], 2);
    EXPECT_EQ(file[header + 15], 0);
    for (size_t i = 0; i < 108; ++i) {
        if (i % 3 != 0 || i > 15) {
            EXPECT_EQ(file[header + i], 0) << i;
        }
    }
    // Image row 1 (clip 0's top row) is the file's row 53; image row 54 (clip 1's bottom row)
    // its first.
    const size_t top_row = 18 + 108 * 53 + 3 * 18;
    const uint32_t top = file[top_row] | file[top_row + 1] << 8 | file[top_row + 2] << 16;
    EXPECT_TRUE(near_colour(top, frame_colour(4), 2));
    EXPECT_EQ(file[18 + 3 * 18] | file[19 + 3 * 18] | file[20 + 3 * 18], 0);
}

// An unchanged list, or one changed only in letter case or end spaces, takes the cache:
// no clip file is read (the clips below no longer decode) and nothing is written.
TEST_F(AviplayThumbs, AnUnchangedListTakesTheCache)
{
    load(two_clips);
    tree.put("aviplay\\one.avi", "junk");
    tree.put("aviplay\\two.avi", "junk");
    std::filesystem::remove(tree.path() / "dat/aviplay/one.tga");
    for (const std::string &list : {two_clips, std::string("1 Q ONE.AVI   \n  1 w two.avi\n")}) {
        const auto log = load(list);
        EXPECT_TRUE(logged(log, "aviplay: thumb cache loading"));
        EXPECT_FALSE(logged(log, "aviplay: thumb cache saving"));
        EXPECT_TRUE(thumb_is(aviplay_clips[0].thumb, frame_colour(4)));
        EXPECT_TRUE(thumb_is(aviplay_clips[1].thumb, frame_colour(5)));
        EXPECT_FALSE(std::filesystem::exists(tree.path() / "dat/aviplay/one.tga"));
    }
}

// A cache of h rows of the given depth whose header row holds the hash and count of the
// valid cache.
std::vector<uint8_t> cache_like(int h, int bits, const std::vector<uint8_t> &valid)
{
    std::vector<uint8_t> bytes = tga_file(36, h, bits, 0);
    const size_t row = size_t(36) * bits / 8;
    for (int k = 0; k < 6; ++k)
        bytes[bytes.size() - row + size_t(k) * bits / 8] = valid[valid.size() - 108 + 3 * k];
    return bytes;
}

// A cache that does not fit the lists is made anew: another line (a comment too), a height
// that disagrees with its count, a file that is not a 24-bit true-colour picture.
TEST_F(AviplayThumbs, ACacheThatDoesNotFitIsMadeAnew)
{
    enum kind { comment, height, grey, deep };
    for (kind k : {comment, height, grey, deep}) {
        SCOPED_TRACE(int(k));
        // A valid cache, showing clip 1's frame 2 + 3.
        std::filesystem::remove(tree.path() / "dat/aviplay/list.txt.thumbcache");
        std::filesystem::remove(tree.path() / "dat/aviplay/two.tga");
        tree.put("aviplay\\two.avi", halves_clip(4, 3));
        load(two_clips);
        const std::vector<uint8_t> valid = cache();
        ASSERT_EQ(valid.size(), 18u + 108 * 55);

        std::string list = two_clips;
        if (k == comment) {
            list += "# a note\n";
        } else if (k == height) {
            tree.put("aviplay\\list.txt.thumbcache", cache_like(82, 24, valid)); // three blocks for two
        } else if (k == grey) {
            std::vector<uint8_t> plane(36 * 55, 0);
            ASSERT_EQ(tga_save("dat\\aviplay\\list.txt.thumbcache", plane.data(), 36, 55, 1, 0), 0);
        } else {
            tree.put("aviplay\\list.txt.thumbcache", cache_like(55, 32, valid));
        }
        // The rebuild shows clip 1's new file.
        tree.put("aviplay\\two.avi", halves_clip(4, 1));
        std::filesystem::remove(tree.path() / "dat/aviplay/two.tga");
        const auto log = load(list);
        EXPECT_TRUE(logged(log, "aviplay: thumb cache saving"));
        EXPECT_FALSE(logged(log, "aviplay: thumb cache loading"));
        EXPECT_TRUE(thumb_is(aviplay_clips[1].thumb, frame_colour(3)));
        EXPECT_EQ(cache().size(), 18u + 108 * 55);
    }
}

// The same list text can name more clips than the cache holds (a wildcard folder gained a
// file): the cache is made anew rather than read past its last block.
TEST_F(AviplayThumbs, ACountThatDiffersFromTheClipsIsMadeAnew)
{
    tree.put("aviplay\\clips\\a.avi", halves_clip(4));
    load("_ _ clips\\*.avi\n");
    ASSERT_EQ(aviplay_clip_count, 1);
    tree.put("aviplay\\clips\\b.avi", halves_clip(4, 2));
    const auto log = load("_ _ clips\\*.avi\n");
    ASSERT_EQ(aviplay_clip_count, 2);
    EXPECT_TRUE(logged(log, "aviplay: thumb cache saving"));
    EXPECT_TRUE(thumb_is(aviplay_clips[0].thumb, frame_colour(2)));
    EXPECT_TRUE(thumb_is(aviplay_clips[1].thumb, frame_colour(4)));
    EXPECT_EQ(cache().size(), 18u + 108 * (27 * 2 + 1));
    // And with fewer clips than the cache holds.
    std::filesystem::remove(tree.path() / "dat/aviplay/clips/a.avi");
    EXPECT_TRUE(logged(load("_ _ clips\\*.avi\n"), "aviplay: thumb cache saving"));
    EXPECT_EQ(cache().size(), 18u + 108 * (27 + 1));
}

// A clip's own 36 x 27 file is kept whatever it shows; one of another size is replaced by
// the middle frame, in memory and in the file.
TEST_F(AviplayThumbs, TheClipsOwnThumbnailFiles)
{
    tree.put("aviplay\\one.tga", tga_file(36, 27, 24, 0x00102030));
    tree.put("aviplay\\two.tga", tga_file(40, 30, 24, 0x00102030));
    load(two_clips);
    EXPECT_TRUE(near_colour(top_of(aviplay_clips[0].thumb), 0x00102030));
    EXPECT_TRUE(thumb_is(aviplay_clips[1].thumb, frame_colour(5)));
    picture saved{};
    ASSERT_EQ(tga_load("dat\\aviplay\\two.tga", 0, &saved), 0);
    EXPECT_EQ(saved.width, 36);
    EXPECT_EQ(saved.height, 27);
    EXPECT_TRUE(near_colour(reinterpret_cast<const uint32_t *>(saved.pixels)[36 * 3 + 18], frame_colour(5), 2));
    std::free(saved.pixels);
}

// A clip that gives no frame has no thumbnail, a black block and no file of its own.
TEST_F(AviplayThumbs, AClipWithoutAFrameGetsABlackBlock)
{
    tree.put("aviplay\\bad.avi", "not an avi file");
    const auto log = load("1 q bad.avi\n1 w two.avi\n");
    EXPECT_TRUE(logged(log, "AVI dat\\aviplay\\bad.avi CORRUPTED ? can't create thumbnail.."));
    EXPECT_EQ(aviplay_clips[0].thumb.pixels, nullptr);
    EXPECT_TRUE(thumb_is(aviplay_clips[1].thumb, frame_colour(5)));
    EXPECT_TRUE(tree.get("aviplay\\bad.tga").empty());
    const std::vector<uint8_t> file = cache();
    ASSERT_EQ(file.size(), 18u + 108 * (27 * 2 + 1));
    const size_t block0_top = 18 + 108 * 53;
    for (size_t i = 0; i < 108; ++i)
        EXPECT_EQ(file[block0_top + i], 0) << i;
}

// An empty list loads (nothing) and writes no cache; without the GUI, or without a list
// path, nothing is read or written.
TEST_F(AviplayThumbs, EmptyListsNoGuiAndNoListPath)
{
    EXPECT_TRUE(logged(load(""), "aviplay: thumb cache loading"));
    EXPECT_TRUE(cache().empty());

    engine_settings.gui_shown = 0;
    const auto quiet = load(two_clips);
    EXPECT_FALSE(logged(quiet, "aviplay: thumb cache saving"));
    EXPECT_EQ(aviplay_clips[0].thumb.pixels, nullptr);
    EXPECT_TRUE(cache().empty());
    EXPECT_TRUE(tree.get("aviplay\\one.tga").empty());

    engine_settings.gui_shown = 1;
    config_add_line("aviplay_list=<none>");
    const auto none = load(two_clips);
    EXPECT_FALSE(logged(none, "aviplay: thumb cache saving"));
    EXPECT_FALSE(logged(none, "aviplay: thumb cache loading"));
    EXPECT_TRUE(cache().empty());
}

} // namespace
