// The source kit: the sine, state-line tables, input helpers, frames and picture lists.
#include "core/frames.h"
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "sources/kit/kit.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(SourceSine, FollowsTheRemainderOfItsPeriod)
{
    // Expected values from Python's math.sin with the remainder taken by hand.
    struct {
        // The numerator must stay 64-bit: 2^40 + 250 leaves 26 over 1000, while its low 32 bits
        // alone would leave 250 and give 1.0.
        int64_t p;
        // A negative period keeps the sign of the remainder but turns the quotient: 250 over -1000
        // is -0.25 of a turn, hence -1.0.
        int32_t period;
        double value;
    } cases[] = {
        {0, 1000, 0.0},
        {250, 1000, 1.0},
        {1250, 1000, 1.0},
        {750, 1000, -1.0},
        {-250, 1000, -1.0},         // the remainder keeps the sign of p
        {-1234, 5000, -0.99979787730531},
        {1234, 5000, 0.99979787730531},
        {250, -1000, -1.0},
        {(int64_t{1} << 40) + 250, 1000, 0.1626371651646227}, // remainder 26
        // 2 pi as 6.283185306: half a period is not quite 0.
        {500, 1000, 5.897932257097086e-10},
        // The remainder goes through single precision: 16777217 becomes 16777216.
        {16777217, 20000000, -0.8481416077016214},
        // Periods that leave nothing to divide by: 0 from a state line, 1 and -1.
        {777, 0, 0.0},
        {777, 1, 0.0},
        {777, -1, 0.0},
    };
    // The tolerance is tight enough to tell the short 2 pi from an exact one: at half a period
    // they differ by about 5.9e-10.
    for (const auto &c : cases)
        EXPECT_NEAR(source_sine(c.p, c.period), c.value, 1e-15) << c.p << " " << c.period;
}

TEST(SourceTrunc, TowardZeroAndHeldToTheRange)
{
    // Converting an out-of-range double or a NaN to an integer is undefined in C++, so the limits
    // and the NaN case have to be settled before the cast. The fraction is dropped, not rounded:
    // 143.999 gives 143. The minimum is spelled -2147483647 - 1 because 2147483648 alone does not
    // fit an int.
    struct {
        double v;
        int32_t whole;
    } cases[] = {
        {2.9, 2}, {-2.9, -2}, {-0.5, 0}, {0.0, 0}, {143.999, 143},
        {2147483647.5, 2147483647}, {3e9, 2147483647}, {-2147483648.9, -2147483647 - 1}, {-1e300, -2147483647 - 1},
        {std::nan(""), 0}, {HUGE_VAL, 2147483647},
    };
    for (const auto &c : cases)
        EXPECT_EQ(source_trunc(c.v), c.whole) << c.v;
}

// The two bytes sit side by side between two 32-bit fields, so a store wider than one byte into
// flag would also change dir.
struct lines_record {
    int32_t level;
    uint8_t flag;
    uint8_t dir;
    int32_t raw;
};

// Each row gives the key, the field's offset and kind, the lowest and highest value accepted on
// reading, and a last column that is 1 for an alias. The row order is the order of the written
// lines, so moving a row changes the output. The full int32 range on raw means that no clamp
// applies.
constexpr source_key lines_keys[] = {
    {"level", offsetof(lines_record, level), source_key_kind::i32, 1, 32, 0},
    {"flag", offsetof(lines_record, flag), source_key_kind::u8, 0, 1, 0},
    {"dir", offsetof(lines_record, dir), source_key_kind::u8_low, 0, 20000, 0},
    {"raw", offsetof(lines_record, raw), source_key_kind::i32, INT32_MIN, INT32_MAX, 0},
    {"lvl", offsetof(lines_record, level), source_key_kind::i32, 1, 32, 1},
};

// The writer callback receives nothing but the line, so the lines have to land in a variable
// outside the test. A test clears it before it writes.
std::vector<std::string> written_lines;
void keep_line(const char *line)
{
    written_lines.emplace_back(line);
}

TEST(SourceLines, WriteEveryKeyButTheAliasesInTableOrder)
{
    // Level -7 and flag 200 lie outside their key ranges and are still written as they are: the
    // ranges apply to reading only.
    const lines_record r{-7, 200, 3, -123456};
    module_msg msg{};
    msg.line_writer = keep_line;
    written_lines.clear();
    source_lines_write(&msg, &r, lines_keys);
    EXPECT_EQ(written_lines, (std::vector<std::string>{"level,-7", "flag,200", "dir,3", "raw,-123456"}));

    msg.line_writer = nullptr; // no writer: nothing happens
    source_lines_write(&msg, &r, lines_keys);
    EXPECT_EQ(written_lines.size(), 4u);
}

