/*
 * Draws short texts with a real system font through text_truetype_draw and checks the resulting
 * grey pictures, log messages and return codes. Each test runs on a fixture that writes the font
 * into a temporary folder and restarts the font layer, so no cached face carries over from the
 * test before. Drawn pictures stay with the fixture, which frees their pixels when the test ends.
 * Expected widths come from a separate FreeType instance, while heights and baselines follow from
 * the size, margins and line step. The later tests cover reused blocks, refused sizes, the face
 * cache, loading from a pack and drawing on several threads.
 */
#include "core/memory.h"
#include "gfx/picture.h"
#include "gfx/truetype.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const system_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Returns an empty vector when the file cannot be opened, because the stream iterator then reads
// nothing. SetUp relies on this to detect a missing font.
std::vector<uint8_t> font_bytes()
{
    std::ifstream in(system_font, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A fresh TrueType layer in a temporary current folder with the font as dat/fonts/sans.ttf.
class TrueType : public ::testing::Test {
protected:
    // The font must be on disk before a test draws, since it is looked up by name under dat. A
    // failed assertion here leaves SetUp early and googletest then skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        ASSERT_FALSE(font_bytes().empty()) << "needs " << system_font << " (fonts-dejavu-core)";
        temp_folder::write("dat/fonts/sans.ttf", font_bytes());
        font_truetype_release();
        font_truetype_init();
    }
    // Frees whatever block each picture holds at the end, so a test that puts a foreign pointer in
    // one, or loses the old block, must deal with that itself. The final init leaves the layer
    // usable even after a test that released it.
    void TearDown() override
    {
        for (picture &p : pictures)
            std::free(p.pixels);
        font_truetype_release();
        font_truetype_init();
    }
    // The reference stays valid while later pictures are added, because push_back on a deque does
    // not move existing elements. Tests depend on this when they hold several pictures at once; a
    // vector would leave them dangling.
    picture &new_picture()
    {
        pictures.push_back(picture{});
        return pictures.back();
    }
    // Renders narrow text with the test font into a new picture; the result in *result.
    picture &draw(const std::string &text, uint8_t size, float linescale = 1.0f, int32_t mx = 0, int32_t my = 0,
                  float xscale = 1.0f, int32_t *result = nullptr)
    {
        // The last argument 0 asks for a new block. Without a result pointer a failed draw is
        // reported as a test failure but the picture is still returned, so a test that expects a
        // refusal must pass one.
        picture &p = new_picture();
        int32_t r = text_truetype_draw(text.data(), 0, static_cast<int32_t>(text.size()), "fonts\\sans.ttf", size,
                                       xscale, linescale, &p, mx, my, 0);
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, 0) << text;
        return p;
    }
    std::deque<picture> pictures;
    // Built together with the fixture and therefore before SetUp, so the relative paths used there
    // already point into the temporary folder.
    temp_folder dir;
};

// Rows of the picture that hold some ink.
std::vector<int> ink_rows(const picture &p)
{
    // Each row is listed once, in rising order, because the inner loop stops at the first inked
    // pixel. back() is therefore the lowest inked row.
    std::vector<int> rows;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.pixels[y * p.width + x]) {
                rows.push_back(y);
                break;
            }
    return rows;
}

bool all_zero(const picture &p)
{
    for (int i = 0; i < p.width * p.height; ++i)
        if (p.pixels[i])
            return false;
    return true;
}

// The advance of a character at a size in 26.6 pixels, unhinted, as FreeType gives it.
long advance_26_6(uint32_t ch, int size)
{
    // Uses its own library and face, so the cache under test is not touched and the expected value
    // does not come from the code being tested.
    FT_Library lib;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, system_font, 0, &face), 0);
    // The size is in points at 96 dpi, so 30 gives an em of 30 x 96 / 72 = 40 pixels. The result
    // counts 64 units to a pixel.
    FT_Set_Char_Size(face, 0, size * 64, 96, 96);
    FT_Set_Charmap(face, face->charmaps[0]);
    FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), FT_LOAD_NO_HINTING);
    // Copied out before the face is closed, because the glyph slot belongs to the face.
    const long advance = face->glyph->advance.x;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return advance;
}

