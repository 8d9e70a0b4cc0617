// The noise source: its scroll step, render, keys, state lines and panels.
#include "gui/panel.h"
#include "platform/platform.h"
#include "tests/sources/noise/noise_support.h"
#include "tests/support/line_ranges.h"
#include "tests/support/log_capture.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>
#include <string>
#include <vector>

namespace {

// The runtime's generator, written out here: state x 214013 + 2531011, draws bits 16..30.
struct lcg {
    uint32_t state;
    int next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

// ---- The scroll step ---------------------------------------------------------------------

class NoiseStep : public NoiseDeck {
protected:
    NoiseStep() : NoiseDeck(1280, 720) {}
};

TEST_F(NoiseStep, TheWorkedExampleWrapsAndIsWrittenWithSixDecimals)
{
    world.add("p", "x", 1280, 720, 1u);
    start();
    EXPECT_EQ(instance().attr_add, 710);
    EXPECT_EQ(instance().attr_addw, 1280);
    deck.time_step(20); // 20 x 710 x 1280 / 19 = 956631.578947..., less (720 - 8) x 1280 = 911360
    EXPECT_NEAR(instance().attr_pos, 45271.578947368, 1e-6);
    const std::vector<std::string> lines = deck.write_state();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "attr_pos,45271.578947"), lines.end());

    // Backwards: -956631.578947... wraps to 911360 - 45271.578947...
    instance().attr_pos = 0;
    instance().attr_addw = -1280;
    deck.time_step(20);
    EXPECT_NEAR(instance().attr_pos, 866088.421052632, 1e-6);
}

TEST_F(NoiseStep, NeverLoopsOnHugeNonFiniteOrEmptyRanges)
{
    world.add("p", "x", 1280, 720, 1u);
    start();
    struct {
        double pos;
        int32_t add, addw;
        double expect;
    } const cases[] = {
        {1e300, 0, 0, -1},                    // far beyond the range: brought back, at once
        {-1e300, 0, 0, -1},
        {0, 2147483647, 2147483647, -1},      // the 32-bit product wraps to 1
        {std::numeric_limits<double>::quiet_NaN(), 1, 1, 0},
        {std::numeric_limits<double>::infinity(), 1, 1, 0},
    };
    for (const auto &c : cases) {
        instance().attr_pos = c.pos;
        instance().attr_add = c.add;
        instance().attr_addw = c.addw;
        deck.time_step(20);
        EXPECT_GE(instance().attr_pos, 0) << c.pos;
        EXPECT_LT(instance().attr_pos, 911360) << c.pos;
        if (c.expect >= 0) {
            EXPECT_EQ(instance().attr_pos, c.expect) << c.pos;
        }
    }
    instance().attr_pos = 0;
    instance().attr_add = 2147483647;
    instance().attr_addw = 2147483647;
    deck.time_step(19); // 19 x 1 / 19
    EXPECT_DOUBLE_EQ(instance().attr_pos, 1.0);
}

TEST(NoiseStepSmall, AFrameOf8RowsOrFewerHasNothingToScroll)
{
    source_env env(16, 8);
    picture_world world;
    world.add("p", "x", 16, 12, 1u);
    source_deck deck(env, noise_proc, 0);
    deck.load("noise");
    module_msg m{};
    m.name = "noise";
    deck.send(module_msg_all_loaded, m);
    deck.reset();
    auto &st = deck.instance_as<noise_state>();
    st.pic = -2; // another deck's frame: the render size, 8 rows
    st.attr_pos = 5;
    deck.time_step(20); // (8 - 8) x 16 = 0: the wrap would never end
    EXPECT_EQ(st.attr_pos, 0);
    st.pic = 0; // the 12-row picture: range (12 - 8) x 16 = 64
    st.attr_add = 19;
    st.attr_addw = 1;
    deck.time_step(70);
    EXPECT_DOUBLE_EQ(st.attr_pos, 6);
    noise_forget_pictures();
}

