// The nuv source: its part clock, sliders, state lines, and what a render copies where.
#include "core/frames.h"
#include "core/modules.h"
#include "core/shell_gl.h"
#include "demo/part/demo_part.h"
#include "demo/part/nuv.h"
#include "faders/maps.h"
#include "tests/demo/part/fake_part.h"
#include "tests/support/line_ranges.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks a source module through its message procedure: a test builds a state, sets the replaced
// clock, sends one message and looks at the state, the written lines or the frame. The time and
// slider formulas are also called directly, with the time as an argument. The render tests go on
// from there with a recording part whose read-back holds a known pattern, so that each copied
// pixel can be traced to its source. The clock, the list of written lines and the module's default
// state are shared by the whole process, so the fixture prepares them before a test and puts the
// clock and the default state back after it.
int32_t clock_now = 0;

// A state as reset leaves it (start 0), all other fields 0.
nuv_state running()
{
    // The neutral values matter: speed 1000 with speed_mul 1 makes part time run at clock speed,
    // time_wrap counts seconds, and a period of 1 with amplitude 0 adds no wave. A case then needs
    // to set only the fields it is about.
    nuv_state st{};
    st.time_wrap = 60;
    st.sld_per_amp[0][0] = st.sld_per_amp[1][0] = st.sld_per_amp[2][0] = 1;
    st.time_per = st.time2_per = 1;
    st.speed = 1000;
    st.speed_mul = 1;
    return st;
}

// Kept outside the fixture because the message takes a plain function pointer, which cannot carry
// a fixture object along.
std::vector<std::string> written;
void write_line(const char *line)
{
    // Builds a string of its own from the text, so the caller may reuse its line buffer after the
    // call.
    written.emplace_back(line);
}

class Nuv : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell_gl_register({});
        saved_clock = nuv_clock_ms;
        // A lambda without captures converts to the plain function pointer, which is why the time
        // it returns lives in a namespace variable. Time stands still in a test until the test
        // changes it.
        nuv_clock_ms = [] { return clock_now; };
        clock_now = 0;
        // A reset writes into this global state, and one test overwrites it byte by byte, so a
        // copy is kept for TearDown.
        saved_default = nuv_default;
        written.clear();
    }
    void TearDown() override
    {
        nuv_clock_ms = saved_clock;
        nuv_default = saved_default;
    }
    // Builds a zeroed message with just the instance and the line writer; the callers add the
    // line, row or frame their message code needs.
    module_msg message(nuv_state *instance)
    {
        module_msg msg{};
        msg.instance = instance;
        msg.line_writer = write_line;
        return msg;
    }
    void read(nuv_state *st, const char *line)
    {
        module_msg msg = message(st);
        msg.line = line;
        nuv_proc(module_msg_read_line, &msg);
    }
    // Returns a copy of the collected lines, so a result stays valid when a later call clears the
    // list.
    std::vector<std::string> write(nuv_state *st)
    {
        written.clear();
        module_msg msg = message(st);
        nuv_proc(module_msg_write_state, &msg);
        return written;
    }

    int32_t (*saved_clock)() = nullptr;
    nuv_state saved_default{};
};

} // namespace

