// The shifter's render: the identity of the defaults, the position and offset, the clears,
// the fade, the maps, the fire, and the guards around maps, levels and rows.
#include "tests/sources/shifter/shifter_fixture.h"

#include "core/frames.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"

#include <algorithm>
#include <cstring>

namespace {

using ShifterRender = ShifterTest;

TEST_F(ShifterRender, TheDefaultsLeaveTheFrameAsItIs)
{
    fill_pattern();
    uint32_t *before = deck.frame();
    deck.render();
    EXPECT_TRUE(moved(0, 0));
    EXPECT_EQ(deck.frame(), before); // nothing exchanged either
}

TEST_F(ShifterRender, TheStepAcceleratesTheScroll)
{
    // step_x 0.25: the position reaches 1 at the fourth time step and 2 at the eighth; each
    // render moves the frame by the truncated position.
    deck.key_down('R');
    struct {
        int steps; // time steps so far
        int32_t dx;
    } cases[] = {{3, 0}, {4, 1}, {7, 1}, {8, 2}, {12, 3}};
    int done = 0;
    for (const auto &c : cases) {
        for (; done < c.steps; ++done)
            deck.time_step(20);
        fill_pattern();
        deck.render();
        EXPECT_TRUE(moved(c.dx, 0)) << c.steps << " steps";
    }
}

TEST_F(ShifterRender, ThePositionIsKeptNearTheFrame)
{
    struct {
        float pos_x, after;
    } cases[] = {{-1.0f, W - 2.0f}, {W - 1.0f, W - 1.0f}, {W - 0.5f, 0.5f}, {250.0f, 151.0f}};
    for (const auto &c : cases) {
        inst().pos_x = c.pos_x;
        deck.render();
        EXPECT_EQ(inst().pos_x, c.after) << c.pos_x;
    }
    inst().pos_x = 0;
    inst().pos_y = -1.0f;
    deck.render();
    EXPECT_EQ(inst().pos_y, H - 2.0f);
}

TEST_F(ShifterRender, TheOffsetIsScaledBySmoothAndWraps)
{
    struct {
        int32_t shift_x, shift_y, smooth;
        float pos_x, pos_y;
        int32_t dx, dy; // right, down
    } cases[] = {
        {64, 0, 0, 0, 0, 64, 0},   {64, 0, 32, 0, 0, 32, 0}, {64, 0, 64, 0, 0, 0, 0},
        {0, 2, 0, 0, 0, 0, 2},     // shift_y moves down: dy = -2, up by H - 2
        {-3, 0, 0, 0, 0, -3, 0},   {10, 0, 0, 5.9f, 0, 15, 0}, // truncated after the sum
        {0, 0, 0, 0, 1.0f, 0, -1}, // pos_y moves up
    };
    for (const auto &c : cases) {
        inst().shift_x = c.shift_x;
        inst().shift_y = c.shift_y;
        inst().smooth = c.smooth;
        inst().pos_x = c.pos_x;
        inst().pos_y = c.pos_y;
        fill_pattern();
        deck.render();
        EXPECT_TRUE(moved(c.dx, c.dy)) << c.shift_x << " " << c.shift_y << " smooth " << c.smooth;
    }
    // The scroll exchanged the deck's frame with the row's work frame.
    EXPECT_NE(deck.frame(), nullptr);
}

TEST_F(ShifterRender, ClearsOnTheKeyAndEveryClearCountRenders)
{
    deck.key_down('3');
    std::vector<int> cleared;
    for (int r = 1; r <= 10; ++r) {
        deck.fill(0xFF123456u);
        deck.render();
        if (deck.pixel(50, 3) == 0)
            cleared.push_back(r);
    }
    EXPECT_EQ(cleared, (std::vector<int>{4, 7, 10}));

    deck.key_down('0');
    deck.key_down('I');
    deck.fill(0xFF123456u);
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0u);
    EXPECT_EQ(inst().clear_now, 0);
    deck.fill(0xFF123456u);
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0xFF123456u);
}