// ---- The render ---------------------------------------------------------------------------

// A 16 x 12 frame over a 16 x 10 picture that names its pixels, blended so that the frame
// shows the picture alone (blur 0: the previous output weighs nothing).
class NoiseRender : public NoiseDeck {
protected:
    void SetUp() override
    {
        NoiseDeck::SetUp();
        pic = world.add("where", "x", 16, 10, noise_where);
        start();
        instance().attr_blur = 0;
    }
    // The picture row and column the frame pixel came from, as (row << 8 | column).
    uint32_t at(int32_t x, int32_t y) { return deck.pixel(x, y) & 0xFFFFu; }
    picture *pic = nullptr;
};

TEST_F(NoiseRender, ReadsFromTheScrollPositionAndWrapsOrRestarts)
{
    instance().attr_pos = 64.9; // 4 rows in, truncated
    instance().attr_solid = 1;
    deck.render();
    // Rows 0..5 start 64 + 16 y pixels in, up to 144 = (10 - 1) x 16; row 6 at 160 is past
    // it and wraps to 16 (picture row 1).
    const int solid_rows[12] = {4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6};
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(at(x, y), static_cast<uint32_t>(solid_rows[y] << 8 | x)) << x << "," << y;

    instance().attr_solid = 0; // restart at the first pixel instead
    deck.render();
    const int restart_rows[12] = {4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5};
    for (int y = 0; y < 12; ++y)
        ASSERT_EQ(at(3, y), static_cast<uint32_t>(restart_rows[y] << 8 | 3)) << y;

    instance().attr_static = 1; // the scroll position is not applied
    deck.render();
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(5, 9), 0x0905u);
}

TEST_F(NoiseRender, AShiftOf256ShearsOnePixelARowAndTheLineGrowthBends)
{
    instance().attr_static = 1;
    instance().attr_hadd = 256;
    deck.render();
    // Row y starts 17 y pixels into the picture (16 a row plus one).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            const int offset = 17 * y + x;
            ASSERT_EQ(at(x, y), static_cast<uint32_t>((offset / 16) << 8 | offset % 16)) << x << "," << y;
        }

    instance().attr_hadd = 0;
    instance().attr_hadd_line = 128; // acc = 128, 256, 384, ...: row y + 1 starts (acc >> 8) further
    deck.render();
    int start = 0, acc = 0;
    for (int y = 0; y < 8; ++y) {
        ASSERT_EQ(at(0, y), static_cast<uint32_t>((start / 16) << 8 | start % 16)) << y;
        acc += 128;
        start += 16 + (acc >> 8);
    }
}

TEST_F(NoiseRender, ThePeriodOf0GivesNoWave)
{
    instance().attr_static = 1;
    instance().attr_hadd_amp = 1024; // 4 pixels
    instance().attr_hadd_freq = 1000;
    env.set_clock(250); // a quarter period: sin = 1, s = 1024, each row 4 further
    deck.render();
    EXPECT_EQ(at(0, 1), 0x0104u);
    instance().attr_hadd_freq = 0; // a state line's period of 0: the sine gives 0
    deck.render();
    EXPECT_EQ(at(0, 1), 0x0100u);
    EXPECT_EQ(at(0, 9), 0x0900u);
}

