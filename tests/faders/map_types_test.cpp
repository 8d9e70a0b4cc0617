#include "tests/faders/fake_mixer.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/modules.h"
#include "tests/support/module_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t map_w = 16, map_h = 16; // one pixel for each map value 0..255
constexpr uint32_t map_a_pixel = 0x00000000u, map_b_pixel = 0xFFFFFFFFu;

// The colour deck 2's painting source draws.
uint32_t deck2_colour = 0;

void deck2_painter(uint32_t code, module_msg *msg)
{
    fakes::proc<2>(code, msg);
    if (code == module_msg_render)
        std::fill(*msg->frame, *msg->frame + map_w * map_h, deck2_colour);
}

// A fake mixer of 16 x 16 with test-owned fader maps (row 0: pixel i has the value i; row 1:
// all 0) and deck image buffers; everything is put back afterwards.
class map_fader_types : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 256; ++i)
            ramp[size_t(i)] = uint8_t(i);
        std::copy(std::begin(fader_maps), std::begin(fader_maps) + 2, saved_rows.begin());
        saved_count = fader_map_count;
        std::copy(std::begin(deck_image_buffers), std::end(deck_image_buffers), saved_buffers.begin());
        fader_maps[0] = {'A', {1, map_w, map_h, ramp.data(), nullptr, nullptr, 0}, {}, nullptr};
        fader_maps[1] = {'q', {1, map_w, map_h, zeros.data(), nullptr, nullptr, 0}, {}, nullptr};
        fader_map_count = 2;
        for (uint32_t *&buffer : deck_image_buffers)
            buffer = m.new_frame();
        engine_settings = {};
    }
    void TearDown() override
    {
        std::copy(saved_rows.begin(), saved_rows.end(), std::begin(fader_maps));
        fader_map_count = saved_count;
        std::copy(saved_buffers.begin(), saved_buffers.end(), std::begin(deck_image_buffers));
        engine_settings = {};
    }

    // Renders with A all map_a_pixel and B all map_b_pixel; returns the map values (the pixel
    // indices) where B shows whole.
    std::set<int> render_values_showing_b(const char *type, int32_t p)
    {
        m.fill(work_frame, map_a_pixel);
        m.fill(m.b, map_b_pixel);
        m.render(type, p);
        std::set<int> out;
        for (int i = 0; i < 256; ++i)
            if (work_frame[i] == map_b_pixel)
                out.insert(i);
        return out;
    }

    // Renders A = 0 and B = 255 in every byte; returns the byte at a map value (a pixel
    // index): floor(255 * weight / 256).
    std::vector<int> render_bytes(const char *type, int32_t p, std::initializer_list<int> values)
    {
        m.fill(work_frame, map_a_pixel);
        m.fill(m.b, map_b_pixel);
        m.render(type, p);
        std::vector<int> out;
        for (int v : values)
            out.push_back(byte_of(work_frame[v], 1));
        return out;
    }

    fake_mixer m{map_w, map_h};
    std::array<uint8_t, 256> ramp{}, zeros{};
    std::array<fader_map_row, 2> saved_rows{};
    int32_t saved_count = 0;
    std::array<uint32_t *, 9> saved_buffers{};
};

std::set<int> values(std::initializer_list<int> v)
{
    return v;
}

