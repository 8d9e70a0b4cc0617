// The AVI clip reader: header values, bottom-up 32-bit frames, exact positions in any order,
// and the logged step of each failure.
#include "tests/sources/aviplay/aviplay_support.h"

#include <cstring>

namespace {

class AviReader : public AviplayTest {
protected:
    // Writes the clip under dat/aviplay/ and opens it.
    int32_t open(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        // The tree takes paths below dat, while the reader is given the path with dat in front.
        // Tests that open the same name again put new bytes there first.
        tree.put("aviplay\\" + name, bytes);
        return avi_reader_open(("dat\\aviplay\\" + name).c_str(), &reader);
    }
    // Zeroed at the start, so it counts as closed until an open succeeds. One reader serves all
    // opens of a test, so each successful open needs its close before the next.
    avi_reader reader{};
};

// The expected fps is rate divided by scale, as in 30000 / 1001, about 29.97, so a reader that
// rounds to whole frames per second fails.
struct header_case {
    const char *label;
    int32_t w, h;
    int bits;
    uint32_t rate, scale;
    int frames;
    double fps;
};

TEST_F(AviReader, HeaderValuesAndBottomUpFrames)
{
    const header_case cases[] = {
        {"24-bit", 8, 6, 24, 25, 1, 3, 25.0},
        {"32-bit", 8, 4, 32, 25, 1, 2, 25.0},
        {"ntsc rate", 4, 3, 32, 30000, 1001, 4, 30000.0 / 1001.0},
    };
    for (const header_case &c : cases) {
        SCOPED_TRACE(c.label);
        // The count of open clips is taken before the open and must be back at this value after
        // the close, which shows that the close releases what the open took.
        const int before = sys_avi_open_count();
        ASSERT_EQ(open("clip.avi", plain_clip(c.frames, c.w, c.h, c.bits, c.rate, c.scale)), 0);
        EXPECT_EQ(reader.open, 1);
        EXPECT_EQ(reader.width, c.w);
        EXPECT_EQ(reader.height, c.h);
        EXPECT_EQ(reader.frame_count, c.frames);
        EXPECT_EQ(reader.first_frame, 0);
        EXPECT_DOUBLE_EQ(reader.fps, c.fps);
        for (int k = 0; k < c.frames; ++k) {
            const uint32_t *px = avi_reader_fetch(&reader, k);
            ASSERT_NE(px, nullptr) << "frame " << k;
            EXPECT_EQ(reader.last_index, k);
            // The picture's top-left marker lies in the last stored row: rows are bottom-up.
            const size_t last_row = size_t(c.h - 1) * c.w;
            // For the 8 x 6 clip the last stored row starts at 5 x 8 = 40, and the white marker is
            // expected there rather than at index 0.
            EXPECT_TRUE(near_colour(px[last_row], 0xFFFFFF)) << std::hex << px[last_row];
            // Each frame has a colour of its own, so this check also proves that frame k came and
            // not a neighbour.
            EXPECT_TRUE(near_colour(px[0], frame_colour(k))) << std::hex << px[0];
            EXPECT_TRUE(near_colour(px[last_row + 1], frame_colour(k)));
            EXPECT_TRUE(near_colour(px[size_t(c.w) - 1], frame_colour(k)));
        }
        avi_reader_close(&reader);
        EXPECT_EQ(reader.open, 0);
        EXPECT_EQ(sys_avi_open_count(), before);
    }
}

TEST_F(AviReader, MjpegFramesComeExactlyInAnyOrder)
{
    ASSERT_EQ(open("m.avi", mjpeg_clip(8)), 0);
    EXPECT_EQ(reader.width, 32);
    EXPECT_EQ(reader.height, 16);
    EXPECT_EQ(reader.frame_count, 8);
    // Forward, backward, repeated and random positions, as backward play and random frames
    // fetch them.
    for (int k : {5, 0, 3, 3, 4, 7, 6, 1, 2, 7, 0}) {
        const uint32_t *px = avi_reader_fetch(&reader, k);
        ASSERT_NE(px, nullptr) << "frame " << k;
        // JPEG is lossy, so the colours may be off by up to 12. Index 15 x 32 = 480 starts the
        // last stored row, and column 20 in it lies outside the marker.
        EXPECT_TRUE(near_colour(px[0], frame_colour(k), 12)) << "frame " << k << std::hex << " " << px[0];
        EXPECT_TRUE(near_colour(px[size_t(15) * 32], 0xFFFFFF, 12)) << "frame " << k;
        EXPECT_TRUE(near_colour(px[size_t(15) * 32 + 20], frame_colour(k), 12)) << "frame " << k;
    }
    avi_reader_close(&reader);
}

TEST_F(AviReader, InterFramesSeekToTheirKeyFrameAndDecodeOn)
{
    // Frames that depend on the frames before them: a key frame every 4 frames, so most
    // positions need a seek to the key frame and a walk to the frame asked for.
    avi_clip_layout layout;
    layout.width = 32;
    layout.height = 16;
    std::vector<std::vector<uint32_t>> pictures;
    for (int k = 0; k < 10; ++k)
        pictures.push_back(marked_picture(32, 16, frame_colour(k), 0xFFFFFF, 8));
    mpeg4_frames(layout, pictures, 4);
    // One coded frame per picture is needed for position k to mean picture k.
    ASSERT_EQ(layout.frames.size(), 10u);
    ASSERT_TRUE(layout.key[0]);
    // If each frame were a key frame, the positions below would need no walk and the test would
    // prove nothing about it.
    ASSERT_FALSE(layout.key[1]);
    ASSERT_EQ(open("inter.avi", avi_file_bytes(layout)), 0);
    // Frame 6 needs key frame 4 and then 5 and 6. Going back to 5 starts from 4 again, 1 to 3
    // simply follow 0, the second 7 is a repeat, and 2 at the end goes back past two key frames to
    // 0.
    for (int k : {6, 5, 9, 0, 1, 2, 3, 7, 7, 4, 8, 2}) {
        const uint32_t *px = avi_reader_fetch(&reader, k);
        ASSERT_NE(px, nullptr) << "frame " << k;
        EXPECT_TRUE(near_colour(px[size_t(15) * 32 + 20], frame_colour(k), 16)) << "frame " << k << std::hex << " "
                                                                                << px[size_t(15) * 32 + 20];
    }
    avi_reader_close(&reader);
}

TEST_F(AviReader, PositionsOutsideTheClipGiveNoFrame)
{
    ASSERT_EQ(open("clip.avi", plain_clip(3)), 0);
    EXPECT_EQ(avi_reader_fetch(&reader, 3), nullptr);
    // last_index takes the position asked for even when no frame comes of it, so it does not prove
    // that a frame was delivered.
    EXPECT_EQ(reader.last_index, 3);
    EXPECT_EQ(avi_reader_fetch(&reader, 1000), nullptr);
    EXPECT_EQ(avi_reader_fetch(&reader, -1), nullptr);
    EXPECT_EQ(reader.last_index, -1);
    // The reader stays usable.
    ASSERT_NE(avi_reader_fetch(&reader, 2), nullptr);
    avi_reader_close(&reader);
    // Fetching from a closed reader gives no frame, even for a position that was valid before.
    EXPECT_EQ(avi_reader_fetch(&reader, 0), nullptr);
}

TEST_F(AviReader, EachFailingStepLogsItsMessage)
{
    avi_clip_layout audio;
    audio.audio = true;
    audio.frames.assign(3, std::vector<uint8_t>(200, 0));
    avi_clip_layout unknown;
    // Five bytes are copied, the four letters and the closing zero.
    std::memcpy(unknown.compression, "ZZZZ", 5);
    unknown.frames.assign(3, std::vector<uint8_t>(64, 7));
    const std::string text = "not a clip at all\n";
    // A JPEG picture is a file FFmpeg could read, but not as AVI.
    const std::vector<uint8_t> jpeg = mjpeg_frame(marked_picture(16, 16, 0x808080, 0xFFFFFF), 16, 16);
    struct failure_case {
        const char *label;
        std::vector<uint8_t> bytes;
        // The message names the first step that failed: text, a picture or an empty file stops at
        // the file, a clip with sound only at the stream, and an unknown codec at the decoder.
        const char *message;
    } cases[] = {
        {"text", std::vector<uint8_t>(text.begin(), text.end()), "error AVIFileOpen"},
        {"jpeg named avi", jpeg, "error AVIFileOpen"},
        {"empty", {}, "error AVIFileOpen"},
        {"audio only", avi_file_bytes(audio), "error AVIFileGetStream"},
        {"unknown codec", avi_file_bytes(unknown), "error AVIStreamGetFrameOpen"},
    };
    for (const failure_case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new capture for each case keeps a message of an earlier case from satisfying this one.
        log_capture log;
        const int before = sys_avi_open_count();
        EXPECT_EQ(open("bad.avi", c.bytes), -1);
        EXPECT_EQ(reader.open, 0);
        EXPECT_TRUE(log.has(c.message));
        // A late failure, such as the unknown codec, must also give back what the earlier steps
        // had opened.
        EXPECT_EQ(sys_avi_open_count(), before);
        avi_reader_close(&reader); // nothing to close
        EXPECT_EQ(sys_avi_open_count(), before);
    }
    log_capture log;
    EXPECT_EQ(avi_reader_open("dat\\aviplay\\missing.avi", &reader), -1);
    EXPECT_TRUE(log.has("error AVIFileOpen"));
}

TEST_F(AviReader, TheFormatIsForcedWhateverTheName)
{
    // The contents decide, not the name: this clip opens as .dat, while the JPEG named .avi in the
    // failure cases is refused.
    ASSERT_EQ(open("clip.dat", plain_clip(2)), 0);
    EXPECT_NE(avi_reader_fetch(&reader, 1), nullptr);
    avi_reader_close(&reader);
}

TEST_F(AviReader, CutFilesGiveNoFrameAndNoCrash)
{
    avi_clip_layout layout;
    // Without an index the frames have to be found from the data itself, which makes the cut
    // matter.
    layout.index = false;
    for (int k = 0; k < 3; ++k)
        layout.frames.push_back(dib_frame(marked_picture(8, 6, frame_colour(k), 0xFFFFFF), 8, 6, 24));
    const std::vector<uint8_t> whole = avi_file_bytes(layout);
    // A frame has 8 x 6 x 3 = 144 bytes of pixels, so the first two cuts take a little less and a
    // little more than one frame, and the others far more.
    for (size_t cut : {whole.size() - 100, whole.size() - 150, whole.size() / 2, size_t(300)}) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + long(cut));
        // A refused open and an open with frames lacking are both accepted, but a refusal must
        // leave the reader closed.
        if (open("cut.avi", bytes) != 0) {
            EXPECT_EQ(reader.open, 0);
            continue;
        }
        for (int k : {2, 0, 1, 2}) {
            // A frame may be absent, but one that is returned must be the one asked for, not the
            // picture left from the fetch before.
            if (const uint32_t *px = avi_reader_fetch(&reader, k)) {
                EXPECT_TRUE(near_colour(px[0], frame_colour(k)));
            }
        }
        avi_reader_close(&reader);
    }
}