TEST_F(NoiseRender, BlendRowsWeighThePreviousOutputAndThePicture)
{
    world.add("grey", "x", 16, 10, 0xFF646464u); // 100 in every byte
    noise_forget_pictures();
    deck.send(module_msg_all_loaded, all_loaded());
    instance().pic = 1;
    instance().attr_static = 1;
    struct {
        int32_t blur;
        uint8_t burn;
        uint32_t old_byte;
        uint32_t expect; // one colour byte, worked out from rows r: v x r / 127 rounded down
    } const cases[] = {
        {0, 0, 200, 100},                     // the picture alone
        {127, 0, 200, 200},                   // the previous output alone
        {63, 0, 200, 200 * 63 / 127 + 100 * 64 / 127},
        {-50, 0, 200, 100},                   // a negative row is held at 0
        {127, 1, 200, (200 + 100) & 255},     // burn: both at row 127, the low 8 bits
        {-50, 1, 200, 0},                     // burn held at row 0: both weigh nothing
        {1000, 0, 200, 200},                  // held at 127
    };
    for (const auto &c : cases) {
        instance().attr_blur = c.blur;
        instance().attr_blur_type = c.burn;
        uint32_t *work = env.work_frame(0);
        for (int i = 0; i < 16 * 12; ++i)
            work[i] = 0xAB000000u | c.old_byte * 0x010101u;
        deck.render();
        EXPECT_EQ(deck.pixel(7, 5), 0xAB000000u | c.expect * 0x010101u) << c.blur << " " << int(c.burn);
        EXPECT_EQ(work[5 * 16 + 7], deck.pixel(7, 5)) << "the work frame keeps the output";
    }
}

TEST_F(NoiseRender, AnotherDecksFrameIsShownAndTheOwnOneDrawsNothing)
{
    instance().pic = -2; // deck 1's previous frame
    instance().attr_static = 1;
    deck.render();
    EXPECT_EQ(deck.pixel(3, 3), picture_world::deck_fill(1) & 0x00FFFFFFu);
    EXPECT_EQ(world.uses(0, 1), 1);

    source_deck own(env, noise_proc, 1); // deck 1 itself: the frame keeps its content
    own.reset();
    own.instance_as<noise_state>().pic = -2;
    own.fill(0x12345678u);
    own.render();
    EXPECT_EQ(own.pixel(3, 3), 0x12345678u);
}

TEST_F(NoiseRender, TheSequenceAndRandomChoicesFollowTheGenerator)
{
    picture *second = world.add("two", "x", 16, 10, 0xFF020202u);
    picture *third = world.add("three", "x", 16, 10, 0xFF030303u);
    noise_forget_pictures();
    deck.send(module_msg_all_loaded, all_loaded());
    ASSERT_EQ(count(), 3);
    (void)second;
    (void)third;
    instance().attr_static = 1;
    // The picture a frame showed, told by pixel (15, 9): "where" gives 0x090F there.
    auto shown = [&] {
        const uint32_t v = deck.pixel(15, 9) & 0xFFFFFFu;
        return v == 0x090Fu ? 0 : v == 0x020202u ? 1 : v == 0x030303u ? 2 : -9;
    };

    // Both set: the sequence rules; nothing recorded shows entry 0.
    instance().pic = 2;
    instance().pic_seq = 1;
    instance().pic_rand = 1;
    for (int i = 0; i < 5; ++i) {
        deck.render();
        EXPECT_EQ(shown(), 0);
    }
    // Entries the list cannot show fall back to the deck's own choice.
    for (int32_t &e : instance().seq)
        e = 5000;
    instance().seq[3] = -7;
    for (int i = 0; i < 5; ++i) {
        deck.render();
        EXPECT_EQ(shown(), 2);
    }
    // The sequence draws its entry with rand() mod 8.
    const int32_t seq[8] = {1, 0, 2, 1, 0, 0, 2, 1};
    std::copy(std::begin(seq), std::end(seq), instance().seq);
    sys_srand(41);
    lcg g{41};
    for (int i = 0; i < 12; ++i) {
        deck.render();
        EXPECT_EQ(shown(), seq[g.next() % 8]) << i;
    }
    // Random: three in four draws show a random entry, the fourth the deck's choice.
    instance().pic_seq = 0;
    instance().pic = 1;
    sys_srand(7);
    g = {7};
    for (int i = 0; i < 12; ++i) {
        deck.render();
        const int r = g.next() % 4;
        const int expect = r != 3 ? g.next() % 3 : 1;
        EXPECT_EQ(shown(), expect) << i;
    }
}

