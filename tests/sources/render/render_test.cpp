// The render source: the delay through the frame store, the first render after a reset,
// "clear", keys and knob, state lines, the instance count and the panels.
#include "core/frames.h"
#include "gui/draw.h"
#include "gui/panel.h"
#include "mixer/mixer.h"
#include "sources/module_procs.h"
#include "sources/render/render.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int32_t W = 8, H = 4;

class Render : public ::testing::Test {
protected:
    source_env env{W, H};
    source_deck deck{env, render_proc, 0};
    std::array<std::vector<uint32_t>, 8> store;
    std::array<uint32_t *, 8> saved_store{};

    void SetUp() override
    {
        for (int i = 0; i < 8; ++i) {
            saved_store[i] = frame_store[i];
            store[i].assign(static_cast<size_t>(W) * (H + 1), 0);
            frame_store[i] = store[i].data();
        }
        render_instance_count = render_store_point = frame_store_index = 0;
        frame_store_users_seen = 0;
        render_counted_rows = 0;
        ASSERT_TRUE(deck.load("render"));
        deck.reset();
    }
    void TearDown() override
    {
        for (int i = 0; i < 8; ++i)
            frame_store[i] = saved_store[i];
        render_instance_count = render_store_point = frame_store_index = 0;
        frame_store_users_seen = 0;
        render_counted_rows = 0;
    }
    render_state &instance() { return deck.instance_as<render_state>(); }

    // One full-mix step of the mixer's store feed storing a frame of one colour.
    void feed(uint32_t colour)
    {
        if (render_instance_count == 0)
            return;
        frame_store_index = static_cast<uint8_t>((frame_store_index + 1) % 8);
        for (int i = 0; i < 8; ++i)
            if (i == frame_store_index || render_instance_count != frame_store_users_seen)
                store[i].assign(store[i].size(), colour);
        frame_store_users_seen = render_instance_count;
    }
    // Every pixel of the deck's frame (render size) has colour.
    bool frame_is(uint32_t colour)
    {
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                if (deck.pixel(x, y) != colour)
                    return false;
        return true;
    }
};

TEST_F(Render, AnswersEveryMessageWithItsDefaults)
{
    EXPECT_EQ(render_working.skip_next_copy, 1);
    EXPECT_EQ(render_working.render_pos, 7);
    EXPECT_EQ(render_working.clear, 0);
    for (uint32_t code : {0u, 2u, 3u, 4u, 5u, 6u, 8u, 9u, 12u, 13u, 0xABCD04u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &render_working) << code;
        EXPECT_EQ(answer.state_size, static_cast<int32_t>(sizeof(render_state))) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
    }
}

TEST_F(Render, ShowsTheFrameStoredRenderPosPlusOneStepsEarlier)
{
    // The reset made the count 1: the first feed fills all eight slots.
    EXPECT_EQ(render_instance_count, 1);
    for (uint32_t k = 1; k <= 10; ++k)
        feed(k);
    // The first render after the reset copies nothing.
    deck.fill(0xABu);
    deck.render();
    EXPECT_TRUE(frame_is(0xABu));
    // Steps 1..10 stored colour k: render_pos p shows step 10 - p.
    for (int32_t p = 0; p <= 7; ++p) {
        instance().render_pos = p;
        deck.render();
        EXPECT_TRUE(frame_is(10u - static_cast<uint32_t>(p))) << p << " shows " << deck.pixel(0, 0);
    }
    // The spare row is not written.
    EXPECT_EQ(deck.frame()[W * H], 0xABu);
}

TEST_F(Render, ClearBlacksOnlyARenderThatCopiesNothing)
{
    feed(5);
    deck.fill(0xABu);
    deck.read_line("clear");
    deck.render(); // skip_next_copy: cleared and nothing copied
    EXPECT_TRUE(frame_is(0u));
    EXPECT_EQ(instance().clear, 0);
    deck.fill(0xABu);
    deck.read_line("clear");
    deck.render(); // cleared, then overwritten by the copy
    EXPECT_TRUE(frame_is(5u));
}

