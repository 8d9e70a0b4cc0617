#include "core/frames.h"
#include "faders/maps.h"
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"
#include "tests/mixer/frame_fixture.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

// The time distortion on the 16 x 6 frames of the mixer frame fixture, with two fader maps
// of that size whose bytes the tests set.
class TimeDistort : public MixerFrame {
protected:
    std::array<fader_map_row, 2> saved_rows{};
    int32_t saved_count = 0;
    std::array<std::vector<uint8_t>, 2> maps;

    void SetUp() override
    {
        MixerFrame::SetUp();
        saved_rows = {fader_maps[0], fader_maps[1]};
        saved_count = fader_map_count;
        for (int r = 0; r < 2; ++r) {
            maps[r].assign(size_t{W} * H, 0);
            fader_maps[r] = {char('a' + r), {1, W, H, maps[r].data(), nullptr, nullptr, 0}, {}, nullptr};
        }
        fader_map_count = 2;
        time_distort_pos = 0;
        time_distort_filled = 0;
        time_distort_cache[0] = time_distort_cache[1] = -1;
    }
    void TearDown() override
    {
        fader_maps[0] = saved_rows[0];
        fader_maps[1] = saved_rows[1];
        fader_map_count = saved_count;
        MixerFrame::TearDown();
    }

    // The stage on an output frame of one colour; returns the output's first pixel.
    static uint32_t stage_on(uint32_t colour)
    {
        fill(output_frame, colour);
        time_distort_stage();
        return output_frame[0];
    }
    static const uint32_t *ring_slot(int k) { return time_distort_history + size_t(k) * W * H; }
    void map_bytes(int row, uint8_t v) { maps[row].assign(maps[row].size(), v); }
};

TEST_F(TimeDistort, OffPushesNothingAndSwitchingOnFillsTheRing)
{
    mixer_state.time_distort = 128;
    map_bytes(0, 255); // the oldest picture, were the ring to hold others
    time_distort_pos = 5;
    time_distort_filled = 1;
    EXPECT_EQ(stage_on(0xFF010203u), 0xFF010203u);
    EXPECT_EQ(time_distort_pos, 5);
    EXPECT_EQ(time_distort_filled, 0);

    mixer_state.time_distort_type = 1;
    EXPECT_EQ(stage_on(0xFF0A0B0Cu), 0xFF0A0B0Cu); // every slot holds it
    for (int k = 0; k < 17; ++k)
        EXPECT_EQ(ring_slot(k)[7], 0xFF0A0B0Cu) << k;
    EXPECT_EQ(time_distort_pos, 6);
    EXPECT_EQ(time_distort_filled, 1);
}

TEST_F(TimeDistort, AnAmountOfZeroStillPushes)
{
    for (int32_t type : {1, 2, 3}) {
        SCOPED_TRACE(type);
        mixer_state.time_distort_type = type;
        mixer_state.time_distort = 0;
        stage_on(0xFF111111u);
        const int32_t pos = time_distort_pos;
        EXPECT_EQ(stage_on(0xFF222222u), 0xFF222222u);
        EXPECT_EQ(ring_slot(pos)[0], 0xFF222222u);
        EXPECT_EQ(time_distort_pos, (pos + 1) % 17);
    }
}