TEST_F(TrueType, PictureSizeFollowsLinesMarginsAndLineScale)
{
    struct row {
        std::string text;
        uint8_t size;
        float linescale;
        int32_t mx, my;
        int32_t rows; // R = h + 2 size + 2 my, h = 1 + L * breaks
    };
    // For "AB\nC" at size 20 the step L is 20 x 1.3 = 26, so h = 27 and R = 27 + 40 + 10 = 77. A
    // trailing line feed still counts as a break, while a carriage return adds no height.
    const row rows[] = {
        {"", 20, 1.3f, 3, 2, 1 + 40 + 4},
        {"AB\nC", 20, 1.3f, 0, 5, 27 + 40 + 10},
        {"AB\n", 20, 1.3f, 0, 0, 27 + 40},
        {"A\nB\nC", 12, 2.0f, 1, 1, 1 + 48 + 24 + 2},
        {"A\r", 16, 1.0f, 0, 0, 1 + 32},
    };
    for (const row &r : rows) {
        const picture &p = draw(r.text, r.size, r.linescale, r.mx, r.my);
        EXPECT_EQ(p.type, 1);
        EXPECT_EQ(p.height, r.rows) << r.text;
        EXPECT_EQ(p.width % 4, 0) << r.text;
    }
    const picture &empty = draw("", 20, 1.3f, 3, 2);
    EXPECT_EQ(empty.width, 8) << "((2 mx) rounded down to a multiple of 4) + 4";
    EXPECT_TRUE(all_zero(empty));
}

TEST_F(TrueType, LinesSitOnBaselinesLinescaleApart)
{
    // Flat-bottomed letters end on the row above their baseline: row size + 2 my + j L.
    const int size = 20, my = 3;
    const picture &p = draw("HE\nH", size, 1.3f, 2, my);
    // The same first line alone, as the reference. With size 20 and my 3 the baseline is row 26,
    // so its last ink is on row 25, and the second line's on row 51. Only the first ten columns
    // are compared below, since the second line has no E.
    const picture &one = draw("HE", size, 1.3f, 2, my);
    const std::vector<int> rows = ink_rows(p);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), size + 2 * my + 26 - 1);
    const std::vector<int> first = ink_rows(one);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), size + 2 * my - 1);
    // The second line's H is the first line's H moved down 26 rows, starting at column mx.
    for (int y : first)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(p.pixels[(y + 26) * p.width + x], one.pixels[y * one.width + x]) << x << "," << y;
    EXPECT_EQ(p.pixels[(first.back() + 26) * p.width + 0], 0) << "column 0 is the margin";
}

TEST_F(TrueType, CarriageReturnsAreSkippedInNarrowText)
{
    const picture &a = draw("A\r\nB", 18, 1.5f, 1, 1);
    const picture &b = draw("A\nB", 18, 1.5f, 1, 1);
    // Equal sizes are asserted first so that the byte count of the comparison is right for both
    // blocks.
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    EXPECT_EQ(std::memcmp(a.pixels, b.pixels, static_cast<size_t>(a.width) * a.height), 0);
}

TEST_F(TrueType, WideTextTakesTwoBytesACharacter)
{
    // The low byte comes first. Read as narrow text, the 10 would break the line and add 26 rows
    // to the height.
    const uint8_t linefeed_like[] = {10, 1}; // U+010A: an ordinary glyph
    picture &p = new_picture();
    ASSERT_EQ(text_truetype_draw(linefeed_like, 1, 2, "fonts\\sans.ttf", 20, 1.0f, 1.3f, &p, 0, 0, 0), 0);
    EXPECT_EQ(p.height, 1 + 40) << "no line break";
    EXPECT_FALSE(all_zero(p));

    // The length passed is in bytes, 8 for four characters. The closing carriage return is skipped
    // here too, so the picture must match the narrow "A\nB".
    const uint8_t two_lines[] = {'A', 0, 10, 0, 'B', 0, 13, 0};
    picture &q = new_picture();
    ASSERT_EQ(text_truetype_draw(two_lines, 1, 8, "fonts\\sans.ttf", 20, 1.0f, 1.3f, &q, 0, 0, 0), 0);
    const picture &narrow = draw("A\nB", 20, 1.3f);
    ASSERT_EQ(q.width, narrow.width);
    ASSERT_EQ(q.height, narrow.height);
    EXPECT_EQ(std::memcmp(q.pixels, narrow.pixels, static_cast<size_t>(q.width) * q.height), 0);

    // Length -1 stops at the first zero byte: the high byte of 'A'.
    picture &z = new_picture();
    // That leaves one byte, which is half a character, so nothing is drawn and the width is 0 + 4.
    ASSERT_EQ(text_truetype_draw(two_lines, 1, -1, "fonts\\sans.ttf", 20, 1.0f, 1.3f, &z, 0, 0, 0), 0);
    EXPECT_EQ(z.width, 4);
    EXPECT_TRUE(all_zero(z));

    // An odd byte count leaves the last half character out.
    picture &odd = new_picture();
    ASSERT_EQ(text_truetype_draw(two_lines, 1, 3, "fonts\\sans.ttf", 20, 1.0f, 1.3f, &odd, 0, 0, 0), 0);
    const picture &a = draw("A", 20, 1.3f);
    EXPECT_EQ(odd.width, a.width);
}

