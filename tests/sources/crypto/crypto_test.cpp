// The crypto source: its answer, reset and alphabets, input, state lines and panels.
#include "tests/sources/crypto/crypto_fixture.h"

#include "core/config.h"
#include "core/decks.h"
#include "engine/module_start.h"
#include "gfx/imgcache.h"
#include "platform/platform.h"
#include "tests/support/log_capture.h"
#include "tests/support/panel_expect.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

TEST_F(CryptoTest, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 16u, 0x1FFu}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &crypto_working) << code;
        // The SVG text's 262144 bytes make up nearly all of this size. The engine sizing test
        // below expects the same number, so a change to the state's size has to reach both.
        EXPECT_EQ(answer.state_size, 263036) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
    }
}

TEST_F(CryptoTest, TheBuiltInMessageAndMarks)
{
    const std::string message = crypto_message;
    // 2 + 6 + 7 + 6 letters and 3 joins make 24, which puts the joins at 2, 2 + 1 + 6 = 9 and 9 +
    // 1 + 7 = 17.
    ASSERT_EQ(message.size(), 24u);
    // Four words of 2, 6, 7 and 6 capitals joined by "@".
    EXPECT_EQ(message[2], '@');
    EXPECT_EQ(message[9], '@');
    EXPECT_EQ(message[17], '@');
    // "@" is code 64, just before "A", so a character less 64 is a symbol from 0 to 26, the range
    // the 27-entry alphabets hold.
    for (size_t k = 0; k < message.size(); ++k) {
        if (k != 2 && k != 9 && k != 17) {
            EXPECT_TRUE(message[k] >= 'A' && message[k] <= 'Z') << k;
        }
    }
    const std::string marks = crypto_marks;
    ASSERT_EQ(marks.size(), 24u);
    for (size_t k = 0; k < marks.size(); ++k) {
        // The "_" marks sit at 6, 15 and 22, the wheels the puzzle tests expect to be crossed out.
        const char expect = (k == 6 || k == 15 || k == 22) ? '_' : (k == 7 || k == 16) ? '+' : ' ';
        EXPECT_EQ(marks[k], expect) << k;
    }
}

// The alphabets worked out here from the generator's rule: state * 214013 + 2531011,
// draws (state >> 16) & 32767.
std::vector<std::vector<int>> expected_alphabets(uint32_t seed)
{
    std::vector<std::vector<int>> a(3, std::vector<int>(27));
    for (auto &alphabet : a)
        for (int k = 0; k < 27; ++k)
            alphabet[k] = k;
    // One generator state runs through all three alphabets, so the loop order below, passes
    // outside and alphabets inside, is part of the expected result.
    uint32_t state = seed;
    auto draw = [&] {
        // Unsigned arithmetic wraps at 32 bits, as the rule needs. From state 0 the first two
        // draws are 38 and 7719, which modulo 27 would swap entries 11 and 24.
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    for (int pass = 0; pass < 128; ++pass)
        for (auto &alphabet : a) {
            const int i = draw() % 27;
            int j = draw() % 27;
            // A repeated index is drawn again, not skipped, so each pass swaps two different
            // entries. The extra draw also shifts every later one, so both sides must redraw
            // alike.
            while (j == i)
                j = draw() % 27;
            std::swap(alphabet[i], alphabet[j]);
        }
    return a;
}

TEST_F(CryptoTest, ResetShufflesTheSameThreeAlphabetsAndLogsThemBackwards)
{
    working().red_level = 9;
    working().ang = 3;
    working().pos = 4;
    working().mouse_x = 55;
    working().svg_request = 1;
    working().alphabet = 2;
    // Shuffling zeros would leave zeros, so the comparison below passes only if the reset refills
    // the alphabets before it shuffles them.
    std::memset(working().alphabets, 0, sizeof working().alphabets);
    const uint32_t generator = sys_rand_state();
    log_capture log;
    deck.reset();
    EXPECT_EQ(sys_rand_state(), generator); // the thread's own generator is left alone
    const auto expect = expected_alphabets(crypto_seed);
    for (int r = 0; r < 3; ++r) {
        std::vector<int> got(working().alphabets[r], working().alphabets[r] + 27);
        EXPECT_EQ(got, expect[r]) << r;
        // Each alphabet must hold every symbol from 0 to 26 once. The puzzle tests search for a
        // symbol with a loop that has no other end.
        std::vector<int> sorted = got;
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < 27; ++k)
            EXPECT_EQ(sorted[k], k) << r;
    }
    EXPECT_NE(expect[0], expect[1]);
    EXPECT_EQ(working().red_level, 0);
    EXPECT_EQ(working().ang, 107);
    EXPECT_EQ(working().pos, 23);
    EXPECT_EQ(working().alphabet, 0);
    EXPECT_EQ(working().mouse_x, 55); // kept
    EXPECT_EQ(working().svg_request, 1);
    EXPECT_EQ(instance().ang, 107); // and copied into the deck

    // One rule of dashes and one line for each alphabet. The count is taken before the second
    // reset further down.
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[0], "-----------------");
    for (int r = 0; r < 3; ++r) {
        std::string text = std::to_string(r) + " : ";
        // The last entry is written first, and 64 is added to each symbol: 0 shows as "@", 1 as
        // "A", 26 as "Z".
        for (int k = 26; k >= 0; --k)
            text += static_cast<char>(64 + expect[r][k]);
        EXPECT_EQ(log.lines()[1 + r], text);
    }
    const auto first = std::vector<uint8_t>(&working().alphabets[0][0], &working().alphabets[0][0] + 81);
    // The second reset starts from alphabets already shuffled and must still end at the same ones,
    // so neither their old order nor the generator's last state may carry over.
    deck.reset();
    EXPECT_EQ(std::vector<uint8_t>(&working().alphabets[0][0], &working().alphabets[0][0] + 81), first);
}

