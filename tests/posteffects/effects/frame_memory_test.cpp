// FEEDBACK, MERGE, GAPPER, DIFFERENCE and FADER SNAP: frames kept across chain positions and
// frames.
#include "core/engine_settings.h"
#include "core/mixer_state.h"
#include "faders/maps.h"
#include "posteffects/effects/frame_memory.h"
#include "tests/posteffects/effects/effect_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t rgb_mask = 0x00FFFFFFu;

// Calls one effect's apply on the channel's frame slot, outside the chain.
void apply(effect_channel &ch, void (*fn)(module_msg *))
{
    module_msg msg{};
    msg.row = static_cast<uint8_t>(ch.c);
    msg.instance = &ch.state();
    msg.frame = &ch.frame;
    fn(&msg);
}

void fill_frame(uint32_t *frame, int n, uint32_t value) { std::fill(frame, frame + n, value); }

// ---- The ten mixing operations ------------------------------------------------------------

TEST(FeedbackOut, UpMixesTheKeptFrameIntoTheFrameByEachFader)
{
    struct mix_case {
        const char *what;
        uint8_t fader;
        int32_t level;
        int frame, kept; // grey values
        int result;      // grey value of B, G and R afterwards
    };
    const mix_case cases[] = {
        // 100 + floor(100 x 64 / 256)
        {"cross", 0, 64, 100, 200, 125},
        // key sum 600 at level 64 reads group 2 x 64 + 200 = 328 of the level-0 ramp
        // (j = 72): weight 72 x 255 / 256 = 71, so 100 + floor(100 x 71 / 256)
        {"lumakey", 1, 64, 100, 200, 127},
        // the same group's blend-table row 72 x 127 / 256 = 35: coltab[92][100] = 9200 / 127
        {"lumashade", 2, 64, 100, 200, 72},
        // m = floor(100 x 200 / 256) = 78; 100 + floor((78 - 100) x 128 / 256)
        {"colorize", 3, 64, 100, 200, 89},
        // 200 + floor(200 x 64 / 128) = 300, folded back to 511 - 300
        {"add folds back", 4, 64, 200, 200, 211},
        {"addsatur saturates", 5, 64, 200, 200, 255},
        // floor(100 x 55 / 128) + 200
        {"addsatur upper half", 5, 200, 100, 200, 242},
        // 50 - floor(200 x 64 / 128) = -50, folded back to -1 + 50
        {"dif", 6, 64, 50, 200, 49},
        // flat frames: the displacement moves nothing; from 128 on the kept frame is
        // cross-faded over by 2 f - 256 = 144: 100 + floor(100 x 144 / 256)
        {"offset", 7, 200, 100, 200, 156},
        {"offset at 127", 7, 127, 100, 200, 100},
        // kept sum 600 above 765 - 3 x 64 = 573: the kept pixel replaces the frame's
        {"lumacut above", 8, 64, 100, 200, 200},
        {"lumacut below", 8, 50, 100, 200, 100},
        // level 255 - 201 = 54: 600 below 765 - 162 = 603 replaces; at 200, 600 is not below 600
        {"lumacutinv below", 9, 201, 100, 200, 200},
        {"lumacutinv at the threshold", 9, 200, 100, 200, 100},
        {"a fader past the list changes nothing", 10, 200, 100, 200, 100},
    };
    effect_channel ch(6, 4, 1);
    const int n = 6 * 4;
    for (const mix_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.feedback_on = 1;
        s.feedback_fader = c.fader;
        s.feedback_level = c.level;
        fill_frame(ch.frame, n, grey(c.frame));
        fill_frame(pfx_feedback_frames[1], n, grey(c.kept));
        apply(ch, pfx_apply_feedback_out);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(ch.frame[i] & rgb_mask, grey(c.result) & rgb_mask) << i;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(pfx_feedback_frames[1][i], grey(c.kept)) << i;
    }
}

