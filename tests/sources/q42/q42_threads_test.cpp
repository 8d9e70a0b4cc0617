// Two q42 decks rendering at the same time on two threads, as on the render workers: each
// row replays the score into its own table, so each matches the row rendered alone.
#include "tests/sources/q42/q42_support.h"

#include <cstring>
#include <thread>

namespace {

class Q42Threads : public Q42 {};

TEST_F(Q42Threads, DecksRenderedTogetherMatchDecksRenderedAlone)
{
    std::vector<q42_event> score;
    for (int k = 0; k < 600; ++k)
        score.push_back({k * 7, (k * 5) % 70, k % 2, 1, k, 0});
    load(score);
    source_deck other(env, q42_proc, 2);
    source_deck *decks[2] = {&deck, &other};
    std::vector<q42_row_data> alone[2], together[2];
    auto start = [&] {
        ASSERT_TRUE(deck.load("q42"));
        env.set_clock(1000);
        deck.reset();
        env.set_clock(1333);
        other.reset();
    };
    start();
    for (int frame = 1; frame <= 60; ++frame) {
        env.set_clock(1333 + 50 * frame);
        for (int i = 0; i < 2; ++i) {
            decks[i]->render();
            alone[i].push_back(q42_rows[decks[i]->row()]);
        }
    }
    start();
    for (int frame = 1; frame <= 60; ++frame) {
        env.set_clock(1333 + 50 * frame);
        std::thread worker([&] {
            other.render();
            together[1].push_back(q42_rows[other.row()]);
        });
        deck.render();
        together[0].push_back(q42_rows[deck.row()]);
        worker.join();
    }
    for (int i = 0; i < 2; ++i)
        for (size_t k = 0; k < alone[i].size(); ++k)
            ASSERT_EQ(std::memcmp(&alone[i][k], &together[i][k], sizeof(q42_row_data)), 0) << i << " " << k;
    // At the last clock, 4333, row 0 is 3333 ms past its reset and row 2 3000 ms.
    EXPECT_EQ(together[0].back().replay_cursor, 477);
    EXPECT_EQ(together[1].back().replay_cursor, 429);
}

} // namespace
