// The strings source: its answer and reset, the curves built from history samples, its
// state lines, the history step, the two renders and its panel.
#include "gfx/vector_lanes.h"
#include "sources/module_procs.h"
#include "sources/strings/strings.h"
#include "sources/strings/strings_cover.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

class Strings : public ::testing::Test {
protected:
    source_env env{64, 48};
    source_deck deck{env, strings_proc, 1};

    void SetUp() override { ASSERT_TRUE(deck.load("strings")); }
    strings_state &instance() { return deck.instance_as<strings_state>(); }
};

TEST_F(Strings, AnswersEveryMessageWithItsWorkingState)
{
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 0x301u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &strings_working) << code;
        EXPECT_EQ(answer.state_size, 16976) << code;
    }
    EXPECT_TRUE(deck.write_state().empty());
}

TEST_F(Strings, ResetClearsTheStateAndStampsTheClock)
{
    std::memset(static_cast<void *>(&strings_working), 0x55, sizeof strings_working);
    env.set_clock(1234);
    deck.reset();
    const strings_state &st = instance();
    EXPECT_EQ(st.type, 0);
    EXPECT_EQ(st.fade, 0);
    EXPECT_EQ(st.frames_drawn, 0);
    EXPECT_EQ(st.start_time, 1234);
    for (float v : st.history)
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(st.curves[4].points[195].z, 0.0f);
}

TEST(StringsCurve, SilentSamplesGiveStraightStrings)
{
    const float zero[strings_samples] = {};
    strings_curve c;
    struct row {
        int variant;
        float a, b, c;
        strings_point first, last;
    };
    // The ends worked out by hand: Q0 = P0 and Q190 = (P95 + P96) / 2.
    const row rows[] = {
        {0, -100.0f, 0.0f, 0.3f, {-100.0f, -100.0f, 60.0f}, {-100.0f, 855.0f, 1588.0f}},
        {0, 0.0f, 0.0f, 1.5f, {0.0f, -100.0f, 60.0f}, {0.0f, 855.0f, 1588.0f}},
        {0, 100.0f, 9.0f, 2.7f, {100.0f, -100.0f, 60.0f}, {100.0f, 855.0f, 1588.0f}},
        {1, -30.0f, -7.0f, 0.2f, {-30.0f, -7.0f, 10.0f}, {447.5f, 88.5f, 296.5f}},
    };
    for (const row &r : rows) {
        std::memset(static_cast<void *>(&c), 0x7F, sizeof c);
        strings_build_curve(c, r.a, r.b, zero, r.c, r.variant);
        EXPECT_EQ(c.segment_count, 95.0f);
        EXPECT_EQ(c.points[0].x, r.first.x);
        EXPECT_EQ(c.points[0].y, r.first.y);
        EXPECT_EQ(c.points[0].z, r.first.z);
        EXPECT_EQ(c.points[190].x, r.last.x);
        EXPECT_EQ(c.points[190].y, r.last.y);
        EXPECT_EQ(c.points[190].z, r.last.z);
        EXPECT_EQ(c.points[189].z, r.variant ? 10.0f + 3 * 95 : 60.0f + 16 * 95); // P95
    }
}

TEST(StringsCurve, SamplesDisplaceTheirPoints)
{
    // Upright string 0 (c = 0.3, d = 30.0000012): a sample of 0.5 moves a point by d
    // (-100 + 30 = -70 in single precision). r[0] moves P0 and x of P1, r[3] moves y of P3
    // and x of P6 and P7 (x reads r[n div 2]). A sample of 1.0 moves by about 2e-8.
    float r[strings_samples] = {};
    r[0] = 0.5f;
    r[3] = 0.5f;
    r[5] = 1.0f;
    strings_curve c{};
    strings_build_curve(c, -100.0f, 0.0f, r, 0.3f, 0);
    struct expect {
        int q;
        float x, y;
    };
    const expect table[] = {
        {0, -70.0f, -70.0f},   // P0: r[0] also moves its y
        {1, -70.0f, -90.0f},   // P1
        {2, -85.0f, -85.0f},   // (P1 + P2) / 2
        {4, -100.0f, -60.0f},  // (P2 + P3) / 2, P3.y = -40
        {5, -100.0f, -40.0f},  // P3
        {9, -100.0f, -50.0f},  // P5: its y sample of 1.0 leaves it in place
        {10, -85.0f, -45.0f},  // (P5 + P6) / 2
        {11, -70.0f, -40.0f},  // P6
        {13, -70.0f, -30.0f},  // P7
        {15, -100.0f, -20.0f}, // P8
    };
    for (const expect &e : table) {
        EXPECT_EQ(c.points[e.q].x, e.x) << e.q;
        EXPECT_EQ(c.points[e.q].y, e.y) << e.q;
    }
}