TEST_F(TimeDistort, MapBytesPickFramesBack)
{
    const struct {
        const char *name;
        int32_t type, amount;
        uint8_t map_source; // at amount 128 the map takes the source bytes
        uint32_t first, second;
        uint32_t shown; // the second frame's output
    } cases[] = {
        {"map 0: the previous push", 1, 128, 0, 0xFF102030u, 0xFF405060u, 0xFF102030u},
        {"below 128 at amount 1 is all 0", 1, 1, 127, 0xFF102030u, 0xFF405060u, 0xFF102030u},
        // 255: from the oldest slot 15/16 of the way to the frame just pushed, every byte
        // rounded down.
        {"255 from 255 towards 0", 1, 128, 255, 0xFFFFFFFFu, 0x00000000u, 0x0F0F0F0Fu},
        {"255 from 0 towards 255", 1, 128, 255, 0x00000000u, 0xFFFFFFFFu, 0xEFEFEFEFu},
        {"brightness map blends too", 3, 128, 0, 0xFFFFFFFFu, 0x00000000u, 0xFFFFFFFFu},
        {"nearest: the oldest, all four bytes", 2, 128, 255, 0x01020304u, 0xA0B0C0D0u, 0x01020304u},
        {"nearest never shows the frame just pushed", 2, 128, 8, 0x01020304u, 0xA0B0C0D0u, 0x01020304u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        time_distort_filled = 0;
        time_distort_cache[0] = -1;
        mixer_state.time_distort_type = c.type;
        mixer_state.time_distort = c.amount;
        map_bytes(0, c.map_source);
        stage_on(c.first);
        EXPECT_EQ(stage_on(c.second), c.shown) << std::hex << output_frame[0];
    }
}

TEST_F(TimeDistort, HalfWayBetweenTwoPushes)
{
    // Map 8 (amount 128): half way from one push back towards two pushes back.
    mixer_state.time_distort_type = 1;
    mixer_state.time_distort = 128;
    map_bytes(0, 8);
    stage_on(0xFF000000u);
    stage_on(0xFF646464u);
    EXPECT_EQ(stage_on(0xFFC8C8C8u), 0xFF323232u); // 100 + floor((0 - 100) x 8 / 16)
    // Map 16: two pushes back exactly.
    map_bytes(0, 16);
    time_distort_cache[0] = -1;
    EXPECT_EQ(stage_on(0xFF0A0A0Au), 0xFF646464u);
}

TEST_F(TimeDistort, TheMapIsBuiltOnlyWhenAmountOrMapChange)
{
    mixer_state.time_distort_type = 1;
    mixer_state.time_distort = 128;
    stage_on(0xFF000000u);
    EXPECT_EQ(time_distort_cache[0], 128);
    EXPECT_EQ(time_distort_cache[1], 0);
    // The picture of the map changes, but amount and index are the same: the old plane stays.
    map_bytes(0, 16);
    stage_on(0xFF000000u);
    EXPECT_EQ(time_distort_map_plane[0], 0);
    // A brightness map in between forgets the plane's source.
    mixer_state.time_distort_type = 3;
    stage_on(0xFF000000u);
    EXPECT_EQ(time_distort_cache[0], -1);
    EXPECT_EQ(time_distort_cache[1], -1);
    mixer_state.time_distort_type = 1;
    stage_on(0xFF000000u);
    EXPECT_EQ(time_distort_map_plane[0], 16);
    // Another map index rebuilds it too.
    mixer_state.time_distort_map = 1;
    stage_on(0xFF000000u);
    EXPECT_EQ(time_distort_map_plane[0], 0);
    EXPECT_EQ(time_distort_cache[1], 1);
}

TEST_F(TimeDistort, MapScaling)
{
    const struct {
        int32_t amount, gen_switch, offset;
        uint8_t source;
        uint8_t map;
    } cases[] = {
        {128, 0, 0, 200, 200}, {64, 0, 0, 200, 100}, {1, 0, 0, 255, 1},
        // Amounts above 128 wrap the 16-bit product.
        {255, 0, 0, 200, 142}, {255, 0, 0, 128, 255}, {255, 0, 0, 129, 0},
        // Through the generator the amount is held to 0..127.
        {200, 1, 0, 128, 127}, {100, 1, 20, 255, 239}, {10, 1, -50, 255, 0},
        // Written directly beyond its range: held to 255.
        {1000, 0, 0, 200, 142},
    };
    mixer_state.time_distort_type = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " + " << c.offset << " on " << int(c.source));
        mixer_state.time_distort = c.amount;
        mixer_state.time_distort_gen = c.gen_switch;
        mixer_state.shared_gen.out_a = c.offset;
        map_bytes(0, c.source);
        time_distort_cache[0] = -1;
        time_distort_map_plane[0] = 0xAB;
        stage_on(0xFF000000u);
        if (c.map == 0 && c.amount + c.offset <= 0) {
            EXPECT_EQ(time_distort_map_plane[0], 0xAB); // amount 0: no map built
        } else {
            EXPECT_EQ(time_distort_map_plane[0], c.map);
        }
    }
}

TEST_F(TimeDistort, MapIndicesPastTheLoadedMapsReadTheLastRow)
{
    mixer_state.time_distort_type = 1;
    mixer_state.time_distort = 128;
    map_bytes(0, 40);
    map_bytes(1, 200);
    for (int32_t index : {200, 2, 255}) {
        mixer_state.time_distort_map = index;
        time_distort_cache[0] = -1;
        stage_on(0xFF000000u);
        EXPECT_EQ(time_distort_map_plane[0], 200) << index;
        EXPECT_EQ(time_distort_cache[1], 1);
    }
    mixer_state.time_distort_map = -7;
    stage_on(0xFF000000u);
    EXPECT_EQ(time_distort_map_plane[0], 40);

    // Without a loaded map the frame is pushed but not distorted.
    fader_map_count = 0;
    const int32_t pos = time_distort_pos;
    EXPECT_EQ(stage_on(0xFF343434u), 0xFF343434u);
    EXPECT_EQ(time_distort_pos, (pos + 1) % 17);
}

TEST_F(TimeDistort, BrightnessMapsComeFromTheFrameJustPushedWithoutScratchFrames)
{
    mixer_state.time_distort_type = 3;
    mixer_state.time_distort = 128;
    fill(channel_work_frames[0], 0x12345678u);
    // Grey 128: luma ((28 + 151) x 128 >> 8) + (76 x 128 >> 8) = 89 + 38 = 127.
    stage_on(0xFF808080u);
    EXPECT_EQ(time_distort_map_plane[5], 127);
    // Grey 200 at amount 64: luma 139 + 59 = 198, halved to 99.
    mixer_state.time_distort = 64;
    stage_on(0xFFC8C8C8u);
    EXPECT_EQ(time_distort_map_plane[5], 99);
    EXPECT_TRUE(all(channel_work_frames[0], 0x12345678u));
}

