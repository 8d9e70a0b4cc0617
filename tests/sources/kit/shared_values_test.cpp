// The shared colours and mk-3d's dot layers: start values, layout and the dot layers' lines.
#include "core/modules.h"
#include "sources/kit/kit.h"
#include "sources/kit/shared_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class SharedValues : public ::testing::Test {
protected:
    // The colours and dot layers are globals that the tests overwrite. Resetting before and after
    // each test keeps the results independent of the order in which tests run.
    void SetUp() override { shared_values_reset(); }
    void TearDown() override { shared_values_reset(); }
};

// Filled through a callback that gets only the line, so it lives outside the test and has to be
// cleared before each use.
std::vector<std::string> written;
void collect(const char *line) { written.emplace_back(line); }

TEST_F(SharedValues, ColoursStartWhiteAndAreStoredBlueGreenRed)
{
    for (int n = 1; n <= 5; ++n) {
        // Colour numbers start at 1 and array indexes at 0: number 2 reads shared_colours[1].
        const shared_colour c = shared_colour_get(n);
        EXPECT_EQ(c.red, 255) << n;
        EXPECT_EQ(c.green, 255) << n;
        EXPECT_EQ(c.blue, 255) << n;
    }
    // The colors tool's layout: three words blue, green, red, one colour after the other.
    shared_colours[1].red = 0x11;
    shared_colours[1].green = 0x22;
    shared_colours[1].blue = 0x33;
    // Five colours of three words make 15. The copy relies on the struct having no padding, so the
    // second colour takes words 3 to 5. Words 2 and 6 belong to its neighbours and must stay 255.
    int32_t words[15];
    std::memcpy(words, shared_colours, sizeof words);
    EXPECT_EQ(words[3], 0x33);
    EXPECT_EQ(words[4], 0x22);
    EXPECT_EQ(words[5], 0x11);
    EXPECT_EQ(words[2], 255);
    EXPECT_EQ(words[6], 255);

    const shared_colour second = shared_colour_get(2);
    EXPECT_EQ(second.red, 0x11);
    EXPECT_EQ(second.green, 0x22);
    EXPECT_EQ(second.blue, 0x33);
}

TEST_F(SharedValues, ColourNumbersOutsideOneToFiveGiveWhite)
{
    // No stored colour is white now, so a white result can only come from the fallback. 0 and 6
    // are the nearest numbers outside the range.
    for (shared_colour &c : shared_colours)
        c = {1, 2, 3};
    for (int32_t n : {0, 6, -1, 1000}) {
        const shared_colour c = shared_colour_get(n);
        EXPECT_EQ(c.red, 255) << n;
        EXPECT_EQ(c.green, 255) << n;
        EXPECT_EQ(c.blue, 255) << n;
    }
}

TEST_F(SharedValues, DotLayersStartWithSizeEightAndPeriodsOf5000)
{
    for (const mk3d_dot_group &g : mk3d_dot_settings) {
        EXPECT_EQ(g.col, 0);
        EXPECT_EQ(g.size, 8);
        EXPECT_EQ(g.size_wrap, 0);
        EXPECT_EQ(g.sin, 5000);
        EXPECT_EQ(g.amp, 0);
        EXPECT_EQ(g.mul, 0);
        EXPECT_EQ(g.zsub, 0);
        EXPECT_EQ(g.size_sin, 5000);
        EXPECT_EQ(g.size_amp, 0);
        EXPECT_EQ(g.size_mul, 0);
    }
}

TEST_F(SharedValues, DotLayersAreWrittenInMk3dsOrder)
{
    // One changed field in each group, each a different field, so a wrong offset or a mixed-up
    // group would show in the lines. Group index 1 is written as dot2.
    mk3d_dot_settings[1].zsub = 77;
    mk3d_dot_settings[2].size_wrap = 1;
    mk3d_dot_settings[0].size_mul = -3;
    module_msg msg{};
    msg.line_writer = collect;
    written.clear();
    // One table serves the whole array: the base is the first group, and the offsets of the dot2
    // and dot3 keys reach into the later ones.
    source_lines_write(&msg, mk3d_dot_settings, mk3d_dot_keys);
    const std::vector<std::string> expected = {
        "dot1_col,0", "dot1_size,8", "dot1_size_wrap,0", "dot1_sin,5000", "dot1_amp,0",
        "dot1_mul,0", "dot1_zsub,0", "dot1_size_sin,5000", "dot1_size_amp,0", "dot1_size_mul,-3",
        "dot2_col,0", "dot2_size,8", "dot2_size_wrap,0", "dot2_sin,5000", "dot2_amp,0",
        "dot2_mul,0", "dot2_zsub,77", "dot2_size_sin,5000", "dot2_size_amp,0", "dot2_size_mul,0",
        "dot3_col,0", "dot3_size,8", "dot3_size_wrap,1", "dot3_sin,5000", "dot3_amp,0",
        "dot3_mul,0", "dot3_zsub,0", "dot3_size_sin,5000", "dot3_size_amp,0", "dot3_size_mul,0",
    };
    EXPECT_EQ(written, expected);
}

