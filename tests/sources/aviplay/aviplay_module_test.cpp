// The aviplay module's spine: the answer, reset defaults, state lines, clip opening from a
// state line, use counts and readers across deck copies and closes.
#include "tests/sources/aviplay/aviplay_support.h"
#include "tests/support/line_ranges.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using lines = std::vector<std::string>;

// Two decks run the same module procedure here, driven by state lines and messages. The clip table
// is global and shared by both, with a use count in each record, while each deck's state holds its
// own reader. A test calls start first, then opens clips through lines, copies one deck's bytes to
// the other and compares use counts and open readers after each step.
class AviplayModule : public AviplayTest {
protected:
    AviplayModule()
    {
        // The default test clip is 8 by 6 pixels at 25 frames a second. The one-frame clip and the
        // text file are there to be refused.
        tree.put("aviplay\\clip.avi", plain_clip(6));
        tree.put("aviplay\\two.avi", plain_clip(4, 16, 12, 32));
        tree.put("aviplay\\short.avi", plain_clip(1));
        tree.put("aviplay\\bad.avi", "not an avi file");
        tree.put("aviplay\\pre.avi", plain_clip(3));
        tree.put("aviplay\\pre2.avi", plain_clip(3));
    }
    void start(const std::string &extra = "")
    {
        // The starting bank must be configured before the module is loaded and reset, since reset
        // takes it from there.
        config_add_line("aviplay_bank_start=5");
        // The order of these lines fixes the table indexes used below: 0 clip, 1 second, 2 short,
        // 3 bad, 4 pre and 5 pre2. Lines in extra begin at 6.
        tree.put("aviplay\\list.txt", "1 q clip.avi\n1 w two.avi name=second pingpong\n1 e short.avi\n"
                                      "1 r bad.avi\n1 t pre.avi preload\n1 y pre2.avi preload\n" +
                                          extra);
        ASSERT_TRUE(a.load("aviplay"));
        a.reset();
        b.reset();
    }
    aviplay_state &sa() { return a.instance_as<aviplay_state>(); }
    aviplay_state &sb() { return b.instance_as<aviplay_state>(); }
    // The engine's deck copy: the instance bytes of a into b, then message 8 to b.
    void copy_a_to_b()
    {
        // The raw bytes include a's open reader and clip index. Until the message arrives b holds
        // a's reader without being counted as a user; the handler has to count it and give it a
        // reader of its own.
        b.instance() = a.instance();
        b.send(module_msg_copied);
    }
    const uint32_t *fetch(aviplay_state &s, int32_t index)
    {
        std::lock_guard<std::mutex> hold(aviplay_clip_lock);
        return avi_reader_fetch(&s.reader, index);
    }

    source_deck a{env, aviplay_proc, 0};
    source_deck b{env, aviplay_proc, 1};
    // Reader counts are compared with this starting value, so readers opened elsewhere do not
    // disturb the tests.
    const int readers_before_ = sys_avi_open_count();
};

TEST_F(AviplayModule, ResetDefaultsAndTheAnswer)
{
    start();
    const aviplay_state &w = a.working_as<aviplay_state>();
    EXPECT_EQ(a.state_size(), int32_t(sizeof(aviplay_state)));
    EXPECT_EQ(w.bank, 5);
    EXPECT_EQ(w.clip, -1);
    EXPECT_EQ(w.frame_start, -1);
    EXPECT_EQ(w.frame_end, -1);
    EXPECT_EQ(w.group_period, 10000);
    EXPECT_EQ(w.fps_scale_pending, -1);
    EXPECT_EQ(w.fade_on_switch, 1);
    EXPECT_EQ(w.fade_start, -1);
    EXPECT_EQ(w.fade_ms, 1000);
    EXPECT_EQ(w.fade_marker, -1);
    EXPECT_EQ(w.reader.open, 0);
    EXPECT_EQ(aviplay_clip_count, 6);
    // Unhandled messages answer too; a slot without a clip renders black.
    EXPECT_EQ(a.send(10).state_size, int32_t(sizeof(aviplay_state)));
    // The picture is filled with white first, so black in both opposite corners shows that render
    // wrote the pixels and did not just leave them.
    a.fill(0xFFFFFFFF);
    a.render();
    EXPECT_EQ(a.pixel(0, 0), 0u);
    EXPECT_EQ(a.pixel(63, 47), 0u);
}

