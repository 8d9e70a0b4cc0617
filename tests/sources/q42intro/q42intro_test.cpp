// The q42intro source: its answer, its start time, the growing mark and its break-up.
#include "sources/module_procs.h"
#include "sources/q42intro/q42intro.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/source_harness.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr logo_segment end_record = {-1, 0, 0, 0};

// A line of the recorder as its two end points.
struct ends {
    int32_t x0, y0, x1, y1;
    bool operator==(const ends &) const = default;
};

std::vector<ends> lines_of(const draw_recorder &rec)
{
    std::vector<ends> out;
    for (const draw_call &c : rec.of(draw_call::line_aa)) {
        EXPECT_EQ(c.rgb[0], 0);
        EXPECT_EQ(c.rgb[1], 255);
        EXPECT_EQ(c.rgb[2], 0);
        EXPECT_EQ(c.alpha, 255);
        EXPECT_EQ(c.skip_first, 0);
        out.push_back({c.x0, c.y0, c.x1, c.y1});
    }
    return out;
}

TEST(Q42intro, AnswersEveryMessageWithItsFourByteStartTime)
{
    source_env env(64, 48);
    source_deck deck(env, q42intro_proc, 1);
    ASSERT_TRUE(deck.load("q42intro"));
    env.set_clock(1234);
    const module_msg reset = deck.reset();
    EXPECT_EQ(reset.wants_steps, 0);
    EXPECT_EQ(deck.instance_as<q42intro_state>().start_ms, 1234);
    env.set_clock(9999);
    for (uint32_t code : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 11u, 13u, 0x301u & 0xFF00u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &q42intro_working) << code;
        EXPECT_EQ(answer.state_size, 4) << code;
        EXPECT_EQ(answer.load_error, 0) << code;
        EXPECT_EQ(answer.close_request, 0) << code;
        EXPECT_EQ(answer.panels[0], nullptr) << code;
        EXPECT_EQ(q42intro_working.start_ms, 1234) << code;
    }
    // Only the low byte of the code counts: 0x101 is a reset.
    deck.send(0x101u);
    EXPECT_EQ(q42intro_working.start_ms, 9999);
}

TEST(Q42intro, TheStoredMarkIsFiftySegmentsWithinItsUnits)
{
    for (int k = 0; k < 50; ++k) {
        const logo_segment &s = q42intro_logo[k];
        for (int32_t x : {s.x1, s.x2})
            EXPECT_TRUE(x >= 0 && x <= 127) << k;
        for (int32_t y : {s.y1, s.y2})
            EXPECT_TRUE(y >= 0 && y <= 18) << k;
    }
    EXPECT_EQ(q42intro_logo[50].x1, -1);
}

TEST(Q42intro, AtTheStartEverySegmentCollapsesOntoTheCentre)
{
    source_env env(64, 48);
    source_deck deck(env, q42intro_proc, 0);
    env.set_clock(500);
    deck.reset();
    draw_recorder rec;
    deck.render();
    const std::vector<ends> lines = lines_of(rec);
    ASSERT_EQ(lines.size(), 50u);
    for (const ends &l : lines)
        EXPECT_EQ(l, (ends{32, 24, 32, 24}));
    EXPECT_TRUE(rec.of(draw_call::circle).empty());
}

struct scale_case {
    int32_t width, height;
    int32_t elapsed_ms;
    logo_segment seg;
    ends want;
};

TEST(Q42intro, TheMarkGrowsByTheScaleOfItsWidth)
{
    const scale_case cases[] = {
        // 960 ms: t = 60, scale 60 / 15, 60 / 10, 60 / 4.
        {640, 480, 960, {8, 0, 30, 0}, {96, 208, 184, 208}},
        {1280, 720, 960, {8, 0, 30, 0}, {304, 312, 436, 312}},
        {1920, 1080, 960, {8, 0, 30, 0}, {120, 420, 450, 420}},
        {800, 600, 960, {8, 0, 30, 0}, {176, 268, 264, 268}}, // any other width divides by 15
        // 1599 ms: t = 99, scale 9.9 at 1280; truncated toward zero, also below 0.
        {1280, 720, 1599, {8, 0, 30, 0}, {85, 280, 303, 280}},
        {640, 480, 1599, {0, 0, 127, 18}, {-102, 187, 735, 306}},
        // A reset later than the clock: t = -60, the mark mirrored through the centre.
        {1280, 720, -960, {8, 0, 30, 0}, {976, 408, 844, 408}},
        // -1 ms is t = -1 (the shift rounds down): scale -0.1.
        {1280, 720, -1, {8, 0, 30, 0}, {645, 360, 643, 360}},
    };
    for (const scale_case &c : cases) {
        source_env env(c.width, c.height);
        std::vector<uint32_t> frame(static_cast<size_t>(c.width) * (c.height + 1));
        env.set_clock(100000 + c.elapsed_ms);
        const logo_segment logo[] = {c.seg, end_record};
        draw_recorder rec(false);
        q42intro_render(q42intro_state{100000}, frame.data(), logo);
        const std::vector<ends> lines = lines_of(rec);
        ASSERT_EQ(lines.size(), 1u) << c.width << " " << c.elapsed_ms;
        EXPECT_EQ(lines[0], c.want) << c.width << " " << c.elapsed_ms;
    }
}

