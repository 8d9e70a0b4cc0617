// The poemviz source: defaults, keys, layouts, drift, state lines and rendering.
#include "tests/sources/poemviz/poemviz_fixture.h"
#include "tests/support/line_ranges.h"

#include <algorithm>

namespace {

// Drives the module through a test deck and checks what keys, the mouse, time steps, state lines
// and rendering do to it. Selection, centre and effect settings belong to one deck's state, while
// the texts and the positions of their words sit in the global poemviz_entries, which all decks
// share. Most tests therefore load a list, select a text by key or by a "banner" line, and often
// place the words by hand before rendering, so that the expected pixels can be worked out. A reset
// sets the selection back to none, so selecting has to come after it.
constexpr const char *two_texts = "a one.txt name=first font=sans.ttf size=20\n"
                                  "b one.txt name=second font=sans.ttf size=20\n";

// After a reset no text is selected (entry -1), the centre is the middle of the frame, 160 and
// 120, and the wave periods checked are at 1, which keeps those waves off.
TEST_F(PoemvizTest, ResetWritesTheDefaults)
{
    load(two_texts);
    const poemviz_state &s = instance();
    EXPECT_EQ(s.entry, -1);
    EXPECT_EQ(s.x, -1);
    EXPECT_EQ(s.alfa_max, 255);
    EXPECT_EQ(s.hor_e, 1024);
    EXPECT_EQ(s.pos_zs, 1);
    EXPECT_EQ(s.rot_ys, 1);
    EXPECT_EQ(s.mid_x, W / 2);
    EXPECT_EQ(s.mid_y, H / 2);
    EXPECT_EQ(s.font_scale, 64);
    EXPECT_EQ(s.col4.g, 255);
    EXPECT_EQ(s.param1, 64);
    EXPECT_EQ(s.param2, 8);
    EXPECT_EQ(s.global_z, 1);
}

TEST_F(PoemvizTest, KeysStepThroughTheTextsAndSelectByKey)
{
    // The third line names a text that does not exist. It still takes up index 2 in the table, so
    // stepping reaches it, but selecting it by its key does nothing.
    load(two_texts + std::string("c missing.txt name=gone\n"));
    // Each step starts from the entry the previous one left, so the order matters. W goes up and
    // wraps from 2 through -1 to 0, and Q goes the other way. A letter selects only together with
    // Ctrl: X belongs to no line, and the last B has no modifier, so both leave the entry alone.
    struct {
        uint8_t key, mods;
        int32_t entry;
    } steps[] = {
        {'W', 0, 0}, {'W', 0, 1}, {'W', 0, 2}, {'W', 0, -1}, {'W', 0, 0}, {'Q', 0, -1}, {'Q', 0, 2},
        {'B', source_deck::lctrl, 1}, {'C', source_deck::lctrl, 1}, // not loaded
        {'X', source_deck::rctrl, 1}, {'A', source_deck::lctrl, 0}, {'B', 0, 0},
    };
    for (const auto &s : steps) {
        deck.key_down(s.key, s.mods);
        EXPECT_EQ(instance().entry, s.entry) << s.key;
    }
    EXPECT_EQ(instance().shown, 1);
    // The same position is sent twice: without a button the centre stays, with button value 1 it
    // follows the mouse.
    deck.mouse(17, 23, 0);
    EXPECT_EQ(instance().mid_x, W / 2);
    deck.mouse(17, 23, 1);
    EXPECT_EQ(instance().mid_x, 17);
    EXPECT_EQ(instance().mid_y, 23);
}

TEST_F(PoemvizTest, GridLayoutAndDriftMoveTheWords)
{
    tree.put("poemviz\\grid.txt", poemviz_utf16("a b c"));
    load("g grid.txt\n");
    // A text has to be selected before the layout key, because the layout places the words of the
    // selected entry.
    deck.key_down('W');
    deck.key_down('3');
    EXPECT_EQ(instance().layout, 2);
    // From one word to the next z grows by param1 (64) and y by param2 (8), starting at -512;
    // three words are too few to move x.
    const float grid[3][3] = {{-512, -512, -512}, {-512, -504, -448}, {-512, -496, -384}};
    int i = 0;
    for (const poemviz_word *w = poemviz_entries[0].words; w; w = w->next, ++i) {
        EXPECT_EQ(w->x, grid[i][0]) << i;
        EXPECT_EQ(w->y, grid[i][1]) << i;
        EXPECT_EQ(w->z, grid[i][2]) << i;
    }
    // A list that ended early would pass the loop above, so the number of words is checked as
    // well.
    ASSERT_EQ(i, 3);
    // One unit per ms along x (beyond the lines' -512..512: set directly); -512 + 1025
    // passes 512 and comes back at -511.
    instance().shift_x = 1024;
    deck.time_step(5);
    EXPECT_EQ(poemviz_entries[0].words->x, -507);
    // 510 + 5 = 515 passes 512, and taking off the full width of 1024 gives -509. The overshoot is
    // kept, so a word does not stop at the edge.
    poemviz_entries[0].words->x = 510;
    deck.time_step(5);
    EXPECT_EQ(poemviz_entries[0].words->x, -509);
    // In the wide layout the bound is 1024.
    instance().layout = 3;
    // 1020 + 5 = 1025 is past 1024, and the width here is 2048, which gives -1023.
    poemviz_entries[0].words->x = 1020;
    deck.time_step(5);
    EXPECT_EQ(poemviz_entries[0].words->x, -1023);
}

TEST_F(PoemvizTest, StateLinesConvertAndRoundTrip)
{
    load(two_texts + std::string("c one.txt name=first\n"));
    // Numbers outside a field's range are held to its nearest end, so -5 becomes 0 and 99999
    // becomes 5000. Keys match in either case, as "SCALE" shows.
    struct {
        const char *line;
        int32_t poemviz_state::*field;
        int32_t value;
    } ints[] = {
        {"time_show,-5", &poemviz_state::time_show, 0},
        {"time_show,20000000", &poemviz_state::time_show, 9999999},
        {"SCALE,77", &poemviz_state::scale, 77},
        {"rot_yadd,-300", &poemviz_state::rot_yadd, -300},
        {"hor_e,99999", &poemviz_state::hor_e, 5000},
    };
    for (const auto &c : ints) {
        deck.read_line(c.line);
        EXPECT_EQ(instance().*c.field, c.value) << c.line;
    }
    deck.read_line("line,257");
    EXPECT_EQ(instance().line, 1);
    deck.read_line("col1,300,0,0");
    // Colour parts are not held to a range but keep their low byte: 300 - 256 = 44.
    EXPECT_EQ(instance().col1.r, 44);
    // A name present twice selects the first.
    deck.read_line("banner,first");
    EXPECT_EQ(instance().entry, 0);
    // An unknown name leaves the selection as it was instead of clearing it.
    deck.read_line("banner,nobody");
    EXPECT_EQ(instance().entry, 0);

    // These values differ from the defaults; a field still at its default would come through the
    // round trip even if its line were lost.
    deck.read_line("x,12");
    deck.read_line("col3,1,2,3");
    deck.read_line("grad_type,2");
    const std::vector<std::string> lines = deck.write_state();
    ASSERT_FALSE(lines.empty());
    // The order of the lines matters: the text comes first and "show" last, so the settings are in
    // place when the text is shown.
    EXPECT_EQ(lines.front(), "banner,first");
    EXPECT_EQ(lines.back(), "show");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "col3,1,2,3"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "mid_y_amp,0"), lines.end());

    source_deck other(env, poemviz_proc, 2);
    other.reset();
    // The clock is set before the lines are read because "show" stamps the current time into
    // show_time.
    env.set_clock(4321);
    other.read_lines(lines);
    poemviz_state a = instance(), b = other.instance_as<poemviz_state>();
    EXPECT_EQ(b.shown, 1);
    EXPECT_EQ(b.show_time, 4321);
    EXPECT_EQ(b.x, 12);
    // shown and show_time come from replaying "show" and are not carried over from the first deck,
    // so they are evened out before the comparison.
    a.shown = b.shown;
    a.show_time = b.show_time;
    // All bytes of the state are compared, so a field that differs from its default and has no
    // state line makes this fail.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