TEST_F(NoiseRender, JitterSpansOfAnySignStayInsideThePicture)
{
    // Random shifts of large and negative spans: the read position is always brought back
    // into the picture (a sanitizer build reports any read outside it).
    for (int32_t span : {64, -64, 16384, -2147483647 - 1, 2147483647}) {
        instance().attr_hadd_rand = span;
        instance().attr_hadd_rand_line = span;
        instance().attr_hadd_line = span;
        deck.render();
        for (int y = 0; y < 12; ++y)
            ASSERT_LT(deck.pixel(0, y) & 0xFF00u, 0x0A00u) << span;
    }
}

// ---- Keys ----------------------------------------------------------------------------------

class NoiseKeys : public NoiseDeck {
protected:
    void add_pictures(int n)
    {
        for (int i = 0; i < n; ++i)
            world.add(("p" + std::to_string(i)).c_str(), "x", 16, 12, 1u);
        start();
    }
};

TEST_F(NoiseKeys, DigitsChooseAndRecordQAndWWrap)
{
    add_pictures(3);
    noise_state &st = working();
    deck.key_down('3');
    EXPECT_EQ(st.pic, 2);
    deck.key_down('4'); // beyond the list: nothing, nothing recorded
    deck.key_down('0'); // entry 9 needs ten pictures
    EXPECT_EQ(st.pic, 2);
    EXPECT_EQ(st.seq_pos, 1);
    EXPECT_EQ(st.seq[0], 2);
    for (uint8_t k : {'1', '2', '1', '2', '1', '2', '1', '3'})
        deck.key_down(k);
    EXPECT_EQ(st.seq_pos, 1); // nine selections: the ninth overwrote entry 0
    EXPECT_EQ(st.seq[0], 2);
    EXPECT_EQ(st.seq[7], 0);
    st.pic = 0;
    deck.key_down('Q');
    EXPECT_EQ(st.pic, 2);
    deck.key_down('W');
    EXPECT_EQ(st.pic, 0);
    EXPECT_EQ(st.seq_pos, 1); // Q and W record nothing
    deck.key_down('1', source_deck::lctrl); // with Ctrl: nothing
    deck.key_down('W', source_deck::rctrl);
    EXPECT_EQ(st.pic, 0);
}

TEST_F(NoiseKeys, KeyZeroNeedsTenPictures)
{
    add_pictures(10);
    deck.key_down('0');
    EXPECT_EQ(working().pic, 9);
    EXPECT_EQ(working().seq[0], 9);
}

TEST_F(NoiseKeys, TheAttributeKeys)
{
    add_pictures(1);
    noise_state &st = working();
    struct {
        uint8_t key;
        int32_t noise_state::*field;
        int32_t before, after;
    } const cases[] = {
        {'A', &noise_state::attr_add, 10, 12},      {'S', &noise_state::attr_add, 10, 8},
        {'S', &noise_state::attr_add, 2, 2},        {'D', &noise_state::attr_add, 99, 2},
        {'N', &noise_state::attr_addw, 5, 6},       {'B', &noise_state::attr_addw, 5, 4},
        {'M', &noise_state::attr_addw, 5, 16},      {'X', &noise_state::attr_hadd, 5, 6},
        {'Z', &noise_state::attr_hadd, 5, 4},       {'C', &noise_state::attr_hadd, 5, 0},
        {'V', &noise_state::attr_hadd_rand, 0, 64}, {'V', &noise_state::attr_hadd_rand, 64, 0},
        {'V', &noise_state::attr_hadd_rand, 100, 36}, {'L', &noise_state::attr_blur, 126, 127},
        {'L', &noise_state::attr_blur, 127, 127},   {'K', &noise_state::attr_blur, 1, 0},
        {'K', &noise_state::attr_blur, 0, 0},       {'J', &noise_state::attr_blur, 5, 63},
        {'H', &noise_state::attr_blur_rand, 0, 64}, {'E', &noise_state::attr_blur, 5, 5},
    };
    for (const auto &c : cases) {
        st.*c.field = c.before;
        deck.key_down(c.key);
        EXPECT_EQ(st.*c.field, c.after) << c.key << " from " << c.before;
    }
    // F draws the speed from the generator: rand() mod H.
    sys_srand(3);
    lcg g{3};
    deck.key_down('F');
    EXPECT_EQ(st.attr_add, g.next() % 12);
    for (auto [key, field] : {std::pair{'P', &noise_state::pic_rand}, {'O', &noise_state::pic_seq},
                              {'G', &noise_state::attr_blur_type}}) {
        deck.key_down(static_cast<uint8_t>(key));
        EXPECT_EQ(st.*field, 1) << key;
        deck.key_down(static_cast<uint8_t>(key));
        EXPECT_EQ(st.*field, 0) << key;
    }
}

