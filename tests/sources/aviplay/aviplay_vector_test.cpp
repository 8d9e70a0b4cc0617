// aviplay's vector-video recording: LCtrl V, the painter's strokes and the frame ends going
// into ".vec" files that the index reader reads back, new numbered files after a close or a
// clip switch, and two slots recording into the one file at once.
#include "tests/sources/aviplay/aviplay_support.h"

#include "sources/vecvideo/vecvideo.h"

#include <string>
#include <thread>
#include <vector>

namespace {

class AviplayVector : public AviplayTest {
protected:
    ~AviplayVector() override
    {
        release(a);
        release(b);
        vector_recorder_close(aviplay_vector_recorder);
    }
    // Two flat clips, "one" (colour_one) and "two" (colour_two), 64 x 48 like the frame.
    void start()
    {
        tree.put("aviplay\\one.avi", coded_clip(4, 64, 48, [](int32_t, int32_t, int) { return colour_one; }));
        tree.put("aviplay\\two.avi", coded_clip(4, 64, 48, [](int32_t, int32_t, int) { return colour_two; }));
        tree.put("aviplay\\list.txt", std::string("1 q one.avi\n1 w two.avi\n"));
        ASSERT_TRUE(a.load("aviplay"));
        a.reset();
        b.reset();
        sys_srand(7);
    }
    // Opens the clip and switches stroke painting on.
    static void paint(source_deck &deck, const std::string &clip)
    {
        deck.read_line("file," + clip);
        deck.key_down('G', source_deck::lalt);
        ASSERT_EQ(deck.instance_as<aviplay_state>().vector_paint, 1);
    }
    std::vector<uint8_t> file(const char *name) { return tree.get(name); }

    static constexpr uint32_t colour_one = 0x0060C0F0; // R 60, G C0, B F0
    static constexpr uint32_t colour_two = 0x00F03010;
    source_deck a{env, aviplay_proc, 0};
    source_deck b{env, aviplay_proc, 1};
};

// The grid cell i of an indexed frame as 0x00RRGGBB.
uint32_t grid_cell(const vector_video_frame &f, int i)
{
    const uint8_t *c = f.grid + i * 3;
    return uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
}

// Walks a frame's records: every line start is in one of the colours at alpha 255; no
// coordinate is the marker. Returns the line starts seen.
int check_records(const vector_video_frame &f, std::initializer_list<uint32_t> colours)
{
    int starts = 0;
    for (int32_t at = 0; at < f.record_bytes;) {
        const uint8_t *r = f.records + at;
        if (r[0] == 0xFF && r[1] == 0xFF) {
            ++starts;
            const uint32_t rgb = uint32_t(r[6]) << 16 | uint32_t(r[7]) << 8 | r[8];
            bool known = false;
            for (uint32_t c : colours)
                known = known || rgb == c;
            EXPECT_TRUE(known) << std::hex << rgb;
            EXPECT_EQ(r[9], 255);
            for (int k = 2; k < 6; ++k)
                EXPECT_LT(r[k], 255);
            at += 10;
        } else {
            EXPECT_LT(r[0], 255);
            EXPECT_LT(r[1], 255);
            at += 2;
        }
    }
    return starts;
}

// LCtrl V records the painted strokes and a frame end per render into "lowtide.vec"; the
// index reader finds each frame with the clip's colour in its grid. Switched off, the file
// is closed; switched on again, the next stroke opens "lowtide001.vec"; a clip switch while
// recording closes that one, and the next render opens "lowtide002.vec".
TEST_F(AviplayVector, APaintingSlotRecordsLineVideos)
{
    start();
    paint(a, "one");
    log_capture log;
    a.key_down('V', source_deck::lctrl);
    EXPECT_TRUE(log.has("vector save: 1"));
    for (int k = 0; k < 3; ++k)
        a.render();
    EXPECT_TRUE(log.has("frame 3"));
    a.key_down('V', source_deck::lctrl);
    EXPECT_TRUE(log.has("vector save: 0"));
    EXPECT_FALSE(vector_recorder_open(aviplay_vector_recorder));

    const std::vector<uint8_t> first = file("lowtide.vec");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], 0xFF); // a file starts with a line start
    EXPECT_EQ(first[1], 0xFF);
    static vector_video video;
    ASSERT_EQ(vector_video_index_lines(video, first.data(), int32_t(first.size())), 3);
    for (int32_t k = 0; k < 3; ++k) {
        const vector_video_frame &f = video.frames[k];
        ASSERT_EQ(f.grid_cells, 510);
        for (int i : {0, 254, 509}) // the bilinear reduction rounds each channel down a little
            EXPECT_TRUE(near_colour(grid_cell(f, i), colour_one, 6)) << std::hex << grid_cell(f, i);
        EXPECT_GT(check_records(f, {colour_one}), 0);
        EXPECT_EQ(f.records[0], 0xFF) << "frame " << k << " starts with a continuation";
    }
    // The whole file is its three frames: nothing after the last frame end.
    EXPECT_EQ(video.frames[2].grid + 510 * 3, first.data() + first.size());

    // Off: rendering records nothing.
    a.render();
    EXPECT_EQ(file("lowtide.vec").size(), first.size());
    EXPECT_TRUE(file("lowtide001.vec").empty());

    a.key_down('V', source_deck::lctrl);
    a.render();
    a.render();
    EXPECT_EQ(vector_video_index_lines(video, file("lowtide001.vec").data(), int32_t(file("lowtide001.vec").size())),
              2) << "the open file holds its frames already";
    a.read_line("file,two"); // a clip switch while recording closes the file
    EXPECT_FALSE(vector_recorder_open(aviplay_vector_recorder));
    const std::vector<uint8_t> second = file("lowtide001.vec");
    EXPECT_EQ(vector_video_index_lines(video, second.data(), int32_t(second.size())), 2);
    a.render();
    const std::vector<uint8_t> third = file("lowtide002.vec");
    ASSERT_EQ(vector_video_index_lines(video, third.data(), int32_t(third.size())), 1);
    EXPECT_TRUE(near_colour(grid_cell(video.frames[0], 0), colour_two, 6));
    EXPECT_EQ(file("lowtide.vec").size(), first.size());
}