// With entry -1 the saved lines name no text, so replaying them must leave the other deck's own
// choice, entry 1, untouched.
TEST_F(PoemvizTest, NoTextSelectedWritesNoBannerLine)
{
    load(two_texts);
    const std::vector<std::string> lines = deck.write_state();
    for (const std::string &l : lines)
        EXPECT_NE(l.rfind("banner", 0), 0u) << l;
    source_deck other(env, poemviz_proc, 2);
    other.reset();
    other.read_line("banner,second");
    other.read_lines(lines);
    EXPECT_EQ(other.instance_as<poemviz_state>().entry, 1);
}

// The lit pixels' bounding box: x0, y0, x1, y1 (inclusive); x0 > x1 when nothing is lit.
std::array<int32_t, 4> lit_box(source_deck &d, int32_t w, int32_t h)
{
    // Starts as an empty box, with the minimum past the frame and the maximum before it, so a
    // black frame gives x0 = 320 and x1 = -1.
    std::array<int32_t, 4> box{w, h, -1, -1};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (d.pixel(x, y) & 0xFFFFFF) {
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x);
                box[3] = std::max(box[3], y);
            }
    return box;
}

// One word at (0, 0, 0), so that with the defaults it lies at depth 0, projected onto the
// centre.
class PoemvizWordTest : public PoemvizTest {
protected:
    // The word is moved after the load, which gives it a position of its own, and "banner,hi"
    // selects it, so that a test can render at once.
    void SetUp() override
    {
        PoemvizTest::SetUp();
        load("a one.txt name=hi font=sans.ttf size=40\n");
        word = poemviz_entries[0].words;
        ASSERT_NE(word, nullptr);
        word->x = word->y = word->z = 0;
        deck.read_line("banner,hi");
    }
    // The words of the text "four" (entry 1) placed apart across the frame, one behind another.
    static void spread_four_words()
    {
        // There is one x for each word of "a b. c d"; a text with more than four words would read
        // past the array. Entry 1 must be loaded before the call.
        const float xs[] = {-120, -60, 20, 100};
        int i = 0;
        for (poemviz_word *w = poemviz_entries[1].words; w; w = w->next, ++i) {
            w->x = xs[i];
            w->y = 0;
            w->z = static_cast<float>(100 * i);
        }
    }
    poemviz_word *word = nullptr;
};