TEST_F(map_fader_types, start_writes_the_empty_parameter_and_the_ends_fetch_one_input)
{
    for (const char *type : {"map", "mapalfa", "mapalfarot"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(m.send(type, fader_start, "x"), "");
        m.map_3rd = 1;
        m.fetches.clear();
        EXPECT_TRUE(render_values_showing_b(type, 0).empty());
        EXPECT_EQ(render_values_showing_b(type, 255).size(), 256u);
        EXPECT_EQ(m.fetches, "AB");
        EXPECT_EQ(m.deck_rendered[2], 0); // the ends render no deck
        m.map_3rd = 0;
    }
}

// "map": the p + 1 values counting down from (255 + rot) mod 256 show B.
TEST_F(map_fader_types, map_lets_the_values_through_in_the_order_of_the_rotation)
{
    struct order_case {
        int32_t rot, p;
        std::set<int> shown;
    };
    const order_case cases[] = {
        {0, 1, values({254, 255})},
        {10, 1, values({9, 8})},
        {10, 9, values({9, 8, 7, 6, 5, 4, 3, 2, 1, 0})},
        {10, 11, values({9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 255, 254})},
        {255, 2, values({254, 253, 252})},
    };
    for (const order_case &c : cases) {
        SCOPED_TRACE("rot " + std::to_string(c.rot) + " p " + std::to_string(c.p));
        m.rotate_pos = c.rot;
        EXPECT_EQ(render_values_showing_b("map", c.p), c.shown);
    }
    // At 254 with rot 0 everything but value 0.
    m.rotate_pos = 0;
    std::set<int> all_but_zero;
    for (int v = 1; v < 256; ++v)
        all_but_zero.insert(v);
    EXPECT_EQ(render_values_showing_b("map", 254), all_but_zero);
}

// The outline colour goes next to the values let through (the four neighbours in the map),
// never on rows 0 and h - 1; the copy then covers the values themselves.
TEST_F(map_fader_types, map_outlines_what_it_lets_through)
{
    std::array<uint8_t, 256> spots{};
    spots[size_t(5 * map_w + 7)] = 255;  // inside
    spots[size_t(0 * map_w + 3)] = 255;  // on row 0: its neighbour below is outlined
    spots[size_t(15 * map_w + 9)] = 255; // on row 15: its neighbour above
    fader_maps[0].map.pixels = spots.data();
    m.outline = 1;
    m.outline_rgb[0] = 0x12;
    m.outline_rgb[1] = 0x34;
    m.outline_rgb[2] = 0x56;
    m.fill(work_frame, map_a_pixel);
    m.fill(m.b, map_b_pixel);
    m.render("map", 1);
    std::vector<uint32_t> expected(map_w * map_h, map_a_pixel);
    for (int i : {5 * map_w + 6, 5 * map_w + 8, 4 * map_w + 7, 6 * map_w + 7, 1 * map_w + 3, 14 * map_w + 9})
        expected[size_t(i)] = 0x00123456u;
    for (int i : {5 * map_w + 7, 3, 15 * map_w + 9})
        expected[size_t(i)] = map_b_pixel;
    EXPECT_EQ(m.pixels(work_frame), expected);
}

// The soft wipes: A = 0, B = 255 gives floor(255 w / 256) for the weight w of a map value.
TEST_F(map_fader_types, mapalfa_ramps_and_mapalfarot_peaks_in_the_middle)
{
    struct weight_case {
        const char *type;
        int32_t rot, p;
        std::vector<int> bytes; // at the map values 200, 100, 0, 255, 127, 128
    };
    const weight_case cases[] = {
        // mapalfa, d = v - rot: p 128 gives d, p 127 d - 1, p 64 max(0, d - 127).
        {"mapalfa", 0, 128, {199, 99, 0, 254, 126, 127}},
        {"mapalfa", 0, 127, {198, 98, 0, 253, 125, 126}},
        {"mapalfa", 0, 64, {72, 0, 0, 127, 0, 0}},
        {"mapalfa", 50, 128, {149, 49, 205, 204, 76, 77}},   // 0 and 255 are d 206 and 205
        {"mapalfa", 0, 192, {254, 227, 127, 254, 254, 254}}, // min(255, d + 128)
        // mapalfarot: 2 min(d, 255 - d); at 128 rot + 127 and rot + 128 weigh 254.
        {"mapalfarot", 0, 128, {109, 199, 0, 0, 253, 253}},
        {"mapalfarot", 0, 64, {0, 72, 0, 0, 126, 126}},
        {"mapalfarot", 72, 128, {253, 55, 141, 143, 109, 111}},
    };
    for (const weight_case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " rot " + std::to_string(c.rot) + " p " + std::to_string(c.p));
        m.rotate_pos = c.rot;
        EXPECT_EQ(render_bytes(c.type, c.p, {200, 100, 0, 255, 127, 128}), c.bytes);
    }
}

// The slot's table is its own: the third fader's table does not disturb the first's.
TEST_F(map_fader_types, each_slot_renders_with_its_own_weights)
{
    m.fill(work_frame, map_a_pixel);
    m.fill(m.b, map_b_pixel);
    m.render("mapalfa", 128, 2);
    EXPECT_EQ(byte_of(work_frame[200], 0), 199);
    m.fill(work_frame, map_a_pixel);
    m.render("map", 1, 1);
    EXPECT_EQ(work_frame[255], map_b_pixel);
    EXPECT_EQ(work_frame[200], map_a_pixel);
}