// The expected value is elapsed time x speed x speed_mul / 1000, the remainder of that by
// time_wrap seconds, then time_shift and the two sine waves added. For example, 999 ms at speed
// 500 gives 499, and -61500 ms leaves -1500 because the remainder keeps its sign. The pause case
// sits at 61000 ms, a quarter into a 4000 ms wave, so a wave still running would show as 1200
// instead of 700.
TEST_F(Nuv, PartTimeFollowsTheClockAndItsWaves)
{
    struct {
        const char *what;
        void (*set)(nuv_state &);
        int32_t now;
        int64_t ms;
    } cases[] = {
        {"start", [](nuv_state &) {}, 0, 0},
        {"one second a second", [](nuv_state &) {}, 1500, 1500},
        {"wraps after 60 s", [](nuv_state &) {}, 60000, 0},
        {"after the wrap", [](nuv_state &) {}, 61000, 1000},
        {"wraps to time_shift", [](nuv_state &s) { s.time_shift = 5000; }, 60000, 5000},
        {"shifted", [](nuv_state &s) { s.time_shift = 5000; }, 61000, 6000},
        {"from its start", [](nuv_state &s) { s.start = 400; }, 1400, 1000},
        {"speed_mul", [](nuv_state &s) { s.speed_mul = 2; }, 1000, 2000},
        {"half speed truncates", [](nuv_state &s) { s.speed = 500; }, 999, 499},
        {"backwards keeps the sign", [](nuv_state &s) { s.speed = -1000; }, 1500, -1500},
        {"backwards wraps", [](nuv_state &s) { s.speed = -1000; }, 61500, -1500},
        {"pause holds time_shift", [](nuv_state &s) { s.pause = 1; s.time_shift = 700; s.time_amp = 500; s.time_per = 4000; }, 61000, 700},
        {"time wave top", [](nuv_state &s) { s.time_amp = 1000; s.time_per = 4000; }, 1000, 2000},
        {"time wave bottom", [](nuv_state &s) { s.time_amp = 1000; s.time_per = 4000; }, 3000, 2000},
        {"second wave", [](nuv_state &s) { s.time2_amp = 300; s.time2_per = 2000; }, 500, 800},
        {"both waves", [](nuv_state &s) { s.time_amp = 100; s.time_per = 4000; s.time2_amp = 10; s.time2_per = 4000; }, 3000, 2890},
        {"zero amplitude", [](nuv_state &s) { s.time_per = 4000; }, 1000, 1000},
        // 32-bit products would overflow here (past 35.8 minutes).
        {"40 minutes", [](nuv_state &s) { s.time_wrap = 255; }, 2400000, 105000},
        {"35.8 minutes", [](nuv_state &) {}, 2147484, 47484},
        {"extreme values", [](nuv_state &s) { s.speed = 2000; s.speed_mul = 255; s.time_wrap = 255; s.start = -2000000000; }, 2000000007, 3570},
        {"extreme backwards", [](nuv_state &s) { s.speed = -2000; s.speed_mul = 255; s.time_wrap = 255; s.start = -2000000000; }, 2000000007, -3570},
        // Zero periods and wraps, which state lines can set, divide by nothing.
        {"period 0", [](nuv_state &s) { s.time_per = 0; s.time_amp = 900; s.time2_per = 0; s.time2_amp = 900; }, 1500, 1500},
        {"wrap 0", [](nuv_state &s) { s.time_wrap = 0; s.time_shift = 30; }, 1500, 30},
    };
    // The extreme case has 4000000007 ms elapsed, already too much for 32 bits. Times 2000 x 255 /
    // 1000 that is 2040000003570, and the remainder by 255000 is 3570.
    for (const auto &c : cases) {
        nuv_state st = running();
        c.set(st);
        EXPECT_EQ(nuv_part_time_ms(st, c.now), c.ms) << c.what;
    }
}

// A slider is its value / 1024 plus amp / 1024 times the sine of now over the period. With 512,
// amplitude 256 and a quarter of a 4000 ms period this is 0.5 + 0.25 = 0.75; at three quarters
// with amplitude 1024 it is 0.5 - 1 = -0.5. The result is not held to 0..1.
TEST_F(Nuv, SlidersAreTheirValueAndASine)
{
    struct {
        int32_t slider, per, amp, now;
        float value;
    } cases[] = {
        {1024, 1, 0, 5000, 1.0f},
        {0, 1, 0, 5000, 0.0f},
        {512, 4000, 1024, 1000, 1.5f},
        {512, 4000, 1024, 3000, -0.5f},
        {512, 4000, 256, 1000, 0.75f},
        {512, 0, 1024, 1000, 0.5f}, // a period of 0 turns the sine off
        {-2048, 1, 0, 0, -2.0f},
    };
    for (const auto &c : cases) {
        // Runs the same numbers through the three sliders, which catches an index mixed up between
        // the values and their period and amplitude pairs.
        for (int k = 0; k < 3; ++k) {
            nuv_state st = running();
            st.slider[k] = c.slider;
            st.sld_per_amp[k][0] = c.per;
            st.sld_per_amp[k][1] = c.amp;
            EXPECT_NEAR(nuv_slider_value(st, k, c.now), c.value, 1e-6) << c.slider << " " << k;
        }
    }
}

