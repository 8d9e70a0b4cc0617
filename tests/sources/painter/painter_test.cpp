// The painter: its answer, reset, keys, brush table, stamps, layers and a missing brush.
#include "core/memory.h"
#include "tests/sources/painter/painter_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Painter = PainterTest;

TEST_F(Painter, AnswersEveryMessageWithItsRecordsSize)
{
    for (uint32_t code : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 10u, 12u, 13u, 14u, 15u, 16u, 0x2A0Cu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &painter_working) << code;
        EXPECT_EQ(answer.state_size, 60) << code; // sizeof: the fields end at byte 57
        EXPECT_EQ(answer.load_error, 0) << code;
        EXPECT_EQ(answer.panels[0], nullptr) << code;
    }
    EXPECT_TRUE(deck.write_state().empty());
}

TEST_F(Painter, ResetWritesTheDefaultsIntoTheWorkingState)
{
    std::memset(&working(), 0x5A, sizeof(painter_state));
    deck.reset();
    const painter_state &s = working();
    EXPECT_EQ(s.last_x, 0);
    EXPECT_EQ(s.target_y, 0);
    EXPECT_EQ(s.blue, 255);
    EXPECT_EQ(s.green, 255);
    EXPECT_EQ(s.red, 255);
    EXPECT_EQ(s.size, 32);
    EXPECT_EQ(s.alfa, 128);
    EXPECT_EQ(s.preview_shown, -1);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.alpha_mode, 1);
    EXPECT_EQ(s.clear_request, 0);
    EXPECT_EQ(s.keep, 1);
    EXPECT_EQ(s.kept, 0);
    EXPECT_EQ(s.map, 0);
    EXPECT_EQ(s.get_request + s.put_request + s.add_request + s.save_request + s.live, 0);
    EXPECT_EQ(std::memcmp(&instance(), &s, sizeof s), 0);
}

TEST_F(Painter, KeysChangeTheDecksInstance)
{
    struct {
        const char *what;
        uint8_t key, modifiers;
        int32_t painter_state::*field;
        int32_t before, after;
    } values[] = {
        {"0", '0', 0, &painter_state::alfa, 7, 255},
        {"1", '1', 0, &painter_state::alfa, 7, 2},
        {"4", '4', 0, &painter_state::alfa, 7, 16},
        {"7", '7', 0, &painter_state::alfa, 7, 96},
        {"8", '8', 0, &painter_state::alfa, 7, 128},
        {"9", '9', 0, &painter_state::alfa, 7, 192},
        {"Ctrl 7", '7', source_deck::lctrl, &painter_state::alfa, 7, 7},
        {"B", 'B', 0, &painter_state::green, 99, 0},
        {"W", 'W', 0, &painter_state::red, 99, 255},
        {"+", 0xBB, 0, &painter_state::size, 32, 37},
        {"+ at 253", 0xBB, 0, &painter_state::size, 253, 255},
        {"+ at 256", 0x6B, 0, &painter_state::size, 256, 255},
        {"pad +", 0x6B, 0, &painter_state::size, 10, 15},
        {"-", 0xBD, 0, &painter_state::size, 32, 27},
        {"- at 3", 0xBD, 0, &painter_state::size, 3, 1},
        {"pad -", 0x6D, 0, &painter_state::size, 6, 1},
        {"Execute is no size key", 43, 0, &painter_state::size, 32, 32},
        {"Q does nothing", 'Q', 0, &painter_state::alfa, 7, 7},
    };
    for (const auto &c : values) {
        instance().*c.field = c.before;
        deck.key_down(c.key, c.modifiers);
        EXPECT_EQ(instance().*c.field, c.after) << c.what;
    }
    EXPECT_EQ(instance().blue, 255); // "W" last
    EXPECT_EQ(working().alfa, 128);  // keys reach the deck only

    instance().alpha_mode = 1;
    deck.key_down('S');
    EXPECT_EQ(instance().alpha_mode, 0);
    deck.key_down('A');
    EXPECT_EQ(instance().alpha_mode, 1);
    deck.key_down('C');
    EXPECT_EQ(instance().clear_request, 1);
    deck.key_down('K');
    EXPECT_EQ(instance().keep, 0);
    deck.key_down('K');
    EXPECT_EQ(instance().keep, 1);
    deck.key_up('K');
    EXPECT_EQ(instance().keep, 1);
}

