// The geoplay source: its list and videos, the ping-pong time step, the choice of videos
// with the remembered positions, keys and state lines, and the cases that must neither hang
// nor divide by zero nor read outside a table.
#include "tests/sources/geoplay/geoplay_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace geoplay_test;

geoplay_state &geoplay_of(source_deck &d)
{
    return d.instance_as<geoplay_state>();
}

TEST(GeoplayLoad, ListLinesNameVideosThatKeepTheirPlaceWhenTheyFail)
{
    geoplay_world w;
    w.tree.put("geoplay\\list.txt", std::string("# the videos\n; more\n\n  Good.VEC  \nmissing.vec\nnoend.vec\ngood.vec\n"));
    w.put("good.vec", video(3));
    w.put("noend.vec", {0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}); // a line start and a continuation only
    source_deck deck(w.env, geoplay_proc, 0);
    log_capture log;
    EXPECT_TRUE(deck.load("geoplay"));
    ASSERT_EQ(geoplay_video_count, 4);
    const char *names[] = {"good.vec", "missing.vec", "noend.vec", "good.vec"};
    const int32_t frames[] = {3, 0, 0, 3};
    const int32_t sizes[] = {static_cast<int32_t>(video(3).size()), -1, 12, static_cast<int32_t>(video(3).size())};
    for (int v = 0; v < 4; ++v) {
        EXPECT_STREQ(geoplay_videos[v].name, names[v]);
        EXPECT_EQ(geoplay_frames_of(v), frames[v]) << v;
        EXPECT_EQ(geoplay_videos[v].size, sizes[v]) << v;
    }
    EXPECT_TRUE(log.has("error loading vector video geoplay\\missing.vec"));
    EXPECT_TRUE(log.has("vectvid 0 frames - will crash on play"));
    EXPECT_FALSE(log.contains("geoplay error access"));

    // At most 48 videos: the rest of the list is not read.
    std::vector<std::string> many(50, "good.vec");
    w.list(many);
    EXPECT_TRUE(deck.load("geoplay"));
    EXPECT_EQ(geoplay_video_count, 48);
}

TEST(GeoplayLoad, AMissingListOrOneWithoutVideos)
{
    geoplay_world w;
    source_deck deck(w.env, geoplay_proc, 0);
    {
        log_capture log;
        EXPECT_TRUE(deck.load("geoplay")); // no error flag: the module just has no videos
        EXPECT_TRUE(log.has("geoplay error access geoplay\\list.txt"));
        EXPECT_EQ(geoplay_video_count, 0);
    }
    {
        w.tree.put("geoplay\\list.txt", std::string("# nothing here\n\n;\n"));
        log_capture log;
        EXPECT_FALSE(deck.load("geoplay"));
        EXPECT_TRUE(log.has("geoplay no vids loaded"));
    }
    {
        // The configured list, in the module's folder.
        config_add_line("geoplay_list=Mine.txt");
        w.tree.put("geoplay\\mine.txt", list_of({"a.vec"}));
        w.put("a.vec", video(2));
        EXPECT_TRUE(deck.load("geoplay"));
        ASSERT_EQ(geoplay_video_count, 1);
        EXPECT_EQ(geoplay_frames_of(0), 2);
    }
}

// The frames shown after each of ten time steps.
std::vector<int32_t> frames_after(source_deck &deck, float start, uint8_t step)
{
    geoplay_of(deck).position = start;
    std::vector<int32_t> out;
    for (int i = 0; i < 10; ++i) {
        deck.time_step(step);
        out.push_back(geoplay_of(deck).frame);
    }
    return out;
}

TEST(GeoplayTime, PlaysBackAndForthAtFortyFramesASecond)
{
    geoplay_world w;
    w.list({"three.vec", "one.vec"});
    w.put("three.vec", video(3));
    w.put("one.vec", video(1));
    source_deck deck(w.env, geoplay_proc, 0);
    ASSERT_TRUE(deck.load("geoplay"));
    deck.reset();
    // Between whole positions, 0 1 2 1 0 and again; on whole positions frame 2 shows twice.
    EXPECT_EQ(frames_after(deck, 0.5f, 25), (std::vector<int32_t>{1, 2, 1, 0, 0, 1, 2, 1, 0, 0}));
    EXPECT_EQ(frames_after(deck, 0.0f, 25), (std::vector<int32_t>{1, 2, 2, 1, 0, 1, 2, 2, 1, 0}));
    // 50 ms is two frames: positions 2, 4, 1 (6 - 5), 3, 0, ...
    EXPECT_EQ(frames_after(deck, 0.0f, 50), (std::vector<int32_t>{2, 1, 1, 2, 0, 2, 1, 1, 2, 0}));
    // A 10 ms step moves 0.4 of a frame.
    geoplay_of(deck).position = 0;
    deck.time_step(10);
    EXPECT_EQ(geoplay_of(deck).position, 0.4f);
    // The whole position is remembered for the video and the row.
    geoplay_of(deck).position = 3.5f;
    deck.time_step(25);
    EXPECT_EQ(geoplay_videos[0].remembered[0], 4);
    EXPECT_EQ(geoplay_of(deck).frame, 0); // 5 - 4.5

    deck.read_line("vid,1");
    EXPECT_EQ(frames_after(deck, 0.0f, 25), std::vector<int32_t>(10, 0));
    EXPECT_EQ(frames_after(deck, 0.0f, 7), std::vector<int32_t>(10, 0));
}