TEST_F(Nuv, ResetSetsTheDefaultsAndKeepsTheRest)
{
    // Fills every byte with a mark, so a field that the reset writes can be told from one it
    // leaves alone. An untouched 32-bit field then reads 0x11111111 and an untouched byte 0x11.
    std::memset(&nuv_default, 0x11, sizeof nuv_default);
    clock_now = 4321;
    module_msg msg{};
    // The message names no instance: a reset works on the module's default state, and the start it
    // stores is the clock's present value.
    nuv_proc(module_msg_reset, &msg);
    const nuv_state &d = nuv_default;
    EXPECT_EQ(d.knob[0], 0);
    EXPECT_EQ(d.knob[2], 0);
    EXPECT_EQ(d.fx, 0);
    EXPECT_EQ(d.start, 4321);
    EXPECT_EQ(d.time_wrap, 60);
    EXPECT_EQ(d.sld_per_amp[1][0], 1);
    EXPECT_EQ(d.time_per, 1);
    EXPECT_EQ(d.time2_per, 1);
    EXPECT_EQ(d.speed, 1000);
    EXPECT_EQ(d.scratch, 0);
    EXPECT_EQ(d.speed_mul, 1);
    EXPECT_EQ(d.keep_time, 0);
    // Unchanged by a reset.
    EXPECT_EQ(d.slider[1], 0x11111111);
    EXPECT_EQ(d.time_shift, 0x11111111);
    EXPECT_EQ(d.sld_per_amp[2][1], 0x11111111);
    EXPECT_EQ(d.time_amp, 0x11111111);
    EXPECT_EQ(d.pause, 0x11);
}

TEST_F(Nuv, EveryMessageAnswersWithTheWorkingState)
{
    // The reply fields must be filled in whatever the code is, even for one as far out as 0x1FF.
    // The messages carry no instance, line or frame, so these codes must also cope with null
    // pointers.
    for (uint32_t code : {0u, 1u, 2u, 7u, 11u, 12u, 0x1FFu}) {
        module_msg msg{};
        nuv_proc(code, &msg);
        EXPECT_EQ(msg.state, &nuv_default) << code;
        EXPECT_EQ(msg.state_size, 96) << code;
        EXPECT_EQ(msg.panels[0], nullptr);
    }
}

// The order is part of the format. An fx line puts time_wrap and time_shift back to their defaults
// when it is read, so those two have to be written after it.
TEST_F(Nuv, StateLinesAreWrittenInOrder)
{
    nuv_state st = running();
    st.fx = 3;
    st.time_shift = 1200;
    st.slider[0] = 10;
    st.slider[1] = 20;
    st.slider[2] = 30;
    st.sld_per_amp[0][0] = 100;
    st.sld_per_amp[0][1] = 101;
    st.sld_per_amp[1][0] = 200;
    st.sld_per_amp[1][1] = 201;
    st.sld_per_amp[2][0] = 300;
    st.sld_per_amp[2][1] = 301;
    st.time_per = 400;
    st.time_amp = 401;
    st.time2_per = 500;
    st.time2_amp = 501;
    st.speed = -600;
    st.scratch = 7;
    st.speed_mul = 8;
    // Start, pause and the knobs get values here but have no line in the expected list: they are
    // not saved.
    st.start = 999;
    st.pause = 1;
    st.knob[0] = 5;
    const std::vector<std::string> expect = {
        "fx,3",        "time_wrap,60", "time_shift,1200", "slider1,10",    "slider2,20",
        "slider3,30",  "sld1_per,100", "sld1_amp,101",    "sld2_per,200",  "sld2_amp,201",
        "sld3_per,300", "sld3_amp,301", "time_per,400",   "time_amp,401",  "time2_per,500",
        "time2_amp,501", "speed,-600",  "scratch,7",      "speed_mul,8",
    };
    EXPECT_EQ(write(&st), expect);
    // The keep_time line is a bare word without a value and must come before fx, because it is the
    // fx line that looks at the flag.
    st.keep_time = 1;
    std::vector<std::string> with_keep = expect;
    with_keep.insert(with_keep.begin(), "keep_time");
    EXPECT_EQ(write(&st), with_keep);
}

