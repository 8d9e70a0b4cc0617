// The slider's show: the clock and its slots, the pictures loaded per slot, the random
// order, the messages that drop pictures, input and state lines.
#include "core/memory.h"
#include "platform/platform.h"
#include "tests/sources/slider/slider_support.h"
#include "tests/support/line_ranges.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

class SliderShow : public SliderDeck {
protected:
    // Bank 1 "three": three pictures, 4 s still, 1 s cross, list order (the worked example).
    void SetUp() override
    {
        SliderDeck::SetUp();
        put_bank("three", 3);
        put_bank("five", 5, 3);
        put_bank("two", 2, 8);
        put_bank("one", 1, 10);
        tree.put("slider\\list.txt", "1 three 4000 1000\n"
                                     "q five 1000 1000 rand\n"
                                     "w two 1000 1000 rand\n"
                                     "e one 500 500\n"
                                     "r three 1000 0 rand\n"
                                     "a empty 1000 1000\n");
        start();
    }
    void play(const char *bank, int32_t time = 0)
    {
        deck.read_line(std::string("bank,") + bank);
        deck.read_line("time," + std::to_string(time));
        step();
    }
    // The show moved to time, the deck keeping its bank and pictures.
    void at(int32_t time)
    {
        deck.read_line("time," + std::to_string(time));
        step();
    }
    uint32_t shown()
    {
        deck.render();
        return deck.pixel(3, 2);
    }
    int32_t first(int bank) { return slider_banks[bank].first; }
    void remove_file(const std::string &name)
    {
        std::filesystem::remove(tree.path() / "dat" / "slider" / name);
    }
};

TEST_F(SliderShow, TheWorkedExampleOfThreePictures)
{
    struct {
        int32_t time;
        int current, next; // positions
        uint32_t pixel;
    } const cases[] = {
        {0, 0, 1, slider_colour(0)},
        {3999, 0, 1, slider_colour(0)},
        // L = 500 x 255 / 1000 = 127: 16 + floor((32 - 16) x 127 / 256) = 23 in every byte
        {4500, 0, 1, 0x17171717u},
        {5000, 1, 2, slider_colour(1)},
        // position 2 into position 0, L = 999 x 255 / 1000 = 254: 48 + floor(-32 x 254 / 256) = 16
        {14999, 2, 0, 0x10101010u},
    };
    for (const auto &c : cases) {
        play("1", c.time);
        EXPECT_EQ(inst().phase, c.time % 5000) << c.time;
        EXPECT_EQ(inst().current_index, first(1) + c.current) << c.time;
        EXPECT_EQ(inst().next_index, first(1) + c.next) << c.time;
        EXPECT_EQ(shown(), c.pixel) << c.time;
    }
    // The clock runs 0 .. 14999 and wraps.
    play("1", 14900);
    step(200);
    EXPECT_EQ(inst().time, 100);
}

TEST_F(SliderShow, TouchpadSetsSpeedAndPosition)
{
    play("1");
    source_deck::touchpad(1, 0, -1, 0, 0);
    deck.control("midi_touchpad_x", 127);
    EXPECT_EQ(inst().speed_offset, -320);
    step(20);
    EXPECT_EQ(inst().time, 15000 - 300); // backwards, wrapped from 0
    step(20);
    EXPECT_EQ(inst().time, 15000 - 600);
    deck.control("midi_touchpad_x", 63);
    EXPECT_EQ(inst().speed_offset, 0);

    struct {
        uint8_t v;
        int32_t offset;
    } const y[] = {{46, -1}, {64, -1}, {0, -47}, {48, 1}, {49, 1}, {79, 1}, {80, 1}, {127, 48}, {47, 0}};
    for (const auto &c : y) {
        deck.control("midi_touchpad_y", c.v);
        EXPECT_EQ(inst().position_offset, c.offset) << int(c.v);
    }
    // Offset -1 at time 0: the last position is current and the first next.
    deck.control("midi_touchpad_y", 46);
    play("1", 0);
    EXPECT_EQ(inst().current_index, first(1) + 2);
    EXPECT_EQ(inst().next_index, first(1) + 0);
    EXPECT_EQ(shown(), slider_colour(2));

    // Another row's page leaves the deck alone.
    source_deck::touchpad(1, 2, -1, 0, 0);
    deck.control("midi_touchpad_x", 0);
    EXPECT_EQ(inst().speed_offset, 0);
}