TEST_F(SharedValues, DotLinesSetTheNamedFieldClampedToTenThousand)
{
    struct {
        const char *line;
        int group;
        // A pointer to member lets one loop check any 32-bit field. The byte field size_wrap has
        // another type and gets its own table below.
        int32_t mk3d_dot_group::*field;
        int32_t value;
    } cases[] = {
        {"dot2_zsub,512", 1, &mk3d_dot_group::zsub, 512},
        {"dot1_col,31", 0, &mk3d_dot_group::col, 31},
        {"dot3_size_mul,-20000", 2, &mk3d_dot_group::size_mul, -10000},
        {"dot1_sin,20000", 0, &mk3d_dot_group::sin, 10000},
        {" DOT3_AMP , 39", 2, &mk3d_dot_group::amp, 39},
        {"dot2_size_sin,x", 1, &mk3d_dot_group::size_sin, 0},
    };
    for (const auto &c : cases) {
        // Reset for each line, so a value left by an earlier case cannot pass for this one's. It
        // also puts size_sin back to 5000, which shows that "x" really stores 0.
        shared_values_reset();
        EXPECT_TRUE(source_line_read(c.line, mk3d_dot_settings, mk3d_dot_keys)) << c.line;
        EXPECT_EQ(mk3d_dot_settings[c.group].*c.field, c.value) << c.line;
    }
    // The byte keeps the low 8 bits of the clamped value.
    struct {
        const char *line;
        // The clamp comes first and the cut to a byte second: 20000 becomes 10000 and then 0x10,
        // whereas cutting 20000 = 0x4E20 directly would give 0x20. A value of -1 is within the
        // clamp and wraps to 255.
        uint8_t value;
    } wraps[] = {{"dot3_size_wrap,1", 1}, {"dot3_size_wrap,257", 1}, {"dot3_size_wrap,-1", 255},
                 {"dot3_size_wrap,20000", 0x10}}; // 10000 = 0x2710
    for (const auto &c : wraps) {
        shared_values_reset();
        EXPECT_TRUE(source_line_read(c.line, mk3d_dot_settings, mk3d_dot_keys)) << c.line;
        EXPECT_EQ(mk3d_dot_settings[2].size_wrap, c.value) << c.line;
        // The same field one group earlier must not be touched.
        EXPECT_EQ(mk3d_dot_settings[1].size_wrap, 0) << c.line;
    }
    // Keys of no dot layer change nothing.
    shared_values_reset();
    // Near misses: a group number past the last, no number, no field name, and a key of another
    // kind. A false result tells the caller that the line was not used.
    for (const char *line : {"dot4_col,5", "dot_col,5", "dot1,5", "col1_r,5"})
        EXPECT_FALSE(source_line_read(line, mk3d_dot_settings, mk3d_dot_keys)) << line;
    for (const mk3d_dot_group &g : mk3d_dot_settings) {
        EXPECT_EQ(g.col, 0);
        EXPECT_EQ(g.size, 8);
    }
}

TEST_F(SharedValues, ColButtonsTakeColourOneAsLowBytes)
{
    // Keeping the low byte turns 513 = 0x201 into 1 and -1 into 255, with no clamp. The output
    // order is red, green, blue, the reverse of the stored one.
    shared_colours[0] = {513, -1, 40}; // blue, green, red
    // A different second colour, so that reading the wrong entry would show as 7.
    shared_colours[1] = {7, 7, 7};
    // The fourth byte is a guard: exactly three bytes may be written, so 99 has to survive.
    uint8_t rgb[4] = {0, 0, 0, 99};
    source_colour_take(rgb);
    EXPECT_EQ(rgb[0], 40);
    EXPECT_EQ(rgb[1], 255);
    EXPECT_EQ(rgb[2], 1);
    EXPECT_EQ(rgb[3], 99);
}

TEST_F(SharedValues, ResetBringsBothBack)
{
    // The last colour and the last dot group are changed, so a reset that stopped short of the end
    // of either array would be noticed. The byte field is checked as well as a 32-bit one.
    shared_colours[4] = {0, 0, 0};
    mk3d_dot_settings[2].size = 39;
    mk3d_dot_settings[0].size_wrap = 1;
    shared_values_reset();
    EXPECT_EQ(shared_colours[4].red, 255);
    EXPECT_EQ(shared_colours[4].blue, 255);
    EXPECT_EQ(mk3d_dot_settings[2].size, 8);
    EXPECT_EQ(mk3d_dot_settings[0].size_wrap, 0);
}

} // namespace