TEST_F(Render, KeysAndTheKnobChooseOnTheDecksInstance)
{
    const struct {
        uint8_t key, mods;
        int32_t pos;
    } keys[] = {{'1', 0, 0}, {'4', 0, 3}, {'8', 0, 7}, {'9', 0, 7}, {'2', source_deck::lctrl, 7},
                {'3', source_deck::rctrl, 7}, {'0', 0, 7}};
    for (const auto &k : keys) {
        instance().render_pos = 7;
        deck.key_down(k.key, k.mods);
        EXPECT_EQ(instance().render_pos, k.pos) << k.key;
        EXPECT_EQ(render_working.render_pos, 7) << k.key;
    }
    deck.key_down('O');
    EXPECT_EQ(render_store_point, 1);
    deck.key_down('M', source_deck::lctrl);
    EXPECT_EQ(render_store_point, 1);
    deck.key_down('M');
    EXPECT_EQ(render_store_point, 0);

    const struct {
        int32_t from;
        int8_t step;
        int32_t to;
    } knobs[] = {{6, 3, 7}, {2, -10, 0}, {3, 1, 4}, {0, -1, 0}};
    for (const auto &k : knobs) {
        instance().render_pos = k.from;
        deck.knob(0, k.step);
        source_deck::frame_end();
        EXPECT_EQ(instance().render_pos, k.to) << k.from << " " << int(k.step);
    }
    // Another knob, and knob 0 of another deck row's bank, change nothing.
    instance().render_pos = 3;
    deck.knob(1, 2);
    source_deck::frame_end();
    deck.knob_in_bank(1, 0, 2);
    source_deck::frame_end();
    EXPECT_EQ(instance().render_pos, 3);
}

TEST_F(Render, StateLinesRoundTripAndHoldRenderPosToTheStore)
{
    for (uint8_t point : {0, 1})
        for (int32_t pos = 0; pos <= 7; ++pos) {
            render_store_point = point;
            instance().render_pos = pos;
            const std::vector<std::string> lines = deck.write_state();
            ASSERT_EQ(lines.size(), 2u);
            EXPECT_EQ(lines[0], point ? "store_point,output" : "store_point,mixer");
            EXPECT_EQ(lines[1], "render_pos," + std::to_string(pos));
            render_store_point = static_cast<uint8_t>(1 - point);
            instance().render_pos = 7 - pos;
            deck.read_lines(lines);
            EXPECT_EQ(render_store_point, point);
            EXPECT_EQ(instance().render_pos, pos);
        }
    const struct {
        const char *line;
        uint8_t point;
        int32_t pos;
    } lines[] = {
        {"store_point,OUTPUT", 1, 3}, {"store_point,bogus", 0, 3}, {"store_point", 0, 3},
        {"render_pos,100", 0, 7},     {"render_pos,-5", 0, 0},     {"render_pos,x", 0, 0},
        {"render_pos, 6 ", 0, 6},     {"nothing,1", 0, 3},
    };
    for (const auto &l : lines) {
        render_store_point = 1;
        instance().render_pos = 3;
        deck.read_line(l.line);
        if (std::string(l.line).rfind("store_point", 0) == 0) {
            EXPECT_EQ(render_store_point, l.point) << l.line;
        }
        EXPECT_EQ(instance().render_pos, l.pos) << l.line;
    }
}

TEST_F(Render, AnOutOfRangeRenderPosNeverReadsOutsideTheStore)
{
    for (uint32_t k = 1; k <= 10; ++k)
        feed(k);
    deck.render(); // the skipped first render
    deck.read_line("render_pos,100");
    deck.render();
    EXPECT_TRUE(frame_is(3u)); // held to 7
    // A state the render meets out of range (no key or line makes one) is held as well.
    instance().render_pos = -100;
    deck.render();
    EXPECT_TRUE(frame_is(10u));
    instance().render_pos = 1000;
    deck.render();
    EXPECT_TRUE(frame_is(3u));
}