TEST_F(SliderShow, PausedTheClockStandsButATimeLineMovesTheShow)
{
    play("1", 1000);
    deck.key_down(' ');
    ASSERT_EQ(inst().paused, 1);
    step(200);
    EXPECT_EQ(inst().time, 1000);
    deck.read_line("time,5000");
    step(200);
    EXPECT_EQ(inst().time, 5000);
    EXPECT_EQ(inst().current_index, first(1) + 1);
    // A time line outside the cycle of 3 x 5000 ms is held to its ends.
    deck.read_line("time,-1");
    step();
    EXPECT_EQ(inst().time, 0);
    EXPECT_EQ(inst().current_index, first(1));
    deck.read_line("time,999999");
    step();
    EXPECT_EQ(inst().time, 14999);
    EXPECT_EQ(inst().phase, 4999);
    EXPECT_EQ(inst().current_index, first(1) + 2);
    deck.key_down(' ');
    EXPECT_EQ(inst().paused, 0);
}

TEST_F(SliderShow, AtTheSlotsEndTheNextPictureBecomesCurrentWithoutReading)
{
    play("1", 4500);
    const uint8_t *next_pixels = inst().next.pixels;
    remove_file("three/p1.tga"); // a read of it now would fail
    at(5000);
    EXPECT_EQ(inst().current_index, first(1) + 1);
    EXPECT_EQ(inst().current.pixels, next_pixels);
    EXPECT_EQ(shown(), slider_colour(1));
}

// A next picture loaded before the cross time is read at once but fitted at the following
// step, into the block of the picture the slot change released; the frame meanwhile shows
// the current picture as before. Loaded during the cross time it is fitted at once.
TEST_F(SliderShow, TheNextPicturesFitWaitsForTheFollowingStepUntilTheCrossTime)
{
    play("1", 0);
    EXPECT_EQ(inst().next_index, first(1) + 1);
    EXPECT_EQ(inst().next.pixels, nullptr);
    EXPECT_NE(inst().next_unfitted.bytes, nullptr);
    EXPECT_EQ(shown(), slider_colour(0));
    step();
    ASSERT_NE(inst().next.pixels, nullptr);
    EXPECT_EQ(inst().next_unfitted.bytes, nullptr);
    EXPECT_EQ(reinterpret_cast<const uint32_t *>(inst().next.pixels)[0], slider_colour(1));

    const uint8_t *released = inst().current.pixels;
    const int64_t before = mem_usage.load();
    at(5000);
    EXPECT_EQ(inst().next_index, first(1) + 2);
    EXPECT_EQ(inst().next_unfitted.block, released);
    EXPECT_EQ(shown(), slider_colour(1));
    step();
    EXPECT_EQ(inst().next.pixels, released);
    EXPECT_EQ(mem_usage.load(), before);

    play("1", 4500);
    ASSERT_NE(inst().next.pixels, nullptr);
    EXPECT_EQ(inst().next_unfitted.bytes, nullptr);
}

// A waiting fit goes with the records: released by close, only forgotten by a copy, whose
// source deck still fits and shows its own.
TEST_F(SliderShow, AWaitingFitGoesWithTheRecords)
{
    play("1", 0);
    deck1.reset();
    deck1.instance() = deck.instance(); // the engine's byte copy of the state
    deck1.send(module_msg_copied);
    EXPECT_EQ(deck1.instance_as<slider_state>().next_unfitted.bytes, nullptr);
    step();
    EXPECT_NE(inst().next.pixels, nullptr);
    play("1", 0);
    deck.send(module_msg_close);
    EXPECT_EQ(inst().next_index, -1);
    EXPECT_EQ(inst().next_unfitted.bytes, nullptr);
    EXPECT_EQ(inst().next_unfitted.block, nullptr);
}

