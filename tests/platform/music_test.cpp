// Music players: opening sound files, positions, playing and the mixed samples.
#include "platform/platform.h"
#include "platform/sndfile/music_decoder.h"

#include "tests/support/sound_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

class Music : public testing::Test {
protected:
    temp_folder folder;
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 0); }
};

// Waits (up to 5 s) until the player has played past seconds; its position then.
double play_past(sys_music music, double seconds)
{
    for (int i = 0; i < 500 && sys_music_position(music) <= seconds; ++i)
        sys_sleep_ms(10);
    return sys_music_position(music);
}

TEST_F(Music, OpensSoundFilesAndRefusesOthers)
{
    temp_folder::write("mono.wav", wav_constant(8000, 1, 0.5, 1000));
    temp_folder::write("stereo.wav", wav_constant(44100, 2, 0.5, 1000));
    temp_folder::write("four.wav", wav_constant(22050, 4, 0.5, 1000));
    ASSERT_TRUE(mp3_from_wav("stereo.wav", "stereo.mp3"));
    temp_folder::write("garbage.mp3", std::string("this is no music at all, only text\n"));
    temp_folder::write("empty.wav", std::vector<uint8_t>{});
    std::vector<uint8_t> cut = wav_constant(8000, 1, 0.5, 1000);
    cut.resize(20);
    temp_folder::write("cut.wav", cut);
    std::filesystem::create_directory("folder.wav");

    struct open_case {
        const char *path;
        bool opens;
    };
    const open_case cases[] = {
        {"mono.wav", true},     {"stereo.wav", true},  {"four.wav", true},  {"stereo.mp3", true},
        {"missing.wav", false}, {"garbage.mp3", false}, {"empty.wav", false}, {"cut.wav", false},
        {"folder.wav", false},
    };
    for (const open_case &c : cases) {
        sys_music m = sys_music_open(c.path);
        EXPECT_EQ(m != 0, c.opens) << c.path;
        if (m == 0) {
            EXPECT_FALSE(sys_music_error().empty()) << c.path;
        }
        sys_music_close(m);
    }
}

TEST_F(Music, NoPlayerMeansNothingHappens)
{
    temp_folder::write("a.wav", wav_constant(8000, 1, 0.5, 1000));
    sys_music closed = sys_music_open("a.wav");
    ASSERT_NE(closed, 0u);
    sys_music_close(closed);
    for (sys_music m : {sys_music(0), closed, sys_music(12345)}) {
        sys_music_play(m);
        sys_music_stop(m);
        sys_music_set_position(m, 1.0);
        sys_music_close(m);
        EXPECT_EQ(sys_music_position(m), -1.0);
    }
}