TEST_F(Strings, TypeAndFadeLines)
{
    struct row {
        const char *line;
        int32_t type, fade, start;
    };
    // Before each line: type 7, fade 7, start_time 0; the clock reads 500.
    const row rows[] = {
        {"type,1", 1, 7, 500},
        {"  TYPE , 1  ", 1, 7, 500},
        {"type,-3", -3, 7, 500},
        {"type,abc", 0, 7, 500},
        {"type", 0, 7, 500},
        {"type,7", 7, 7, 500}, // the same value still restarts the clock
        {"fade,3", 7, 3, 0},
        {"FADE,x", 7, 0, 0},
        {"types,1", 7, 7, 0},
        {"speed,4", 7, 7, 0},
    };
    deck.reset();
    env.set_clock(500);
    for (const row &r : rows) {
        instance().type = 7;
        instance().fade = 7;
        instance().start_time = 0;
        deck.read_line(r.line);
        EXPECT_EQ(instance().type, r.type) << r.line;
        EXPECT_EQ(instance().fade, r.fade) << r.line;
        EXPECT_EQ(instance().start_time, r.start) << r.line;
    }
}

TEST_F(Strings, OverlongLinesStayInTheirBuffers)
{
    deck.reset();
    instance().type = 7;
    deck.read_line(std::string(5000, 't') + ",1");
    EXPECT_EQ(instance().type, 7);
    deck.read_line("type," + std::string(5000, '9'));
    deck.read_line("fade," + std::string(3000, '0') + "2");
    EXPECT_EQ(instance().fade, 0); // the value was cut before its last digit
}

TEST(StringsHistory, FiveBlocksMoveOnAndTakeTheSpectrum)
{
    strings_state st{};
    float spectrum[256] = {};
    for (int i = 0; i < 20; ++i)
        spectrum[i] = static_cast<float>(i + 1);
    st.history[252] = 99.0f; // block 0, row 63: dropped by the step
    st.history[256 + 8] = 42.0f; // block 1, row 2: moves to row 3
    strings_render(st, nullptr, 0, spectrum);
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(st.history[256 * k + j], static_cast<float>(4 * k + j + 1)) << k << " " << j;
    EXPECT_EQ(st.history[252], 0.0f);
    EXPECT_EQ(st.history[256 + 12], 42.0f);

    for (float &v : spectrum)
        v = -1.0f;
    strings_render(st, nullptr, 0, spectrum);
    EXPECT_EQ(st.history[256 * 3 + 0], -1.0f);
    EXPECT_EQ(st.history[256 * 3 + 4], 13.0f); // last frame's row 0 is row 1 now
    EXPECT_EQ(st.history[256 * 3 + 8], 0.0f);
    // The curves follow: string 4 has c = 2.7 (d = 270) and its sample r[0] = 17 moves P0.x
    // by 270 sin(17 pi), about 1.2e-7 with pi = 3.141592653: it stays at 100.
    EXPECT_EQ(st.curves[4].points[0].x, 100.0f);
    EXPECT_EQ(st.curves[4].segment_count, 95.0f);
}

TEST(StringsHistory, SingleStringSmoothsEightBandsAndLeavesTheRest)
{
    strings_state st{};
    st.type = 2;
    float spectrum[256] = {};
    for (int j = 0; j < 8; ++j) {
        spectrum[j] = 2.0f;
        st.history[j] = 1.0f;
    }
    st.history[248] = 5.0f; // row 31: dropped
    st.history[256] = 6.0f; // beyond the eight-band rows: untouched
    st.curves[3].points[7].x = 4.0f;
    strings_render(st, nullptr, 0, spectrum);
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(st.history[j], 1.3f) << j;     // 0.3 x 2 + 0.7 x 1
        EXPECT_EQ(st.history[8 + j], 1.0f) << j; // the old row 0
    }
    EXPECT_EQ(st.history[248], 0.0f);
    EXPECT_EQ(st.history[256], 6.0f);
    EXPECT_EQ(st.curves[3].points[7].x, 4.0f);
    EXPECT_EQ(st.curves[0].points[0].z, 10.0f);
}

