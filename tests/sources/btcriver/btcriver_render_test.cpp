// The btcriver render: playback against the clock, the fading slots, the notes of deck
// row 2 and the logo of deck row 1.
#include "tests/sources/btcriver/btcriver_support.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/tga_fixture.h"

namespace {

// The part of a recorded draw call that the tests compare. The colour is left out because shapes()
// checks it for each call.
struct shape {
    draw_call::kind_t kind;
    int32_t x, y, r, alpha;
    bool operator==(const shape &) const = default;
};
// Lets a failed comparison print its shapes in readable form. Any kind other than disc is printed
// as a circle.
std::ostream &operator<<(std::ostream &os, const shape &s)
{
    return os << (s.kind == draw_call::disc ? "disc" : "circle") << "(" << s.x << "," << s.y << " r" << s.r << " a"
              << s.alpha << ")";
}

// Reduces the recorded calls to shapes in drawing order, and expects each one to be white; a wrong
// colour fails the test but does not stop the conversion.
std::vector<shape> shapes(const draw_recorder &rec)
{
    std::vector<shape> out;
    for (const draw_call &c : rec.calls()) {
        EXPECT_TRUE(c.rgb[0] == 255 && c.rgb[1] == 255 && c.rgb[2] == 255);
        out.push_back({c.kind, c.x0, c.y0, c.r, c.alpha});
    }
    return out;
}

class BtcriverRender : public Btcriver {
protected:
    // Loads the text, resets at clock 1000 on the given row.
    void start(const std::string &text, uint8_t row = 0)
    {
        deck_row(row);
        // The load goes through the base fixture's deck, while d only resets and renders. That
        // works because the record table is shared by the decks. The reset has to come after the
        // load, since it takes base_time from the first record. A failed assertion here leaves
        // start() only, not the test that called it.
        ASSERT_TRUE(load(text));
        env.set_clock(1000);
        d->reset();
    }
    void deck_row(uint8_t row) { d = std::make_unique<source_deck>(env, btcriver_proc, row); }
    std::vector<shape> render_at(int32_t clock)
    {
        env.set_clock(clock);
        // The recorder must exist before the render, because it collects the draw calls made
        // during its lifetime.
        draw_recorder rec;
        d->render();
        return shapes(rec);
    }
    // The instance of d, not of the base fixture's deck. The reference dies when deck_row()
    // replaces d, so fetch it again after each start().
    btcriver_state &st() { return d->instance_as<btcriver_state>(); }
    std::unique_ptr<source_deck> d;
};

TEST_F(BtcriverRender, AValueArrivesAtFullStrengthThenDriftsAndFades)
{
    // The disc radius is 4 for each whole 100000000 of the value, and the circle radius is the
    // rest in units of 1000000: 250000000 gives 8 and 50. The record at time 900 is due 800
    // seconds later and keeps the pass from ending during the test.
    start(btc_line(100, btc_ones, 250000000) + btc_line(900, btc_ones));
    EXPECT_TRUE(render_at(1000).empty()); // due at elapsed 0: not yet
    const std::vector<shape> first = {
        {draw_call::disc, 529, 529, 8, 255},
        {draw_call::circle, 529, 529, 50, 255},
        {draw_call::disc, 529, 529, 8, 64},
        {draw_call::circle, 529, 529, 50, 64},
    };
    // A record is due once the elapsed time is greater than its own, so 1 ms is enough. The
    // arrival is drawn at alpha 255, and the slot it has just taken is drawn in the same render at
    // alpha 64.
    EXPECT_EQ(render_at(1001), first);
    EXPECT_EQ(st().slots[0], 0);
    EXPECT_EQ(st().next_record, 1);
    // At age 2500 the drift is 2500 / 100 = 25 pixels, and alpha is 64 - 2500 * 64 / 5000 = 32.
    const std::vector<shape> later = {
        {draw_call::disc, 554, 529, 8, 32},
        {draw_call::circle, 554, 529, 50, 32},
    };
    EXPECT_EQ(render_at(3501), later);
    EXPECT_EQ(render_at(6000).size(), 2u); // age 4999: alpha 1
    EXPECT_TRUE(render_at(6001).empty());  // age 5000: freed without drawing
    EXPECT_EQ(st().slots[0], -1);
}

TEST_F(BtcriverRender, TheSecondValueDrawsOnlyWhileFadingAndDriftsLeft)
{
    // x = 353 and a shift character '1' give x_shift 657: 50 + 164 pixels left of x.
    start(btc_line(100, std::string(64, 'f'), 0, "1", 300000000) + btc_line(900, btc_ones));
    // There is no shape at alpha 255: the second value has no full-strength arrival. The 164 is
    // 657 / 4 rounded down, and 300000000 gives the radius 3 * 4 = 12.
    EXPECT_EQ(render_at(1001), (std::vector<shape>{{draw_call::disc, 353 - 214, 433, 12, 64}}));
    // At age 500 the drift is 5 pixels, and alpha is 64 - 6 = 58, the 6.4 being cut to 6.
    EXPECT_EQ(render_at(1501), (std::vector<shape>{{draw_call::disc, 353 - 214 - 5, 433, 12, 58}}));
}

TEST_F(BtcriverRender, TinyValuesHoldASlotForFiveSecondsWithoutDrawing)
{
    // 999999 is just below 1000000, so both the disc and the circle radius come out as 0. The slot
    // is taken even so, and is freed at age 5000 like any other.
    start(btc_line(100, btc_ones, 999999, "", 999999) + btc_line(900, btc_ones));
    EXPECT_TRUE(render_at(1001).empty());
    EXPECT_EQ(st().slots[0], 0);
    render_at(6000);
    EXPECT_EQ(st().slots[0], 0);
    render_at(6001);
    EXPECT_EQ(st().slots[0], -1);
}

TEST_F(BtcriverRender, ThePassEndsWithItsLastRecordAndStartsOverFromThatRender)
{
    start(btc_line(100, btc_ones, 100000000) + btc_line(101, btc_ones, 200000000));
    render_at(1001);
    EXPECT_EQ(st().next_record, 1);
    const std::vector<shape> second = render_at(2001); // record 1 due at 1000, elapsed 1001
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[0], (shape{draw_call::disc, 529, 529, 8, 255}));
    EXPECT_EQ(st().next_record, 0);
    // The new pass counts from the render that finished the old one, not from the time the last
    // record was due.
    EXPECT_EQ(st().start_ms, 2001);
    EXPECT_EQ(st().base_time, 100);
    // Elapsed time is 0 again, so record 0 is not yet due. The slots survive the change of pass,
    // and neither value has a remainder that would add a circle.
    EXPECT_EQ(render_at(2001).size(), 2u); // only the two fading discs
    const std::vector<shape> again = render_at(2002);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0], (shape{draw_call::disc, 529, 529, 4, 255}));
}