// ---- State lines --------------------------------------------------------------------------

TEST_F(NoiseKeys, WritesEveryLineInOrder)
{
    add_pictures(2);
    instance().pic = 1;
    instance().seq[3] = -4;
    instance().attr_blur_type = 1;
    EXPECT_EQ(deck.write_state(),
              (std::vector<std::string>{"pic,p1", "pic_rand,0", "pic_seq,0", "seq,0,0", "seq,1,0", "seq,2,0",
                                        "seq,3,-4", "seq,4,0", "seq,5,0", "seq,6,0", "seq,7,0", "attr_pos,0.000000",
                                        "attr_add,2", "attr_addw,16", "attr_hadd,0", "attr_hadd_freq,1",
                                        "attr_hadd_amp,0", "attr_hadd_rand,0", "attr_hadd_rand_line,0",
                                        "attr_hadd_line,0", "attr_blur,63", "attr_blur_rand,0",
                                        "attr_blur_type,1", "attr_static,0", "attr_solid,1"}));
    instance().pic = -3;
    EXPECT_EQ(deck.write_state()[0], "pic,-3");
}

TEST_F(NoiseKeys, ReadsLinesClampingEveryNumberButTheSequenceEntries)
{
    add_pictures(10);
    noise_state &st = instance();
    struct {
        const char *line;
        int32_t pic;
    } const pics[] = {{"pic,-2", -2}, {"pic,5000", 9}, {"pic,-99", -4}, {"pic,P3", 3}, {"pic,", 0}};
    for (const auto &c : pics) {
        deck.read_line(c.line);
        EXPECT_EQ(st.pic, c.pic) << c.line;
    }
    log_capture log;
    deck.read_line("pic,nosuch");
    EXPECT_EQ(st.pic, 0);
    EXPECT_TRUE(log.has("Noise: image nosuch not found"));

    deck.read_lines({"seq,9,77", "seq,-3,-12345", "attr_blur,-5", "attr_hadd_freq,0", "attr_static,257",
                     "attr_solid,2", "pic_rand,3.9", "pic_seq,258", "attr_pos,12.5", "attr_add,-7"});
    EXPECT_EQ(st.seq[7], 77);
    EXPECT_EQ(st.seq[0], -12345);
    EXPECT_EQ(st.attr_blur, 0);
    EXPECT_EQ(st.attr_hadd_freq, 1);
    EXPECT_EQ(st.attr_static, 1);
    EXPECT_EQ(st.attr_solid, 2);
    EXPECT_EQ(st.pic_rand, 3);
    EXPECT_EQ(st.pic_seq, 2);
    EXPECT_EQ(st.attr_pos, 12.5);
    EXPECT_EQ(st.attr_add, 1);
}