TEST(FeedbackOut, OffsetHalvesMeetAtTheMiddle)
{
    // A white kept frame displaces by dx = dy = ((510 a) mod 65536) / 512 for amount a:
    // 125 at 126, 126 at 127; 128 displaces by 255 - 128 = 127 and cross-fades by 0, so
    // levels 127 and 128 agree (a split below 127 would use amount 128 at level 127: 127).
    struct offset_case {
        int32_t level;
        int shown; // output (0, 0) shows (shown, shown)
    };
    effect_channel ch(130, 130);
    const int n = 130 * 130;
    for (const offset_case &c : {offset_case{126, 125}, offset_case{127, 126}, offset_case{128, 126}}) {
        SCOPED_TRACE(c.level);
        pfx_state &s = ch.state();
        s.feedback_on = 1;
        s.feedback_fader = 7;
        s.feedback_level = c.level;
        ch.fill_positions();
        fill_frame(pfx_feedback_frames[0], n, 0xFFFFFFFFu);
        uint32_t *received = ch.frame;
        apply(ch, pfx_apply_feedback_out);
        EXPECT_NE(ch.frame, received); // the result came through the work frame
        EXPECT_EQ(ch.at(0, 0), position_code(c.shown, c.shown));
        EXPECT_EQ(ch.at(129, 5), position_code(129, 129));
    }
}

TEST(FeedbackOut, DownMixesTheFrameIntoTheKeptOneWhichComesOutWhileTheFrameIsKept)
{
    struct down_case {
        const char *what;
        uint8_t fader;
        int32_t level;
        int result;
    };
    // Frame grey 100, kept frame grey 200.
    const down_case cases[] = {
        // f = 255 - 255 = 0: the kept frame comes back unchanged
        {"cross at 255", 0, 255, 200},
        // f = 255 - 64 = 191: 200 + floor(-100 x 191 / 256) = 200 - 75
        {"cross at 64", 0, 64, 125},
        // lumashade keeps f = 64; the key is now the frame (sum 300): group 128 + 100 = 228
        // lies below the ramp, row 0: coltab[127][200] = 200
        {"lumashade keeps the level", 2, 64, 200},
        // f = 255 - 200 = 55 below 128: the flat kept frame displaced stays 200
        {"offset", 7, 200, 200},
        // f = 255 - 100 = 155: displaced by 100, then the frame cross-faded in by 54:
        // 200 + floor(-100 x 54 / 256) = 200 - 22
        {"offset upper half", 7, 100, 178},
    };
    effect_channel ch(6, 4);
    const int n = 6 * 4;
    for (const down_case &c : cases) {
        SCOPED_TRACE(c.what);
        pfx_state &s = ch.state();
        s.feedback_on = 1;
        s.feedback_level_dir = 1;
        s.feedback_fader = c.fader;
        s.feedback_level = c.level;
        fill_frame(ch.frame, n, grey(100));
        fill_frame(pfx_feedback_frames[0], n, grey(200));
        uint32_t *const kept = pfx_feedback_frames[0];
        apply(ch, pfx_apply_feedback_out);
        // The kept buffer stays the module's; the slot and the work frame keep the others.
        EXPECT_EQ(pfx_feedback_frames[0], kept);
        EXPECT_NE(ch.frame, kept);
        EXPECT_NE(channel_work_frames[0], kept);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(ch.frame[i] & rgb_mask, grey(c.result) & rgb_mask) << i;
            ASSERT_EQ(pfx_feedback_frames[0][i], grey(100)) << i;
        }
    }
}

TEST(FeedbackOut, AGeneratorThatResolvesToZeroChangesNothing)
{
    effect_channel ch(6, 4);
    pfx_state &s = ch.state();
    s.feedback_on = 1;
    s.feedback_level = 20;
    s.feedback_level_gen = 2;
    s.gens[1].out_a = -40;
    fill_frame(ch.frame, 24, grey(100));
    fill_frame(pfx_feedback_frames[0], 24, grey(200));
    uint32_t *received = ch.frame;
    apply(ch, pfx_apply_feedback_out);
    EXPECT_EQ(ch.frame, received);
    EXPECT_EQ(ch.at(2, 2), grey(100));
}

// ---- Through the chain across frames --------------------------------------------------------