TEST(SourceLines, ReadClampsConvertsAndIgnores)
{
    struct {
        const char *line;
        // Tells whether the key was found, not whether the value was usable: "level,abc" still
        // counts as known and stores 1.
        bool known;
        int32_t level;
        uint8_t flag, dir;
        int32_t raw;
    } cases[] = {
        {"level,12", true, 12, 9, 9, 9},
        {"level,300", true, 32, 9, 9, 9},
        {"level,-5", true, 1, 9, 9, 9},
        {"level,abc", true, 1, 9, 9, 9},     // no number reads 0, clamped to 1
        {"level", true, 1, 9, 9, 9},         // no comma: an empty value
        {"  LEVEL , 20 ", true, 20, 9, 9, 9}, // trimmed and lowercased
        {"level,7,99", true, 7, 9, 9, 9},    // the second field only
        {"lvl,5", true, 5, 9, 9, 9},         // an alias is read
        {"flag,7", true, 9, 1, 9, 9},
        {"flag,-1", true, 9, 0, 9, 9},
        {"dir,2", true, 9, 9, 2, 9},
        {"dir,256", true, 9, 9, 0, 9},       // the low byte of 256
        {"dir,25000", true, 9, 9, 0x20, 9},  // clamped to 20000 = 0x4E20 first
        {"raw,-99999", true, 9, 9, 9, -99999},
        {"raw,x", true, 9, 9, 9, 0},
        {"levels,3", false, 9, 9, 9, 9},
        {"", false, 9, 9, 9, 9},
    };
    for (const auto &c : cases) {
        // Every field starts at 9, so a field that the line does not name must still be 9
        // afterwards. For flag, 9 is above its maximum of 1, so any store through the table shows.
        lines_record r{9, 9, 9, 9};
        EXPECT_EQ(source_line_read(c.line, &r, lines_keys), c.known) << c.line;
        EXPECT_EQ(r.level, c.level) << c.line;
        EXPECT_EQ(r.flag, c.flag) << c.line;
        EXPECT_EQ(r.dir, c.dir) << c.line;
        EXPECT_EQ(r.raw, c.raw) << c.line;
    }
    // A null line counts as an unknown key and leaves the record alone.
    lines_record r{9, 9, 9, 9};
    EXPECT_FALSE(source_line_read(nullptr, &r, lines_keys));
    EXPECT_EQ(r.level, 9);
}

TEST(SourceLines, SplitCutsLongFieldsToItsBuffers)
{
    // Both parts are too long. The comma is still found after 100 characters, so the cut-off rest
    // of the key does not spill into the value. Each cut part must stay zero-terminated, since the
    // comparisons read up to the terminator.
    const std::string line = std::string(100, 'k') + "," + std::string(2000, 'v');
    const source_line parts = source_line_split(line.c_str());
    EXPECT_EQ(std::string(parts.key), std::string(63, 'k'));
    EXPECT_EQ(std::string(parts.value), std::string(1023, 'v'));
}

TEST(SourceInput, PlainKeysAndKnobSteps)
{
    input_block in{};
    in.kind = 2;
    in.input_key = 'Q';
    EXPECT_EQ(source_plain_key(in), 'Q');
    in.input_ctrl = 1;
    EXPECT_EQ(source_plain_key(in), 0);
    // Ctrl is cleared again before the kind changes, so each of the two conditions is seen to
    // block the key by itself.
    in.input_ctrl = 0;
    in.kind = 1;
    EXPECT_EQ(source_plain_key(in), 0);

    in = {};
    // Steps and flags are indexed by row * 8 + knob, so row 2, knob 5 is entry 21.
    in.relative_delta[2 * 8 + 5] = -7;
    in.relative_changed[2 * 8 + 5] = 1;
    in.relative_delta[3 * 8 + 1] = 9; // a step without its flag does not count
    EXPECT_EQ(source_knob_step(in, 2, 5), -7);
    EXPECT_EQ(source_knob_step(in, 3, 1), 0);
    EXPECT_EQ(source_knob_step(in, 1, 5), 0);
    EXPECT_EQ(source_knob_step(in, 4, 5), 0); // rows above 3 have no bank
    // The knob needs its own range check: unchecked, row 2 with knob 8 would be entry 24, which is
    // row 3's knob 0, and knob -1 would be entry 15 in row 1.
    EXPECT_EQ(source_knob_step(in, 2, 8), 0);
    EXPECT_EQ(source_knob_step(in, 2, -1), 0);
}

TEST(SourceFrames, TheHeldFrameAndTheRowsWorkFrames)
{
    source_env env(8, 4);
    uint32_t pixels[4];
    uint32_t *held = pixels;
    module_msg msg{};
    EXPECT_EQ(source_frame(&msg), nullptr);
    // The message holds the address of a frame pointer, so reaching the pixels takes two steps.
    // With no address set, the first call above returned null instead of following it.
    msg.frame = &held;
    EXPECT_EQ(source_frame(&msg), pixels);
    for (uint32_t row = 0; row < 6; ++row)
        EXPECT_EQ(source_work_frame(row), channel_work_frames[row]);
    EXPECT_EQ(source_work_frame(6), nullptr);
    EXPECT_EQ(source_work_frame(255), nullptr);
}