TEST_F(AviplayModule, StateLinesOfASlotWithoutAClip)
{
    start();
    EXPECT_EQ(a.write_state(), (lines{"nofile", "fps_scale,0", "bank,5"}));
    // Out-of-range values are pulled to the nearest limit: fps_scale 500 becomes 128 and bank 250
    // becomes 99. Words that belong to a clip, such as loop, have no effect here, and unknown
    // words are skipped. The direction is taken but not written back while no clip is open.
    a.read_lines({"fps_scale,500", "bank,250", "rewind_forward,30", "rewind_backward,-7", "rand_frame", "mouse_pos",
                  "dir_backward", "loop", "pingpong", "frame_rate,5", "rand_seek", "deinterlace", "what,3"});
    EXPECT_EQ(sa().backward, 1);
    EXPECT_EQ(sa().clip, -1);
    EXPECT_EQ(a.write_state(), (lines{"nofile", "rewind_forward,30", "rewind_backward,-7", "rand_frame", "mouse_pos",
                                      "fps_scale,128", "bank,99"}));
    a.read_line("fps_scale,-500");
    EXPECT_EQ(sa().fps_scale, -128);
    // The clock is set before the line because a frame line anchors playback, storing the frame
    // together with the time it was read.
    env.set_clock(777);
    a.read_line("frame,42");
    EXPECT_EQ(sa().anchor_frame, 42);
    EXPECT_EQ(sa().anchor_time, 777);
}

TEST_F(AviplayModule, TheBankLineIsHeldToTheHundredBanksAndRendersSafely)
{
    start();
    // A clip is opened first so that the range check runs on a slot that has something to play.
    a.read_line("file,dat\\aviplay\\clip.avi");
    const line_range ranges[] = {{"bank", 0, 99}};
    expect_lines_clamped(env, a, ranges);
    a.send(module_msg_close);
}

TEST_F(AviplayModule, AFileLineOpensTheClipByPathOrName)
{
    start();
    env.set_clock(1234);
    a.read_line("file,dat\\aviplay\\clip.avi");
    const aviplay_clip &c = aviplay_clips[0];
    ASSERT_EQ(sa().clip, 0);
    EXPECT_EQ(sa().reader.open, 1);
    EXPECT_EQ(c.opened_ok, 1);
    EXPECT_EQ(c.width, 8);
    EXPECT_EQ(c.height, 6);
    EXPECT_DOUBLE_EQ(c.rate, 25.0);
    EXPECT_EQ(c.length, 6);
    EXPECT_EQ(c.use_count, 1);
    // The clip has 6 frames, so without limits in its list line the range starts at 0 with a count
    // of 6 and the loop ends at 6 - 1 = 5.
    EXPECT_EQ(sa().range_first, 0);
    EXPECT_EQ(sa().range_count, 6);
    EXPECT_EQ(sa().frame_start, 0);
    EXPECT_EQ(sa().frame_end, 5);
    // Opening a clip starts both playback and the fade from the current clock.
    EXPECT_EQ(sa().anchor_time, 1234);
    EXPECT_EQ(sa().fade_start, 1234);
    EXPECT_EQ(sys_avi_open_count(), readers_before_ + 1);
    EXPECT_EQ(a.write_state(), (lines{"file,dat\\aviplay\\clip.avi", "frame,0", "frame_start,0", "frame_end,5",
                                      "dir_forward", "loop", "fps_scale,0", "bank,5"}));

    // By name; the previous clip is released and its reader closed.
    sa().reader.last_index = 3;
    a.read_line("file,second,prev");
    ASSERT_EQ(sa().clip, 1);
    EXPECT_EQ(sa().anchor_frame, 3);
    EXPECT_EQ(sa().frame, 3);
    EXPECT_EQ(c.use_count, 0);
    EXPECT_EQ(c.opened_ok, 0);
    // One reader was closed and another opened, so the count is unchanged.
    EXPECT_EQ(sys_avi_open_count(), readers_before_ + 1);
    EXPECT_EQ(a.write_state()[6], "pingpong");

    // A name that matches no clip leaves the current one playing.
    a.read_line("file,nothing");
    EXPECT_EQ(sa().clip, 1);
    a.send(module_msg_close);
    EXPECT_EQ(sa().clip, -1);
    EXPECT_EQ(aviplay_clips[1].use_count, 0);
    EXPECT_EQ(sys_avi_open_count(), readers_before_);
}

