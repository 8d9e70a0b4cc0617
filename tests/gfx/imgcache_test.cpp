/*
 * Checks the picture registry: its limit, its look-ups, its report of unused entries, its
 * thumbnails and the noise picture it can generate. Entries keep the order of registration and
 * hold the address of the caller's picture, so look-ups are compared by pointer. The registry is
 * global state, which is why the fixture empties it around each test. A successful find by name
 * also marks the entry as used, which the unused report depends on.
 */
#include "core/memory.h"
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test starts and ends with an empty registry.
class ImgCache : public ::testing::Test {
protected:
    void SetUp() override { imgcache_reset(); }
    // Runs after the test body, when the local pictures are already gone while the registry still
    // holds their addresses.
    void TearDown() override { imgcache_reset(); }
};

TEST_F(ImgCache, HoldsAtMost512Entries)
{
    std::vector<picture> pics(513);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(imgcache_register(&pics[i], ("p" + std::to_string(i)).c_str(), "t"), 1) << i;
    EXPECT_EQ(imgcache_count(), 512);
    // A full registry refuses the picture with 0 and leaves the earlier entries in place.
    EXPECT_EQ(imgcache_register(&pics[512], "p512", "t"), 0);
    EXPECT_EQ(imgcache_count(), 512);
    EXPECT_EQ(imgcache_find("p512"), nullptr);
    EXPECT_EQ(imgcache_get(511), &pics[511]);
}

TEST_F(ImgCache, LookUpsByPositionCategoryAndName)
{
    picture a{}, b{}, c{}, stranger{};
    ASSERT_EQ(imgcache_register(&a, "pics\\a.tga", "picblur"), 1);
    ASSERT_EQ(imgcache_register(&b, "pics\\b.tga", "noise"), 1);
    ASSERT_EQ(imgcache_register(&c, "pics\\a.tga", "picblur"), 1); // same name again

    EXPECT_EQ(imgcache_count_except("picblur"), 1);
    // The index counts only entries outside the given category, so b is number 0 here although it
    // was registered second.
    EXPECT_EQ(imgcache_get_nth_except(0, "picblur"), &b);
    EXPECT_EQ(imgcache_get_nth_except(1, "picblur"), nullptr);
    EXPECT_EQ(imgcache_count_except("other"), 3);
    EXPECT_EQ(imgcache_get_nth_except(2, "other"), &c);

    EXPECT_EQ(imgcache_get(0), &a);
    EXPECT_EQ(imgcache_get(1000), &c); // clamped to the last entry
    EXPECT_EQ(imgcache_get(-4), &a);

    // Registering a name twice makes two entries; the search takes the earlier one and compares
    // case exactly.
    EXPECT_EQ(imgcache_find("pics\\a.tga"), &a); // the first of two
    EXPECT_EQ(imgcache_find("PICS\\A.TGA"), nullptr);

    EXPECT_STREQ(imgcache_name_of(&b), "pics\\b.tga");
    EXPECT_STREQ(imgcache_name_of(&stranger), "unknown");
    picture copy = b; // a copy is another record
    EXPECT_STREQ(imgcache_name_of(&copy), "unknown");
}

// Neither registering an entry nor missing it by case counts as use, so only b is left out of the
// report, which lists the rest in registration order.
TEST_F(ImgCache, ReportsEntriesNeverFound)
{
    picture a{}, b{}, c{};
    imgcache_register(&a, "a", "x");
    imgcache_register(&b, "b", "x");
    imgcache_register(&c, "c", "x");
    ASSERT_EQ(imgcache_find("b"), &b);
    EXPECT_EQ(imgcache_find("B"), nullptr); // a miss marks nothing
    log_capture cap;
    imgcache_report_unused();
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"img cache: a is unused", "img cache: c is unused"}));
}