TEST(Feedback, OutMixesInWhatInStoredOneFrameEarlier)
{
    // Cross at 128, a still grey 200: OUT (chain position 4) mixes the kept frame in
    // halfway, IN (44) keeps the result. Kept 0, then 100, 150, 175.
    effect_channel ch(6, 4);
    pfx_state &s = ch.state();
    s.feedback_on = 1;
    s.feedback_level = 128;
    for (int expected : {100, 150, 175, 187}) {
        fill_frame(ch.frame, 24, grey(200));
        ch.run();
        EXPECT_EQ(ch.at(5, 3) & rgb_mask, grey(expected) & rgb_mask);
        EXPECT_EQ(pfx_feedback_frames[0][23] & rgb_mask, grey(expected) & rgb_mask);
    }
}

TEST(Merge, InSwapAndOutWithinOneFrame)
{
    // In chain order: MERGE IN (2) keeps frame A; FLIP (7) turns the frame; MERGE SWAP (21)
    // brings A back and keeps the turned frame; MERGE OUT (54), cross at 255 "down", returns
    // the kept (turned) frame unchanged and keeps A.
    effect_channel ch(4, 1);
    pfx_state &s = ch.state();
    s.merge_on = 1;
    s.merge_swap_on = 1;
    s.merge_level = 255;
    s.merge_level_dir = 1;
    s.flip_hor = 1;
    ch.fill_positions();
    ch.run();
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(ch.at(x, 0), position_code(3 - x, 0)) << x;
        EXPECT_EQ(pfx_merge_frames[0][x], position_code(x, 0)) << x;
    }
}

TEST(MergeSwap, AloneSwapsInWhatTheMergeFrameHolds)
{
    effect_channel ch(4, 3);
    ch.state().merge_swap_on = 1;
    ch.fill_positions();
    uint32_t *const kept = pfx_merge_frames[0], *const received = ch.frame;
    ch.run(); // black after the reset
    EXPECT_EQ(pfx_merge_frames[0], kept);
    EXPECT_EQ(ch.frame, received);
    for (uint32_t p : ch.pixels())
        ASSERT_EQ(p, 0u);
    fill_frame(ch.frame, 12, grey(7));
    ch.run(); // the frame the previous swap left there
    EXPECT_EQ(ch.at(1, 2), position_code(1, 2));
    EXPECT_EQ(pfx_merge_frames[0][5], grey(7));
}

// ---- GAPPER -------------------------------------------------------------------------------

TEST(Gapper, HoldsTheFirstFrameOfThePreviousGap)
{
    // N = 2 without averaging: frames 0..3 pass, then frame 2k shows 2k - 2 during 2k and
    // 2k + 1.
    effect_channel ch(3, 2);
    pfx_state &s = ch.state();
    s.gapper_on = 1;
    s.gapper_xfd = 0;
    s.gapper_frames = s.gapper_pending = 2;
    const int shown[] = {0, 1, 2, 3, 2, 2, 4, 4, 6, 6};
    for (int f = 0; f < 10; ++f) {
        fill_frame(ch.frame, 6, grey(10 + f));
        ch.run();
        EXPECT_EQ(ch.at(2, 1), grey(10 + shown[f])) << "frame " << f;
    }
    EXPECT_EQ(s.gapper_filled, 1);
}

TEST(Gapper, AveragingAddsEachFrameAt128DivNAndSlightlyDarkens)
{
    // N = 3: factor 128 / 3 = 42, so three frames of 200 sum to 3 x floor(200 x 42 / 128)
    // = 195, shown from frame 6 on.
    effect_channel ch(3, 2);
    pfx_state &s = ch.state();
    s.gapper_on = 1;
    s.gapper_frames = s.gapper_pending = 3;
    for (int f = 0; f < 7; ++f) {
        fill_frame(ch.frame, 6, grey(200));
        ch.run();
        EXPECT_EQ(ch.at(0, 0) & rgb_mask, grey(f < 6 ? 200 : 195) & rgb_mask) << "frame " << f;
    }
}