TEST_F(SliderShow, AFailedLoadIsRetriedAtTheNextStep)
{
    play("1", 0);
    remove_file("three/p2.tga");
    at(5000);
    EXPECT_EQ(inst().current_index, first(1) + 1);
    EXPECT_EQ(inst().next_index, -1);
    deck.fill(0x12345678);
    EXPECT_EQ(shown(), 0x12345678u); // not drawn: the frame keeps what it had
    tree.put("slider\\three\\p2.tga", slider_flat_tga(8, 6, slider_colour(2)));
    step();
    EXPECT_EQ(inst().next_index, first(1) + 2);
    EXPECT_EQ(shown(), slider_colour(1));
}

TEST_F(SliderShow, APictureThatCannotBeReadIsNotShown)
{
    tree.put("slider\\three\\p1.tga", std::vector<uint8_t>{0, 0, 2}); // truncated
    play("1", 0);
    EXPECT_EQ(inst().current_index, first(1));
    EXPECT_EQ(inst().next_index, -1);
    EXPECT_EQ(inst().next.pixels, nullptr);
}

TEST_F(SliderShow, ABankOfOnePictureBlendsItWithItselfAndReadsNothingMore)
{
    play("14", 0);
    step(); // the next picture's fit waits for the step after its load
    ASSERT_EQ(inst().current_index, first(14));
    ASSERT_EQ(inst().next_index, first(14));
    const uint8_t *a = inst().current.pixels, *b = inst().next.pixels;
    EXPECT_NE(a, b); // each record owns its own copy
    for (int32_t t : {250, 600, 999, 1200})
        at(t);
    EXPECT_EQ(inst().current.pixels, a);
    EXPECT_EQ(inst().next.pixels, b);
    EXPECT_EQ(shown(), slider_colour(10));
}

// Whatever a bank or a state line holds, a bank that cannot play stands still.
TEST_F(SliderShow, BanksThatCannotPlayNeverDivideByZero)
{
    const char *lines[] = {"1 three 0 0", "1 three -10 5", "1 three 2000000000 2000000000", "1 empty 100 100"};
    for (const char *line : lines) {
        tree.put("slider\\list.txt", line);
        start();
        deck.read_line("bank,1");
        deck.fill(0x55555555);
        deck.key_down(' ');
        deck.key_down(' ');
        for (uint8_t ms : {0, 20, 255})
            step(ms);
        EXPECT_EQ(inst().current_index, -1) << line;
        EXPECT_EQ(shown(), 0x55555555u) << line;
    }
}

// With the generator seeded, the deal is the runtime's sequence (state x 214013 + 2531011,
// (state >> 16) & 32767), each position but the current one getting picture r mod count.
TEST_F(SliderShow, TheRandomDealFollowsTheGeneratorForTheDecksRowOnly)
{
    sys_srand(7);
    uint32_t state = 7;
    play("26", 0);
    const int32_t f = first(26);
    for (int p = 1; p < 5; ++p) {
        state = state * 214013u + 2531011u;
        const int32_t r = static_cast<int32_t>((state >> 16) & 0x7FFF);
        EXPECT_EQ(slider_pictures.entries[f + p].order[0], f + r % 5) << p;
    }
    EXPECT_EQ(slider_pictures.entries[f].order[0], f); // the current position keeps its picture
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(slider_pictures.entries[f + p].order[1], f + p); // row 1 untouched
    EXPECT_EQ(inst().next_index, slider_pictures.entries[f + 1].order[0]);
}

TEST_F(SliderShow, TheRandomDealReachesEveryPictureOfTheBank)
{
    struct {
        const char *key;
        int bank, count;
    } const banks[] = {{"26", 26, 5}, {"32", 32, 2}};
    for (const auto &b : banks) {
        std::set<int32_t> dealt;
        for (int i = 0; i < 40; ++i) {
            play(b.key, (i % b.count) * 2000);
            for (int p = 0; p < b.count; ++p)
                dealt.insert(slider_pictures.entries[first(b.bank) + p].order[0]);
        }
        EXPECT_EQ(dealt.size(), static_cast<size_t>(b.count)) << b.key;
        EXPECT_TRUE(dealt.count(first(b.bank) + b.count - 1)) << b.key;
    }
}

TEST_F(SliderShow, RandomOrderWithoutCrossTimeNeverDeals)
{
    play("27", 0);
    for (int32_t t : {1000, 2000, 999, 0})
        at(t);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(slider_pictures.entries[first(27) + p].order[0], first(27) + p);
    EXPECT_EQ(inst().current_index, first(27));
}