TEST_F(Render, TheInstanceCountFollowsDeckRowsWithoutDrifting)
{
    EXPECT_EQ(render_instance_count, 1);
    deck.reset(); // the same row again
    deck.reset();
    EXPECT_EQ(render_instance_count, 1);

    source_deck second{env, render_proc, 2};
    ASSERT_TRUE(second.load("render"));
    render_store_point = 1;
    second.reset(); // a second deck: counted, store point back to "mixer"
    EXPECT_EQ(render_instance_count, 2);
    EXPECT_EQ(render_store_point, 0);
    // The change of the count refills all eight slots at the next step.
    feed(1);
    feed(2);
    feed(9);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(store[i][0], i == 2 ? 2u : i == 3 ? 9u : 1u) << i;

    // A deck that took the source by a copy was never counted: its close changes nothing.
    source_deck copy{env, render_proc, 1};
    ASSERT_TRUE(copy.load("render"));
    copy.send(module_msg_copied);
    copy.send(module_msg_close);
    EXPECT_EQ(render_instance_count, 2);

    second.send(module_msg_close);
    second.send(module_msg_close); // closed twice: never below what was counted
    EXPECT_EQ(render_instance_count, 1);
    deck.send(module_msg_close);
    deck.send(module_msg_close);
    EXPECT_EQ(render_instance_count, 0);
}

TEST_F(Render, SwappedAndRotatedRowsKeepTheirCount)
{
    // Row 0 counted; rows 0 and 3 swapped: the close from row 3 uncounts it.
    module_msg swap{};
    swap.rows[0] = 0;
    swap.rows[1] = 3;
    deck.send(module_msg_swapped, swap);
    EXPECT_EQ(render_counted_rows, 1u << 3);
    source_deck moved{env, render_proc, 3};
    ASSERT_TRUE(moved.load("render"));
    moved.send(module_msg_close);
    EXPECT_EQ(render_instance_count, 0);

    // Row 0 counted again; rows 0..2 rotated: it moves on to row 1.
    deck.reset();
    module_msg rotate{};
    rotate.rotate_four = 0;
    deck.send(module_msg_rotated, rotate);
    EXPECT_EQ(render_counted_rows, 1u << 1);
    // Row 2 rotates round to row 0 (four rows: row 3 would).
    render_counted_rows = 1u << 2;
    deck.send(module_msg_rotated, rotate);
    EXPECT_EQ(render_counted_rows, 1u << 0);
    render_counted_rows = 1u << 3;
    rotate.rotate_four = 1;
    deck.send(module_msg_rotated, rotate);
    EXPECT_EQ(render_counted_rows, 1u << 0);
}

TEST_F(Render, TwoPanelsWithPreviewStorePointAndRenderPos)
{
    const module_msg answer = deck.send(module_msg_build_panels);
    panel *a = answer.panels[0];
    panel *b = answer.panels[1];
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    const struct {
        int32_t type, column, row;
    } items[] = {{item_custom, 0, 0}, {item_mode_callback, 0, 0}, {item_picture, 1, 0}, {item_choice, 12, 1}, {item_int, 12, 2}};
    for (panel *p : {a, b}) {
        EXPECT_STREQ(p->name, "RENDER");
        EXPECT_EQ(p->has_copies, 1);
        const panel_item *item = p->first_item;
        for (const auto &e : items) {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->type, e.type);
            EXPECT_EQ(item->column, e.column);
            EXPECT_EQ(item->row, e.row);
            if (e.type == item_mode_callback) {
                EXPECT_EQ(static_cast<const mode_callback_item *>(item->descriptor)->mask, 2);
            }
            if (e.type == item_picture) {
                const auto *pic = static_cast<const picture_item *>(item->descriptor);
                EXPECT_STREQ(pic->help, "^HELP^");
                ASSERT_NE(pic->picture, nullptr);
                EXPECT_EQ(pic->picture->width, 80);
                EXPECT_EQ(pic->picture->height, 60);
            }
            if (e.type == item_choice) {
                const auto *c = static_cast<const choice_item *>(item->descriptor);
                EXPECT_EQ(c->count, 2);
                EXPECT_EQ(c->index, &render_store_point);
                EXPECT_STREQ(c->rows[0].text, "mixer2");
                EXPECT_STREQ(c->rows[1].text, "output");
            }
            if (e.type == item_int) {
                const auto *n = static_cast<const int_item *>(item->descriptor);
                EXPECT_EQ(n->min, 0);
                EXPECT_EQ(n->max, 7);
                EXPECT_EQ(n->value, &render_working.render_pos);
                EXPECT_STREQ(n->label, "~169~~167~~167~~170~len");
            }
            item = item->next;
        }
        EXPECT_EQ(item, nullptr);
    }
    const module_msg again = deck.send(module_msg_build_panels);
    EXPECT_EQ(again.panels[0], a);
    EXPECT_EQ(again.panels[1], b);
}

} // namespace