TEST_F(Music, PositionsAreLimitedToTheFile)
{
    // 3 s at 8000 Hz: every position below is a whole number of frames.
    temp_folder::write("three.wav", wav_constant(8000, 1, 3.0, 1000));
    temp_folder::write("three44.wav", wav_constant(44100, 2, 3.0, 1000));
    ASSERT_TRUE(mp3_from_wav("three44.wav", "three.mp3"));
    struct position_case {
        double set, expected;
    };
    const position_case cases[] = {
        {1.5, 1.5}, {0.0, 0.0}, {2.25, 2.25}, {-2.0, 0.0}, {100.0, 3.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    sys_music m = sys_music_open("three.wav");
    ASSERT_NE(m, 0u);
    EXPECT_EQ(sys_music_position(m), 0.0);
    for (const position_case &c : cases) {
        sys_music_set_position(m, c.set);
        EXPECT_DOUBLE_EQ(sys_music_position(m), c.expected) << c.set;
    }
    sys_music_close(m);

    // An MP3 seeks as well; its length may hold the encoder's padding.
    m = sys_music_open("three.mp3");
    ASSERT_NE(m, 0u);
    sys_music_set_position(m, 1.0);
    EXPECT_DOUBLE_EQ(sys_music_position(m), 1.0);
    sys_music_set_position(m, 100.0);
    EXPECT_NEAR(sys_music_position(m), 3.0, 0.1);
    sys_music_close(m);
}

TEST_F(Music, PlayingAdvancesAndStoppingHolds)
{
    temp_folder::write("two.wav", wav_constant(8000, 1, 2.0, 1000));
    temp_folder::write("two44.wav", wav_constant(44100, 2, 2.0, 1000));
    ASSERT_TRUE(mp3_from_wav("two44.wav", "two.mp3"));
    for (const char *name : {"two.wav", "two.mp3"}) {
        sys_music m = sys_music_open(name);
        ASSERT_NE(m, 0u) << name;
        sys_sleep_ms(50);
        EXPECT_EQ(sys_music_position(m), 0.0) << name; // opened stopped
        sys_music_play(m);
        EXPECT_GT(play_past(m, 0.1), 0.1) << name;
        sys_music_stop(m);
        const double held = sys_music_position(m);
        sys_sleep_ms(100);
        EXPECT_EQ(sys_music_position(m), held) << name;

        // Past the end it stays silent at the end, also when started again.
        sys_music_set_position(m, 5.0);
        sys_music_play(m);
        sys_sleep_ms(100);
        EXPECT_NEAR(sys_music_position(m), 2.0, 0.1) << name;
        sys_music_close(m);
    }
}

// The samples that reach the device, through SDL's disk driver, which writes them to a
// file: two players at once are added.
TEST_F(Music, RunningPlayersAreAdded)
{
    const std::string out = (folder.path() / "device.raw").string();
    const char *saved = std::getenv("SDL_AUDIODRIVER");
    const std::string saved_driver = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);

    // A quarter of full scale each: 8192 / 32768. The device runs at 44100 Hz in stereo, so
    // these files pass unchanged.
    temp_folder::write("a.wav", wav_constant(44100, 2, 2.0, 8192));
    temp_folder::write("b.wav", wav_constant(44100, 2, 2.0, 8192));
    sys_music a = sys_music_open("a.wav");
    sys_music b = sys_music_open("b.wav");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    sys_music_play(a);
    sys_music_play(b);
    play_past(a, 0.3);
    play_past(b, 0.3);
    sys_music_stop(a);
    sys_music_stop(b);
    sys_music_close(a);
    sys_music_close(b); // the device closes with the last player: the file is complete

    std::vector<uint8_t> bytes = temp_folder::read("device.raw");
    ASSERT_GE(bytes.size(), 44100u * 8u / 10u);
    std::vector<float> samples(bytes.size() / 4);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 4);
    size_t both = 0, odd = 0;
    for (float s : samples) {
        if (s == 0.5f)
            ++both;
        else if (s != 0.0f && s != 0.25f)
            ++odd;
    }
    EXPECT_GE(both, 44100u * 2u * 2u / 10u); // at least 0.2 s of both together
    EXPECT_EQ(odd, 0u);

    if (saved)
        setenv("SDL_AUDIODRIVER", saved_driver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

} // namespace

TEST_F(Music, WritesMp3FilesThatReadBackAsTheSameSound)
{
    // One second of a 441 Hz sine on the left and silence on the right.
    const int32_t rate = 44100;
    std::vector<float> samples(2 * rate);
    for (int32_t i = 0; i < rate; ++i)
        samples[2 * i] = 0.5f * static_cast<float>(std::sin(2 * 3.14159265358979 * 441.0 * i / rate));
    std::string error;
    ASSERT_TRUE(sys_sound_write_mp3("tone.mp3", samples.data(), rate, rate, 2, &error)) << error;

    auto decoder = music_decoder::open("tone.mp3", &error);
    ASSERT_NE(decoder, nullptr) << error;
    EXPECT_EQ(decoder->rate(), rate);
    EXPECT_EQ(decoder->channels(), 2);
    EXPECT_NEAR(static_cast<double>(decoder->frames()), rate, 0.05 * rate);
    std::vector<float> back(2 * static_cast<size_t>(decoder->frames()));
    ASSERT_EQ(decoder->read(back.data(), decoder->frames()), decoder->frames());
    // The middle half second: 441 periods a second cross zero upward about 220 times; the
    // right channel stays near silence.
    int upward = 0;
    float loudest_right = 0, loudest_left = 0;
    for (int32_t i = rate / 4; i < 3 * rate / 4; ++i) {
        if (back[2 * i - 2] < 0 && back[2 * i] >= 0)
            ++upward;
        loudest_left = std::max(loudest_left, std::fabs(back[2 * i]));
        loudest_right = std::max(loudest_right, std::fabs(back[2 * i + 1]));
    }
    EXPECT_NEAR(upward, 220, 3);
    EXPECT_NEAR(loudest_left, 0.5f, 0.05f);
    EXPECT_LT(loudest_right, 0.02f);

    EXPECT_FALSE(sys_sound_write_mp3("no/such/folder/x.mp3", samples.data(), rate, rate, 2, &error));
    EXPECT_FALSE(error.empty());
}