TEST_F(AviplayModule, ClipsThatCannotPlayBecomeUnplayable)
{
    start();
    log_capture log;
    a.read_line("file,dat\\aviplay\\short.avi");
    EXPECT_TRUE(log.has("AVI AT LEAST 2 FRAMES LONG :-) (dat\\aviplay\\short.avi)"));
    // The mark is kept in the shared record, so it holds for later attempts to open the clip.
    EXPECT_EQ(aviplay_clips[2].unplayable, 1);
    EXPECT_EQ(sa().clip, -1);
    a.read_line("file,dat\\aviplay\\bad.avi");
    EXPECT_TRUE(log.has("error AVIFileOpen"));
    EXPECT_TRUE(log.has("AVI dat\\aviplay\\bad.avi UNKNOWN CODEC"));
    EXPECT_EQ(aviplay_clips[3].unplayable, 1);
    EXPECT_EQ(sa().clip, -1);
    EXPECT_EQ(sys_avi_open_count(), readers_before_);

    // Chosen again, an unplayable clip leaves the playing clip alone.
    a.read_line("file,clip");
    log.clear();
    a.read_line("file,short");
    a.read_line("file,bad");
    EXPECT_EQ(sa().clip, 0);
    EXPECT_EQ(sa().reader.open, 1);
    // An empty log shows that the marked clips were turned away without another try at their
    // files.
    EXPECT_TRUE(log.lines().empty());
    a.send(module_msg_close);
}

TEST_F(AviplayModule, RangesFromFramesAndTimes)
{
    // At 25 frames a second 0.080 s is frame 2 and 0.160 s is frame 4; both ends belong to the
    // range, so the count is 3. A start after the end, a start at 6 in a clip whose last frame is
    // 5, and negative numbers are illegal and give the whole clip. An end of 99 is merely held to
    // the last frame.
    start("2 a clip.avi start_time=00:00:00.080 end_time=00:00:00.160\n2 b clip.avi start_frame=5 end_frame=3\n"
          "2 c clip.avi start_frame=6\n2 d clip.avi start_frame=-4\n2 e clip.avi end_frame=-2\n"
          "2 f clip.avi start_frame=5\n2 g clip.avi end_frame=99\n");
    struct range_case {
        int clip;
        int first, count;
        bool illegal;
    } cases[] = {
        {6, 2, 3, false}, {7, 0, 6, true}, {8, 0, 6, true}, {9, 0, 6, true},
        {10, 0, 6, true}, {11, 5, 1, false}, {12, 0, 6, false},
    };
    for (const range_case &c : cases) {
        SCOPED_TRACE(c.clip);
        log_capture log;
        a.read_line("file," + std::string(aviplay_clips[c.clip].name) + "_"); // no such name
        // These clips all take the name clip from their file, so a line could not tell them apart
        // and they are opened by index.
        aviplay_clip_open(sa(), c.clip);
        ASSERT_EQ(sa().clip, c.clip);
        EXPECT_EQ(sa().range_first, c.first);
        EXPECT_EQ(sa().range_count, c.count);
        // The loop end counts from the start of the range: frames 2 to 4 give 2, not 4.
        EXPECT_EQ(sa().frame_end, c.count - 1);
        EXPECT_EQ(log.has("aviplay: illegal start/end frame/time"), c.illegal);
        if (c.illegal) {
            // Illegal limits are erased from the record itself, not just ignored for this opening.
            EXPECT_EQ(aviplay_clips[c.clip].start_frame, -1);
            EXPECT_EQ(aviplay_clips[c.clip].end_frame, -1);
        }
    }
    a.send(module_msg_close);
}