TEST_F(TimeDistort, TheSourcesCallWithAFlagOfTheirOwn)
{
    mixer_state.time_distort_type = 0; // the stage is off, the source's call is not
    mixer_state.time_distort = 128;
    map_bytes(0, 255);
    std::vector<uint32_t> frame(size_t{W} * (H + 1), 0xFFFFFFFFu);
    int32_t flag = 0;
    time_distort_frame(frame.data(), &flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(time_distort_filled, 0);
    EXPECT_EQ(time_distort_pos, 1);
    // Blended as type 1: from the oldest (white) towards the frame just pushed (black).
    std::fill(frame.begin(), frame.begin() + W * H, 0u);
    time_distort_frame(frame.data(), &flag);
    EXPECT_EQ(frame[3], 0x0F0F0F0Fu);
    EXPECT_EQ(frame[W * H], 0xFFFFFFFFu); // the spare row is not the frame's

    // Both push on a frame in which the stage runs too: the position moves twice.
    mixer_state.time_distort_type = 2;
    const int32_t pos = time_distort_pos;
    time_distort_frame(frame.data(), &flag);
    stage_on(0xFF000000u);
    EXPECT_EQ(time_distort_pos, (pos + 2) % 17);

    // The flag is the caller's: once set, the ring is not filled again.
    fill(frame.data(), 0xFF777777u);
    time_distort_frame(frame.data(), &flag);
    EXPECT_NE(ring_slot((time_distort_pos + 5) % 17)[0], 0xFF777777u);
}

TEST_F(TimeDistort, CallsFromSeveralThreadsAreSerialised)
{
    mixer_state.time_distort_type = 1;
    mixer_state.time_distort = 100;
    map_bytes(0, 77);
    constexpr int calls = 300;
    auto worker = [](uint32_t colour) {
        std::vector<uint32_t> frame(size_t{W} * (H + 1), colour);
        int32_t flag = 1;
        for (int i = 0; i < calls; ++i) {
            std::fill(frame.begin(), frame.begin() + W * H, colour);
            time_distort_frame(frame.data(), &flag);
        }
    };
    std::thread a(worker, 0xFF102030u), b(worker, 0xFF405060u);
    for (int i = 0; i < calls; ++i)
        stage_on(0xFF708090u);
    a.join();
    b.join();
    EXPECT_EQ(time_distort_pos, 3 * calls % 17);
}

TEST_F(TimeDistort, EveryPixelOfAnOddFrameBlendsByItsOwnMapByte)
{
    render_size_scope odd{5, 3};
    ASSERT_TRUE(mixer_init());
    std::vector<uint8_t> map(15);
    for (int i = 0; i < 15; ++i)
        map[i] = static_cast<uint8_t>(i * 17); // hi i, lo i
    fader_maps[0] = {'a', {1, 5, 3, map.data(), nullptr, nullptr, 0}, {}, nullptr};
    mixer_state.time_distort = 128;
    mixer_state.time_distort_type = 1;
    std::vector<uint32_t> frame(5 * 4);
    int32_t flag = 0;
    // Push k holds the pixel bytes (10 k + i, 200 - 10 k, 7 k, 255 - i).
    auto push = [&frame, &flag](int k) {
        for (int i = 0; i < 15; ++i)
            frame[i] = uint32_t(10 * k + i) | uint32_t(200 - 10 * k) << 8 | uint32_t(7 * k) << 16 |
                       uint32_t(255 - i) << 24;
        time_distort_frame(frame.data(), &flag);
    };
    for (int k = 0; k < 17; ++k)
        push(k);
    push(17);
    // Pixel i blends from i + 1 pushes back towards i + 2 by i / 16, each byte rounded down.
    for (int i = 0; i < 15; ++i) {
        const int from = 17 - (i + 1), to = 17 - (i + 2);
        const int a[4] = {10 * from + i, 200 - 10 * from, 7 * from, 255 - i};
        const int b[4] = {10 * to + i, 200 - 10 * to, 7 * to, 255 - i};
        uint32_t expected = 0;
        for (int c = 0; c < 4; ++c) {
            const int diff = (b[c] - a[c]) * i;
            const int step = diff >= 0 ? diff / 16 : -((-diff + 15) / 16);
            expected |= uint32_t(a[c] + step) << (8 * c);
        }
        EXPECT_EQ(frame[i], expected) << i;
    }
}

TEST_F(TimeDistort, NothingHappensWithoutBuffersOfTheRenderSize)
{
    render_size_scope other{8, 6};
    std::vector<uint32_t> frame(8 * 7, 0xFF000000u);
    int32_t flag = 0;
    time_distort_frame(frame.data(), &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(time_distort_pos, 0);
}

} // namespace
