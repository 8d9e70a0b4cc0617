// The render workers: which thread renders which deck, the dual configuration's rule for
// deck 2, the exchange of current and previous frames, and the cooperative stop.
#include "app/render_workers.h"

#include "core/decks.h"
#include "core/frames.h"
#include "core/input.h"
#include "core/mixer_state.h"
#include "core/shell.h"
#include "faders/maps.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

TEST(RenderRules, Deck2InTheDualConfiguration)
{
    struct rule_case {
        bool shown;
        int32_t cross_fade2;
        uint8_t mode;
        bool wanted;
    } cases[] = {
        {false, 0, 0, false},  {false, 0, 1, false},  {false, 0, 3, true},    {false, 0, 7, true},
        {false, 1, 0, true},   {false, 128, 0, true}, {false, 254, 2, true},  {false, 255, 0, false},
        {false, 255, 1, true}, {false, 255, 2, false}, {false, 255, 3, true}, {false, 255, 7, true},
        {true, 0, 0, true},    {true, 255, 0, true},
    };
    for (const rule_case &c : cases)
        EXPECT_EQ(dual_deck2_wanted(c.shown, c.cross_fade2, c.mode), c.wanted)
            << c.shown << " " << c.cross_fade2 << " " << int(c.mode);
}

TEST(RenderRules, AutomaticCountFromTheProcessors)
{
    const int cases[][2] = {{1, 0}, {2, 2}, {3, 2}, {4, 4}, {8, 4}, {0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(render_count_for_processors(c[0]), c[1]) << c[0];
}

// What the renders of one frame did: per deck, the thread and the number of renders. Each
// deck's entry is written by the one thread that renders it and read by the test after
// the deck phase, which orders the two.
struct frame_record {
    std::array<std::thread::id, 4> thread;
    std::array<int, 4> renders;
};
frame_record seen;

// Every frame of the decks: filled with the frame number, pixel by pixel.
uint32_t frame_number = 0;
// What deck 0 saw of deck 1's previous frame: the first wrong pixel, or -1.
int32_t torn_pixel = -1;

void recording_render(uint32_t row, uint32_t **slot)
{
    seen.thread[row] = std::this_thread::get_id();
    ++seen.renders[row];
    uint32_t *frame = slot ? *slot : work_frame;
    const int32_t pixels = render_size.width * render_size.height;
    if (row == 0) {
        // Deck 0 looks at deck 1's previous frame while deck 1 renders its current one.
        const uint32_t *previous = deck_image_buffers[5];
        for (int32_t i = 0; i < pixels && frame_number > 1; ++i)
            if (previous[i] != frame_number - 1 && torn_pixel < 0)
                torn_pixel = i;
    }
    for (int32_t i = 0; i < pixels; ++i)
        frame[i] = frame_number;
}

class Workers : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell_state_reset();
        mixer_state = {};
        mixer_mode = 0;
        saved_work = work_frame;
        for (int k = 0; k < 9; ++k)
            saved_decks[k] = deck_image_buffers[k];
        for (auto &f : frames)
            f.assign(16 * 9, 0);
        for (int k = 0; k < 8; ++k)
            deck_image_buffers[k] = frames[k].data();
        work_frame = frames[8].data();
        render_deck = recording_render;
        frame_number = 0;
        torn_pixel = -1;
    }
    void TearDown() override
    {
        render_workers_stop();
        render_deck = deck_render;
        work_frame = saved_work;
        for (int k = 0; k < 9; ++k)
            deck_image_buffers[k] = saved_decks[k];
        mixer_state = {};
        shell_state_reset();
    }
    // One frame's deck phase as the frame loop runs it.
    void frame()
    {
        ++frame_number;
        seen = {};
        for (uint8_t &r : mixer_state.deck_rendered)
            r = 0;
        render_deck_phase();
    }
    render_size_scope size{16, 8};
    std::array<std::vector<uint32_t>, 9> frames;
    uint32_t *saved_work = nullptr;
    uint32_t *saved_decks[9] = {};
};