TEST(Gapper, AGapLengthBelowTheCounterIsReducedIntoItsRange)
{
    struct lower_case {
        const char *what;
        int32_t frames, pending;
        uint8_t counter;
        int32_t frames_after;
        uint8_t counter_after;
    };
    const lower_case cases[] = {
        // 100 mod 4 = 0: the first frame of gap 0
        {"a counter far past 2N", 2, 2, 100, 2, 1},
        // the pending length takes over: 63 mod 6 = 3, the first frame of gap 1
        {"a lowered pending length", 64, 3, 63, 3, 4},
    };
    for (const lower_case &c : cases) {
        SCOPED_TRACE(c.what);
        effect_channel ch(3, 2);
        pfx_state &s = ch.state();
        s.gapper_on = 1;
        s.gapper_xfd = 0;
        s.gapper_frames = c.frames;
        s.gapper_pending = c.pending;
        s.gapper_counter = c.counter;
        fill_frame(ch.frame, 6, grey(40));
        ch.run();
        EXPECT_EQ(s.gapper_frames, c.frames_after);
        EXPECT_EQ(s.gapper_counter, c.counter_after);
        EXPECT_EQ(pfx_gap_frames[0][(c.counter % (2 * c.frames_after)) / c.frames_after][0], grey(40));
    }
}

// ---- DIFFERENCE ---------------------------------------------------------------------------

TEST(Difference, AStillPictureIsBlackFromTheSecondFrameOn)
{
    for (uint8_t grey_mode : {0, 1}) {
        SCOPED_TRACE(grey_mode);
        effect_channel ch(4, 3);
        pfx_state &s = ch.state();
        s.difference_on = 1;
        s.gray_on = grey_mode;
        for (int f = 0; f < 3; ++f) {
            ch.fill([](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 40 + y * 9) * 0x010101u; });
            ch.run();
            if (f == 0)
                continue;
            for (uint32_t p : ch.pixels())
                ASSERT_EQ(p & rgb_mask, 0u) << "frame " << f;
        }
    }
}

TEST(Difference, GreyModeKeepsAHistoryPerChannel)
{
    // Two channels in grey mode, each with its own still picture, run in turns: each
    // compares with its own previous frame and is black from its second frame on.
    effect_channel ch(4, 3);
    ch.state().difference_on = ch.state().gray_on = 1;
    ch.world.states[1] = ch.state();
    std::vector<uint32_t> other(4 * 4, grey(30));
    uint32_t *other_frame = other.data();
    for (int f = 0; f < 3; ++f) {
        fill_frame(ch.frame, 12, grey(200));
        ch.run();
        std::fill(other.begin(), other.end(), grey(30));
        ch.world.render(1, &other_frame);
        if (f > 0) {
            EXPECT_EQ(ch.at(3, 2) & rgb_mask, 0u) << f;
            EXPECT_EQ(other_frame[11] & rgb_mask, 0u) << f;
        }
    }
}

TEST(Difference, ComboFadeCrossFadesWithTheFrameAsItCameIn)
{
    struct fade_case {
        uint8_t mode;
        int value; // a still grey 200 on its second frame: difference 0, then faded
    };
    // mode 1: floor(200 x 128 / 256); mode 2: floor(200 x 127 / 256)
    for (const fade_case &c : {fade_case{0, 0}, fade_case{1, 100}, fade_case{2, 99}}) {
        SCOPED_TRACE(c.mode);
        effect_channel ch(4, 3);
        pfx_state &s = ch.state();
        s.difference_on = 1;
        for (int f = 0; f < 2; ++f) {
            s.difference_fade_mode = f == 1 ? c.mode : 0;
            s.combo_fade_level = 128;
            fill_frame(ch.frame, 12, grey(200));
            ch.run();
        }
        EXPECT_EQ(ch.at(1, 1) & rgb_mask, grey(c.value) & rgb_mask);
    }
}

// ---- FADER SNAP ---------------------------------------------------------------------------

