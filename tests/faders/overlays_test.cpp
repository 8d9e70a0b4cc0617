// The overlays: the table, the setups and each overlay's picture.
#include "tests/faders/fx_fixture.h"

#include "faders/fx/fx.h"
#include "faders/scene_fx.h"
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// The table has no count: it ends at the row whose name is null, so code walking it relies on that
// row staying last.
TEST(OverlayTable, SevenIdleRowsInOrder)
{
    const struct {
        const char *name;
        bool setup;
    } expected[] = {{"fade", false},     {"rgb_split", true}, {"fft_osci", true}, {"fft_hex", true},
                    {"fft_lines", true}, {"flash", false},    {"pic", true}};
    const fx_overlay_row *row = fx_overlay_rows;
    for (const auto &e : expected) {
        ASSERT_NE(row->name, nullptr) << e.name;
        EXPECT_STREQ(row->name, e.name);
        EXPECT_NE(row->draw, nullptr);
        EXPECT_EQ(row->setup != nullptr, e.setup) << e.name;
        EXPECT_EQ(row->enabled, 0);
        EXPECT_EQ(row->buffer_wanted, 0);
        EXPECT_EQ(row->start_time, -1);
        ++row;
    }
    EXPECT_EQ(row->name, nullptr);
}

// A position text packs x into the bits from 0 and y into the bits from 10, with "line" as bit 24
// and "velm" as bit 25. "320-200-velm" is 320 + 204800 + 33554432 = 33759552. Unknown words add
// nothing, and a missing number counts as 0.
TEST(OverlayTable, SetupsReadTheParameterText)
{
    const struct {
        const char *row, *text;
        int32_t parameter;
    } cases[] = {
        {"rgb_split", "rnd", 32},
        {"rgb_split", "2", 2},
        {"rgb_split", "abc", 0},
        {"fft_osci", "320-200-velm", 320 | 200 << 10 | 1 << 25},
        {"fft_osci", "10-20-line", 10 | 20 << 10 | 1 << 24},
        {"fft_osci", "10-20-velm-line", 10 | 20 << 10 | 3 << 24},
        {"fft_osci", "10-20-dots", 10 | 20 << 10},
        {"fft_osci", "", 0},
        {"fft_hex", "100-50", 100 | 50 << 10},
        {"fft_lines", "7-3", 7 | 3 << 10},
        {"fft_lines", "7", 7},
    };
    // Rows are looked up by name, so these cases do not depend on the order of the table.
    for (const auto &c : cases) {
        const fx_overlay_row *row = overlay_row(c.row);
        ASSERT_NE(row, nullptr) << c.row;
        EXPECT_EQ(row->setup(c.text), c.parameter) << c.row << " " << c.text;
    }
}

// Pictures in the registry for the "pic" overlay (registered once: entries stay for the run).
struct registered_pictures {
    // The lookup hands back the address of these very members, as the test of the "pic" setup
    // expects, so the object must neither move nor go away while the registry is in use.
    picture colour{}, grey{};
    registered_pictures()
    {
        img_alloc_rgba(&colour, 4, 2);
        uint32_t *px = reinterpret_cast<uint32_t *>(colour.pixels);
        for (int i = 0; i < 8; ++i)
            px[i] = 0xFF204080; // opaque
        img_alloc_grey(&grey, 4, 2);
        std::memset(grey.pixels, 200, 8);
        imgcache_register(&colour, "overlay-test.tga", "overlay test");
        imgcache_register(&grey, "overlay-test-grey.tga", "overlay test");
    }
};
registered_pictures &pictures()
{
    // The local static is built on the first call, so the pictures are registered once whichever
    // test asks for them first, and they live until the program ends.
    static registered_pictures p;
    return p;
}

TEST(OverlayTable, PicSetupFindsThePictureAndReadsTheTint)
{
    picture *colour = &pictures().colour;
    const fx_overlay_row *row = overlay_row("pic");
    const struct {
        const char *text;
        int32_t parameter;
        picture *found;
    } cases[] = {
        {"overlay-test.tga", 0, colour},
        {"overlay-test.tga+col:ff8800", 0xff8800, colour},
        {"overlay-test.tga+col:zz", 0, colour},
        {"missing.tga+col:ff", 0xff, nullptr},
        {"+col:ff", 0, nullptr}, // "+col:" counts only after the first character
        {"", 0, nullptr},
    };
    for (const auto &c : cases) {
        // The global starts out set, so a lookup that finds nothing has to clear it to pass; a
        // setup that merely left it alone would keep the earlier case's picture.
        fx_overlay_picture = colour;
        EXPECT_EQ(row->setup(c.text), c.parameter) << c.text;
        EXPECT_EQ(fx_overlay_picture, c.found) << c.text;
    }
    fx_overlay_picture = nullptr;
}