// Recording without painting opens no file (the frame end has no recording to go to); a
// slot that does not record and lets its clip go leaves another slot's recording open.
TEST_F(AviplayVector, NothingIsRecordedWithoutStrokes)
{
    start();
    a.read_line("file,one");
    a.key_down('V', source_deck::lctrl);
    ASSERT_EQ(a.instance_as<aviplay_state>().vector_record, 1);
    a.render();
    a.render();
    EXPECT_FALSE(vector_recorder_open(aviplay_vector_recorder));
    EXPECT_TRUE(file("lowtide.vec").empty());

    a.key_down('G', source_deck::lalt);
    a.render();
    ASSERT_TRUE(vector_recorder_open(aviplay_vector_recorder));
    b.read_line("file,one");
    b.read_line("file,two");
    EXPECT_TRUE(vector_recorder_open(aviplay_vector_recorder));
}

using AviplayVectorThreads = AviplayVector;

// Two slots record at once on two threads: the file holds whole frames only, each frame end
// carries one slot's own grid, and every stroke is in one of the two clips' colours.
TEST_F(AviplayVectorThreads, TwoSlotsRecordIntoTheOneFile)
{
    start();
    paint(a, "one");
    paint(b, "two");
    a.key_down('V', source_deck::lctrl);
    b.key_down('V', source_deck::lctrl);
    constexpr int renders = 12;
    std::thread other([&] {
        for (int k = 0; k < renders; ++k)
            b.render();
    });
    for (int k = 0; k < renders; ++k)
        a.render();
    other.join();
    a.key_down('V', source_deck::lctrl);
    EXPECT_TRUE(file("lowtide001.vec").empty());

    const std::vector<uint8_t> data = file("lowtide.vec");
    static vector_video video;
    ASSERT_EQ(vector_video_index_lines(video, data.data(), int32_t(data.size())), 2 * renders);
    int ones = 0, twos = 0;
    for (int32_t k = 0; k < video.frame_count; ++k) {
        const vector_video_frame &f = video.frames[k];
        const bool one = near_colour(grid_cell(f, 0), colour_one, 6);
        const uint32_t c = one ? colour_one : colour_two;
        for (int i = 0; i < 510; ++i)
            ASSERT_TRUE(near_colour(grid_cell(f, i), c, 6)) << "frame " << k << " cell " << i;
        ones += one;
        twos += !one;
        check_records(f, {colour_one, colour_two});
    }
    EXPECT_EQ(ones, renders);
    EXPECT_EQ(twos, renders);
    EXPECT_EQ(video.frames[video.frame_count - 1].grid + 510 * 3, data.data() + data.size());
}

} // namespace