TEST_F(Strings, FiveStringsRunFromFarToNear)
{
    deck.reset();
    draw_recorder rec;
    deck.render();
    EXPECT_EQ(instance().frames_drawn, 1);
    const std::vector<draw_call> lines = rec.of(draw_call::line_aa);
    const std::vector<draw_call> circles = rec.of(draw_call::circle);
    ASSERT_GT(lines.size(), 5 * 9000u);
    ASSERT_EQ(lines.size() % 5, 0u);
    ASSERT_EQ(circles.size(), lines.size());
    EXPECT_TRUE(rec.of(draw_call::line_aa_dotted).empty());
    EXPECT_TRUE(rec.of(draw_call::tri_fill).empty());
    // With a silent spectrum the middle string (raw x 0) projects onto x = W/2 = 32 and no
    // other string does.
    const size_t per = lines.size() / 5;
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool middle = i >= 2 * per && i < 3 * per;
        const bool on_axis = lines[i].x0 == 32 && lines[i].x1 == 32;
        ASSERT_EQ(on_axis, middle) << i;
        ASSERT_EQ(lines[i].alpha, 255);
        ASSERT_EQ(lines[i].skip_first, 0);
    }
    // Radii 1536 / depth: 0 at the far end (depth near 1588), 25 at the near end (depth 60).
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(circles[k * per].r, 0) << k;
        EXPECT_EQ(circles[(k + 1) * per - 1].r, 25) << k;
    }
}

TEST_F(Strings, SingleStringSpikesFollowTheFade)
{
    deck.reset();
    env.set_clock(10000);
    deck.read_line("type,1"); // start_time 10000
    draw_recorder rec(false);

    // Growing spikes (fade non-zero): one spike per string step.
    deck.read_line("fade,1");
    deck.render();
    const size_t steps = rec.of(draw_call::tri_fill).size();
    size_t white = 0;
    for (const draw_call &c : rec.of(draw_call::circle))
        white += c.rgb[0] == 255;
    EXPECT_GT(steps, 9000u);
    EXPECT_EQ(white, steps);
    EXPECT_EQ(rec.of(draw_call::line_aa).size(), 3 * steps); // the string and two spike edges
    for (const draw_call &c : rec.of(draw_call::tri_fill))
        ASSERT_EQ(c.channel, 1);
    // Occlusion circles first, black and opaque, the last one at depth 10: radius 153.
    const std::vector<draw_call> circles = rec.of(draw_call::circle);
    ASSERT_GT(circles.size(), 3 * steps);
    const draw_call &last_black = circles[circles.size() - steps - 1];
    EXPECT_EQ(last_black.rgb[0], 0);
    EXPECT_EQ(last_black.alpha, 255);
    EXPECT_EQ(last_black.r, 153);
    EXPECT_EQ(circles.back().rgb[0], 255);
    EXPECT_EQ(instance().frames_drawn, 0);

    // The sweep (fade 0) at elapsed 0: the edge is at x = -100, so only the spikes whose base
    // projects left of it show; 100 ms later the edge is at 200 and more show; after 10 s
    // (edge 29900) all do.
    deck.read_line("fade,0");
    rec.clear();
    deck.render();
    const size_t at_start = rec.of(draw_call::tri_fill).size();
    EXPECT_GT(at_start, 0u);
    EXPECT_LT(at_start, steps);
    env.set_clock(10100);
    rec.clear();
    deck.render();
    const size_t later = rec.of(draw_call::tri_fill).size();
    EXPECT_GT(later, at_start);
    env.set_clock(20000);
    rec.clear();
    deck.render();
    EXPECT_EQ(rec.of(draw_call::tri_fill).size(), steps);
}

TEST_F(Strings, DottedFieldOverTheSingleString)
{
    // At 64 x 48 the field has the columns x = 0 and 32 of two points each (rows y = 0, 32);
    // every row point lies at a depth of 10 or less. The column joins take the alpha of their
    // second point, trunc(255 - depth / 2.35) with depth 600 - distance from (32, 24):
    // (0, 32) is 32.98 away (alpha 13), (32, 32) 8 away (alpha 3).
    deck.reset();
    deck.read_line("type,1");
    draw_recorder rec(false);
    deck.render();
    const std::vector<draw_call> dotted = rec.of(draw_call::line_aa_dotted);
    ASSERT_EQ(dotted.size(), 2u);
    EXPECT_EQ(dotted[0].alpha, 13);
    EXPECT_EQ(dotted[1].alpha, 3);
    for (const draw_call &c : dotted) {
        EXPECT_EQ(c.step, 2);
        EXPECT_EQ(c.skip_first, 1);
    }
}