TEST_F(NoiseKeys, EveryNumberLineIsHeldToItsPanelRangeAndRendersSafely)
{
    add_pictures(2);
    // The frame is 16 x 12: the scroll steps' panel items run over 1 .. 4 x 12 and -48 .. 48.
    const line_range ranges[] = {
        {"attr_add", 1, 48},          {"attr_addw", -48, 48},         {"attr_hadd", -1024, 1024},
        {"attr_hadd_freq", 1, 10000}, {"attr_hadd_amp", 0, 1024},     {"attr_hadd_rand", 0, 16384},
        {"attr_hadd_rand_line", 0, 16384}, {"attr_hadd_line", 0, 255}, {"attr_blur", 0, 127},
        {"attr_blur_rand", 0, 127},
    };
    deck.read_lines({"pic,1", "attr_blur_type,1"});
    expect_lines_clamped(env, deck, ranges);
    deck.read_lines({"attr_blur_type,0", "attr_static,1", "attr_solid,0"});
    expect_lines_clamped(env, deck, ranges);
}

// ---- Panels -------------------------------------------------------------------------------

TEST_F(NoiseKeys, TwoNoisePanelsWithRangesFromTheListAndTheFrame)
{
    add_pictures(3);
    const auto slots = deck.build_panels();
    ASSERT_NE(slots[0], nullptr);
    ASSERT_NE(slots[1], nullptr);
    EXPECT_NE(slots[0], slots[1]);
    for (panel *p : slots) {
        EXPECT_STREQ(p->name, "NOISE");
        struct {
            int32_t type, column, row;
        } const expect[] = {
            {item_custom, 0, 0},  {item_fader, 1, 0},   {item_fader, 6, 0},    {item_fader, 11, 0},
            {item_fader, 16, 0},  {item_fader, 21, 0},  {item_fader, 26, 0},   {item_fader, 31, 0},
            {item_fader, 36, 0},  {item_fader, 31, 10}, {item_fader, 36, 10},  {item_toggle, 1, 10},
            {item_toggle, 2, 11}, {item_toggle, 20, 17}, {item_int, 20, 10},   {item_label_list, 6, 9},
        };
        panel_item *it = p->first_item;
        for (const auto &e : expect) {
            ASSERT_NE(it, nullptr);
            EXPECT_EQ(it->type, e.type);
            EXPECT_EQ(it->column, e.column);
            EXPECT_EQ(it->row, e.row);
            it = it->next;
        }
        EXPECT_EQ(it, nullptr);
        // The private copies carry the ranges of the moment and bind the working state.
        panel_item *add = p->first_item->next, *addw = add->next;
        const auto *a = static_cast<fader_item *>(add->descriptor_copy);
        const auto *aw = static_cast<fader_item *>(addw->descriptor_copy);
        EXPECT_STREQ(a->label, "add ");
        EXPECT_EQ(a->min, 1);
        EXPECT_EQ(a->max, 48);
        EXPECT_EQ(aw->min, -48);
        EXPECT_EQ(aw->max, 48);
        EXPECT_EQ(a->value, &working().attr_add);
        panel_item *pic = p->first_item;
        for (int i = 0; i < 14; ++i)
            pic = pic->next;
        const auto *pi = static_cast<int_item *>(pic->descriptor_copy);
        EXPECT_STREQ(pi->label, "-PIC");
        EXPECT_EQ(pi->min, -4);
        EXPECT_EQ(pi->max, 2);
        const auto *toggle = static_cast<toggle_item *>(p->first_item->next->next->next->next->next->next->next->next
                                                            ->next->next->next->descriptor_copy);
        EXPECT_STREQ(toggle->off_text, "static~166~#05#~160~~161~");
        EXPECT_STREQ(toggle->on_text, "static~166~#01#~162~~163~");
        // The ">r<" labels put addw and hadd back to 0.
        const auto *resets = static_cast<label_list_item *>(pic->next->descriptor_copy);
        ASSERT_EQ(resets->count, 2);
        EXPECT_STREQ(resets->rows[1].text, ">r<");
        EXPECT_EQ(resets->rows[1].x, 5);
        working().attr_addw = 7;
        working().attr_hadd = 9;
        resets->on_click(0);
        EXPECT_EQ(working().attr_addw, 0);
        EXPECT_EQ(working().attr_hadd, 9);
        resets->on_click(1);
        EXPECT_EQ(working().attr_hadd, 0);
    }
}

} // namespace