TEST_F(SliderShow, SwappedDecksExchangeTheirRowsOrder)
{
    sys_srand(3);
    play("26", 0);
    std::vector<int32_t> row0;
    for (int p = 0; p < 5; ++p)
        row0.push_back(slider_pictures.entries[first(26) + p].order[0]);
    module_msg swap{};
    swap.rows[0] = 0;
    swap.rows[1] = 3;
    deck.send(module_msg_swapped, swap);
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(slider_pictures.entries[first(26) + p].order[3], row0[p]);
        EXPECT_EQ(slider_pictures.entries[first(26) + p].order[0], first(26) + p);
    }
}

// Messages 7 and 15 release the deck's pictures; 8 (copied) and 16 (pasted) drop them
// only, since the copy's records name the pixels of the deck it came from.
TEST_F(SliderShow, MessagesThatEmptyTheRecords)
{
    struct {
        uint32_t code;
        bool releases;
    } const cases[] = {{module_msg_close, true},
                       {module_msg_rotated, true},
                       {module_msg_copied, false},
                       {module_msg_pasted, false}};
    for (const auto &c : cases) {
        play("1", 4500);
        deck1.reset();
        deck1.instance() = deck.instance(); // the engine's byte copy of the state
        const int64_t before = mem_usage.load();
        source_deck &target = c.releases ? deck : deck1;
        target.send(c.code);
        const slider_state &st = target.instance_as<slider_state>();
        EXPECT_EQ(st.current_index, -1) << c.code;
        EXPECT_EQ(st.next_index, -1) << c.code;
        EXPECT_EQ(st.current.pixels, nullptr) << c.code;
        EXPECT_EQ(st.next.pixels, nullptr) << c.code;
        EXPECT_EQ(before - mem_usage.load(), c.releases ? 2 * 8 * 6 * 4 : 0) << c.code;
        if (!c.releases) {
            EXPECT_EQ(shown(), 0x17171717u) << c.code; // the source deck still draws its own
            deck1.send(module_msg_close);              // and the copy frees nothing of it
            EXPECT_EQ(shown(), 0x17171717u) << c.code;
        }
        deck.send(module_msg_close);
    }
}

// Message 1 (a deck's reset) releases the pictures that the deck's own state holds before
// the fresh state replaces it. A buffer whose bytes the deck did not load (a byte copy of
// another deck's state, or another module's leftovers) releases nothing.
TEST_F(SliderShow, AResetReleasesTheDecksOwnPicturesOnly)
{
    play("1", 4500);
    ASSERT_NE(inst().current.pixels, nullptr);
    ASSERT_NE(inst().next.pixels, nullptr);
    deck1.reset();
    deck1.instance() = deck.instance(); // the engine's byte copy of the state
    int64_t before = mem_usage.load();
    deck1.reset();
    EXPECT_EQ(mem_usage.load(), before);
    EXPECT_EQ(shown(), 0x17171717u); // deck still draws its own pictures
    std::fill(deck1.instance().begin(), deck1.instance().end(), uint8_t{0xA5});
    deck1.reset();
    EXPECT_EQ(mem_usage.load(), before);

    deck.reset();
    EXPECT_EQ(before - mem_usage.load(), 2 * 8 * 6 * 4);
    EXPECT_EQ(inst().bank, -1);
    EXPECT_EQ(inst().current.pixels, nullptr);
    EXPECT_EQ(inst().next.pixels, nullptr);
    // The deck plays again from its fresh state; a second reset finds nothing more to release.
    play("1", 4500);
    deck.reset();
    EXPECT_EQ(before - mem_usage.load(), 2 * 8 * 6 * 4);
    before = mem_usage.load();
    deck.reset();
    EXPECT_EQ(mem_usage.load(), before);
}

TEST_F(SliderShow, TheTimeLineIsHeldToTheBanksCycleAndPlaysSafely)
{
    play("1");
    inst().speed_offset = 315; // the touchpad's fastest, so that the clock moves past the end
    const line_range ranges[] = {{"time", 0, 14999}}; // three pictures of 4000 + 1000 ms
    expect_lines_clamped(env, deck, ranges);
    deck.read_line("bank,<none>");
    deck.read_line("time,5000");
    EXPECT_EQ(inst().time, 0); // no bank, no cycle
}