// Eight segments k = (10k, k) - (10k + 5, k + 2).
std::vector<logo_segment> eight_segments()
{
    std::vector<logo_segment> logo;
    for (int32_t k = 0; k < 8; ++k)
        logo.push_back({10 * k, k, 10 * k + 5, k + 2});
    logo.push_back(end_record);
    return logo;
}

TEST(Q42intro, TheBreakUpDrawsLinesAndCirclesByItsDraws)
{
    // At 1920 ms (t = 120, scale 8 at 640 x 480) from seed 49 the draws give, segment by
    // segment: nothing (three draws), line, circles, line, nothing (two draws), nothing (two),
    // line, line: 17 draws in all.
    source_env env(640, 480);
    std::vector<uint32_t> frame(640 * 481);
    env.set_clock(1920);
    sys_srand(49);
    draw_recorder rec(false);
    q42intro_render(q42intro_state{0}, frame.data(), eight_segments());
    const std::vector<ends> want = {{-112, 184, -72, 200}, {48, 200, 88, 216}, {288, 224, 328, 240},
                                    {368, 232, 408, 248}};
    const std::vector<ends> got = lines_of(rec);
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k)
        EXPECT_TRUE(got[k] == want[k]) << k << ": " << got[k].x0 << "," << got[k].y0 << " " << got[k].x1 << "," << got[k].y1;
    const std::vector<draw_call> circles = rec.of(draw_call::circle);
    ASSERT_EQ(circles.size(), 2u);
    // Radius (120 - 100) / 3 + 640 / 80 = 14, first at the segment's start, then its end.
    EXPECT_EQ(circles[0].x0, -32);
    EXPECT_EQ(circles[0].y0, 192);
    EXPECT_EQ(circles[1].x0, 8);
    EXPECT_EQ(circles[1].y0, 208);
    for (const draw_call &c : circles) {
        EXPECT_EQ(c.r, 14);
        EXPECT_EQ(c.rgb[1], 255);
        EXPECT_EQ(c.alpha, 255);
    }
    // The calls come in segment order: the circles between the first and second line.
    const std::vector<draw_call> all = rec.calls();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[1].kind, draw_call::circle);
    EXPECT_EQ(all[2].kind, draw_call::circle);
    EXPECT_EQ(sys_rand_state(), 3760936719u);
}

TEST(Q42intro, FromThreeSecondsTwoTheFrameIsBlack)
{
    source_env env(640, 480);
    source_deck deck(env, q42intro_proc, 0);
    env.set_clock(0);
    deck.reset();
    for (int32_t ms : {3200, 3215, 60000, 1 << 30}) {
        env.set_clock(ms);
        deck.fill(0xFFFFFFFFu);
        draw_recorder rec;
        deck.render();
        EXPECT_TRUE(rec.calls().empty()) << ms;
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 640; x += 5)
                ASSERT_EQ(deck.pixel(x, y), 0u) << ms << " " << x << "," << y;
    }
    // The draws still run: from seed 49 the eight segments take 17.
    std::vector<uint32_t> frame(640 * 481);
    env.set_clock(3200);
    sys_srand(49);
    q42intro_render(q42intro_state{0}, frame.data(), eight_segments());
    EXPECT_EQ(sys_rand_state(), 2954019008u);
}

TEST(Q42intro, AnEmptyMarkLeavesTheFrameBlack)
{
    source_env env(64, 48);
    std::vector<uint32_t> frame(64 * 49, 0xFFFFFFFFu);
    env.set_clock(1000);
    sys_srand(5);
    draw_recorder rec;
    const logo_segment empty[] = {{-1, 77, 88, 99}, {1, 2, 3, 4}};
    q42intro_render(q42intro_state{0}, frame.data(), empty);
    q42intro_render(q42intro_state{0}, frame.data(), {});
    EXPECT_TRUE(rec.calls().empty());
    EXPECT_EQ(sys_rand_state(), 5u);
    for (int k = 0; k < 64 * 48; ++k)
        ASSERT_EQ(frame[k], 0u) << k;
}

} // namespace