TEST_F(TrueType, WidthRoundsDownToFourThenAddsFour)
{
    const long advance = advance_26_6('H', 30);
    ASSERT_GT(advance, 0);
    // Integer division does the rounding: 79 becomes 76 + 4 = 80, while 80 is already a multiple
    // of four and still grows to 84.
    for (auto [line, cols] : {std::pair{79, 80}, {80, 84}, {81, 84}, {3, 4}, {4, 8}}) {
        const float xscale = static_cast<float>(line * 64) / static_cast<float>(advance);
        // Checks that float rounding did not spoil the chosen scale. For 79 pixels the target is
        // 5056 units; a product truncated to 5055 still rounds up to 79, but 5057 would give 80.
        ASSERT_EQ((static_cast<int32_t>(static_cast<float>(advance) * xscale) + 63) / 64, line);
        const picture &p = draw("H", 30, 1.0f, 0, 0, xscale);
        EXPECT_EQ(p.width, cols) << "line of " << line;
    }
    // Two characters add their rounded advances; mx counts twice.
    const float xscale = static_cast<float>(40 * 64 - 30) / static_cast<float>(advance); // each rounds up to 40
    // Each H advances 2530 units, which rounds up to 40 pixels, so the line is 40 + 40 + 2 = 82
    // and the width 80 + 4.
    const picture &two = draw("HH", 30, 1.0f, 1, 0, xscale);
    EXPECT_EQ(two.width, 84);
}

TEST_F(TrueType, PicturesHoldOnlyTheFiveGreyLevels)
{
    const picture &p = draw("Quillevante &@ 0123 ygj", 27, 1.2f, 2, 2, 1.1f);
    std::set<uint8_t> seen(p.pixels, p.pixels + p.width * p.height);
    for (uint8_t v : seen)
        EXPECT_TRUE(v == 0 || v == 64 || v == 128 || v == 192 || v == 255) << int(v);
    EXPECT_TRUE(seen.count(255));
    // Four of the five levels cannot be reached without at least two of 64, 128 and 192.
    EXPECT_GE(seen.size(), 4u) << "anti-aliased edges use the middle levels";
}