TEST_F(CryptoTest, KeysKnobsAndLinesChangeTheLevelsButNotThePicture)
{
    deck.mouse(320, 240);
    deck.render();
    const std::vector<uint32_t> before(deck.frame(), deck.frame() + W * H);

    deck.key_down('T');
    deck.key_down('S');
    deck.knob(2, 3);
    EXPECT_EQ(working().red_level, 255);
    EXPECT_EQ(working().green_level, 64);
    EXPECT_EQ(working().blue_level, 24);
    deck.key_down('Q', source_deck::lctrl);
    EXPECT_EQ(working().red_level, 255);

    deck.read_line("red,300");
    deck.read_line("green_level,-3");
    EXPECT_EQ(instance().red_level, 255);
    EXPECT_EQ(instance().green_level, 0);
    // Blue is 0 here although the knob left 24 in the working state: the keys and knob changed
    // that state, while the lines read went into the deck's own instance, which is what gets
    // written out.
    EXPECT_EQ(deck.write_state(), (std::vector<std::string>{"red_level,255", "green_level,0", "blue_level,0"}));
    deck.render();
    // The instance's red level has gone from 0 to 255 since the first frame, so equal pixels show
    // that it does not reach the picture.
    EXPECT_EQ(std::vector<uint32_t>(deck.frame(), deck.frame() + W * H), before);
}

TEST_F(CryptoTest, APosOutsideThePanelsRangeIsHeldToIt)
{
    deck.mouse(320, 240);
    instance().pos = 27;
    deck.render();
    const crypto_wheel second = instance().wheels[1];
    // The largest int32 would overflow if a tooth number were added to it before it was held to
    // 27.
    for (int32_t pos : {28, 2147483647}) {
        instance().pos = pos;
        deck.render();
        EXPECT_EQ(instance().wheels[1].x, second.x) << pos;
        // 27 teeth are a whole turn, so the wheel's place alone could not tell 27 from 0; the skip
        // can.
        EXPECT_EQ(instance().wheels[1].skip, 27) << pos;
    }
    instance().pos = -5;
    deck.render();
    EXPECT_EQ(instance().wheels[1].skip, 0);
}

TEST_F(CryptoTest, AMouseEventPlacesTheFirstWheelWithoutAButton)
{
    deck.render();
    EXPECT_EQ(instance().wheels[0].x, 0); // a fresh deck starts at the corner
    EXPECT_EQ(instance().wheels[0].y, 0);
    deck.mouse(320, 240);
    EXPECT_EQ(working().mouse_x, 0); // the deck's, not the working state's
    deck.render();
    EXPECT_EQ(instance().wheels[0].x, 320);
    EXPECT_EQ(instance().wheels[0].y, 240);
    EXPECT_EQ(instance().wheels[0].skip, 0);
    // The third argument holds a button down; the wheel must follow just as it did without one.
    deck.mouse(100, 50, 1);
    deck.render();
    EXPECT_EQ(instance().wheels[0].x, 100);
    EXPECT_EQ(instance().wheels[0].y, 50);
}