// Fader map rows of the test's own (grey pictures of the given sizes), put back afterwards,
// and the mixer's map choice and the GUI switch.
class snap_maps {
public:
    explicit snap_maps(std::vector<std::pair<int, int>> sizes)
        : saved_count_(fader_map_count), saved_map_(mixer_state.fader_map), saved_gui_(engine_settings.gui_shown)
    {
        for (size_t i = 0; i < sizes.size(); ++i) {
            saved_.push_back(fader_maps[i]);
            fader_maps[i] = fader_map_row{};
            img_alloc_grey(&fader_maps[i].map, sizes[i].first, sizes[i].second);
            img_alloc_grey(&fader_maps[i].thumbnail, 32, 24);
        }
        fader_map_count = static_cast<int32_t>(sizes.size());
    }
    ~snap_maps()
    {
        for (size_t i = 0; i < saved_.size(); ++i) {
            picture_free(&fader_maps[i].map);
            picture_free(&fader_maps[i].thumbnail);
            fader_maps[i] = saved_[i];
        }
        fader_map_count = saved_count_;
        mixer_state.fader_map = saved_map_;
        engine_settings.gui_shown = saved_gui_;
    }
    snap_maps(const snap_maps &) = delete;
    snap_maps &operator=(const snap_maps &) = delete;

private:
    std::vector<fader_map_row> saved_;
    int32_t saved_count_, saved_map_;
    uint8_t saved_gui_;
};

uint32_t colour(int x, int y)
{
    return 0xFF000000u | static_cast<uint32_t>(x * 10) << 16 | static_cast<uint32_t>(y * 20) << 8 | 5u;
}

TEST(FaderSnap, WritesTheBrightnessIntoTheChosenMapOnce)
{
    snap_maps maps({{8, 6}, {8, 6}});
    mixer_state.fader_map = 1;
    engine_settings.gui_shown = 1;
    effect_channel ch(8, 6);
    ch.state().fader_snap = 1;
    ch.fill(colour);
    ch.run();
    EXPECT_EQ(ch.state().fader_snap, 0);
    EXPECT_EQ(ch.at(7, 5), colour(7, 5)); // the frame itself is not changed
    const uint8_t *map = fader_maps[1].map.pixels;
    // (B + G + R) / 3: (5 + 0 + 0) / 3 = 1 at (0, 0); (5 + 100 + 70) / 3 = 58 at (7, 5)
    EXPECT_EQ(map[0], 1);
    EXPECT_EQ(map[5 * 8 + 7], 58);
    EXPECT_EQ(map[2 * 8 + 3], (5 + 40 + 30) / 3);
    EXPECT_EQ(fader_maps[0].map.pixels[5 * 8 + 7], 0); // the other map stays
    // The thumbnail samples the new map (every sample at least 1).
    for (int i = 0; i < 32 * 24; ++i)
        ASSERT_GE(fader_maps[1].thumbnail.pixels[i], 1) << i;

    ch.fill([](int, int) { return 0xFFFFFFFFu; });
    ch.run(); // the request was taken: nothing more is written
    EXPECT_EQ(map[0], 1);
}

TEST(FaderSnap, OnlyALoadedMapOfTheFramesSizeIsWritten)
{
    struct row_case {
        const char *what;
        int32_t row;
    };
    const row_case cases[] = {{"past the loaded rows", 2}, {"the mixer value's top", 255}, {"negative", -1},
                              {"a map of another size", 1}};
    snap_maps maps({{8, 6}, {6, 8}});
    effect_channel ch(8, 6);
    for (const row_case &c : cases) {
        SCOPED_TRACE(c.what);
        mixer_state.fader_map = c.row;
        ch.state().fader_snap = 1;
        ch.fill(colour);
        ch.run();
        EXPECT_EQ(ch.state().fader_snap, 0);
        for (int r = 0; r < 2; ++r)
            for (int i = 0; i < 48; ++i)
                ASSERT_EQ(fader_maps[r].map.pixels[i], 0) << r << ":" << i;
    }
}

TEST(FaderSnap, TheThumbnailIsRefreshedOnlyWhileTheGuiIsShown)
{
    snap_maps maps({{8, 6}});
    mixer_state.fader_map = 0;
    engine_settings.gui_shown = 0;
    effect_channel ch(8, 6);
    ch.state().fader_snap = 1;
    ch.fill([](int, int) { return 0xFFFFFFFFu; });
    ch.run();
    EXPECT_EQ(fader_maps[0].map.pixels[0], 255);
    EXPECT_EQ(fader_maps[0].thumbnail.pixels[0], 0);
}

} // namespace