TEST_F(Painter, OnlyMouseEventsWithTheLeftButtonMoveTheTarget)
{
    deck.mouse(20, 30, 0);
    EXPECT_EQ(instance().target_x, 0);
    deck.mouse(20, 30, 0, 1); // the other button
    EXPECT_EQ(instance().target_x, 0);
    deck.mouse(20, 30, 1);
    EXPECT_EQ(instance().target_x, 20);
    EXPECT_EQ(instance().target_y, 30);
    deck.mouse(-5, 70, 1);
    EXPECT_EQ(instance().target_x, -5);
    EXPECT_EQ(instance().target_y, 70);
    EXPECT_EQ(instance().last_x, 0); // only a render stamps
}

// Entries of the brush table, worked out by hand from the ramp's formulas.
TEST(PainterBrushTable, RampsOfEachMode)
{
    struct {
        const char *what;
        uint8_t mode, alpha_mode;
        int32_t size, alfa, red, green, blue;
        std::vector<std::pair<int, uint32_t>> entries;
    } cases[] = {
        {"paint", painter_paint, 0, 4, 128, 255, 128, 0,
         {{0, 0}, {251, 0}, {252, 0}, {253, 0x3F2000}, {254, 0x7F4000}, {255, 0xBF6000}}},
        {"alpha", painter_paint, 1, 4, 128, 255, 128, 0,
         {{0, 0}, {251, 0}, {252, 0}, {253, 0x3F000000}, {254, 0x7F000000}, {255, 0xBF000000}}},
        {"paint, whole table", painter_paint, 0, 256, 9, 255, 255, 255,
         {{0, 0}, {1, 0}, {128, 0x7F7F7F}, {255, 0xFEFEFE}}},
        {"erase at alfa 0", painter_erase, 0, 4, 0, 255, 255, 255,
         {{0, 0x808080}, {251, 0x808080}, {252, 0x7F7F7F}, {253, 0x606060}, {254, 0x404040}, {255, 0x202020}}},
        {"erase at alfa 255, held at 0", painter_erase, 0, 4, 255, 255, 255, 255,
         {{251, 0x808080}, {252, 0x7E7E7E}, {253, 0x404040}, {254, 0}, {255, 0}}},
        {"erase red at alfa 128", painter_erase, 0, 2, 128, 255, 0, 0,
         {{253, 0x808080}, {254, 0x7F7F7F}, {255, 0x207F7F}}},
        {"erase with alpha mode", painter_erase, 1, 2, 128, 255, 0, 0,
         {{0, 0x808080}, {253, 0x808080}, {254, 0}, {255, 0x7F000000}}},
        {"size above 256 is held to 256", painter_paint, 0, 300, 9, 255, 255, 255,
         {{0, 0}, {128, 0x7F7F7F}, {255, 0xFEFEFE}}},
        {"no ramp at size 0", painter_erase, 0, 0, 9, 255, 255, 255, {{0, 0x808080}, {255, 0x808080}}},
    };
    for (const auto &c : cases) {
        painter_state st{};
        st.mode = c.mode;
        st.alpha_mode = c.alpha_mode;
        st.size = c.size;
        st.alfa = c.alfa;
        st.red = c.red;
        st.green = c.green;
        st.blue = c.blue;
        uint32_t table[256];
        std::fill(std::begin(table), std::end(table), 0xDEADBEEFu);
        painter_brush_table(st, table);
        for (const auto &[index, value] : c.entries)
            EXPECT_EQ(table[index], value) << c.what << " entry " << index;
    }
}

// The pixel a stamp of the pyramid brush leaves on black, by the larger distance d from the
// centre (ramp size 4, white): the ramp's 0, 63, 127, 191 scaled by alfa 255 / 256.
uint32_t painted_on_black(int32_t d)
{
    const uint32_t levels[4] = {190, 126, 62, 0};
    return d < 4 ? levels[d] * 0x010101u : 0u;
}

TEST_F(Painter, StampsOnceCentredOnTheNewestPosition)
{
    instance().alpha_mode = 0;
    instance().size = 4;
    instance().alfa = 255;

    // Right after a reset nothing is stamped, nor at (0, 0), where the last stamp "was".
    deck.render();
    paint_at(0, 0);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            ASSERT_EQ(deck.pixel(x, y), 0u) << x << "," << y;

    // Two events within one frame: one stamp, at the second position.
    deck.mouse(10, 10, 1);
    deck.mouse(30, 20, 1);
    deck.render();
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            ASSERT_EQ(deck.pixel(x, y), painted_on_black(std::max(std::abs(x - 30), std::abs(y - 20)))) << x << "," << y;
    EXPECT_EQ(instance().last_x, 30);
    EXPECT_EQ(instance().last_y, 20);

    // No new position, no stamp: the kept frame comes back unchanged.
    deck.render();
    EXPECT_EQ(deck.pixel(30, 20), 0x00BEBEBEu);
}

