// Two btcriver decks rendering at the same time on two threads, as on the render workers:
// each keeps its own placements, so each frame matches the one rendered alone.
#include "tests/sources/btcriver/btcriver_support.h"

#include <mutex>
#include <thread>

namespace {

std::mutex sent_lock;

TEST(BtcriverThreads, DecksRenderedTogetherMatchDecksRenderedAlone)
{
    void (*saved)(uint32_t) = btcriver_midi_send;
    btcriver_midi_send = [](uint32_t m) {
        std::lock_guard<std::mutex> hold(sent_lock);
        btc_sent.push_back(m);
    };
    source_env env(64, 48);
    source_data_tree tree;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += btc_line(10 + i / 3, std::string(64, "0123456789abcdef"[i % 16]), 100000000LL * (i % 4) + 37000000LL * i % 100000000,
                         "x", 100000000LL * (i % 3));
    tree.put("btcriver\\data.csv", text);
    source_deck a(env, btcriver_proc, 0);
    source_deck b(env, btcriver_proc, 2);
    ASSERT_TRUE(a.load("btcriver"));

    // Alone: every frame of each deck at clocks 1000 + 250 k.
    std::vector<std::vector<uint32_t>> alone[2], together[2];
    source_deck *decks[2] = {&a, &b};
    env.set_clock(1000);
    for (source_deck *d : decks)
        d->reset();
    for (int k = 1; k <= 40; ++k) {
        env.set_clock(1000 + 250 * k);
        for (int i = 0; i < 2; ++i) {
            decks[i]->render();
            alone[i].emplace_back(decks[i]->frame(), decks[i]->frame() + 64 * 48);
        }
    }
    // Together: the same frames, the two decks on two threads at each clock.
    env.set_clock(1000);
    for (source_deck *d : decks)
        d->reset();
    for (int k = 1; k <= 40; ++k) {
        env.set_clock(1000 + 250 * k);
        std::thread worker([&] {
            b.render();
            together[1].emplace_back(b.frame(), b.frame() + 64 * 48);
        });
        a.render();
        together[0].emplace_back(a.frame(), a.frame() + 64 * 48);
        worker.join();
    }
    btcriver_midi_send = saved;
    for (int i = 0; i < 2; ++i)
        for (size_t k = 0; k < alone[i].size(); ++k)
            ASSERT_EQ(alone[i][k], together[i][k]) << "deck " << i << " frame " << k;
}

} // namespace
