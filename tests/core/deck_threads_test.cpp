// Render workers render different decks at the same time: nothing one deck's render writes
// may be written by another's. Run under ThreadSanitizer to see races.
#include "core/decks.h"
#include "core/modules.h"
#include "engine/module_start.h"
#include "tests/support/module_fakes.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int renders_per_thread = 300;

// Fills the held frame with the row's colour and counts renders in the deck's instance.
void painting_proc(uint32_t code, module_msg *msg)
{
    if (code == module_msg_render) {
        const uint32_t colour = 0x01010101u * (msg->row + 1u);
        uint32_t *frame = *msg->frame;
        for (int i = 0; i < render_size.width * render_size.height; ++i)
            frame[i] = colour;
        ++*static_cast<int32_t *>(msg->instance);
        msg->changed = 1;
    }
    msg->state = nullptr;
    msg->state_size = 4;
}

// Answers 1 and links each channel to the next, so every render also touches another
// deck's answer flag.
void linking_pfx_proc(uint32_t code, module_msg *msg)
{
    if (code == module_msg_render && msg->extra_pfx_row == -1)
        msg->extra_pfx_row = (msg->row + 1) % 4;
    msg->result = 1;
    msg->state = nullptr;
    msg->state_size = 0;
}

TEST(DeckThreads, DecksRenderOnFourThreadsAtOnce)
{
    render_size_scope size(64, 48);
    fake_modules fx;
    fake_modules::config("source_black");
    fake_modules::config("source_starfield");
    fake_modules::config("source_rotozoom");
    fake_modules::load_quietly();
    engine_pfx_init();
    // The same module sits in decks 0 and 3: each deck keeps its own instance.
    const int32_t in_deck[4] = {0, 2, 3, 0};
    for (uint32_t row = 0; row < 4; ++row) {
        decks[row].module = in_deck[row];
        std::memset(decks[row].state, 0, static_cast<size_t>(module_state_max));
    }
    for (int m : {0, 2, 3})
        module_registry[m].proc = painting_proc;
    pfx_module_proc = linking_pfx_proc;

    std::vector<std::vector<uint32_t>> frames(4, std::vector<uint32_t>(64 * 49));
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (uint32_t row = 0; row < 4; ++row) {
        workers.emplace_back([&, row] {
            ++ready;
            while (ready.load() < 4) {
            }
            uint32_t *target = frames[row].data();
            for (int i = 0; i < renders_per_thread; ++i)
                deck_render(row, &target);
        });
    }
    for (std::thread &t : workers)
        t.join();

    for (uint32_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(*static_cast<int32_t *>(decks[row].state), renders_per_thread);
        EXPECT_EQ(frames[row][0], 0x01010101u * (row + 1));
        EXPECT_EQ(frames[row][64 * 48 - 1], 0x01010101u * (row + 1));
        EXPECT_EQ(decks[row].changed, 1);
        EXPECT_EQ(decks[row].fx_active, 1);
        EXPECT_EQ(decks[row].module, in_deck[row]);
    }
}

} // namespace
