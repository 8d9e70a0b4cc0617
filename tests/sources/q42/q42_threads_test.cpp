// Two q42 decks rendering at the same time on two threads, as on the render workers: each
// row replays the score into its own table and keeps its own figure values, so each frame
// matches the one rendered alone.
#include "tests/sources/q42/q42_support.h"

#include "platform/platform.h"

#include <cstring>
#include <thread>

namespace {

class Q42Threads : public Q42 {};

TEST_F(Q42Threads, DecksRenderedTogetherMatchDecksRenderedAlone)
{
    // Records on every channel, figure channels among them, 7 ms apart.
    std::vector<q42_event> score;
    for (int k = 0; k < 600; ++k)
        score.push_back({k * 7, (k * 3) % 70, k % 2, 1, k, 0});
    load(score);
    source_deck other(env, q42_proc, 2);
    source_deck *decks[2] = {&deck, &other};
    struct seen {
        q42_row_data row;
        std::vector<uint32_t> frame;
    };
    std::vector<seen> alone[2], together[2];
    auto start = [&] {
        ASSERT_TRUE(deck.load("q42"));
        env.set_clock(1000);
        deck.reset();
        env.set_clock(1333);
        other.reset();
    };
    // Each render starts its thread's generator from the same seed in both runs.
    // Time steps come from the core thread before the renders, as in the engine.
    auto step = [&](int frame) {
        for (source_deck *d : decks)
            d->time_step(static_cast<uint8_t>(frame % 3));
    };
    auto render = [&](int i, int frame, std::vector<seen> &out) {
        sys_srand(static_cast<uint32_t>(1000 * i + frame));
        decks[i]->render();
        out.push_back({q42_rows[decks[i]->row()], {decks[i]->frame(), decks[i]->frame() + 64 * 48}});
    };
    start();
    for (int frame = 1; frame <= 60; ++frame) {
        env.set_clock(1333 + 50 * frame);
        step(frame);
        for (int i = 0; i < 2; ++i)
            render(i, frame, alone[i]);
    }
    start();
    for (int frame = 1; frame <= 60; ++frame) {
        env.set_clock(1333 + 50 * frame);
        step(frame);
        std::thread worker([&] { render(1, frame, together[1]); });
        render(0, frame, together[0]);
        worker.join();
    }
    for (int i = 0; i < 2; ++i)
        for (size_t k = 0; k < alone[i].size(); ++k) {
            ASSERT_EQ(std::memcmp(&alone[i][k].row, &together[i][k].row, sizeof(q42_row_data)), 0) << i << " " << k;
            ASSERT_EQ(alone[i][k].frame, together[i][k].frame) << i << " " << k;
        }
    // At the last clock, 4333, row 0 is 3333 ms past its reset and row 2 3000 ms.
    EXPECT_EQ(together[0].back().row.replay_cursor, 477);
    EXPECT_EQ(together[1].back().row.replay_cursor, 429);
}

} // namespace