TEST_F(PoemvizWordTest, AWordAtDepthZeroIsDrawnAtThreeQuartersSizeOnTheCentre)
{
    deck.render();
    // The size is the glyph picture's times 3/4, rounded down, and the box is centred by taking
    // off half of it. Left and top belong to the box, left + w and top + h do not.
    const int32_t w = word->glyphs.width * 3 / 4, h = word->glyphs.height * 3 / 4;
    const auto box = lit_box(deck, W, H);
    ASSERT_LE(box[0], box[2]) << "nothing drawn";
    const int32_t left = W / 2 - (w >> 1), top = H / 2 - (h >> 1);
    EXPECT_GE(box[0], left);
    EXPECT_GE(box[1], top);
    EXPECT_LT(box[2], left + w);
    EXPECT_LT(box[3], top + h);
    // Full opacity: the brightest pixel is (near) white. The word drawn larger than the glyph
    // margins would spill beyond that box.
    uint32_t brightest = 0;
    for (int32_t y = box[1]; y <= box[3]; ++y)
        for (int32_t x = box[0]; x <= box[2]; ++x)
            brightest = std::max(brightest, deck.pixel(x, y) & 0xFF);
    EXPECT_GE(brightest, 0xF0u);
    // Behind the far end (hor_e 1024) the word is not drawn.
    deck.read_line("pos_z,20000");
    deck.render();
    EXPECT_GT(lit_box(deck, W, H)[0], lit_box(deck, W, H)[2]);
}

TEST_F(PoemvizWordTest, PeriodsBelowOneSwitchTheirWavesOff)
{
    // 0 and -7 end up as 1 in the position and rotation periods, and as 0 in the fields that
    // accept 0. Neither value may start a wave or divide by zero.
    for (const char *period : {"0", "-7", "1"}) {
        for (const char *key : {"pos_xs", "pos_ys", "pos_zs", "rot_xs", "rot_ys", "rot_zs", "alfa_freq",
                                "scale_time", "mid_x_freq", "font_scale_freq"})
            deck.read_line(std::string(key) + "," + period);
        deck.read_line("pos_xa,300");
        deck.read_line("pos_x,50");
        env.set_clock(1234);
        deck.render();
        // pos_x counts tenths, so 50 gives 5.0. With the amplitude at 300, a running wave would
        // push offset_x away from that at this clock time.
        EXPECT_FLOAT_EQ(instance().offset_x, 5.0f) << period;
        EXPECT_FLOAT_EQ(instance().angle_x, 0.0f) << period;
    }
}

