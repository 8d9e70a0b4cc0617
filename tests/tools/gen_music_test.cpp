#include "platform/sndfile/music_decoder.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"
#include "tools/demo_show.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The root mean square of both channels over seconds from..to.
double loudness(const std::vector<float> &samples, int rate, double from, double to)
{
    const size_t a = 2 * static_cast<size_t>(from * rate), b = 2 * static_cast<size_t>(to * rate);
    double sum = 0;
    for (size_t i = a; i < b && i < samples.size(); ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(b - a));
}

} // namespace

TEST(GenMusic, WritesTheShowsLengthOfMusicThatFollowsItsSections)
{
    temp_folder dir;
    EXPECT_NE(run_tool("gen_music", ""), 0);
    EXPECT_NE(run_tool("gen_music", "no-such-folder"), 0);
    ASSERT_EQ(run_tool("gen_music", "."), 0);

    std::string error;
    auto music = music_decoder::open("quillevante.mp3", &error);
    ASSERT_NE(music, nullptr) << error;
    EXPECT_EQ(music->rate(), 44100);
    EXPECT_EQ(music->channels(), 2);
    // 80 bars at 85 beats a minute and the tail.
    const double bar = 240.0 / 85.0;
    const double length = show_bars * bar + show_tail_ms / 1000.0;
    EXPECT_NEAR(static_cast<double>(music->frames()) / 44100, length, 0.1);

    std::vector<float> samples(2 * static_cast<size_t>(music->frames()));
    ASSERT_EQ(music->read(samples.data(), music->frames()), music->frames());
    float peak = 0;
    for (float v : samples)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.8f); // made to peak at -1 dB, which the encoding moves a little
    EXPECT_LT(peak, 1.0f);
    // The intro's pad is quiet beside the drums that come with the second section; the
    // music is silent once its tail has rung out.
    const double intro = loudness(samples, 44100, 0, 4 * bar);
    const double second = loudness(samples, 44100, 9 * bar, 13 * bar);
    EXPECT_LT(intro * 3, second);
    EXPECT_GT(intro, 0.005);
    EXPECT_LT(loudness(samples, 44100, length - 0.5, length), 0.01);
}