TEST_F(BtcriverRender, AFullSetOfSlotsDrawsNewRecordsOnTheirArrivalOnly)
{
    std::string text;
    for (int i = 0; i < 65; ++i)
        text += btc_line(100 + i, btc_ones, 100000000); // a disc of radius 4 each
    text += btc_line(900, btc_ones);
    start(text);
    // The last of the 65 records is due at 64000. Each draws one disc on arrival, so counting
    // shapes by alpha counts records. The 65th finds no free slot among the 64 and therefore has
    // no fading disc, yet next_record still moves past it.
    const std::vector<shape> all = render_at(1000 + 70000); // all 65 due in this render
    int arrivals = 0, fading = 0;
    for (const shape &s : all) {
        arrivals += s.alpha == 255;
        fading += s.alpha == 64;
    }
    EXPECT_EQ(arrivals, 65);
    EXPECT_EQ(fading, 64);
    EXPECT_EQ(st().slots[63], 63);
    EXPECT_EQ(st().next_record, 65);
}

TEST_F(BtcriverRender, DecksKeepTheirOwnPlacementTimes)
{
    const std::string text = btc_line(100, btc_ones, 250000000) + btc_line(900, btc_ones);
    start(text, 0);
    source_deck other(env, btcriver_proc, 3);
    render_at(1001);
    env.set_clock(3000);
    other.reset();
    env.set_clock(3001);
    other.render(); // the other deck places record 0 at 3001
    // This deck's record is 2500 ms old: alpha 32, 25 pixels right.
    const std::vector<shape> mine = render_at(3501);
    ASSERT_EQ(mine.size(), 2u);
    // If the placement time were shared, the other deck's render at 3001 would make this record
    // 500 ms old, and it would be drawn at x 534 with alpha 58.
    EXPECT_EQ(mine[0], (shape{draw_call::disc, 554, 529, 8, 32}));
}