TEST_F(ImgCache, ThumbnailsKeepThePictureKind)
{
    picture colour{}, grey{};
    // The thumbnail is 32 x 24, so each of its pixels covers a 20 x 20 block here and a 2 x 2
    // block of the grey picture. Uniform sources make the expected average exact.
    ASSERT_EQ(img_alloc_rgba(&colour, 640, 480), 1);
    auto *px = reinterpret_cast<uint32_t *>(colour.pixels);
    for (int i = 0; i < 640 * 480; ++i)
        px[i] = 0xFF204060u;
    ASSERT_EQ(img_alloc_grey(&grey, 64, 48), 1);
    for (int i = 0; i < 64 * 48; ++i)
        grey.pixels[i] = 99;

    ASSERT_EQ(imgcache_register(&colour, "colour", "t"), 1);
    ASSERT_EQ(imgcache_register(&grey, "grey", "t"), 1);
    const picture *tc = imgcache_thumb(0);
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->type, 2);
    EXPECT_EQ(tc->width, 32);
    EXPECT_EQ(tc->height, 24);
    const auto *tpx = reinterpret_cast<const uint32_t *>(tc->pixels);
    for (int i = 0; i < 32 * 24; ++i)
        ASSERT_EQ(tpx[i], 0x00204060u) << i; // B, G, R averaged, A left 0

    const picture *tg = imgcache_thumb(1);
    ASSERT_NE(tg, nullptr);
    EXPECT_EQ(tg->type, 1);
    EXPECT_EQ(tg->width, 32);
    EXPECT_EQ(tg->height, 24);
    for (int i = 0; i < 32 * 24; ++i)
        ASSERT_EQ(tg->pixels[i], 99) << i;

    // Unlike imgcache_get, which clamps its index, a thumbnail index past the last entry gives
    // null.
    EXPECT_EQ(imgcache_thumb(2), nullptr);

    // The thumbnail is made once: later changes of the picture do not reach it.
    px[0] = 0;
    EXPECT_EQ(tpx[0], 0x00204060u);

    // A record without pixels still registers, with a black thumbnail.
    picture empty{};
    // The size is set but pixels stays null, so registration has to cope with a picture that has
    // nothing to average.
    empty.type = 2;
    empty.width = 100;
    empty.height = 100;
    ASSERT_EQ(imgcache_register(&empty, "empty", "t"), 1);
    EXPECT_EQ(reinterpret_cast<const uint32_t *>(imgcache_thumb(2)->pixels)[0], 0u);

    picture_free(&colour);
    picture_free(&grey);
}

TEST_F(ImgCache, NoisePictureOnlyWhenEmpty)
{
    render_size_scope size(64, 40);
    imgcache_noise_create();
    ASSERT_EQ(imgcache_count(), 1);
    picture *noise = imgcache_get(0);
    EXPECT_STREQ(imgcache_name_of(noise), "<generated>");
    // A count of 0 shows that the generated picture is filed under the category "<engine>".
    EXPECT_EQ(imgcache_count_except("<engine>"), 0);
    EXPECT_EQ(noise->type, 2);
    EXPECT_EQ(noise->width, 64);
    EXPECT_EQ(noise->height, 40);
    const auto *px = reinterpret_cast<const uint32_t *>(noise->pixels);
    uint32_t all = 0;
    for (int i = 0; i < 64 * 40; ++i) {
        // Each pixel holds one 15-bit value: the low 8 bits are blue and the other 7 are green.
        ASSERT_LT(px[i], 32768u) << i; // red 0, alpha 0, green below 128
        // The OR gathers the bits set in any pixel, so a bit that stayed 0 throughout the picture
        // would make the total differ from 0x7FFF.
        all |= px[i];
    }
    EXPECT_EQ(all, 0x7FFFu); // every bit of the 15-bit draws shows up somewhere

    imgcache_noise_create(); // not empty now: nothing more
    EXPECT_EQ(imgcache_count(), 1);
}

TEST_F(ImgCache, NoNoiseWhenModulesRegisteredPictures)
{
    picture a{};
    imgcache_register(&a, "a", "picblur");
    // One registered picture of any category is enough to stop the noise picture, since the
    // condition is an empty registry.
    imgcache_noise_create();
    EXPECT_EQ(imgcache_count(), 1);
    EXPECT_EQ(imgcache_get(0), &a);
}

} // namespace