TEST_F(ShifterRender, FadesThroughABlendTableRowHeldToTheTable)
{
    struct {
        int32_t fade_speed, fade_satur;
        uint8_t hold;
        int32_t cross_fade;
        uint32_t expected; // from 0xFF7F40FE
    } cases[] = {
        {127, 0, 0, 0, 0xFF7F40FEu},  // level 127: untouched
        {64, 0, 0, 0, 0xFF402080u},   // b * 64 / 127: 0x7F -> 0x40, 0x40 -> 0x20, 0xFE -> 0x80
        {60, 4, 0, 0, 0xFF402080u},   // speed and saturation add up
        {64, 0, 1, 0, 0xFF7F40FEu},   // held while the cross-fade is 0
        {64, 0, 1, 200, 0xFF402080u},
        {200, 0, 0, 0, 0xFFC864FFu},  // above 127: 0x7F -> 200, 0x40 -> 100, 0xFE -> 400 held to 255
        {300, 0, 0, 0, 0xFF5329A6u},  // the rows from 256 on mirror 127 down: 300 is row 83
        {1000, 0, 0, 0, 0xFF000000u}, // beyond the table: its last row, which mirrors row 0
        {-50, 0, 0, 0, 0xFF000000u},  // below it: row 0
    };
    for (const auto &c : cases) {
        inst().fade_speed = c.fade_speed;
        inst().fade_satur = c.fade_satur;
        inst().hold = c.hold;
        mixer_state.cross_fade = c.cross_fade;
        deck.fill(0xFF7F40FEu);
        deck.render();
        EXPECT_EQ(deck.pixel(9, 2), c.expected) << c.fade_speed << " + " << c.fade_satur;
    }
}

// The built-in rows are worked out; a row loaded in their place is looked up as it stands.
TEST_F(ShifterRender, FadesThroughALoadedTableRowAsItStands)
{
    uint8_t saved[256];
    std::memcpy(saved, coltab[64], sizeof saved);
    for (int v = 0; v < 256; ++v)
        coltab[64][v] = static_cast<uint8_t>(255 - v);
    inst().fade_speed = 64;
    deck.fill(0xFF7F40FEu);
    deck.render();
    std::memcpy(coltab[64], saved, sizeof saved);
    EXPECT_EQ(deck.pixel(9, 2), 0xFF80BF01u);
}

TEST_F(ShifterRender, TheTwirlMapPullsEachPixelFromItsEntry)
{
    struct {
        int32_t x, y;
        uint8_t a, b;
        int32_t entry;
    } cases[] = {
        {10, 2, 0, 0, 2 * W + 6},      // a 0: 4 left; b 0: no row down
        {10, 2, 255, 255, 5 * W + 13}, // a 255: 3 right; b 255: 7 down, held to the last row
        {1, 0, 0, 0, 0},               // held to the first column
        {98, 1, 255, 64, 3 * W + 99},  // held to the last column; b 64: 2 down
        {50, 3, 144, 31, 3 * W + 50},  // 144 >> 5 = 4: no move across
    };
    for (const auto &c : cases)
        EXPECT_EQ(shifter_twirl_entry(c.x, c.y, c.a, c.b, W, H), c.entry) << c.x << ", " << c.y;

    source_data_tree tree;
    tree.put("shifter\\twirl_x.tga", grey(160)); // one right
    tree.put("shifter\\twirl_y.tga", grey(32));  // one down
    tree.put("shifter\\shift.tga", grey(0));
    ASSERT_TRUE(deck.load("shifter"));
    ASSERT_NE(shifter_data.twirl, nullptr);
    inst().twirl = 1;
    fill_pattern();
    deck.render();
    EXPECT_EQ(deck.pixel(10, 2), pattern(11, 3));
    EXPECT_EQ(deck.pixel(W - 1, H - 1), pattern(W - 1, H - 1));
    // With twirl_hold only while the cross-fade is not 0.
    inst().twirl_hold = 1;
    fill_pattern();
    deck.render();
    EXPECT_TRUE(moved(0, 0));
    mixer_state.cross_fade = 1;
    deck.render();
    EXPECT_EQ(deck.pixel(10, 2), pattern(11, 3));
}

TEST_F(ShifterRender, TheShiftTakesEarlierPixelsAndWrapsToTheFramesEnd)
{
    source_data_tree tree;
    tree.put("shifter\\twirl_x.tga", grey(144));
    tree.put("shifter\\twirl_y.tga", grey(0));
    tree.put("shifter\\shift.tga", grey(3));
    ASSERT_TRUE(deck.load("shifter"));
    inst().shift = 1;
    fill_pattern();
    deck.render();
    EXPECT_EQ(deck.pixel(50, 2), pattern(47, 2));
    EXPECT_EQ(deck.pixel(1, 1), pattern(98, 0)); // on into the row above
    EXPECT_EQ(deck.pixel(0, 0), pattern(W - 3, H - 1)); // before the frame: from its end
    EXPECT_EQ(deck.pixel(2, 0), pattern(W - 1, H - 1));
}