// A map index past the loaded rows takes the last row, one below 0 the first; without a map
// of the render size the types leave A as it is.
TEST_F(map_fader_types, map_indices_are_held_to_the_loaded_maps)
{
    struct index_case {
        int32_t map, count;
        size_t shown; // values showing B for "map" at p 100 (row 0: 101 values, row 1: none)
    };
    const index_case cases[] = {{0, 2, 101}, {1, 2, 0}, {5, 2, 0}, {255, 2, 0}, {-3, 2, 101}, {7, 1, 101}, {0, 0, 0}};
    for (const index_case &c : cases) {
        SCOPED_TRACE("map " + std::to_string(c.map) + " of " + std::to_string(c.count));
        m.map = c.map;
        fader_map_count = c.count;
        for (const char *type : {"map", "mapalfa", "mapalfarot"}) {
            m.fetches.clear();
            const std::set<int> shown = render_values_showing_b(type, 100);
            EXPECT_EQ(m.fetches, "AB");
            if (std::string(type) == "map") {
                EXPECT_EQ(shown.size(), c.shown);
            }
        }
    }
    fader_map_count = 2;
    m.map = 0;
    fader_maps[0].map.width = map_w / 2; // loaded at another size
    EXPECT_TRUE(render_values_showing_b("map", 100).empty());
    EXPECT_TRUE(render_values_showing_b("mapalfa", 254).empty());
}

// With map_3rd the map is the brightness of deck 2's picture: floor((28 B + 151 G) / 256) +
// floor(76 R / 256); grey 200 gives 139 + 59 = 198.
class map_from_deck2 : public map_fader_types {
protected:
    void SetUp() override
    {
        map_fader_types::SetUp();
        module_registry[2].proc = deck2_painter;
        decks[2].module = 2;
        m.map_3rd = 1;
    }

    // The render messages deck 2's source received.
    static size_t source_renders()
    {
        size_t n = 0;
        for (const fakes::call &c : fakes::with_code(module_msg_render))
            n += c.module == 2 ? 1 : 0;
        return n;
    }

    fake_modules modules;
};

TEST_F(map_from_deck2, map_takes_deck_2s_previous_frame_without_rendering)
{
    m.fill(deck_image_buffers[6], bgra(200, 200, 200, 0));
    m.fill(deck_image_buffers[2], bgra(0, 0, 0, 0));
    EXPECT_TRUE(render_values_showing_b("map", 56).empty());  // 198 shows from p 57 on
    EXPECT_EQ(render_values_showing_b("map", 57).size(), 256u);
    EXPECT_EQ(m.deck_rendered[2], 0);
    EXPECT_EQ(source_renders(), 0u);
}

TEST_F(map_from_deck2, the_soft_wipes_bring_deck_2_up_to_date_first)
{
    struct deck2_case {
        const char *type;
        int32_t render_cores;
        bool renders;     // deck 2's source renders into its image
        int getter_calls; // the mixer's deck 2 getter is asked instead
        int byte;         // at p 128, floor(255 w / 256) for the weight w of the map value
    };
    // The image holds grey 100 (map value 69 + 29 = 98); the source paints grey 200 (198).
    // mapalfa weighs v with v: 198 gives 197; mapalfarot with 2 min(v, 255 - v): 198 gives
    // 114 and 113, 98 gives 196 and 195.
    const deck2_case cases[] = {
        {"mapalfa", 0, true, 0, 197},
        {"mapalfa", 4, true, 0, 197},
        {"mapalfarot", 0, true, 0, 113},
        {"mapalfarot", 4, false, 1, 195},
    };
    deck2_colour = bgra(200, 200, 200, 0);
    for (const deck2_case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " with " + std::to_string(c.render_cores) + " render threads");
        engine_settings.render_cores = c.render_cores;
        fakes::calls.clear();
        m.deck2_calls = 0;
        m.deck_rendered[2] = 0;
        m.fill(deck_image_buffers[2], bgra(100, 100, 100, 0));
        uint32_t *const work = work_frame;
        EXPECT_EQ(render_bytes(c.type, 128, {0, 77}), std::vector<int>(2, c.byte));
        EXPECT_EQ(source_renders(), c.renders ? 1u : 0u);
        EXPECT_EQ(m.deck_rendered[2], c.renders ? 1 : 0);
        EXPECT_EQ(m.deck2_calls, c.getter_calls);
        EXPECT_EQ(work_frame, work); // the work frame is back where it was
        EXPECT_EQ(deck_image_buffers[2][0], c.renders ? deck2_colour : bgra(100, 100, 100, 0));
    }
    EXPECT_TRUE(m.spare_rows_intact());
}

} // namespace