TEST(StringsCover, LongSpikesLeaveOutOnlyWhatLaterSpikesCover)
{
    // The single-string render draws on the frame's grey plane and, with spikes of 20 units
    // or more, leaves out what later spike triangles cover (pieces, circles, edges, the
    // covered parts of triangles). A recorder that draws through the engine's primitives
    // turns both off, so the frame drawn with every call made on the frame must be the same.
    // Spikes of 6.25 units (all drawn, on the plane), 25, 375 and 1875 units, with the grey
    // plane's lines at every vector width.
    constexpr int32_t w = 1280, h = 720; // the show's size: spikes over the whole frame
    source_env env{w, h};
    source_deck deck{env, strings_proc, 1};
    ASSERT_TRUE(deck.load("strings"));
    struct restore_lanes {
        ~restore_lanes() { vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512); }
    } restore;
    for (const auto lanes : {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2, vector_lanes::lanes::avx512}) {
        vector_lanes::set_widest_lanes(lanes);
        for (int32_t elapsed : {1000, 4000, 60000, 300000}) {
            deck.reset();
            env.set_clock(0);
            deck.read_line("type,1");
            deck.read_line("fade,1");
            env.set_clock(elapsed);
            deck.render();
            const std::vector<uint32_t> covering(deck.frame(), deck.frame() + w * h);
            std::vector<uint32_t> every_call;
            {
                draw_recorder rec;
                deck.render();
                every_call.assign(deck.frame(), deck.frame() + w * h);
                ASSERT_GT(rec.of(draw_call::tri_fill).size(), 9000u);
            }
            ASSERT_EQ(covering, every_call) << elapsed << " lanes " << static_cast<int>(lanes);
        }
    }
}

TEST(StringsCover, EdgePositionsOpenWhereAPairMayShow)
{
    // A 128 x 32 map whose left word (columns 0..63) is covered in every row and whose right
    // word is covered in the top band (rows 0..7) only. A position counts as open when a tile
    // of its pair (its pixel and the next one down or right) is not wholly covered; the open
    // positions are found a word of columns (x-major) or a band of rows (y-major) at a time.
    using strings_detail::cover_map;
    cover_map covered;
    covered.reset(128, 32);
    std::vector<strings_detail::fill_span> fresh;
    for (int32_t y = 0; y < 32; ++y)
        covered.cover(y, 0, y < 8 ? 127 : 63, fresh);
    struct edge_case {
        const char *name;
        grey_line_walk walk;
        int32_t first, last; // first > last: every pair covered
    };
    const edge_case cases[] = {
        {"row 5 across the covered band", {true, 70, 50, 5 << 16, 0}, 0, -1},
        {"row 7: the second pixels in the open band below", {true, 70, 50, 7 << 16, 0}, 0, 50},
        {"row 10 from the covered word into the open one", {true, 10, 100, 10 << 16, 0}, 54, 100},
        {"falling from the covered band into the open one", {true, 80, 40, 0, 13107}, 0, 40},
        {"column 62 in the covered word", {false, 0, 30, 62 << 16, 0}, 0, -1},
        {"column 63: the second pixels in the open word", {false, 8, 20, 63 << 16, 0}, 0, 20},
        {"column 63 from the top band, open from row 8", {false, 0, 30, 63 << 16, 0}, 8, 30},
    };
    for (const edge_case &c : cases) {
        int32_t first = 0, last = 0;
        strings_detail::open_positions(covered, c.walk, first, last);
        if (c.first > c.last)
            EXPECT_GT(first, last) << c.name;
        else
            EXPECT_EQ(std::make_pair(first, last), std::make_pair(c.first, c.last)) << c.name;
    }
}

TEST(StringsAlpha, CircleAndSpikeAlphaKeepTheLowByte)
{
    const std::pair<float, int32_t> circle[] = {{0.0f, 0}, {540.0f, 63}, {1079.0f, 127}, {1085.0f, 0}, {-10.0f, 127}};
    for (const auto &[y, alpha] : circle)
        EXPECT_EQ(strings_circle_alpha(y), alpha) << y;
    const std::pair<float, int> spike[] = {{0.0f, 255}, {1200.0f, 155}, {-12.0f, 0}};
    for (const auto &[x, alpha] : spike)
        EXPECT_EQ(strings_spike_alpha(x), alpha) << x;
}

TEST_F(Strings, PanelIsTheHelpBox)
{
    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_STREQ(panels[0]->name, "BLACK");
    const panel_item *item = panels[0]->first_item;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, item_custom);
    const auto *help = static_cast<const custom_item *>(item->descriptor);
    EXPECT_EQ(help->draw_pixels, gui_help_box_draw);
    EXPECT_EQ(help->draw_cells, panel_cb_blank_box);
    EXPECT_EQ(item->next, nullptr);
    EXPECT_EQ(deck.build_panels()[0], panels[0]);
}

} // namespace