class Overlay : public testing::Test {
protected:
    fx_frames f{8, 2};
    uint32_t *frame = f.new_frame();

    // Checked after each test of this fixture: an overlay that writes past the last row of the
    // frame damages the spare rows and fails here, even when the visible pixels are right.
    void TearDown() override { EXPECT_TRUE(f.spare_rows_intact()); }
    bool all(uint32_t value) const
    {
        for (uint32_t p : f.pixels(frame))
            if (p != value)
                return false;
        return true;
    }
};

// The level 0..2047 becomes c = level * 255 / 2047, and a channel becomes floor(value * c / 256).
// At 1024 c is 127, and 200 * 127 / 256 = 99.2 gives 99. Even the full level darkens by one step,
// since c stops at 255 and not 256.
TEST_F(Overlay, FadeDarkensTowardsBlack)
{
    const struct {
        int32_t level;
        uint32_t expected;
    } cases[] = {
        {2047, 0x00C7633F}, // c 255: 200 -> 199, 100 -> 99, 64 -> 63, A 0
        {1024, 0x0063311F}, // c 127: 200 -> 99, 100 -> 49, 64 -> 31
        {0, 0x00000000},
    };
    for (const auto &c : cases) {
        // The overlay changes the frame in place, so it is painted anew for each case.
        f.fill(frame, 0x80C86440);
        fx_overlay_fade(frame, nullptr, c.level, 0);
        EXPECT_TRUE(all(c.expected)) << c.level << ": " << std::hex << frame[0];
    }
}

// The same c as for the fade is added to the three colour channels. Alpha starts at 0x80 and would
// become 0xFF at level 1024 if it were brightened along with them.
TEST_F(Overlay, FlashBrightensAndKeepsAlpha)
{
    const struct {
        int32_t level;
        uint32_t expected;
    } cases[] = {
        {2047, 0x80FFFFFF}, // + 255, saturating
        {1024, 0x80FFE3BF}, // + 127: 200 -> 255, 100 -> 227, 64 -> 191
        {0, 0x80C86440},
    };
    for (const auto &c : cases) {
        f.fill(frame, 0x80C86440);
        fx_overlay_flash(frame, nullptr, c.level, 0);
        EXPECT_TRUE(all(c.expected)) << c.level << ": " << std::hex << frame[0];
    }
}

// One row's channel bytes, pixel x = value x.
std::array<int, 8> channel_row(fx_frames &f, uint32_t *frame, int y, int ch)
{
    // Channel 0 is blue, 1 green, 2 red and 3 alpha. As the tests store x in the colour channels,
    // a value read here names the pixel it came from.
    std::array<int, 8> out{};
    for (int x = 0; x < 8; ++x)
        out[x] = byte_of(f.at(frame, x, y), ch);
    return out;
}

TEST_F(Overlay, RgbSplitMovesTwoChannelsApartAndMirrorsTheEnds)
{
    using row = std::array<int, 8>;
    const row same = {0, 1, 2, 3, 4, 5, 6, 7};
    // Shifts: level 17 gives 2, level 25 gives 3, level 2047 gives 255, held to 7 on 8 pixels.
    const row left2 = {2, 3, 4, 5, 6, 7, 7, 7}, right2 = {0, 0, 0, 1, 2, 3, 4, 5};
    // A source past the end is mirrored, and the row is worked in place. For left3 pixel 5 wants
    // 8, which mirrors to 15 - 8 = 7. Pixel 7 wants 10, which mirrors to 5, and that pixel already
    // holds 7 by then. Working from a copy of the row would give 5 there instead.
    const row left3 = {3, 4, 5, 6, 7, 7, 6, 7}, right3 = {0, 1, 0, 0, 1, 2, 3, 4};
    const row left7 = {7, 7, 6, 5, 4, 5, 6, 7}, right7 = {0, 1, 2, 3, 2, 1, 0, 0};
    // Mode 0 moves blue left and red right, mode 1 blue left and green right, mode 2 green left
    // and red right; 3 and -1 move nothing. Level 0 with 32 must return early, because the random
    // shift is taken modulo the level.
    const struct {
        int32_t level, mode;
        row b, g, r;
    } cases[] = {
        {17, 0, left2, same, right2}, {17, 1, left2, right2, same}, {17, 2, same, left2, right2},
        {25, 0, left3, same, right3}, {2047, 2, same, left7, right7}, {17, 3, same, same, same},
        {17, -1, same, same, same},   {0, 0, same, same, same},        {0, 32, same, same, same},
    };
    for (const auto &c : cases) {
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                f.at(frame, x, y) = 0xA0000000u | uint32_t(x) * 0x010101u;
        fx_overlay_rgb_split(frame, nullptr, c.level, c.mode);
        for (int y = 0; y < f.h; ++y) {
            EXPECT_EQ(channel_row(f, frame, y, 0), c.b) << c.level << " mode " << c.mode;
            EXPECT_EQ(channel_row(f, frame, y, 1), c.g) << c.level << " mode " << c.mode;
            EXPECT_EQ(channel_row(f, frame, y, 2), c.r) << c.level << " mode " << c.mode;
            EXPECT_EQ(byte_of(f.at(frame, 5, y), 3), 0xA0);
        }
    }
}