TEST_F(TrueType, CoverageOutsideThePictureIsDropped)
{
    // Glyphs that reach past the picture (a negative line scale moves later lines above
    // it, negative margins move the text off its top and left edges) write only inside the
    // block. The block is reused inside a larger buffer so that a stray write shows in the
    // guard bytes.
    struct row {
        std::string text;
        uint8_t size;
        float linescale;
        int32_t mx, my;
    };
    // In the first row L is -40, so R = -39 + 80 + 18 = 59 with the first baseline at row 58:
    // descenders run off the bottom while the second line sits 40 rows higher.
    const row rows[] = {
        {"gjpq|\ny", 40, -1.0f, 0, 9},
        {"Ay|\nW", 30, 1.0f, 0, -5},
        {"W\nW", 60, -0.5f, 3, 2},
        {"}{", 90, 1.0f, -20, 0},
    };
    for (const row &r : rows) {
        // Kept out of the fixture's pictures because its pixels will point into a vector, which
        // TearDown must not free.
        picture probe{};
        int32_t result = 0;
        const picture &fresh = draw(r.text, r.size, r.linescale, r.mx, r.my, 1.0f, &result);
        ASSERT_EQ(result, 0) << r.text;
        const size_t block = static_cast<size_t>(fresh.width) * fresh.height;
        // The guard value 0xEE is 238, which is none of the five grey levels, so a stray pixel
        // written there is bound to show.
        std::vector<uint8_t> buffer(block + 2 * 4096, 0xEE);
        probe.type = 1;
        probe.width = fresh.width;
        probe.height = fresh.height;
        probe.pixels = buffer.data() + 4096;
        // Reuse does not clear the block, so it has to start at zero to match the fresh picture.
        std::memset(probe.pixels, 0, block);
        ASSERT_EQ(text_truetype_draw(r.text.data(), 0, static_cast<int32_t>(r.text.size()), "fonts\\sans.ttf", r.size,
                                     1.0f, r.linescale, &probe, r.mx, r.my, 1),
                  0);
        for (size_t i = 0; i < 4096; ++i) {
            ASSERT_EQ(buffer[i], 0xEE) << r.text << ": byte " << i << " before the block";
            ASSERT_EQ(buffer[4096 + block + i], 0xEE) << r.text << ": byte " << i << " after the block";
        }
        EXPECT_EQ(std::memcmp(probe.pixels, fresh.pixels, block), 0) << r.text;
    }
}

TEST_F(TrueType, ReuseDrawsOverTheHeldBlockWithoutClearing)
{
    const picture &fresh = draw("Hi", 24, 1.0f, 2, 2);
    const size_t block = static_cast<size_t>(fresh.width) * fresh.height;
    picture &p = new_picture();
    ASSERT_EQ(img_alloc_grey(&p, fresh.width, fresh.height), 1);
    std::memset(p.pixels, 7, block);
    uint8_t *held = p.pixels;
    ASSERT_EQ(text_truetype_draw("Hi", 0, 2, "fonts\\sans.ttf", 24, 1.0f, 1.0f, &p, 2, 2, 1), 0);
    EXPECT_EQ(p.pixels, held);
    // The larger value wins at each pixel: a 7 stays where the text has no ink, and the lowest ink
    // level, 64, replaces it.
    for (size_t i = 0; i < block; ++i)
        ASSERT_EQ(p.pixels[i], fresh.pixels[i] ? std::max<uint8_t>(fresh.pixels[i], 7) : 7) << i;

    // A block that cannot hold the text is refused and left as it was.
    log_capture log;
    picture &small = new_picture();
    ASSERT_EQ(img_alloc_grey(&small, 4, 4), 1);
    std::memset(small.pixels, 9, 16);
    EXPECT_EQ(text_truetype_draw("Hi", 0, 2, "fonts\\sans.ttf", 24, 1.0f, 1.0f, &small, 2, 2, 1), 1);
    EXPECT_EQ(small.width, 4);
    EXPECT_EQ(small.height, 4);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(small.pixels[i], 9);
    // The message gives the size the text needs, not the 4 x 4 that was held.
    EXPECT_TRUE(log.has("!! freetype: no memory for allocing image (" + std::to_string(fresh.width) + " x " +
                        std::to_string(fresh.height) + ")"));
}

TEST_F(TrueType, NewBlocksAreCountedAndTheOldOneIsKept)
{
    const int64_t before = mem_usage.load();
    picture &p = draw("x", 10, 1.0f);
    EXPECT_EQ(mem_usage.load() - before, static_cast<int64_t>(p.width) * p.height);
    uint8_t *first = p.pixels;
    picture &q = new_picture();
    // Both pictures now point to one block. Drawing into q must replace its pointer without
    // freeing the block, or TearDown would free p's pixels a second time.
    q = p;
    ASSERT_EQ(text_truetype_draw("y", 0, 1, "fonts\\sans.ttf", 10, 1.0f, 1.0f, &q, 0, 0, 0), 0);
    EXPECT_NE(q.pixels, first) << "a new block; the caller still owns the old one";
}