TEST_F(Painter, StampsAreClippedToTheFrame)
{
    instance().alpha_mode = 0;
    instance().size = 4;
    instance().alfa = 255;
    const struct {
        int32_t x, y;
    } corners[] = {{0, 47}, {63, 0}, {-2, -3}, {65, 49}, {1000, 1000}, {-300, 20}};
    for (const auto &c : corners) {
        instance().clear_request = 1;
        paint_at(c.x, c.y);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                ASSERT_EQ(deck.pixel(x, y), painted_on_black(std::max(std::abs(x - c.x), std::abs(y - c.y))))
                    << c.x << "," << c.y << " at " << x << "," << y;
    }
    EXPECT_EQ(deck.frame()[W * H], 0u); // the spare row is not painted
}

TEST_F(Painter, AlphaModeBlendsByTheBrushsOwnRamp)
{
    // White, alfa 255, the ramp over the whole table: the centre's alpha 254 makes blend row
    // 127, full white; at distance 1 alpha 253 gives row 126: 255 x 126 / 127 = 252 plus
    // nothing of the frame; at distance 20 alpha 234 gives row 117: 234 plus row 10 of the
    // frame's 0x10, 0x20, 0x30, that is 1, 2, 3.
    instance().size = 256;
    instance().alfa = 255;
    deck.fill(0x00102030u);
    paint_at(30, 20);
    EXPECT_EQ(deck.pixel(30, 20), 0x00FFFFFFu);
    EXPECT_EQ(deck.pixel(31, 21), 0x00FCFCFCu);
    EXPECT_EQ(deck.pixel(10, 20), 0x00EBECEDu);
    EXPECT_EQ(deck.pixel(50, 40), 0x00EBECEDu);
}

TEST_F(Painter, EraseBlendsTheFrameThroughTheBlendTable)
{
    // On white, each byte becomes blend row v of 255, v x 255 / 127 held to 255: the
    // entries 0, 0, 64, 126 by distance 0..3 at alfa 255, 128 (grey, 255) outside.
    instance().alpha_mode = 0;
    instance().mode = painter_erase;
    instance().size = 4;
    instance().alfa = 255;
    deck.fill(0x00FFFFFFu);
    paint_at(30, 20);
    const uint32_t by_distance[5] = {0, 0, 0x808080, 0xFCFCFC, 0xFFFFFF};
    for (int32_t y = 14; y < 27; ++y)
        for (int32_t x = 24; x < 37; ++x)
            ASSERT_EQ(deck.pixel(x, y), by_distance[std::min(4, std::max(std::abs(x - 30), std::abs(y - 20)))])
                << x << "," << y;
}

TEST_F(Painter, KeepRestoresEachRowsOwnLayer)
{
    source_deck other(env, painter_proc, 2);
    other.reset();
    for (source_deck *d : {&deck, &other}) {
        painter_state &st = d->instance_as<painter_state>();
        st.alpha_mode = 0;
        st.size = 4;
        st.alfa = 255;
    }
    paint_at(10, 10);
    other.mouse(40, 30, 1);
    other.render();

    // Each render starts from its row's layer, whatever the frame held.
    deck.fill(0x11111111u);
    other.fill(0x22222222u);
    deck.render();
    other.render();
    EXPECT_EQ(deck.pixel(10, 10), 0x00BEBEBEu);
    EXPECT_EQ(deck.pixel(40, 30), 0u);
    EXPECT_EQ(deck.pixel(0, 0), 0u);
    EXPECT_EQ(other.pixel(40, 30), 0x00BEBEBEu);
    EXPECT_EQ(other.pixel(10, 10), 0u);
    EXPECT_EQ(painter_layers[1][10 * W + 10], 0x00BEBEBEu);
    EXPECT_EQ(painter_layers[2][30 * W + 40], 0x00BEBEBEu);

    // Clear with keep on: black frame, and the layer black afterwards.
    deck.key_down('C');
    deck.fill(0x33333333u);
    deck.render();
    EXPECT_EQ(deck.pixel(10, 10), 0u);
    EXPECT_EQ(deck.pixel(5, 5), 0u);
    EXPECT_EQ(instance().clear_request, 0);
    deck.fill(0x44444444u);
    deck.render();
    EXPECT_EQ(deck.pixel(10, 10), 0u);

    // Keep off: the painting goes into whatever the frame holds; the render after the one
    // that turned it off no longer restores.
    deck.key_down('K');
    deck.fill(0x55555555u);
    deck.render();
    EXPECT_EQ(instance().kept, 0);
    EXPECT_EQ(deck.pixel(5, 5), 0u); // kept was still set: restored once more
    deck.fill(0x66666666u);
    deck.render();
    EXPECT_EQ(deck.pixel(5, 5), 0x66666666u);
}