TEST_F(Overlay, RgbSplitAtRandomDrawsTheShiftBelowTheLevel)
{
    // "rnd" with mode 0 at level 300: shift = (rand() mod 300) * 255 / 2047.
    uint32_t state = 9;
    // Starting at 0 makes the loop run at least once. Draws of 17 to 24 modulo 300 give a shift of
    // 2: 17 * 255 / 2047 is 2.1, while 25 already gives 3.
    int shift = 0;
    uint32_t seed = 9;
    for (; shift != 2; ++seed) { // a seed whose first draw gives a shift of 2
        state = seed;
        shift = sys_rand_next(&state) % 300 * 255 / 2047;
    }
    // The loop steps the seed once more after the draw that fitted, hence the - 1. The overlay's
    // first draw then repeats the one found above.
    sys_srand(seed - 1);
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
            f.at(frame, x, y) = uint32_t(x) * 0x010101u;
    fx_overlay_rgb_split(frame, nullptr, 300, 32);
    EXPECT_EQ(channel_row(f, frame, 0, 0), (std::array<int, 8>{2, 3, 4, 5, 6, 7, 7, 7}));
    EXPECT_EQ(channel_row(f, frame, 0, 2), (std::array<int, 8>{0, 0, 0, 1, 2, 3, 4, 5}));
}

TEST_F(Overlay, PicDrawsARegisteredColourPicture)
{
    registered_pictures &p = pictures();
    // The picture covers 4 x 2 pixels from the top left corner, so (0, 0) and (3, 1) are its
    // opposite corners and (5, 0) lies outside. The tint 0x808080 halves the colour channels, 0x20
    // to 0x10, 0x40 to 0x20 and 0x80 to 0x40, and the frame's own alpha byte 0x11 stays.
    const struct {
        picture *pic;
        int32_t level, tint;
        uint32_t at_0_0, at_5_0;
    } cases[] = {
        {&p.colour, 2047, 0, 0x11204080, 0x11111111},       // opaque at full level; outside stays
        {&p.colour, 0, 0, 0x11111111, 0x11111111},          // level 0: no alpha
        {&p.colour, 0, 0x808080, 0x11102040, 0x11111111},   // a tint draws by the picture's alpha only
        {&p.grey, 2047, 0, 0x11111111, 0x11111111},         // a grey picture is not drawn
        {nullptr, 2047, 0, 0x11111111, 0x11111111},
    };
    for (const auto &c : cases) {
        f.fill(frame, 0x11111111);
        fx_overlay_picture = c.pic;
        fx_overlay_pic(frame, nullptr, c.level, c.tint);
        EXPECT_EQ(f.at(frame, 0, 0), c.at_0_0) << std::hex << c.level << " " << c.tint;
        EXPECT_EQ(f.at(frame, 3, 1), c.at_0_0);
        EXPECT_EQ(f.at(frame, 5, 0), c.at_5_0);
    }
    // The picture is a global that outlives the test, so it is cleared for the tests that follow.
    fx_overlay_picture = nullptr;
}

// The spectrum overlays with a spectrum of the test's own.
class SpectrumOverlay : public testing::Test {
protected:
    // The overlays fetch the spectrum through a plain function pointer, which has no object to go
    // with it, so the values are static. They are shared by the tests, and SetUp sets them back to
    // silence.
    static inline std::array<float, 1024> values{};
    static float *spectrum() { return values.data(); }
    // Taken while the fixture is being built, before SetUp puts the test's own function in place.
    float *(*saved)() = fx_sound_spectrum;
    fx_frames f{1440, 480};
    uint32_t *frame = f.new_frame(0x40404040);

    void SetUp() override
    {
        values.fill(0.0f);
        fx_sound_spectrum = spectrum;
    }
    void TearDown() override
    {
        fx_sound_spectrum = saved;
        EXPECT_TRUE(f.spare_rows_intact());
    }