TEST_F(TrueType, ABlockThatCannotBeHadLeavesNoPixels)
{
    // Margins so wide that R x C passes 2^31 bytes: no block is allocated.
    log_capture log;
    picture &p = draw("x", 10, 1.0f);
    // The failed draw sets the picture's pixels to null without freeing them, so the test keeps
    // the pointer and frees it at the end.
    uint8_t *held = p.pixels;
    const picture before = p;
    // Twice the margin is 800000000 columns, and 1 + 2 x 10 = 21 rows make nearly 17 billion
    // bytes.
    EXPECT_EQ(text_truetype_draw("x", 0, 1, "fonts\\sans.ttf", 10, 1.0f, 1.0f, &p, 400000000, 0, 0), 1);
    const long g = (advance_26_6('x', 10) + 63) / 64;
    const long cols = (g + 800000000) / 4 * 4 + 4;
    EXPECT_TRUE(log.has("!! freetype: no memory for allocing image (" + std::to_string(cols) + " x 21)"));
    EXPECT_EQ(p.pixels, nullptr);
    EXPECT_EQ(p.width, before.width);
    EXPECT_EQ(p.height, before.height);
    EXPECT_EQ(p.type, 1);
    std::free(held);
}

// A line factor whose step would pass a billion pixels (or is no number) counts as 0, as an
// advance factor does: every line then sits on the first baseline.
TEST_F(TrueType, AnAbsurdLineFactorGivesNoLineStep)
{
    const picture &one_line = draw("b", 40);
    for (float linescale : {1e10f, -1e10f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(linescale);
        // Three letters on one baseline give the same pixels as one, because overlapping ink keeps
        // the larger value instead of adding up.
        const picture &p = draw("b\nb\nb", 40, linescale);
        EXPECT_EQ(p.height, 1 + 2 * 40); // h = 1 + 0 x 2 line breaks
        ASSERT_EQ(p.width, one_line.width);
        EXPECT_EQ(std::memcmp(p.pixels, one_line.pixels, static_cast<size_t>(p.width) * p.height), 0);
    }
}

// Margins of a billion pixels on lines half a billion apart: C x R passes 64 bits. The text
// is refused with the sizes it would have had.
TEST_F(TrueType, APictureBeyondSixtyFourBitsIsRefused)
{
    log_capture log;
    int32_t result = 0;
    // The step is 255 x 2097152 = 534773760 pixels, still under a billion, so it is not reset to
    // 0. A thousand breaks give 534773760511 rows, times about two billion columns.
    picture &p = draw("x" + std::string(1000, '\n'), 255, 2097152.0f, 1000000000, 0, 1.0f, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(p.pixels, nullptr);
    const long long g = (advance_26_6('x', 255) + 63) / 64;
    const long long cols = (g + 2000000000LL) / 4 * 4 + 4;
    const long long rows = 1 + 1000LL * 255 * 2097152 + 2 * 255; // L = 255 x 2^21, exact in a float
    EXPECT_TRUE(log.has("!! freetype: no memory for allocing image (" + std::to_string(cols) + " x " +
                        std::to_string(rows) + ")"))
        << (log.lines().empty() ? "" : log.lines().back());
}

TEST_F(TrueType, FacesAreCachedOnceAndAtMost32)
{
    log_capture log;
    draw("a", 12);
    std::filesystem::remove("dat/fonts/sans.ttf");
    draw("a", 12); // opened once: the file is no longer needed

    std::filesystem::create_directories("dat/many");
    // The links lead to one font file, yet each name takes its own place in the cache.
    for (int i = 0; i < 32; ++i)
        std::filesystem::create_symlink(system_font, "dat/many/f" + std::to_string(i) + ".ttf");
    picture p{};
    // These 31 names and sans.ttf, cached above, make 32. Each draw allocates a new block, so the
    // previous one is freed first.
    for (int i = 0; i < 31; ++i) {
        const std::string name = "many\\f" + std::to_string(i) + ".ttf";
        ASSERT_EQ(text_truetype_draw("a", 0, 1, name.c_str(), 12, 1.0f, 1.0f, &p, 0, 0, 0), 0) << name;
        std::free(p.pixels);
    }
    // 32 faces are cached now: a 33rd fails although its file exists.
    const picture untouched = p;
    EXPECT_EQ(text_truetype_draw("a", 0, 1, "many\\f31.ttf", 12, 1.0f, 1.0f, &p, 0, 0, 0), 1);
    EXPECT_TRUE(log.has("!! freetype: can't load many\\f31.ttf font !!"));
    EXPECT_EQ(p.pixels, untouched.pixels);
    EXPECT_EQ(text_truetype_draw("a", 0, 1, "many\\f0.ttf", 12, 1.0f, 1.0f, &p, 0, 0, 0), 0)
        << "a cached font keeps working";
    std::free(p.pixels);
    p.pixels = nullptr;
    // The first font still draws with its file gone, so filling the cache has not pushed it out.
    EXPECT_EQ(text_truetype_draw("a", 0, 1, "fonts\\sans.ttf", 12, 1.0f, 1.0f, &p, 0, 0, 0), 0);
    std::free(p.pixels);
}

TEST_F(TrueType, FailuresLeaveThePictureAlone)
{
    log_capture log;
    // Odd starting values make any write to the picture visible. A font that fails to load leaves
    // the fields as they were, unlike a failed allocation, which clears the pixels.
    picture p{};
    p.width = 3;
    p.height = 5;
    p.type = 2;
    EXPECT_EQ(text_truetype_draw("a", 0, 1, "fonts\\missing.ttf", 12, 1.0f, 1.0f, &p, 0, 0, 0), 1);
    EXPECT_TRUE(log.has("!! freetype: can't load fonts\\missing.ttf font !!"));
    temp_folder::write("dat/fonts/broken.ttf", bytes_of("not a font"));
    EXPECT_EQ(text_truetype_draw("a", 0, 1, "fonts\\broken.ttf", 12, 1.0f, 1.0f, &p, 0, 0, 0), 1);
    EXPECT_TRUE(log.has("!! freetype: can't load fonts\\broken.ttf font !!"));

    // Drawing must now fail with a message of its own, even though the font file is present.
    font_truetype_release();
    EXPECT_EQ(text_truetype_draw("a", 0, 1, "fonts\\sans.ttf", 12, 1.0f, 1.0f, &p, 0, 0, 0), 1);
    EXPECT_TRUE(log.has("!! freetype uninitialised !!"));
    EXPECT_EQ(p.pixels, nullptr);
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 5);
    EXPECT_EQ(p.type, 2);
}

TEST_F(TrueType, FontsLoadFromTheDataPack)
{
    const picture &disk = draw("Pack", 22, 1.0f, 1, 1);
    // The pack stores the name in lower case and the draw asks for it with capitals, so this also
    // checks that case does not matter. No packed.ttf is written to the folder.
    ASSERT_EQ(open_separate_pack({{"fonts\\packed.ttf", font_bytes()}, {"other.txt", bytes_of("x")}}), 0);
    picture &p = new_picture();
    const int32_t r = text_truetype_draw("Pack", 0, 4, "Fonts\\Packed.ttf", 22, 1.0f, 1.0f, &p, 1, 1, 0);
    // Closed before the assertions, because a failing one returns at once and would leave the pack
    // open for later tests.
    close_pack();
    ASSERT_EQ(r, 0);
    ASSERT_EQ(p.width, disk.width);
    ASSERT_EQ(p.height, disk.height);
    EXPECT_EQ(std::memcmp(p.pixels, disk.pixels, static_cast<size_t>(p.width) * p.height), 0);
}

TEST_F(TrueType, DecksMayRenderTextAtOnce)
{
    const std::string texts[4] = {"one", "two\nlines", "three 3", "quattro"};
    std::vector<uint8_t> want[4];
    // The reference pixels are drawn one after another at sizes 14, 17, 20 and 23. This also
    // caches the face, so the threads then share it.
    for (int t = 0; t < 4; ++t) {
        const picture &p = draw(texts[t], static_cast<uint8_t>(14 + 3 * t), 1.2f);
        want[t].assign(p.pixels, p.pixels + p.width * p.height);
    }
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while the threads run; the other captures
    // outlive the threads, which are joined below.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                picture p{};
                // The pixels are compared only if the draw succeeded, since the || stops at a
                // nonzero result. Each thread uses a picture of its own and only counts
                // mismatches, leaving the check to the main thread.
                if (text_truetype_draw(texts[t].data(), 0, static_cast<int32_t>(texts[t].size()), "fonts\\sans.ttf",
                                       static_cast<uint8_t>(14 + 3 * t), 1.0f, 1.2f, &p, 0, 0, 0) != 0 ||
                    std::vector<uint8_t>(p.pixels, p.pixels + p.width * p.height) != want[t])
                    ++mismatches;
                std::free(p.pixels);
            }
        });
    for (auto &th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