TEST_F(PoemvizWordTest, ProjectionsAreKeptPerDeckRow)
{
    source_deck other(env, poemviz_proc, 2);
    other.reset();
    other.read_line("banner,hi");
    word->x = 100;
    word->z = 200;
    // Both decks draw the same word with different centres. Each result goes to the slot of the
    // deck's row, so the second render must not overwrite the first: 160 + 256 = 416, which is
    // outside the frame yet still stored, and 40 + 256 = 296.
    other.read_line("mid_x,40");
    deck.render();
    other.render();
    // sx = mid_x + 512 * 100 / 200.
    EXPECT_EQ(word->at[1].sx, W / 2 + 256);
    EXPECT_EQ(word->at[2].sx, 40 + 256);
}

// No list was written, so load fails, and the text arrives through a "load" line instead.
// Rendering has to work on this path too, although the module's normal loading did not complete.
TEST_F(PoemvizTest, LoadAfterAMissingListMakesTheScratchPictures)
{
    ASSERT_FALSE(deck.load("poemviz"));
    deck.reset();
    deck.read_line("load,a one.txt name=hi font=sans.ttf size=40");
    ASSERT_EQ(poemviz_count, 1);
    ASSERT_NE(poemviz_entries[0].words, nullptr);
    poemviz_entries[0].words->x = poemviz_entries[0].words->y = poemviz_entries[0].words->z = 0;
    deck.read_line("banner,hi");
    deck.render();
    const auto box = lit_box(deck, W, H);
    EXPECT_LE(box[0], box[2]) << "the word was not drawn";
}

TEST_F(PoemvizWordTest, EveryNumberLineIsHeldToItsRangeAndDrawsSafely)
{
    tree.put("poemviz\\four.txt", poemviz_utf16("a b. c d"));
    deck.read_line("load,b four.txt name=four");
    deck.read_line("banner,four");
    spread_four_words();
    // The panel's ranges, widened to the reset values and to the 0 that switches a wave off;
    // x, y and the centre have none.
    const line_range ranges[] = {
        {"time_show", 0, 9999999},  {"x", INT32_MIN, INT32_MAX}, {"y", INT32_MIN, INT32_MAX},
        {"alfa_max", 0, 255},       {"alfa_freq", 0, 20000},     {"alfa_fmul", 0, 1000},
        {"alfa_amp", 0, 256},       {"scale", 1, 4096},          {"scale_time", 0, 40000},
        {"scale_fmul", 0, 1000},    {"scale_amp", 0, 1024},      {"hor_s", 0, 5000},
        {"hor_e", 0, 5000},         {"pos_x", -10000, 10000},    {"pos_xs", 1, 20000},
        {"pos_xa", 0, 500},         {"pos_y", -10000, 10000},    {"pos_ys", 1, 20000},
        {"pos_ya", 0, 500},         {"pos_z", -20000, 20000},    {"pos_zs", 1, 20000},
        {"pos_za", 0, 1000},        {"rot_x", 0, 1024},          {"rot_xs", 1, 20000},
        {"rot_xa", 0, 500},         {"rot_xadd", -100000, 100000}, {"rot_y", 0, 1024},
        {"rot_ys", 1, 20000},       {"rot_ya", 0, 500},          {"rot_yadd", -100000, 100000},
        {"rot_z", 0, 1024},         {"rot_zs", 1, 20000},        {"rot_za", 0, 500},
        {"rot_zadd", -100000, 100000}, {"shift_x", -512, 512},   {"shift_y", -512, 512},
        {"shift_z", -512, 512},     {"line_alfa", 0, 255},       {"circ_alfa", 0, 255},
        {"line_n", 0, 255},         {"line_scale", -256, 128},   {"circ_scale", -256, 1024},
        {"mid_x", INT32_MIN, INT32_MAX}, {"mid_y", INT32_MIN, INT32_MAX}, {"mid_x_freq", 0, 40000},
        {"mid_x_fmul", 0, 1000},    {"mid_x_amp", 0, 512},       {"mid_y_freq", 0, 40000},
        {"mid_y_fmul", 0, 1000},    {"mid_y_amp", 0, 512},       {"font_scale", 0, 511},
        {"font_scale_freq", 0, 40000}, {"font_scale_fmul", 0, 1000}, {"font_scale_amp", 0, 256},
        {"param1", 0, 255},         {"param2", 0, 255},
    };
    // The checks run twice so that the values pass through different drawing code: outlined discs
    // with the horizontal gradient first, then full discs with the vertical one.
    deck.read_lines({"line,1", "circ,1", "col_grad,1", "grad_type,1", "global_z,0"});
    expect_lines_clamped(env, deck, ranges);
    deck.read_lines({"circ_full,1", "alfa_mid,1", "grad_type,2", "global_z,1", "line_alfa_glob,0"});
    expect_lines_clamped(env, deck, ranges);
}