TEST_F(Workers, QuadRendersEachDeckOncePerFrameOnItsOwnThread)
{
    render_workers_start(4);
    EXPECT_EQ(render_workers_count(), 4);
    const std::thread::id core = std::this_thread::get_id();
    for (int n = 0; n < 1000; ++n) {
        frame();
        ASSERT_EQ(seen.renders, (std::array<int, 4>{1, 1, 1, 1})) << "frame " << n;
        ASSERT_EQ(seen.thread[0], core);
        for (int k = 1; k < 4; ++k) {
            ASSERT_NE(seen.thread[k], core);
            for (int j = 1; j < k; ++j)
                ASSERT_NE(seen.thread[k], seen.thread[j]);
        }
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(mixer_state.deck_rendered[k], 1);
        // Deck 0 rendered into the work frame, which was copied into its current frame.
        ASSERT_EQ(deck_image_buffers[0][16 * 8 - 1], frame_number);
    }
    EXPECT_EQ(torn_pixel, -1) << "deck 1's previous frame was seen half rendered";
}

TEST_F(Workers, DualRendersDecks1And3OnTheWorkerAndDeck2OnlyWhenItShows)
{
    render_workers_start(2);
    const std::thread::id core = std::this_thread::get_id();
    frame(); // cross_fade2 0, mixer mode 0, nobody shows deck 2
    EXPECT_EQ(seen.renders, (std::array<int, 4>{1, 1, 0, 1}));
    EXPECT_EQ(mixer_state.deck_rendered[2], 0);
    EXPECT_EQ(seen.thread[1], seen.thread[3]);
    EXPECT_NE(seen.thread[1], core);

    mixer_state.cross_fade2 = 128;
    frame();
    EXPECT_EQ(seen.renders, (std::array<int, 4>{1, 1, 1, 1}));
    EXPECT_EQ(seen.thread[2], core);
    EXPECT_EQ(mixer_state.deck_rendered[2], 1);

    mixer_state.cross_fade2 = 0;
    mixer_state.deck_uses[3][2] = 1; // deck 3's source shows deck 2's previous frame
    frame();
    EXPECT_EQ(seen.renders[2], 1);
}

TEST_F(Workers, TheDeckPhaseExchangesCurrentAndPreviousFrames)
{
    render_workers_start(4);
    uint32_t *current[4], *previous[4];
    for (int k = 0; k < 4; ++k) {
        current[k] = deck_image_buffers[k];
        previous[k] = deck_image_buffers[4 + k];
    }
    frame();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(deck_image_buffers[k], previous[k]);
        EXPECT_EQ(deck_image_buffers[4 + k], current[k]);
    }
    // What a deck rendered last frame is its previous frame now.
    frame();
    EXPECT_EQ(deck_image_buffers[5][0], 1u);
    EXPECT_EQ(deck_image_buffers[1][0], 2u);
}

TEST_F(Workers, WithoutWorkersThereIsNoDeckPhase)
{
    render_workers_start(0);
    EXPECT_EQ(render_workers_count(), 0);
    uint32_t *current1 = deck_image_buffers[1];
    frame();
    EXPECT_EQ(seen.renders, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(deck_image_buffers[1], current1);
    render_workers_stop();
}

TEST_F(Workers, TheStopEndsWaitingWorkersWhateverTheyDid)
{
    struct stop_case {
        const char *name;
        int32_t count;
        int frames;
    } cases[] = {
        {"quad before any frame", 4, 0},
        {"quad after frames", 4, 3},
        {"dual before any frame", 2, 0},
        {"dual after frames", 2, 3},
    };
    for (const stop_case &c : cases) {
        SCOPED_TRACE(c.name);
        shell_state_reset();
        render_workers_start(c.count);
        for (int n = 0; n < c.frames; ++n)
            frame();
        render_workers_stop(); // returns once every worker has ended
        EXPECT_EQ(shell_state.run_state, 2);
        EXPECT_EQ(render_workers_count(), 0);
    }
}

TEST_F(Workers, AWorkerThatFindsTheRunStateAt2EndsAndTheFrameCompletes)
{
    render_workers_start(4);
    frame();
    shell_state.run_state = 2; // e.g. Esc during the frame
    frame();                   // the workers leave; the core renders its deck alone
    EXPECT_EQ(seen.renders, (std::array<int, 4>{1, 0, 0, 0}));
    frame();
    EXPECT_EQ(seen.renders, (std::array<int, 4>{1, 0, 0, 0}));
}

} // namespace