    // The changed pixels' bounding box: x0, y0, x1, y1 (x0 > x1 when none changed).
    std::array<int, 4> changed_box() const
    {
        // The box starts inside out, so the first changed pixel sets its four sides. The right
        // side stays at -1 when nothing changed, which is what unchanged() looks at. A pixel drawn
        // in exactly the background colour would go unnoticed.
        std::array<int, 4> box = {f.w, f.h, -1, -1};
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                if (frame[size_t(y) * f.w + x] != 0x40404040) {
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
                }
        return box;
    }
    bool unchanged() const { return changed_box()[2] < 0; }
};

TEST_F(SpectrumOverlay, LevelZeroAndNoSpectrumDrawNothing)
{
    for (float value : {0.0f, 0.5f}) { // silent (0 / 0) and loud
        values.fill(value);
        for (auto draw : {fx_overlay_fft_osci, fx_overlay_fft_hex, fx_overlay_fft_lines}) {
            draw(frame, nullptr, 0, 0);
            // The parameter places the overlay at (320, 200) with both flags set, so the other
            // drawing styles are held to the rule for level 0 as well.
            draw(frame, nullptr, 0, 320 | 200 << 10 | 3 << 24);
            EXPECT_TRUE(unchanged()) << value;
        }
    }
    // Here the getter itself is null. The overlays have to look at the pointer before they call
    // it, even at full level.
    fx_sound_spectrum = nullptr;
    for (auto draw : {fx_overlay_fft_osci, fx_overlay_fft_hex, fx_overlay_fft_lines})
        draw(frame, nullptr, 2047, 0);
    EXPECT_TRUE(unchanged());
}

TEST_F(SpectrumOverlay, OsciBarsAroundTheCentreByDefault)
{
    // Silent: every bar is a dot on the centre row (720, 240), the mirrored ones a row lower,
    // fading out towards both ends.
    fx_overlay_fft_osci(frame, nullptr, 2047, 0);
    const std::array<int, 4> box = changed_box();
    EXPECT_EQ(box[1], 240);
    EXPECT_LE(box[3], 242); // an antialiased line's pixel pair
    // With 127 bars on either side, 4 pixels apart, the picture may reach from 207 to 1232. The
    // outermost bars are so faint that they may leave no trace, so the next two checks only ask
    // for a change beyond bar 120.
    EXPECT_GE(box[0], 720 - 4 * 127 - 5);
    EXPECT_LE(box[2], 720 + 4 * 127 + 4);
    EXPECT_LT(box[0], 720 - 4 * 120);
    EXPECT_GT(box[2], 720 + 4 * 120);

    f.fill(frame, 0x40404040);
    values[0] = 1.0f / 64; // 2047000 / 64 / 2047 = 15.6: a bar of 15 pixels up and down
    fx_overlay_fft_osci(frame, nullptr, 2047, 0);
    EXPECT_NE(f.at(frame, 720, 240 - 15), 0x40404040u);
    // Two pixels past the tip rather than one, which leaves room for the soft edge of an
    // antialiased line.
    EXPECT_EQ(f.at(frame, 720, 240 - 17), 0x40404040u);
    EXPECT_NE(f.at(frame, 720, 240 + 15), 0x40404040u);
}

TEST_F(SpectrumOverlay, OsciRingsOnlyWithVelm)
{
    const fx_overlay_row *row = overlay_row("fft_osci");
    // The parameter comes from the setup's own text, so reading and drawing have to agree on where
    // the position and the flag are stored.
    const int32_t parameter = row->setup("320-200-velm");
    fx_overlay_fft_osci(frame, nullptr, 2047, parameter); // silent: rings of radius 0
    const std::array<int, 4> box = changed_box();
    EXPECT_GE(box[0], 319);
    EXPECT_LE(box[2], 321);
    EXPECT_GE(box[1], 199);
    EXPECT_LE(box[3], 201);

    values[3] = 1.0f / 64; // radius 15 at level 2047, 31 at level 1023
    // The level divides the value, so a lower level draws larger: 2047000 / 64 / 1023 = 31.3 gives
    // the radius 31, about twice the 15 at full level.
    for (const auto &[level, radius] : {std::pair{2047, 15}, std::pair{1023, 31}}) {
        f.fill(frame, 0x40404040);
        fx_overlay_fft_osci(frame, nullptr, level, parameter);
        EXPECT_NE(f.at(frame, 320 + radius, 200), 0x40404040u) << level;
        EXPECT_EQ(f.at(frame, 320 + radius + 2, 200), 0x40404040u) << level;
        EXPECT_EQ(f.at(frame, 320 + radius / 2, 200), 0x40404040u) << level; // outlines, no bars
    }
}