TEST_F(SliderShow, StateLines)
{
    EXPECT_EQ(deck.write_state(), (std::vector<std::string>{"bank,<none>", "time,0", "paused,0", "scroll,1"}));
    play("1", 2000);
    deck.read_lines({"paused,257", "scroll,0"});
    EXPECT_EQ(inst().paused, 1);
    EXPECT_EQ(inst().scroll, 0);
    EXPECT_EQ(deck.write_state(), (std::vector<std::string>{"bank,1", "time,2000", "paused,1", "scroll,0"}));

    // A bank outside 0..35 is refused; "<none>" stops the show and keeps the pictures.
    for (const char *line : {"bank,36", "bank,-1", "bank,99999", "bank,"}) {
        deck.read_line(line);
        EXPECT_EQ(inst().bank, line == std::string("bank,") ? 0 : 1) << line;
        deck.read_line("bank,1");
    }
    deck.read_line("time,3000");
    step();
    deck.read_line("bank,<none>");
    EXPECT_EQ(inst().bank, -1);
    EXPECT_EQ(inst().time, 3000);
    EXPECT_NE(inst().current_index, -1);
    deck.fill(0x12345678);
    EXPECT_EQ(shown(), 0u); // no bank: cleared
    deck.key_down(' ');
    deck.read_line("Bank , 7");
    EXPECT_EQ(inst().bank, 7);
    EXPECT_EQ(inst().time, 0);
    EXPECT_EQ(inst().paused, 0);
    EXPECT_EQ(inst().current_index, -1);
}

TEST_F(SliderShow, Keys)
{
    slider_banks[1].transition = 1;
    deck.key_down('C', source_deck::lctrl); // no bank: nothing
    EXPECT_EQ(slider_banks[1].transition, 1);
    deck.key_down('1');
    EXPECT_EQ(inst().bank, 1);
    deck.read_line("time,700");
    // Keys that name no loaded bank, keys with Ctrl, and the playing bank's own key.
    for (auto [key, mods] : {std::pair<uint8_t, uint8_t>{'A', 0}, // a bank without pictures
                             {'D', 0},                             // no bank line
                             {'Q', source_deck::rctrl},
                             {'Q', source_deck::lctrl},
                             {'1', 0}}) {
        deck.key_down(key, mods);
        EXPECT_EQ(inst().bank, 1) << key;
        EXPECT_EQ(inst().time, 700) << key;
    }
    deck.key_down(' ');
    deck.key_down('V', source_deck::lctrl);
    EXPECT_EQ(inst().scroll, 0); // also while paused
    deck.key_down('V', source_deck::rctrl);
    EXPECT_EQ(inst().scroll, 0);
    for (auto [key, transition] : {std::pair<uint8_t, uint8_t>{'S', 1}, {'L', 2}, {'C', 0}}) {
        deck.key_down(key, source_deck::lctrl);
        EXPECT_EQ(slider_banks[1].transition, transition) << key;
    }
    deck.key_down('Q');
    EXPECT_EQ(inst().bank, 26);
    EXPECT_EQ(inst().time, 0);
    EXPECT_EQ(inst().paused, 0);
}

TEST_F(SliderShow, KnobsChangeTheBanksTimes)
{
    play("1");
    struct {
        int knob;
        int8_t step;
        int32_t still, cross;
    } const cases[] = {
        {0, 4, 4100, 1000}, {0, -127, 925, 1000}, {0, -127, 0, 1000}, {1, -5, 0, 500}, {1, -20, 0, 100}, {1, 3, 0, 400}, {0, 2, 50, 400},
    };
    for (const auto &c : cases) {
        deck.knob(c.knob, c.step);
        EXPECT_EQ(slider_banks[1].still_ms, c.still) << c.knob << " " << int(c.step);
        EXPECT_EQ(slider_banks[1].cross_ms, c.cross) << c.knob << " " << int(c.step);
    }
    deck.knob_in_bank(1, 0, 10); // the bank of another row
    EXPECT_EQ(slider_banks[1].still_ms, 50);
}

} // namespace