TEST(GeoplayTime, NeitherHangsNorDividesWithoutFrames)
{
    // Each of these used to fold the position by a period of -1 for ever, or take a video
    // number modulo 0.
    geoplay_world w;
    w.list({"noend.vec"});
    w.put("noend.vec", {0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8});
    source_deck deck(w.env, geoplay_proc, 0);
    ASSERT_TRUE(deck.load("geoplay"));
    deck.reset();
    geoplay_of(deck).position = 2.5f;
    deck.time_step(25);
    EXPECT_EQ(geoplay_of(deck).position, 0.0f);
    EXPECT_EQ(geoplay_of(deck).frame, 0);
    deck.fill(0x123456);
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0u);
    EXPECT_EQ(deck.pixel(63, 47), 0u);

    // No videos at all (no list): keys and lines leave the video alone.
    w.tree.put("geoplay\\list.txt", std::string(""));
    EXPECT_FALSE(deck.load("geoplay"));
    deck.reset();
    for (uint8_t key : {'Q', 'W'}) {
        deck.key_down(key);
        EXPECT_EQ(geoplay_of(deck).video, 0) << key;
    }
    deck.read_line("vid,3");
    deck.read_line("vid_file,noend.vec");
    EXPECT_EQ(geoplay_of(deck).video, 0);
    deck.time_step(25);
    EXPECT_EQ(geoplay_of(deck).frame, 0);
    deck.render();
    EXPECT_EQ(deck.pixel(10, 10), 0u);

    // A pasted state with a position that never ends or is no number starts again.
    w.list({"two.vec"});
    w.put("two.vec", video(2));
    ASSERT_TRUE(deck.load("geoplay"));
    for (float p : {-7.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        geoplay_of(deck).position = p;
        deck.time_step(25);
        EXPECT_EQ(geoplay_of(deck).position, 1.0f) << p;
        EXPECT_EQ(geoplay_of(deck).frame, 1) << p;
    }
}

TEST(GeoplayChoice, KeysAndRowsResumeWhereEachRowLeftAVideo)
{
    geoplay_world w;
    w.list({"three.vec", "five.vec", "two.vec"});
    w.put("three.vec", video(3));
    w.put("five.vec", video(5));
    w.put("two.vec", video(2));
    source_deck row1(w.env, geoplay_proc, 1);
    source_deck row2(w.env, geoplay_proc, 2);
    ASSERT_TRUE(row1.load("geoplay"));
    row1.reset();
    row2.reset();
    for (int i = 0; i < 3; ++i)
        row1.time_step(25); // position 3 on video 0
    EXPECT_EQ(geoplay_videos[0].remembered[1], 3);
    row1.key_down('W');
    EXPECT_EQ(geoplay_of(row1).video, 1);
    EXPECT_EQ(geoplay_of(row1).frame, 0);
    row1.time_step(50); // position 2 on video 1
    row1.key_down('Q');
    EXPECT_EQ(geoplay_of(row1).video, 0);
    EXPECT_EQ(geoplay_of(row1).frame, 3);
    EXPECT_EQ(geoplay_of(row1).position, 3.0f);
    row1.key_down('W');
    EXPECT_EQ(geoplay_of(row1).frame, 2);
    // Another row keeps its own places.
    row2.key_down('W');
    EXPECT_EQ(geoplay_of(row2).video, 1);
    EXPECT_EQ(geoplay_of(row2).frame, 0);
    // Q from the first video wraps to the last, W from the last to the first.
    row2.key_down('Q');
    row2.key_down('Q');
    EXPECT_EQ(geoplay_of(row2).video, 2);
    row2.key_down('W');
    EXPECT_EQ(geoplay_of(row2).video, 0);
    // A key with Ctrl does nothing; 1 and 2 choose the display.
    row2.key_down('W', source_deck::lctrl);
    EXPECT_EQ(geoplay_of(row2).video, 0);
    row2.key_down('2');
    EXPECT_EQ(geoplay_of(row2).disp_type, 1);
    row2.key_down('1');
    EXPECT_EQ(geoplay_of(row2).disp_type, 0);
    // With restart on, a chosen video starts at its first frame.
    row1.read_line("restart");
    row1.key_down('Q');
    EXPECT_EQ(geoplay_of(row1).video, 0);
    EXPECT_EQ(geoplay_of(row1).frame, 0);
    EXPECT_EQ(geoplay_of(row1).position, 0.0f);
}

