/*
 * Runs mixer_init and checks what it sets up: lookup tables, buffers sized from the render size,
 * function key pointers into the configuration and the fader's pointers into mixer_state, and also
 * how it fails when memory runs out. The render size and any configuration lines must be in place
 * before the call. Calling it again replaces the earlier buffers, which the tests and the
 * fixture's clean-up rely on.
 */
#include "core/config.h"
#include "core/memory.h"
#include "faders/protocol.h"
#include "mixer/mixer.h"
#include "tests/support/log_capture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MixerStartup : public testing::Test {
protected:
    config_store saved_config = config_table;

    void SetUp() override { config_table = config_store{}; }
    void TearDown() override
    {
        // Restored before mixer_init runs again, because that call takes pointers into this table;
        // in the other order they would be taken from the test's own settings.
        config_table = saved_config;
        // The allocation failure test leaves this flag at 1.
        io_error_flag.store(0);
        render_size_scope size{16, 8};
        mixer_init(); // small buffers again for the other tests
    }
};

TEST_F(MixerStartup, LogsAndBuildsTheByteTables)
{
    render_size_scope size{16, 8};
    log_capture cap;
    ASSERT_TRUE(mixer_init());
    EXPECT_TRUE(cap.has("> mixer < init"));
    // An index up to 510 can be the sum of two bytes; entries above 255 stay at 255, so 200 + 100
    // reads 255 instead of wrapping to 44.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(mixer_sat_table[i], i < 256 ? i : 255) << i;
    // The index is a sum of three bytes and the entry is a third of it, rounded down: 764 gives
    // 254, and the largest sum, 765, gives 255.
    for (int k = 0; k < 256; ++k)
        for (int j = 0; j < 3; ++j)
            ASSERT_EQ(grey_sum_table[3 * k + j], k) << 3 * k + j;
    EXPECT_EQ(mixer_sat_table[256], 255);
    EXPECT_EQ(grey_sum_table[765], 255);
    EXPECT_EQ(grey_sum_table[764], 254);
    EXPECT_EQ(grey_sum_table[2], 0);
}

TEST_F(MixerStartup, BuffersAreZeroedAndCountedForTheRenderSize)
{
    render_size_scope size{1280, 720};
    ASSERT_TRUE(mixer_init()); // the buffers of an earlier start are given back first
    const int64_t before = mem_usage.load();
    ASSERT_TRUE(mixer_init());
    const int64_t ring = 62'668'800;                // 17 frames of 3,686,400 bytes
    const int64_t plane = 921'600;                  // a byte per pixel
    const int64_t blur = int64_t{1280} * 4 * 721;   // a frame with its spare row
    const int64_t motion = 3'686'400;               // the frame the "motion" scene fade holds
    EXPECT_EQ(mem_usage.load() - before, 0);        // replaced, not added twice
    render_size_scope small{16, 8};
    ASSERT_TRUE(mixer_init());
    // Comparing two sizes cancels whatever else is counted in mem_usage. The large set is
    // 70,968,320 bytes and the small one 9,920, so the count must fall by 70,958,400.
    EXPECT_EQ(before - mem_usage.load(),
              ring + plane + blur + motion - (17 * 16 * 8 * 4 + 16 * 8 + 16 * 4 * 9 + 16 * 8 * 4));
    for (int i = 0; i < 16 * 9; ++i)
        ASSERT_EQ(blur_frame[i], 0u);
    for (int i = 0; i < 17 * 16 * 8; ++i)
        ASSERT_EQ(time_distort_history[i], 0u);
    for (int i = 0; i < 16 * 8; ++i)
        ASSERT_EQ(time_distort_map_plane[i], 0);
}

TEST_F(MixerStartup, FunctionKeySourcesPointAtTheConfiguredValues)
{
    render_size_scope size{16, 8};
    // Index i stands for key i + 1, so "cf10" lands in slot 9. "f3=" has an empty value and gives
    // an empty string, not null, while "f11" and "cf0" lie outside keys 1 to 10 and must change no
    // slot.
    for (const char *line : {"f1=picwave", "f3=", "cf10=noise", "f11=plasma", "cf0=starfield"})
        config_add_line(line);
    ASSERT_TRUE(mixer_init());
    for (int i = 0; i < 10; ++i) {
        const char *f = i == 0 ? "picwave" : i == 2 ? "" : nullptr;
        const char *cf = i == 9 ? "noise" : nullptr;
        if (f)
            EXPECT_STREQ(fkey_sources[i], f) << i;
        else
            EXPECT_EQ(fkey_sources[i], nullptr) << i;
        if (cf)
            EXPECT_STREQ(ctrl_fkey_sources[i], cf) << i;
        else
            EXPECT_EQ(ctrl_fkey_sources[i], nullptr) << i;
    }
    EXPECT_EQ(fkey_sources[2], config_get("f3")); // into the configuration table, not a copy
}

TEST_F(MixerStartup, TheFadersWorkOnTheMixerState)
{
    render_size_scope size{16, 8};
    ASSERT_TRUE(mixer_init());
    mixer_state_reset();
    const fader_current_fields &current = fader_current();
    // These compare addresses, not contents: what the fader code writes through them lands
    // directly in mixer_state.
    EXPECT_EQ(current.map, &mixer_state.fader_map);
    EXPECT_EQ(current.map_3rd, &mixer_state.fader_map_3rd);
    EXPECT_EQ(current.outline, &mixer_state.fader.outline);
    EXPECT_EQ(current.outline_rgb, mixer_state.outline_rgb[0]);
    EXPECT_EQ(current.rotate_pos, &mixer_state.fader.rotate_pos);
    EXPECT_EQ(current.key_level, &mixer_state.fader_key_level);
    EXPECT_EQ(current.deck_rendered, mixer_state.deck_rendered);
    EXPECT_EQ(current.deck_uses, mixer_state.deck_uses);

    // Choosing a type for the second fader lands in its fields and its sequence.
    fader2_set_type("lumakey");
    EXPECT_STREQ(mixer_state.fader2_type_name, "lumakey");
    EXPECT_STREQ(mixer_state.fader2.seq_type[0], "lumakey");
    // The reset leaves this at 0; the chosen type went into step 0 and the record position moved
    // on to 1.
    EXPECT_EQ(mixer_state.fader2.seq_rec, 1);
    EXPECT_STREQ(mixer_state.fader_type_name, "cross");
    EXPECT_STREQ(mixer_state.fader3_type_name, "cross");
    mixer_state = {};
}

TEST_F(MixerStartup, AllocationFailureEndsTheStartWithTheMemoryError)
{
    // One frame here is 6,400,000,000 bytes and the ring needs 17 of them, a request the test
    // counts on being refused.
    render_size_scope huge{40000, 40000};
    io_error_flag.store(0);
    log_capture cap;
    EXPECT_FALSE(mixer_init());
    EXPECT_EQ(io_error_flag.load(), 1);
    bool logged = false;
    for (const std::string &line : cap.lines())
        logged = logged || line.rfind("ALLOC_MEM ERROR", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(blur_frame, nullptr);
    // Nothing is asserted after this call; the test passes if it returns without touching the null
    // buffers.
    mixer_frame(20); // without its buffers the frame does nothing
}

} // namespace