TEST_F(AviplayModule, RandomSeekStaysInTheLoopRange)
{
    start();
    a.read_line("rand_seek"); // no clip: nothing
    EXPECT_EQ(sa().frame, 0);
    a.read_line("file,clip");
    a.read_lines({"frame_start,3", "frame_end,3", "rand_seek"});
    EXPECT_EQ(sa().frame, 3);
    EXPECT_EQ(sa().anchor_frame, 3);
    // The loop end from a line is not held to the clip's six frames, so the draw covers 100
    // values.
    a.read_lines({"frame_start,0", "frame_end,99"});
    sys_srand(1);
    bool above_half = false;
    for (int i = 0; i < 50; ++i) {
        a.read_line("rand_seek");
        EXPECT_GE(sa().frame, 0);
        EXPECT_LE(sa().frame, 99);
        above_half = above_half || sa().frame > 50;
    }
    EXPECT_TRUE(above_half);
    // The generator's first value after seed 1 is 41: 41 mod 100.
    sys_srand(1);
    a.read_line("rand_seek");
    EXPECT_EQ(sa().frame, 41);
    // With the end before the start there is nothing to draw from, and the start is used.
    a.read_lines({"frame_start,5", "frame_end,2", "rand_seek"});
    EXPECT_EQ(sa().frame, 5);
    a.send(module_msg_close);
}

TEST_F(AviplayModule, CopiesCountUsersAndKeepTheirOwnReaders)
{
    start();
    a.read_line("file,clip");
    aviplay_clip &c = aviplay_clips[0];
    // The clip's display buffers: made by the first user, freed by the last.
    ASSERT_NE(c.zoom_map, nullptr);
    copy_a_to_b();
    EXPECT_EQ(c.use_count, 2);
    ASSERT_EQ(sb().reader.open, 1);
    EXPECT_NE(sb().reader.clip, sa().reader.clip);
    EXPECT_EQ(sys_avi_open_count(), readers_before_ + 2);
    // Each deck fetches a different frame, which needs two independent readers on the one file.
    ASSERT_NE(fetch(sa(), 4), nullptr);
    ASSERT_NE(fetch(sb(), 1), nullptr);

    // "loop" read by one deck changes looping for both.
    b.read_line("noloop");
    EXPECT_EQ(a.write_state()[5], "noloop");

    // Closing the first deck closes its own reader; the copy plays on with the buffers.
    a.send(module_msg_close);
    EXPECT_EQ(c.use_count, 1);
    EXPECT_EQ(sys_avi_open_count(), readers_before_ + 1);
    EXPECT_NE(c.zoom_map, nullptr);
    // A fetch after the first deck has closed would fail if the copy still leaned on that deck's
    // reader.
    const uint32_t *px = fetch(sb(), 2);
    ASSERT_NE(px, nullptr);
    EXPECT_TRUE(near_colour(px[0], frame_colour(2)));

    b.send(module_msg_close);
    EXPECT_EQ(c.use_count, 0);
    EXPECT_EQ(c.zoom_map, nullptr);
    EXPECT_EQ(c.opened_ok, 0);
    EXPECT_EQ(sys_avi_open_count(), readers_before_);
}

TEST_F(AviplayModule, APastedStateTakesItsOwnReaderAsACopyDoes)
{
    start();
    a.read_line("file,clip");
    aviplay_clip &c = aviplay_clips[0];
    // The clipboard's paste: the stored instance bytes into b, then message 16 to b.
    b.instance() = a.instance();
    b.send(module_msg_pasted);
    EXPECT_EQ(c.use_count, 2);
    ASSERT_EQ(sb().reader.open, 1);
    EXPECT_NE(sb().reader.clip, sa().reader.clip);
    EXPECT_EQ(sys_avi_open_count(), readers_before_ + 2);
    a.send(module_msg_close);
    const uint32_t *px = fetch(sb(), 2);
    ASSERT_NE(px, nullptr);
    EXPECT_TRUE(near_colour(px[0], frame_colour(2)));
    b.send(module_msg_close);
    EXPECT_EQ(c.use_count, 0);
    EXPECT_EQ(sys_avi_open_count(), readers_before_);
}