TEST_F(CryptoTest, TwoPanelsBlackWithTheFadersAndTheSnapLabel)
{
    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    ASSERT_NE(panels[1], nullptr);
    EXPECT_NE(panels[0], panels[1]);
    // The fader ranges match the drawing: 320 steps of ang are a full turn, and pos is held to 0
    // to 27.
    const panel_expect rows[] = {
        {item_custom, 0, 0},
        {item_fader, 1, 0, "ang", offsetof(crypto_state, ang), 5, 0, 320},
        {item_fader, 7, 0, "pos", offsetof(crypto_state, pos), 5, 0, 27},
        {item_label_list, 0, 10, "~175~snap~134~"},
    };
    for (panel *p : panels) {
        EXPECT_STREQ(p->name, "BLACK");
        EXPECT_EQ(p->has_copies, 1);
        expect_panel_items(p, rows, &crypto_working);
    }
    const auto *snap = static_cast<const label_list_item *>(panel_item_at(panels[0], 3)->descriptor);
    EXPECT_EQ(snap->count, 1);
    EXPECT_EQ(snap->rows[0].x, 0);
    EXPECT_EQ(snap->rows[0].y, 0);
    EXPECT_STREQ(snap->rows[0].help, "^HELP^");
    working().svg_request = 0;
    // The list has a single label, so index 1 lies past its end and must not raise a request;
    // index 0 does.
    snap->on_click(1);
    EXPECT_EQ(working().svg_request, 0);
    snap->on_click(0);
    EXPECT_EQ(working().svg_request, 1);
    EXPECT_EQ(deck.build_panels(), panels);
}

TEST_F(CryptoTest, TheEngineSizesEveryDecksInstanceByTheLargestState)
{
    // The config table, modules and decks are shared by the whole process, so the table is saved
    // here and everything is put back at the end for the tests that follow.
    const config_store saved = config_table;
    config_table = {};
    config_add_line("source_black");
    config_add_line("source_crypto");
    modules_reset();
    modules_load();
    EXPECT_EQ(module_state_max, 263036);
    for (int row = 0; row < deck_count; ++row) {
        ASSERT_NE(decks[row].state, nullptr) << row;
        // The whole state fits: its last field at the end of the buffer.
        auto *st = static_cast<crypto_state *>(decks[row].state);
        // If a field is ever added after this one, the write must move to it to keep touching the
        // end of the buffer.
        st->alphabet = 2;
    }
    decks_reset();
    modules_reset();
    imgcache_reset();
    config_table = saved;
}

TEST(CryptoExtras, Crc32OverTheLowBytesOfWords)
{
    // The standard check value of CRC-32: "123456789" gives 0xCBF43926.
    const int32_t plain[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(crc32_words(0, plain, 9), 0xCBF43926u);
    // Passing the first four words' result as the start value for the other five must equal a
    // single run over all nine.
    EXPECT_EQ(crc32_words(crc32_words(0, plain, 4), plain + 4, 5), 0xCBF43926u);
    int32_t high[9];
    for (int k = 0; k < 9; ++k)
        high[k] = plain[k] | static_cast<int32_t>(0x5A5A0000);
    // Only the low byte of a word counts: "1" is 0x31 and here becomes 0x5A5A0031, with the same
    // checksum.
    EXPECT_EQ(crc32_words(0, high, 9), 0xCBF43926u);
    EXPECT_EQ(crc32_words(0, nullptr, 0), 0u);
}

TEST(CryptoExtras, AByteDrawnAsNestedHalves)
{
    source_env env(256, 256);
    // One row more than the screen catches drawing past its end, and the non-black fill makes
    // untouched pixels recognisable.
    std::vector<uint32_t> frame(256 * 257, 0x00123456u);
    auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * 256 + x]; };
    // 0b10000001, width first. The halves: left 128 x 256 (bit 7, set: grey 255), top of the
    // right half (bit 6, clear: outlined in grey 128), ..., bit 0 (set: grey 255 - 56) the
    // top 16 x 16 of the last 16 x 32, at (240, 224); the other 16 x 16 stays.
    crypto_draw_byte_bits(frame.data(), 0, 0, 256, 256, 0x81, 0, 0);
    EXPECT_EQ(at(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(at(127, 255), 0x00FFFFFFu);
    EXPECT_EQ(at(128, 0), 0x00808080u);
    EXPECT_EQ(at(255, 127), 0x00808080u);
    // Inside the outlined box of bit 6, which spans 128 to 255 across and 0 to 127 down: a clear
    // bit leaves the interior alone.
    EXPECT_EQ(at(160, 40), 0x00123456u);
    // 255 - 56 is 199, or 0xC7.
    EXPECT_EQ(at(241, 225), 0x00C7C7C7u);
    EXPECT_EQ(at(250, 250), 0x00123456u);
    EXPECT_EQ(frame[256 * 256], 0x00123456u); // the spare row
    // Least significant bit first, height first: bit 0 (set) fills the top half.
    std::fill(frame.begin(), frame.end(), 0u);
    crypto_draw_byte_bits(frame.data(), 0, 0, 256, 256, 0x01, 1, 1);
    EXPECT_EQ(at(255, 0), 0x00FFFFFFu);
    // Bit 1 is clear and takes the left half of the lower half, so its outline starts at this
    // corner.
    EXPECT_EQ(at(0, 128), 0x00808080u);
}

} // namespace