TEST_F(AviReader, DamagedBytesGiveFramesOrNoneButNeverACrash)
{
    // Header, index and frame bytes overwritten at fixed places: whatever opens and decodes
    // must stay inside its buffers (run under the address sanitizer).
    const std::vector<uint8_t> whole = mjpeg_clip(6);
    // The fixed seed gives the same damage in each run, so a failing variant can be repeated by
    // its number.
    uint32_t state = 7;
    for (int variant = 0; variant < 24; ++variant) {
        SCOPED_TRACE(variant);
        std::vector<uint8_t> bytes = whole;
        // Between 1 and 6 bytes are overwritten, so some variants stay close to a good file and
        // get as far as the decoder.
        for (int k = 0; k < 1 + variant % 6; ++k) {
            const size_t at = size_t(sys_rand_next(&state)) * 7919u % bytes.size();
            bytes[at] = uint8_t(sys_rand_next(&state));
        }
        if (open("damaged.avi", bytes) != 0)
            continue;
        EXPECT_GT(reader.width, 0);
        EXPECT_GT(reader.height, 0);
        for (int i : {0, 5, 2, 3, 3, 1, 4})
            if (const uint32_t *px = avi_reader_fetch(&reader, i)) {
                // Reading width x height pixels makes the sanitizer report a buffer shorter than
                // the size the reader gives.
                uint32_t sum = 0; // every pixel of the frame is readable
                for (size_t k = 0; k < size_t(reader.width) * size_t(reader.height); ++k)
                    sum += px[k];
                // The volatile copy keeps the compiler from dropping the reads as unused.
                volatile uint32_t sink = sum;
                (void)sink;
            }
        avi_reader_close(&reader);
    }
}

} // namespace
