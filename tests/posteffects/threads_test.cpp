// Four decks render with their posteffects chains on four threads at once, each chain
// linked to the next channel's (the plus chain), so every channel's chain also runs from
// another deck's thread. Run under ThreadSanitizer to see races.
#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/modules.h"
#include "faders/luma_key.h"
#include "platform/platform.h"
#include "posteffects/effects/blend_modes.h"
#include "posteffects/posteffects.h"
#include "tests/posteffects/pfx_fixture.h"
#include "tests/support/module_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int thread_w = 48, thread_h = 32;
constexpr int renders_per_thread = 200;
constexpr int NEGA = 19, FLIP = 7;

void painting_proc(uint32_t code, module_msg *msg)
{
    if (code == module_msg_render) {
        const uint32_t colour = 0x01010101u * (msg->row + 1u);
        std::fill_n(*msg->frame, thread_w * thread_h, colour);
    }
    msg->state = nullptr;
    msg->state_size = 4;
}

// In place: blue + 1, and a step counter in the channel's state.
void add_blue(module_msg *msg)
{
    uint32_t *frame = *msg->frame;
    for (int i = 0; i < thread_w * thread_h; ++i)
        frame[i] += 1;
    ++static_cast<pfx_state *>(msg->instance)->strobo_delay;
}

// Through the channel's work frame: green + 1 into it, then the frames change places.
void add_green_through_work_frame(module_msg *msg)
{
    uint32_t *frame = *msg->frame;
    uint32_t *work = channel_work_frames[msg->row];
    for (int i = 0; i < thread_w * thread_h; ++i)
        work[i] = frame[i] + 0x100;
    sys_swap_pointers(*msg->frame, channel_work_frames[msg->row]);
}

// Renders decks 0 .. N - 1 into their targets, each deck renders_per_thread times on a
// thread of its own, all threads starting together.
template <size_t N>
void render_at_once(std::array<uint32_t *, N> &targets)
{
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (uint32_t row = 0; row < N; ++row) {
        workers.emplace_back([&, row] {
            ++ready;
            while (ready.load() < static_cast<int>(N)) {
            }
            for (int i = 0; i < renders_per_thread; ++i)
                deck_render(row, &targets[row]);
        });
    }
    for (std::thread &t : workers)
        t.join();
}

TEST(PfxThreads, FourLinkedChainsRenderOnFourThreadsAtOnce)
{
    fake_modules fx;
    pfx_world world(thread_w, thread_h);
    fake_modules::config("source_black");
    fake_modules::load_quietly();
    pfx_module_proc = posteffects_proc;
    const uint8_t saved_master = engine_settings.master_with_fx;
    engine_settings.master_with_fx = 1; // deck 3 runs its chain too
    module_registry[0].proc = painting_proc;
    for (int row = 0; row < 4; ++row)
        decks[row].module = 0;

    std::array<pfx_effect, pfx_effect_count> table{};
    std::copy(pfx_effect_table, pfx_effect_table + pfx_effect_count, table.begin());
    table[NEGA].apply = add_blue;
    table[FLIP].apply = add_green_through_work_frame;
    pfx_chain_table = table.data();
    for (int c = 0; c < 4; ++c) {
        pfx_state &s = world.states[c];
        s = quiet_state(thread_w, thread_h);
        s.nega_on = s.flip_hor = 1;
        s.plusfx_on = 1;
        s.plusfx_pos = static_cast<uint8_t>((c + 1) % 4);
    }

    std::array<uint32_t *, 4> targets{};
    for (uint32_t *&t : targets)
        t = world.new_frame();
    render_at_once(targets);
    pfx_chain_table = pfx_effect_table;
    engine_settings.master_with_fx = saved_master;

    std::set<uint32_t *> distinct(targets.begin(), targets.end());
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        distinct.insert(channel_work_frames[c]);
        // Own chain and the linked one: blue + 2, green + 2.
        const uint32_t want = 0x01010101u * (c + 1) + 0x0202;
        EXPECT_EQ(targets[c][0], want);
        EXPECT_EQ(targets[c][thread_w * thread_h - 1], want);
        // Each channel ran from its own deck and from the deck linked to it.
        EXPECT_EQ(world.states[c].strobo_delay, 2 * renders_per_thread);
        EXPECT_EQ(decks[c].fx_active, 0);
    }
    EXPECT_EQ(distinct.size(), 8u); // no buffer ended up in two places
}

// A source that keys a picture of its own into its frame through its deck row's luma-key
// set, rebuilt at level 0 right before, as sources that key by luma do.
std::array<std::vector<uint32_t>, 4> source_pictures;
void luma_keying_proc(uint32_t code, module_msg *msg)
{
    if (code == module_msg_render) {
        const int row = msg->row;
        std::fill_n(*msg->frame, thread_w * thread_h, 0xFF202020u);
        luma_key_tables_build(row, 0);
        pix_blend_luma_key(row, *msg->frame, source_pictures[row].data(), 128, -1);
    }
    msg->state = nullptr;
    msg->state_size = 4;
}

// An effect that mixes a picture into the frame by luma key (blend mode 1), "up".
std::array<std::vector<uint32_t>, 4> effect_pictures;
void luma_key_in(module_msg *msg)
{
    const int c = msg->row;
    uint32_t *picture = effect_pictures[c].data();
    pfx_blend_step(c, msg->frame, &picture, &channel_work_frames_b[c], 128, 0, 1);
}

TEST(PfxThreads, ALinkedChainKeysByLumaWhileTheDeckOfItsChannelKeysToo)
{
    // Deck 0's chain links to channel 1, whose chain keys by luma with set 1 on deck 0's
    // thread, while deck 1's source keys with set 1 and then runs channel 1's chain on its
    // own thread. Both build the set at level 0, as the faders' start did.
    fake_modules fx;
    pfx_world world(thread_w, thread_h);
    fake_modules::config("source_black");
    fake_modules::load_quietly();
    pfx_module_proc = posteffects_proc;
    module_registry[0].proc = luma_keying_proc;
    for (int row = 0; row < 2; ++row)
        decks[row].module = 0;
    for (int32_t s = 0; s < 4; ++s)
        luma_key_tables_build(s, 0);

    std::array<pfx_effect, pfx_effect_count> table{};
    std::copy(pfx_effect_table, pfx_effect_table + pfx_effect_count, table.begin());
    table[NEGA].apply = luma_key_in;
    pfx_chain_table = table.data();
    for (int c = 0; c < 2; ++c) {
        world.states[c] = quiet_state(thread_w, thread_h);
        source_pictures[c].assign(thread_w * thread_h, 0xFFFFFFFFu); // white: keyed in at once
        effect_pictures[c].assign(thread_w * thread_h, 0xFF000000u); // black: never keyed in
    }
    world.states[0].plusfx_on = 1;
    world.states[0].plusfx_pos = 1;
    world.states[1].nega_on = 1;

    std::array<uint32_t *, 2> targets{world.new_frame(), world.new_frame()};
    render_at_once(targets);
    pfx_chain_table = pfx_effect_table;

    // Set 1 at level 0, position 128: white (sum 765) reads group 256 + 255 = 511 of weight
    // 254 of 256, so grey 0x20 becomes 0x20 + floor(0xDF x 254 / 256) = 0xFD; the black
    // picture (sum 0) reads group 256, weight 0, and changes nothing.
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(targets[row][0] & 0xFFFFFF, 0xFDFDFDu);
        EXPECT_EQ(targets[row][thread_w * thread_h - 1] & 0xFFFFFF, 0xFDFDFDu);
    }
}

} // namespace