// Covers the clamps at both ends, a name in capitals with blanks around the comma, and names that
// must be ignored. Numbers out of range are pulled to the nearest limit, not refused: fx 300
// becomes 255 and speed -99999 becomes -2000.
TEST_F(Nuv, StateLinesSetTheInstance)
{
    struct {
        const char *line;
        bool (*check)(const nuv_state &);
    } cases[] = {
        {"fx,4", [](const nuv_state &s) { return s.fx == 4; }},
        {"FX , 300", [](const nuv_state &s) { return s.fx == 255; }},
        {"fx,-2", [](const nuv_state &s) { return s.fx == 0; }},
        {"time_wrap,0", [](const nuv_state &s) { return s.time_wrap == 0; }},
        {"time_wrap,999", [](const nuv_state &s) { return s.time_wrap == 255; }},
        {"time_shift,200000", [](const nuv_state &s) { return s.time_shift == 128000; }},
        {"time_shift,-1", [](const nuv_state &s) { return s.time_shift == 0; }},
        {"slider2,5000", [](const nuv_state &s) { return s.slider[1] == 1024; }},
        {"sld3_per,0", [](const nuv_state &s) { return s.sld_per_amp[2][0] == 1; }},
        {"sld1_amp,-7", [](const nuv_state &s) { return s.sld_per_amp[0][1] == 0; }},
        {"time2_amp,12", [](const nuv_state &s) { return s.time2_amp == 12; }},
        {"speed,-99999", [](const nuv_state &s) { return s.speed == -2000; }},
        {"speed_mul,0", [](const nuv_state &s) { return s.speed_mul == 1; }},
        {"scratch,3", [](const nuv_state &s) { return s.scratch == 3; }},
        {"keep_time", [](const nuv_state &s) { return s.keep_time == 1; }},
        {"start,5", [](const nuv_state &s) { return s.start == 77; }}, // not a line the source reads
        {"pause,1", [](const nuv_state &s) { return s.pause == 0; }},
        {"nonsense,1", [](const nuv_state &s) { return s.fx == 1 && s.speed == 1000; }},
    };
    for (const auto &c : cases) {
        nuv_state st = running();
        // Values other than the defaults, so that an ignored line shows: fx must still be 1 after
        // the nonsense line and start still 77 after the start line.
        st.fx = 1;
        st.start = 77;
        read(&st, c.line);
        EXPECT_TRUE(c.check(st)) << c.line;
    }
}

// Reading fx chooses a new scene, so the part time begins again: start takes the clock, time_shift
// goes to 0 and time_wrap to 60. With keep_time read first, start comes from the last render in
// row 0 instead, so the time runs on across the change.
TEST_F(Nuv, AnFxLineRestartsTheClockUnlessKeepTimeCameFirst)
{
    nuv_state st = running();
    st.time_shift = 900;
    st.time_wrap = 10;
    clock_now = 5000;
    read(&st, "fx,2");
    EXPECT_EQ(st.start, 5000);
    EXPECT_EQ(st.time_shift, 0);
    EXPECT_EQ(st.time_wrap, 60);

    // A render in row 0 leaves its start as the last start; keep_time takes it over.
    render_size_scope size(4, 2);
    // Two rows of four pixels and a spare third row.
    std::vector<uint32_t> frame(4 * 3);
    uint32_t *holder = frame.data();
    recording_part part;
    // The source picture has the part's full size, whatever the size of the frame it is scaled
    // into.
    part.readback[0].assign(demo_part_width * demo_part_height * 4, 0);
    registered_part registered(&part);
    nuv_state renderer = running();
    renderer.start = 1234;
    module_msg msg = message(&renderer);
    msg.frame = &holder;
    nuv_proc(module_msg_render, &msg);

    // A different instance from the one rendered, so the last start must be kept by the module and
    // not in the state. With the clock at 8000, a start of 1234 can only have come from that
    // render.
    nuv_state loaded = running();
    clock_now = 8000;
    read(&loaded, "keep_time");
    read(&loaded, "fx,1");
    EXPECT_EQ(loaded.start, 1234);
    nuv_state fresh = running();
    read(&fresh, "fx,1");
    EXPECT_EQ(fresh.start, 8000);
}