// x, y, mid_x and mid_y keep any 32-bit value. With a text shown, each alone at either end,
// and with each drawing kind (words, lines and outlined discs, shortened lines and full
// discs), the render's arithmetic stays defined (run under the undefined-behaviour
// sanitizer); a centre 2^31 pixels away leaves the frame black.
TEST_F(PoemvizWordTest, PositionKeysAtThe32BitEndsDrawSafely)
{
    tree.put("poemviz\\four.txt", poemviz_utf16("a b. c d"));
    deck.read_line("load,b four.txt name=four font=sans.ttf size=20");
    const std::vector<std::string> kinds[] = {
        {},
        {"line,1", "circ,1", "col_grad,1", "grad_type,1"},
        {"line,1", "line_scale,-256", "line_n,3", "circ,1", "circ_full,1", "circ_scale,1024", "grad_type,2"},
    };
    // The empty key stands for no extreme value at all and shows that the text is drawn with the
    // plain settings.
    const char *const keys[] = {"", "x", "y", "mid_x", "mid_y"};
    for (const auto &kind : kinds)
        for (const char *key : keys)
            for (const char *end : {"-2147483648", "2147483647"}) {
                const std::string line = std::string(key) + "," + end;
                // The reset keeps one round's extreme value out of the next, but it also clears
                // the selection, so the text must be selected again and the drawing kind read
                // again.
                deck.reset();
                deck.read_line("banner,four");
                spread_four_words();
                deck.read_lines(kind);
                if (*key)
                    deck.read_line(line);
                for (int32_t ms : {0, 777}) {
                    env.set_clock(ms);
                    deck.render();
                    const auto box = lit_box(deck, W, H);
                    // Only the two centre keys move the picture off the frame; x and y at either
                    // end must still leave something lit.
                    if (std::string(key).rfind("mid_", 0) == 0)
                        EXPECT_GT(box[0], box[2]) << line << " at " << ms << " ms: drawn on the frame";
                    else
                        EXPECT_LE(box[0], box[2]) << line << " at " << ms << " ms: nothing drawn";
                }
            }
}

TEST_F(PoemvizWordTest, LinesJoinTheWordsOfASentenceOnly)
{
    tree.put("poemviz\\four.txt", poemviz_utf16("a b. c d"));
    deck.read_line("load,b four.txt name=four");
    deck.read_line("banner,four");
    deck.read_line("line,1");
    deck.read_line("line_alfa_glob,0");
    deck.read_line("line_alfa,255");
    // The words themselves are made transparent, while line_alfa 255 with line_alfa_glob off keeps
    // the lines visible, so a lit pixel belongs to a line.
    deck.read_line("alfa_max,0");
    // Words in a row at depth 512: a b | c d. Screen x = 160 + x, y = 120.
    const float xs[] = {-120, -60, 20, 100};
    int i = 0;
    for (poemviz_word *w = poemviz_entries[1].words; w; w = w->next, ++i) {
        w->x = xs[i];
        w->y = 0;
        w->z = 512;
    }
    ASSERT_EQ(i, 4);
    deck.render();
    auto lit = [&](int32_t x) { return (deck.pixel(x, H / 2) & 0xFFFFFF) != 0; };
    // The words stand at screen x 40, 100, 180 and 260. The probes at 70, 140 and 220 lie between
    // neighbours; the middle one stays dark because "b." ends a sentence.
    EXPECT_TRUE(lit(W / 2 - 90));  // a - b
    EXPECT_FALSE(lit(W / 2 - 20)); // b . c
    EXPECT_TRUE(lit(W / 2 + 60));  // c - d
    // A word beyond the far end breaks the chain.
    poemviz_entries[1].words->next->next->z = 5000;
    deck.render();
    EXPECT_FALSE(lit(W / 2 + 60));
}

} // namespace