TEST_F(ShifterRender, MissingOrMisfittingMapsMoveNothing)
{
    inst().twirl = 1;
    inst().shift = 1;
    {
        source_data_tree empty; // no files at all
        ASSERT_TRUE(deck.load("shifter"));
    }
    EXPECT_EQ(shifter_data.twirl, nullptr);
    fill_pattern();
    deck.render();
    EXPECT_TRUE(moved(0, 0));

    {
        source_data_tree tree;
        tree.put("shifter\\twirl_x.tga", grey(160));
        tree.put("shifter\\twirl_y.tga", grey(32));
        tree.put("shifter\\shift.tga", tga_file(2, 32, W, H, std::vector<uint8_t>(W * H * 4, 9))); // not grey
        ASSERT_TRUE(deck.load("shifter"));
    }
    EXPECT_EQ(shifter_data.shift.pixels, nullptr);
    inst().twirl = 0;
    fill_pattern();
    deck.render();
    EXPECT_TRUE(moved(0, 0));

    // Maps made for another render size are not used at this one.
    inst().twirl = 1;
    env.resize(50, 4);
    deck.render(); // the deck's frame takes the new size
    deck.fill(0xFF00FF00u);
    deck.render();
    EXPECT_EQ(deck.pixel(10, 1), 0xFF00FF00u);
}

TEST_F(ShifterRender, FireRisesFromTheRowsBelowAndKeepsTheBottomThree)
{
    deck.fill(0);
    for (int32_t x = 0; x < W; ++x)
        deck.frame()[(H - 1) * W + x] = 0xFFFFFFFFu;
    inst().fire = 1;
    deck.render();
    // Row H - 4 takes a quarter of the bright row three below; rows above read rows not yet
    // changed, which are black; the edge columns and the bottom three rows stay.
    EXPECT_EQ(deck.pixel(50, H - 4), 0x003F3F3Fu);
    EXPECT_EQ(deck.pixel(0, H - 4), 0u);
    EXPECT_EQ(deck.pixel(W - 1, H - 4), 0u);
    EXPECT_EQ(deck.pixel(50, H - 5), 0u);
    EXPECT_EQ(deck.pixel(50, H - 1), 0xFFFFFFFFu);
    EXPECT_EQ(deck.pixel(50, H - 3), 0u);
    // The next render carries the flame a row up: row H - 5 from (H - 4) / 4 and the rest.
    deck.render();
    EXPECT_EQ(deck.pixel(50, H - 5), 0x000F0F0Fu);
}

// Over a frame of varied bytes, every colour byte of the flames is the sum of the four
// quarters, byte by byte (no byte carries into the next), and every A byte stays; with the
// vector body and without it.
TEST_F(ShifterRender, FireAddsTheQuartersOfEachColourByteOnItsOwn)
{
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    std::vector<uint32_t> start(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = static_cast<uint32_t>(i + 1) * 2654435761u;
    auto byte = [](uint32_t p, int c) { return (p >> (8 * c)) & 255u; };
    std::vector<uint32_t> want = start;
    for (int32_t y = 0; y + 3 < H; ++y)
        for (int32_t x = 1; x + 1 < W; ++x) {
            auto at = [&](int32_t dx, int32_t dy) { return start[static_cast<size_t>(y + dy) * W + x + dx]; };
            uint32_t p = start[static_cast<size_t>(y) * W + x] & 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                p |= ((byte(at(0, 1), c) >> 2) + (byte(at(-1, 2), c) >> 2) + (byte(at(1, 2), c) >> 2) +
                      (byte(at(0, 3), c) >> 2)) << (8 * c);
            want[static_cast<size_t>(y) * W + x] = p;
        }
    inst().fire = 1;
    for (const vector_lanes::lanes most : {vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
        vector_lanes::set_widest_lanes(most);
        std::copy(start.begin(), start.end(), deck.frame());
        deck.render();
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                ASSERT_EQ(deck.pixel(x, y), want[static_cast<size_t>(y) * W + x]) << x << ", " << y << ", lanes " << int(most);
    }
}

TEST_F(ShifterRender, TheScratchRowHasNoWorkFrameAndDoesNotMove)
{
    source_deck scratch(env, shifter_proc, 6);
    scratch.reset();
    scratch.instance_as<shifter_state>().shift_x = 5;
    scratch.instance_as<shifter_state>().fade_speed = 64;
    scratch.fill(0xFF0000FEu);
    scratch.render();
    EXPECT_EQ(scratch.pixel(3, 3), 0xFF000080u); // faded, not moved
}

} // namespace