// Writes a state as lines and reads them into a fresh one in the same order. The values chosen lie
// inside the clamps, otherwise the copy would differ.
TEST_F(Nuv, SavedLinesRestoreTheInstance)
{
    nuv_state a = running();
    a.keep_time = 1;
    a.fx = 5;
    a.time_wrap = 17;
    a.time_shift = 3000;
    a.slider[2] = 800;
    a.sld_per_amp[1][0] = 250;
    a.time2_amp = 66;
    a.speed = 1500;
    a.speed_mul = 3;
    a.scratch = -20;
    const std::vector<std::string> lines = write(&a);
    nuv_state b = running();
    for (const std::string &line : lines)
        read(&b, line.c_str());
    // The start has no line of its own and was set while the fx line was read, so it is made equal
    // before the whole structs are compared.
    b.start = a.start;
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

namespace {

// A recording part registered as the program's part, a 1280 x 720 read-back whose pixel
// (x, y) holds x + 2048 y (alpha 0), and the frame of a deck.
class NuvRender : public Nuv {
protected:
    // The factor 2048 is larger than the width of 1280, so no two pixels share a value and a wrong
    // pixel tells its position. The largest value, 1279 + 2048 x 719 = 1473791, stays below 2^24,
    // which keeps the alpha byte 0.
    void SetUp() override
    {
        Nuv::SetUp();
        part.readback[0].resize(static_cast<size_t>(demo_part_width) * demo_part_height * 4);
        auto *pixels = reinterpret_cast<uint32_t *>(part.readback[0].data());
        for (int y = 0; y < demo_part_height; ++y)
            for (int x = 0; x < demo_part_width; ++x)
                pixels[y * demo_part_width + x] = static_cast<uint32_t>(x + 2048 * y);
    }
    // Renders the instance in the row into a frame of w x h (and its spare row, kept at a mark).
    std::vector<uint32_t> render(nuv_state *st, uint8_t row, int32_t w, int32_t h)
    {
        render_size_scope size(w, h);
        // One row more than the picture, filled with a mark that the test pattern does not
        // contain; a copy running too far would change it.
        std::vector<uint32_t> frame(static_cast<size_t>(w) * (h + 1), 0xABCDEF01u);
        uint32_t *holder = frame.data();
        module_msg msg = message(st);
        msg.row = row;
        msg.frame = &holder;
        nuv_proc(module_msg_render, &msg);
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(frame[static_cast<size_t>(w) * h + x], 0xABCDEF01u) << "spare row at " << x;
        return frame;
    }
    static uint32_t source(int x, int y) { return static_cast<uint32_t>(x + 2048 * y); }

    recording_part part;
    registered_part registered{&part};
};

} // namespace

// The clock is 2500 ms and the start 500, so the part gets 2.0 s as its own time and 2.5 s as
// engine time. Sliders arrive divided by 1024: 256 becomes 0.25. At equal sizes the frame must
// match the read-back byte for byte, with no flip and no channel swap.
TEST_F(NuvRender, RowZeroRendersThePartWithItsValues)
{
    nuv_state st = running();
    st.fx = 3;
    st.start = 500;
    st.slider[0] = 256;
    st.slider[1] = 512;
    st.slider[2] = 1024;
    clock_now = 2500;
    const std::vector<uint32_t> frame = render(&st, 0, demo_part_width, demo_part_height);
    ASSERT_EQ(part.renders.size(), 1u);
    const auto &call = part.renders[0];
    EXPECT_EQ(call.scene, 3);
    EXPECT_FLOAT_EQ(call.part_time, 2.0f);
    EXPECT_FLOAT_EQ(call.engine_time, 2.5f);
    EXPECT_FLOAT_EQ(call.slider0, 0.25f);
    EXPECT_FLOAT_EQ(call.slider1, 0.5f);
    EXPECT_FLOAT_EQ(call.slider2, 1.0f);
    EXPECT_EQ(std::memcmp(frame.data(), part.readback[0].data(), part.readback[0].size()), 0);
}

// Each entry is a line name with the lowest and highest value it may leave in the state. INT32_MAX
// as the upper end means that the periods have no limit above.
TEST_F(NuvRender, EveryNumberLineIsHeldToItsPanelRangeAndRendersSafely)
{
    source_env env(64, 48);
    source_deck deck(env, nuv_proc, 0);
    deck.reset();
    // fx, time_wrap and time_shift keep their own clamps; the periods are held to 1 ms and up
    // (the show's timeline swings sliders over longer periods than the panel's 10000 ms), the
    // rest to the panel's ranges.
    const line_range ranges[] = {
        {"fx", 0, 255},              {"time_wrap", 0, 255},       {"time_shift", 0, 128000},
        {"slider1", 0, 1024},        {"slider2", 0, 1024},        {"slider3", 0, 1024},
        {"sld1_per", 1, INT32_MAX},  {"sld1_amp", 0, 1024},       {"sld2_per", 1, INT32_MAX},
        {"sld2_amp", 0, 1024},       {"sld3_per", 1, INT32_MAX},  {"sld3_amp", 0, 1024},
        {"time_per", 1, INT32_MAX},  {"time_amp", 0, 1024},       {"time2_per", 1, INT32_MAX},
        {"time2_amp", 0, 1024},      {"speed", -2000, 2000},      {"scratch", -2000, 2000},
        {"speed_mul", 1, 255},
    };
    expect_lines_clamped(env, deck, ranges);
    // Shows that the range check really rendered, and did not just read and write lines.
    EXPECT_FALSE(part.renders.empty());
}

// Just row 0 runs the part; the rows 1 to 4 show whatever the read-back holds, so several decks
// can share one picture without drawing it again.
TEST_F(NuvRender, OtherRowsOnlyCopyTheLastPicture)
{
    nuv_state st = running();
    for (uint8_t row : {1, 2, 3, 4}) {
        const std::vector<uint32_t> frame = render(&st, row, demo_part_width, demo_part_height);
        EXPECT_EQ(frame[0], source(0, 0));
        EXPECT_EQ(frame[719 * 1280 + 1279], source(1279, 719));
    }
    EXPECT_TRUE(part.renders.empty());
}

// Each frame pixel takes the source pixel at x * 1280 / w and y * 720 / h, rounded down. In a 640
// x 480 frame row 479 is 718.5, so row 718; in 1920 x 1080 column 1919 is 1279.33, so 1279, which
// keeps the last pixel inside the source.
TEST_F(NuvRender, OtherRenderSizesAreScaledToTheFrame)
{
    struct {
        int32_t w, h;
        int x, y, source_x, source_y;
    } cases[] = {
        {640, 480, 0, 0, 0, 0},          {640, 480, 639, 479, 1278, 718},
        {640, 480, 320, 240, 640, 360},  {640, 480, 1, 1, 2, 1},
        {1920, 1080, 1919, 1079, 1279, 719}, {1920, 1080, 3, 3, 2, 2},
        {1, 1, 0, 0, 0, 0},
    };
    nuv_state st = running();
    for (const auto &c : cases) {
        const std::vector<uint32_t> frame = render(&st, 1, c.w, c.h);
        EXPECT_EQ(frame[static_cast<size_t>(c.y) * c.w + c.x], source(c.source_x, c.source_y))
            << c.w << "x" << c.h << " at " << c.x << "," << c.y;
    }
}

TEST_F(NuvRender, WithoutAPartTheFrameIsCleared)
{
    // Replaces the fixture's registration for this test, leaving the program with no part.
    registered_part none(nullptr);
    nuv_state st = running();
    for (uint8_t row : {0, 2}) {
        const std::vector<uint32_t> frame = render(&st, row, 8, 4);
        // The frame began filled with a mark, so zeros prove that it was cleared and not merely
        // skipped.
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(frame[i], 0u) << i;
    }
}

// The map gets 255 minus the alpha byte of each pixel. The first row has alpha 0x7F and the rest
// 0x40, so a shift by a row or a wrong byte shows in the numbers; the colour bytes are there to be
// ignored.
TEST_F(NuvRender, RowZeroPublishesTheInvertedAlphaAsFaderMapOne)
{
    auto *pixels = reinterpret_cast<uint32_t *>(part.readback[0].data());
    for (int i = 0; i < demo_part_width * demo_part_height; ++i)
        pixels[i] = (i < demo_part_width ? 0x7Fu : 0x40u) << 24 | 0x123456u;

    // The map table is global and will point into vectors local to this test, so its row and count
    // are put back at the end, before the vectors go.
    const fader_map_row saved_row = fader_maps[1];
    const int32_t saved_count = fader_map_count;
    std::vector<uint8_t> map(static_cast<size_t>(demo_part_width) * demo_part_height, 0);
    std::vector<uint8_t> thumbnail(32 * 24, 0);
    fader_maps[1].map = {1, demo_part_width, demo_part_height, map.data(), nullptr, nullptr, 0};
    fader_maps[1].thumbnail = {1, 32, 24, thumbnail.data(), nullptr, nullptr, 0};
    fader_map_count = 2;

    nuv_state st = running();
    render(&st, 1, demo_part_width, demo_part_height); // other rows leave the map alone
    EXPECT_EQ(map[0], 0);
    render(&st, 0, demo_part_width, demo_part_height);
    EXPECT_EQ(map[0], 128);                   // 255 - 127: the first row
    EXPECT_EQ(map[demo_part_width - 1], 128);
    EXPECT_EQ(map[demo_part_width], 191);     // 255 - 64
    EXPECT_EQ(map.back(), 191);
    EXPECT_EQ(thumbnail[0], 128);
    EXPECT_EQ(thumbnail[32 * 24 - 1], 191);

    // A map of another size than the frame is left alone.
    std::fill(map.begin(), map.end(), 0);
    // Only the stated width changes; the buffer keeps its full size.
    fader_maps[1].map.width = 640;
    render(&st, 0, demo_part_width, demo_part_height);
    EXPECT_EQ(map[0], 0);

    fader_maps[1] = saved_row;
    fader_map_count = saved_count;
}