TEST(GeoplayChoice, AResumedFramePastTheEndShowsItsPingPongFrame)
{
    // Video 0 (three frames) remembers position 4 on row 0, its frame count being what the
    // render would otherwise index past.
    geoplay_world w;
    w.list({"three.vec", "two.vec"});
    w.put("three.vec", video(3));
    w.put("two.vec", video(2));
    source_deck deck(w.env, geoplay_proc, 0);
    ASSERT_TRUE(deck.load("geoplay"));
    deck.reset();
    geoplay_of(deck).position = 3.5f;
    deck.time_step(25); // position 4.5: remembered 4
    deck.key_down('W');
    deck.key_down('Q');
    EXPECT_EQ(geoplay_of(deck).frame, 4);
    EXPECT_EQ(geoplay_shown_frame(geoplay_of(deck)), 1); // what position 4 shows: 5 - 4
    deck.render();
    // The grid of frame 1 (cells shifted by 1): cell 0 is (B, G, R) = (1, 2, 3).
    EXPECT_EQ(deck.pixel(0, 0), 0x030201u);
    // A frame number beyond the ping-pong period shows nothing.
    for (int32_t frame : {5, 99, -1}) {
        geoplay_of(deck).frame = frame;
        EXPECT_EQ(geoplay_shown_frame(geoplay_of(deck)), -1) << frame;
        deck.render();
        EXPECT_EQ(deck.pixel(0, 0), 0u) << frame;
    }
    // A video number that names no video shows nothing either.
    geoplay_of(deck).frame = 0;
    geoplay_of(deck).video = 2;
    deck.render();
    EXPECT_EQ(deck.pixel(0, 0), 0u);
}

TEST(GeoplayChoice, RowsAboveThreeRememberNothingAndTouchNoOtherVideo)
{
    geoplay_world w;
    w.list({"three.vec", "two.vec"});
    w.put("three.vec", video(3));
    w.put("two.vec", video(2));
    source_deck row5(w.env, geoplay_proc, 5);
    ASSERT_TRUE(row5.load("geoplay"));
    row5.reset();
    const geoplay_video before = geoplay_videos[1];
    geoplay_of(row5).position = 1.0f;
    row5.time_step(50);
    EXPECT_EQ(geoplay_of(row5).frame, 2);
    // Video 1's record, which lies after video 0's four remembered rows, is untouched.
    EXPECT_EQ(geoplay_videos[1].name, before.name);
    EXPECT_EQ(geoplay_videos[1].data, before.data);
    EXPECT_STREQ(geoplay_videos[1].name, "two.vec");
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(geoplay_videos[0].remembered[r], 0) << r;
    row5.key_down('W');
    row5.key_down('Q');
    EXPECT_EQ(geoplay_of(row5).video, 0);
    EXPECT_EQ(geoplay_of(row5).frame, 0);
}

TEST(GeoplayLines, StateLinesRoundTrip)
{
    geoplay_world w;
    w.list({"a.vec", "b.vec", "c.vec", "b.vec", "e.vec"});
    for (const char *n : {"a.vec", "b.vec", "c.vec", "e.vec"})
        w.put(n, video(4));
    source_deck deck(w.env, geoplay_proc, 0);
    ASSERT_TRUE(deck.load("geoplay"));
    deck.reset();
    EXPECT_EQ(deck.write_state(),
              (std::vector<std::string>{"vid_file,a.vec", "disp_type,0", "fill,1", "fill_freq,32", "fill_alfa,255"}));
    deck.read_lines({"vid_file,b.vec", "disp_type,1", "fill,0", "fill_freq,7", "fill_alfa,100", "restart"});
    const std::vector<std::string> lines = deck.write_state();
    EXPECT_EQ(lines, (std::vector<std::string>{"vid_file,b.vec", "disp_type,1", "fill,0", "fill_freq,7", "fill_alfa,100",
                                               "restart"}));
    EXPECT_EQ(geoplay_of(deck).video, 1); // the first of two videos of that name

    source_deck other(w.env, geoplay_proc, 1);
    other.reset();
    other.read_lines(lines);
    const geoplay_state &o = geoplay_of(other);
    EXPECT_EQ(o.video, 1);
    EXPECT_EQ(o.disp_type, 1);
    EXPECT_EQ(o.fill, 0);
    EXPECT_EQ(o.fill_freq, 7);
    EXPECT_EQ(o.fill_alfa, 100);
    EXPECT_EQ(o.restart, 1);

    // The low byte of a byte field; integers held to the panel's ranges.
    other.read_lines({"disp_type,258", "fill_freq,-3", "fill_alfa,999", "unknown,5"});
    EXPECT_EQ(o.disp_type, 2);
    EXPECT_EQ(o.fill_freq, 1);
    EXPECT_EQ(o.fill_alfa, 255);
    // "vid" is clamped to the videos there are.
    other.read_line("vid,99");
    EXPECT_EQ(o.video, 4);
    other.read_line("vid,-4");
    EXPECT_EQ(o.video, 0);
    // "restart" restarts at once; a name of no video selects video 0 and keeps the place.
    geoplay_of(other).position = 2.5f;
    geoplay_of(other).frame = 2;
    other.read_line("vid_file,nothing.vec");
    EXPECT_EQ(o.video, 0);
    EXPECT_EQ(o.position, 2.5f);
    EXPECT_EQ(o.frame, 2);
    other.read_line("restart");
    EXPECT_EQ(o.position, 0.0f);
    EXPECT_EQ(o.frame, 0);
}

} // namespace