TEST(SourceEngine, TheClockAndSpectrumBeforeAndAfterTheEngineRegisters)
{
    // The links are global, so they are saved here and put back at the end for the tests that
    // follow.
    const source_engine_links saved = source_links;
    source_links = {};
    EXPECT_EQ(source_now_ms(), 0);
    // Without an engine the spectrum is 1024 readable zeros rather than null, so a caller can
    // index it without a check.
    const float *silent = source_spectrum();
    for (int k = 0; k < 1024; ++k)
        ASSERT_EQ(silent[k], 0.0f);
    // Static, because the lambda below captures nothing and could not reach a local array.
    static float bands[1024] = {0.5f};
    source_links = {[] { return 4321; }, [] { return bands; }, nullptr};
    EXPECT_EQ(source_now_ms(), 4321);
    // Compares addresses: the engine's own array is passed through, not a copy.
    EXPECT_EQ(source_spectrum(), bands);
    source_links = saved;
}

// Pictures registered under owners, for the collector.
class SourcePictures : public ::testing::Test {
protected:
    // Sized once and never grown, because the registry and the lists hold pointers to its
    // elements. An index passed to make must be below 8.
    std::vector<picture> pics = std::vector<picture>(8);
    void SetUp() override { imgcache_reset(); }
    void TearDown() override
    {
        // The registry is reset before the pixels are freed, so that it is not left with pointers
        // to freed pictures.
        imgcache_reset();
        for (picture &p : pics)
            if (p.pixels)
                picture_free(&p);
    }
    // Type 2 makes a 32-bit picture, any other type a grey one. A null owner leaves the picture
    // unregistered, so collecting cannot find it.
    picture *make(int k, int type, int32_t w, int32_t h, const char *owner)
    {
        if (type == 2)
            img_alloc_rgba(&pics[k], w, h);
        else
            img_alloc_grey(&pics[k], w, h);
        if (owner)
            imgcache_register(&pics[k], ("pic" + std::to_string(k)).c_str(), owner);
        return &pics[k];
    }
};

TEST_F(SourcePictures, CollectsTheOtherOwners32BitPicturesUpToTheListsEnd)
{
    picture *a = make(0, 2, 8, 8, "browser");
    make(1, 2, 8, 8, "noise"); // the module's own
    make(2, 1, 8, 8, "browser"); // 8-bit
    picture *d = make(3, 2, 16, 4, "picblur");
    picture *e = make(4, 2, 8, 8, "picblur");

    std::array<picture *, 8> list{};
    EXPECT_EQ(source_pictures_collect(list, 0, "noise"), 3);
    EXPECT_EQ(list[0], a);
    EXPECT_EQ(list[1], d);
    EXPECT_EQ(list[2], e);

    // Appended after what the list holds, and never past its end.
    std::array<picture *, 4> small{};
    // The result is the new count, not the number added: 1 held plus 3 found gives 4. Picture a is
    // then in the list twice, as duplicates are not dropped.
    small[0] = a;
    EXPECT_EQ(source_pictures_collect(small, 1, "noise"), 4);
    EXPECT_EQ(small[3], e);

    // The module's own test: 8 x 8 only.
    std::array<picture *, 8> sized{};
    // Picture d is 16 x 4, the same 64 pixels as 8 x 8, so only a check of both sides rejects it.
    // The owner rule still applies: the module's own 8 x 8 picture stays out.
    const source_picture_test eight = [](const picture &p) { return p.width == 8 && p.height == 8; };
    EXPECT_EQ(source_pictures_collect(sized, 0, "noise", eight), 2);
    EXPECT_EQ(sized[1], e);
}

TEST_F(SourcePictures, AppendsAnnouncedPicturesThatFit)
{
    // Not registered: appending looks at the picture itself and needs no registry entry.
    picture *a = make(0, 2, 8, 8, nullptr);
    picture *grey = make(1, 1, 8, 8, nullptr);
    picture empty{};
    empty.type = 2;
    std::array<picture *, 2> list{};
    // A refusal shows as an unchanged count.
    EXPECT_EQ(source_picture_append(list, 0, grey), 0);
    EXPECT_EQ(source_picture_append(list, 0, &empty), 0); // no pixels
    EXPECT_EQ(source_picture_append(list, 0, nullptr), 0);
    EXPECT_EQ(source_picture_append(list, 0, a), 1);
    EXPECT_EQ(source_picture_append(list, 1, a), 2);
    EXPECT_EQ(source_picture_append(list, 2, a), 2); // full
    EXPECT_EQ(list[1], a);
}

} // namespace