TEST_F(SpectrumOverlay, HexPrintsAsManyValuesAsTheLevelAllows)
{
    // The count of values follows 512 * level / 2047, rounded down: level 3 gives 0.75 and prints
    // nothing, level 4 just reaches 1, and 2047 gives 512, enough to fill the first column with
    // its 48 lines.
    const struct {
        int32_t level;
        int rows; // text lines of 8 pixels in the first column
    } cases[] = {{3, 0}, {4, 1}, {2047, 48}};
    for (const auto &c : cases) {
        f.fill(frame, 0x40404040);
        fx_overlay_fft_hex(frame, nullptr, c.level, 10 | 20 << 10);
        const std::array<int, 4> box = changed_box();
        if (c.rows == 0) {
            EXPECT_TRUE(unchanged());
            continue;
        }
        EXPECT_GE(box[0], 10);
        EXPECT_GE(box[1], 20);
        EXPECT_LE(box[3], 20 + 8 * c.rows - 1);
        // The lowest changed pixel must lie within the last expected line. For 48 lines that is
        // between 397 and 403, so one line too few fails here and one too many fails the check
        // above.
        EXPECT_GT(box[3], 20 + 8 * (c.rows - 1)) << c.level;
    }
    // 512 values: 10 full columns of 48 and 32 more in the eleventh, 128 pixels apart.
    const std::array<int, 4> box = changed_box();
    // The frame still holds the last case, so the case with the full level has to stay at the end
    // of the table. The eleventh column starts at 10 + 1280 = 1290.
    EXPECT_GE(box[2], 10 + 10 * 128);
    EXPECT_LT(box[2], 10 + 11 * 128);
}

TEST_F(SpectrumOverlay, LinesWalkEightArmsFromTheCentre)
{
    fx_overlay_fft_lines(frame, nullptr, 2047, 0); // silent: every point is the centre
    EXPECT_TRUE(unchanged());
    // 0.5 * 81880 / 2047 = 20 pixels along each arm; at the arm's tip branches of
    // 0.5 * 32 * 2047 / 2047 = 16 pixels, with branches of 12 pixels at their tips.
    values[2] = 0.5f;
    fx_overlay_fft_lines(frame, nullptr, 2047, 0);
    // The first four points lie 10 pixels out, halfway along the upright and level arms. The other
    // two are on diagonals, where 10 pixels along the arm are about 7 across and 7 down.
    for (const auto &[x, y] : {std::pair{640, 370}, std::pair{650, 360}, std::pair{640, 350}, std::pair{630, 360},
                              std::pair{647, 367}, std::pair{633, 353}})
        EXPECT_NE(f.at(frame, x, y), 0x40404040u) << x << "," << y; // the default centre (640, 360)
    // This point lies between the level arm and the diagonal one, so a filled shape instead of
    // lines would fail.
    EXPECT_EQ(f.at(frame, 650, 365), 0x40404040u);
    // The arm's tip is at (640, 380). About 7.6 pixels along the branch, 22.5 degrees aside, are 3
    // across and 7 down.
    EXPECT_NE(f.at(frame, 643, 387), 0x40404040u); // the downward arm's branch, 22.5 degrees aside
    const std::array<int, 4> box = changed_box();
    // Arm and branches end to end would reach 20 + 16 + 12 = 48 pixels, with one more for the soft
    // edge. The lower limit of 32 cannot be met by the arms alone.
    for (int side : {640 - box[0], box[2] - 640, 360 - box[1], box[3] - 360}) {
        EXPECT_GT(side, 20 + 12);
        EXPECT_LE(side, 20 + 16 + 12 + 1);
    }
}

TEST_F(SpectrumOverlay, HugeValuesStayOnTheFrame)
{
    // The values are close to the largest float, so scaling them can overflow to infinity, and
    // turning such a number into an int is undefined in C++. Lengths must therefore be limited
    // while they are still floating point. The test has no checks of its own: TearDown looks at
    // the spare rows.
    values.fill(3.0e38f);
    for (auto draw : {fx_overlay_fft_osci, fx_overlay_fft_lines})
        for (int32_t level : {1, 2047}) {
            draw(frame, nullptr, level, 0);
            draw(frame, nullptr, level, 100 | 100 << 10 | 3 << 24);
        }
    // Negative values would turn the lengths around. Level 1 is the hardest case, since the
    // division by the level then shrinks nothing.
    values.fill(-3.0e38f);
    fx_overlay_fft_osci(frame, nullptr, 1, 100 | 100 << 10 | 3 << 24);
}

} // namespace