TEST_F(Painter, WorksWithoutABrushThatFitsAndSaysSo)
{
    struct {
        const char *what;
        std::vector<uint8_t> file;
        const char *log_part;
    } brushes[] = {
        {"missing", {}, "FILEREAD ERROR"},
        {"16 x 16", grey_tga(16, 16, [](int, int) { return uint8_t(255); }), "ERROR (painter) >> brush"},
        {"512 x 511", grey_tga(512, 511, pyramid_level), "ERROR (painter) >> brush"},
        {"32-bit", tga_file(2, 32, 512, 512, std::vector<uint8_t>(512 * 512 * 4, 0xFF)), "ERROR (painter) >> brush"},
    };
    for (const auto &b : brushes) {
        std::filesystem::remove(tree.path() / "dat/wendarolith/tools/paintblob.tga");
        if (!b.file.empty())
            tree.put(brush_name, b.file);
        log_capture log;
        ASSERT_TRUE(deck.load("painter")) << b.what;
        EXPECT_TRUE(log.contains(b.log_part)) << b.what;
        EXPECT_EQ(painter_brush_grey.pixels, nullptr) << b.what;
        deck.reset();
        instance().alpha_mode = 0;
        instance().alfa = 255;
        deck.fill(0x00202020u);
        paint_at(30, 20);
        EXPECT_EQ(deck.pixel(30, 20), 0x00202020u) << b.what;
        EXPECT_EQ(instance().last_x, 30) << b.what;
        // The rest still works: clear.
        instance().clear_request = 1;
        deck.render();
        EXPECT_EQ(deck.pixel(30, 20), 0u) << b.what;
    }
}

TEST_F(Painter, LoadMakesEverythingAnewAndShutDownGivesItBack)
{
    painter_release();
    const int64_t before = mem_usage.load();
    ASSERT_TRUE(deck.load("painter"));
    const int64_t brushes = 7 * 512 * 512 * 4 - 3 * 512 * 512; // six coloured, one grey
    EXPECT_EQ(mem_usage.load() - before, brushes + 6 * W * H * 4);

    paint_at(10, 10);
    EXPECT_NE(painter_layers[1][10 * W + 10], 0u);
    ASSERT_TRUE(deck.load("painter")); // the second registry row's message 0
    EXPECT_EQ(mem_usage.load() - before, brushes + 6 * W * H * 4);
    for (int row = 0; row < 6; ++row) {
        ASSERT_NE(painter_layers[row], nullptr);
        EXPECT_EQ(painter_layers[row][10 * W + 10], 0u) << row;
    }
    deck.send(module_msg_shutdown);
    EXPECT_EQ(mem_usage.load(), before);
    EXPECT_EQ(painter_layers[0], nullptr);
    // A render after it paints nothing and does not fail.
    deck.mouse(5, 5, 1);
    deck.render();
    deck.send(module_msg_shutdown);
    EXPECT_EQ(mem_usage.load(), before);
}

TEST_F(Painter, TheScratchRowAndAMissingFrameDrawNothing)
{
    source_deck scratch(env, painter_proc, 6);
    scratch.reset();
    scratch.instance_as<painter_state>().alpha_mode = 0;
    scratch.fill(0x01010101u);
    scratch.mouse(10, 10, 1);
    scratch.render();
    EXPECT_EQ(scratch.pixel(10, 10), 0x01010101u);

    deck.hold_frame(nullptr);
    uint32_t *none = nullptr;
    module_msg msg{};
    msg.frame = &none;
    msg.row = 1;
    msg.instance = deck.instance().data();
    painter_proc(module_msg_render, &msg);
    EXPECT_EQ(msg.state_size, 60);
}

} // namespace