TEST_F(BtcriverRender, Row2PlaysTheNotesOfEachTransaction)
{
    const struct {
        const char *name;
        long long value, value2;
        // Each value that is drawn plays two notes, and each note is a drum (0x99) followed by a
        // melody note (0x90). The melody has a single voice, so the second note first ends the
        // running one with 0x80. In these cases the drum velocity is the melody velocity plus 40.
        std::vector<uint32_t> sent;
    } cases[] = {
        {"value 1.5",
         150000000,
         0,
         {btc_msg(0x99, 36, 42), btc_msg(0x90, 64, 2), btc_msg(0x99, 43, 71), btc_msg(0x80, 64, 0),
          btc_msg(0x90, 62, 31)}},
        {"value2 1",
         0,
         100000000,
         {btc_msg(0x99, 36, 40), btc_msg(0x90, 61, 0), btc_msg(0x99, 37, 40), btc_msg(0x80, 61, 0),
          btc_msg(0x90, 60, 0)}},
        {"tiny", 999999, 999999, {}},
    };
    for (const auto &c : cases) {
        start(btc_line(100, btc_ones, c.value, "", c.value2) + btc_line(900, btc_ones), 2);
        // Cleared after start() so that only the messages of the render are compared.
        btc_sent.clear();
        render_at(1001);
        EXPECT_EQ(btc_sent, c.sent) << c.name;
    }
    // Rows other than 2 play nothing.
    for (uint8_t row : {0, 3, 4}) {
        start(btc_line(100, btc_ones, 150000000) + btc_line(900, btc_ones), row);
        btc_sent.clear();
        render_at(1001);
        EXPECT_TRUE(btc_sent.empty()) << int(row);
    }
}

TEST_F(BtcriverRender, NotesEndAfterTheirTimesOnEveryRow)
{
    start(btc_line(100, btc_ones) + btc_line(900, btc_ones), 0);
    // Row 0 plays no notes itself, so the running ones are planted by hand. The melody ends once
    // it is more than 50 ms old and a drum once it is more than 600 ms old, hence the checks at
    // 1050 and 1051, 1600 and 1601. Voice 3 is drum key 47, and -1 marks a silent voice.
    st().drum_on_ms[3] = 1000;
    st().melody_on_ms = 1000;
    st().melody_note = 70;
    btc_sent.clear();
    render_at(1050);
    EXPECT_TRUE(btc_sent.empty());
    render_at(1051);
    EXPECT_EQ(btc_sent, (std::vector<uint32_t>{btc_msg(0x80, 70, 0)}));
    EXPECT_EQ(st().melody_on_ms, -1);
    btc_sent.clear();
    render_at(1600);
    EXPECT_TRUE(btc_sent.empty());
    render_at(1601);
    EXPECT_EQ(btc_sent, (std::vector<uint32_t>{btc_msg(0x89, 47, 80)}));
    EXPECT_EQ(st().drum_on_ms[3], -1);
}