TEST_F(AviplayModule, ACopyOfAnUnplayableClipOpensNothing)
{
    start();
    a.read_line("file,clip");
    copy_a_to_b();
    b.send(module_msg_close);
    aviplay_clips[0].unplayable = 1;
    copy_a_to_b();
    // The copy counts as a user even though it opens no reader. It keeps the clip index, so its
    // close takes the use away again and the count can return to 0.
    EXPECT_EQ(aviplay_clips[0].use_count, 2);
    EXPECT_EQ(aviplay_clips[0].opened_ok, 0);
    EXPECT_EQ(sb().reader.open, 0);
    EXPECT_EQ(sb().clip, 0);
    b.send(module_msg_close);
    a.send(module_msg_close);
    EXPECT_EQ(aviplay_clips[0].use_count, 0);
    EXPECT_EQ(sys_avi_open_count(), readers_before_);
}

TEST_F(AviplayModule, ACopyWhoseFileNoLongerPlays)
{
    start();
    struct copy_case {
        std::vector<uint8_t> bytes;
        const char *message;
    } cases[] = {
        {plain_clip(1), "AVI AT LEAST 2 FRAMES LONG :-) (dat\\aviplay\\clip.avi)"},
        {{'n', 'o'}, "AVI dat\\aviplay\\clip.avi UNKNOWN CODEC"},
    };
    for (const copy_case &c : cases) {
        SCOPED_TRACE(c.message);
        tree.put("aviplay\\clip.avi", plain_clip(6));
        // The mark left by the previous pass must be cleared, or the file line would refuse the
        // clip before the copy is tried.
        aviplay_clips[0].unplayable = 0;
        a.read_line("file,clip");
        ASSERT_EQ(sa().clip, 0);
        // The file changes after a has opened it, so a keeps its reader and only the copy meets
        // the bad contents.
        tree.put("aviplay\\clip.avi", c.bytes);
        log_capture log;
        copy_a_to_b();
        EXPECT_TRUE(log.has(c.message));
        EXPECT_EQ(aviplay_clips[0].unplayable, 1);
        EXPECT_EQ(aviplay_clips[0].use_count, 2);
        EXPECT_EQ(sb().clip, 0);
        EXPECT_EQ(sb().reader.open, 0);
        EXPECT_EQ(sys_avi_open_count(), readers_before_ + 1);
        b.send(module_msg_close);
        a.send(module_msg_close);
        EXPECT_EQ(aviplay_clips[0].use_count, 0);
        EXPECT_EQ(sys_avi_open_count(), readers_before_);
    }
}

TEST_F(AviplayModule, APreloadClipNeverPlaysAnotherClipsFile)
{
    start();
    // A copied slot opens its preload clip on its own reader.
    sa().clip = 4;
    aviplay_clips[4].use_count = 1;
    copy_a_to_b();
    // The copy raised the count to 2. As a is taken off the clip by hand as well, its use is
    // removed here and b is left as the one user.
    aviplay_clips[4].use_count = 1;
    sa().clip = -1;
    ASSERT_EQ(sb().reader.open, 1);
    // Another preload clip: the reader of the first is not taken for it.
    b.read_line("file,pre2");
    // The slot ends up empty with its reader closed, so frames of pre cannot appear under pre2.
    EXPECT_EQ(sb().clip, -1);
    EXPECT_EQ(sb().reader.open, 0);
    EXPECT_EQ(sys_avi_open_count(), readers_before_);
}

TEST_F(AviplayModule, LoadLinesAppendClips)
{
    start();
    // The text after the comma is parsed like a line of a list file, and the clip goes behind the
    // six already there.
    a.read_line("load,3 z two.avi name=extra");
    ASSERT_EQ(aviplay_clip_count, 7);
    EXPECT_STREQ(aviplay_clips[6].name, "extra");
    EXPECT_EQ(aviplay_clips[6].bank, 3);
    // Raising the count alone is enough to make the table look full. It is set back at the end
    // because just seven records are real.
    aviplay_clip_count = aviplay_max_clips;
    a.read_line("load,3 x two.avi");
    EXPECT_EQ(aviplay_clip_count, aviplay_max_clips);
    aviplay_clip_count = 7;
}

} // namespace