TEST_F(BtcriverRender, WithoutASilentVoiceTheNoVoicePairIsSent)
{
    start("", 2);
    env.set_clock(5000);
    const std::vector<uint32_t> pair = {btc_msg(0x89, 36, 80), btc_msg(0x99, 36, 80)};
    // A copy, so the direct calls below leave the deck's own state alone.
    btcriver_state s = st();
    // These drums are 1000 ms old, past their 600 ms, but still count as busy: only a render ends
    // them, not the search for a voice.
    for (int32_t &v : s.drum_on_ms)
        v = 4000;
    btc_sent.clear();
    btcriver_midi_note(s, 0, 50);
    EXPECT_EQ(btc_sent, pair);
    EXPECT_EQ(s.melody_on_ms, -1);

    // Voices 5..10 busy, 0..4 silent: a note from voice 5 finds none.
    for (int i = 0; i < 5; ++i)
        s.drum_on_ms[i] = -1;
    btc_sent.clear();
    // The search runs upward from the given voice and does not wrap round to the silent ones below
    // it.
    btcriver_midi_note(s, 5, 50);
    EXPECT_EQ(btc_sent, pair);
    // From voice 0 the first silent one sounds.
    btc_sent.clear();
    btcriver_midi_note(s, 0, 99);
    EXPECT_EQ(btc_sent, (std::vector<uint32_t>{btc_msg(0x99, 36, 102), btc_msg(0x90, 63, 62)}));
    EXPECT_EQ(s.drum_on_ms[0], 5000);
    EXPECT_EQ(s.melody_on_ms, 5000);
}

TEST_F(BtcriverRender, Row1FlashesTheLogoAfterItsTime)
{
    // A 2 x 1 logo, top down: B 10, G 20, R 200 and then white.
    tree.put("btcriver\\logo.tga", tga_file(2, 24, 2, 1, {10, 20, 200, 255, 255, 255}, 0, 0x20));
    start(btc_line(100, std::string(64, '0')) + btc_line(900, btc_ones), 1);
    // The logo is read during the load, so the file had to be in the tree before start().
    ASSERT_EQ(btcriver_logo.width, 2);
    btc_sent.clear();
    render_at(2000);
    EXPECT_EQ(d->pixel(0, 0), 0u);
    EXPECT_TRUE(btc_sent.empty());
    // Reset sets the first flash 1000 ms ahead, at 2000, and the clock has to pass that time. The
    // logo is added unscaled at the top left: 200, 20 and 10 halve to 0x64, 0x0A and 0x05. The
    // record's values are 0, so no disc disturbs these pixels.
    render_at(2001);
    EXPECT_EQ(d->pixel(0, 0) & 0xFFFFFFu, 0x640A05u); // half of each channel added
    EXPECT_EQ(d->pixel(1, 0) & 0xFFFFFFu, 0x7F7F7Fu);
    EXPECT_EQ(d->pixel(2, 0), 0u);
    EXPECT_EQ(btc_sent, (std::vector<uint32_t>{btc_msg(0x99, 49, 103), btc_msg(0x90, 68, 127)}));
    // The wait until the next flash varies, so only its range is checked: 5000 ms plus 0 to 327670
    // ms, which is 10 * 32767.
    EXPECT_GE(st().next_logo_ms, 2001 + 5000);
    EXPECT_LE(st().next_logo_ms, 2001 + 5000 + 327670);
    render_at(2002);
    EXPECT_EQ(d->pixel(0, 0), 0u); // one frame per flash

    // Never on another row.
    start(btc_line(100, std::string(64, '0')) + btc_line(900, btc_ones), 0);
    // Far beyond the first flash time of 2000, but still before the record at time 900 is due.
    render_at(400000);
    EXPECT_EQ(d->pixel(0, 0), 0u);
}

} // namespace
