/*
 * Drives the animated GIF maker from begin through add_frame to save, then checks the file as raw
 * bytes, through the project's own reader and through PIL. The maker keeps the GIF in progress
 * between calls, so their order matters: a new begin drops the frames collected so far, while a
 * save leaves them in place for further ones. Frames go in as four bytes per pixel, blue first,
 * and each becomes a control extension and a picture.
 */
#include "codecs/gif.h"
#include "codecs/gifmaker.h"
#include "tests/codecs/gif_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace gif_fixture;

namespace {

// A w x h frame of four colours in blocks; seed shifts the pattern.
bytes frame(int w, int h, int seed)
{
    // Listed as red, green, blue, while the pixels are written blue first with a zero fourth byte.
    static const uint8_t colours[4][3] = {{250, 10, 10}, {10, 200, 10}, {16, 16, 240}, {128, 128, 128}};
    bytes px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Each colour runs for two pixels and moves on by one per row: with seed 0, x = 5 and
            // y = 1 give (2 + 1) & 3 = 3, the grey.
            const uint8_t *c = colours[(x / 2 + y + seed) & 3];
            px.insert(px.end(), {c[2], c[1], c[0], 0x00});
        }
    return px;
}

bool contains(const bytes &haystack, const bytes &needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

} // namespace

TEST(GifMaker, AnimationLayoutAndFrames)
{
    log_capture cap;
    auto dir = scratch_folder();
    // Both must be constants that fit in a byte, because the braced byte list below uses them
    // directly and refuses a narrowing conversion.
    const int w = 6, h = 5;
    gifmaker_reset_palette();
    gifmaker_begin(w, h, 0);
    bytes f1 = frame(w, h, 0), f2 = frame(w, h, 1);
    gifmaker_add_frame(f1.data(), 4);
    gifmaker_add_frame(f2.data(), 10);
    auto path = (dir / "anim.gif").string();
    ASSERT_EQ(gifmaker_save(path.c_str()), 1);

    bytes b = file_bytes(path);
    // These 50 bytes are signature and screen (13), loop extension (19), control extension (8) and
    // image descriptor (10). 0x77 has size bits but no table flag; 0x87 announces a local table of
    // 256 entries, 768 bytes.
    bytes start = {'G', 'I', 'F', '8', '7', 'a', w, 0, h, 0, 0x77, 0, 0,
                   0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0, 0, 0x00,
                   0x21, 0xF9, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00,
                   0x2C, 0, 0, 0, 0, w, 0, h, 0, 0x87};
    ASSERT_GT(b.size(), start.size() + 768);
    EXPECT_EQ(bytes(b.begin(), b.begin() + long(start.size())), start);
    EXPECT_EQ(b[start.size() + 768], 8) << "code size byte after the 256-entry table";
    EXPECT_TRUE(contains(b, {0x21, 0xF9, 0x04, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x2C}));
    EXPECT_EQ(b.back(), 0x3B);

    gif_file *gif = gif_read_file(path.c_str());
    ASSERT_NE(gif, nullptr);
    // One loop extension, then a control extension and a picture per frame: 1 + 2 * 2 = 5, with
    // the pictures at 2 and 4.
    ASSERT_EQ(gif->block_count, 5);
    int32_t count = 0;
    picture **frames = gif_to_frames(&count, gif);
    ASSERT_EQ(count, 2);
    // Four colours in four cells: each is its own box, so the frames come back exactly.
    for (int f = 0; f < 2; ++f) {
        bytes expected = f ? f2 : f1;
        // The fourth byte goes in as 0 and comes back as 255.
        for (size_t i = 3; i < expected.size(); i += 4)
            expected[i] = 255;
        EXPECT_EQ(bytes(frames[f]->pixels, frames[f]->pixels + expected.size()), expected) << f;
        EXPECT_EQ(gif->blocks[size_t(2 + 2 * f)]->image->palette->count, 256);
    }
    free_frames(frames, count);
    gif_free(gif);
}

TEST(GifMaker, LoopCountAndANewBegin)
{
    log_capture cap;
    auto dir = scratch_folder();
    bytes f = frame(3, 2, 0);
    gifmaker_begin(3, 2, 65535);
    gifmaker_add_frame(f.data(), 7);
    gifmaker_add_frame(f.data(), 7);
    gifmaker_begin(3, 2, 0x1234); // the frames so far are dropped
    gifmaker_add_frame(f.data(), 300);
    auto path = (dir / "loop.gif").string();
    ASSERT_EQ(gifmaker_save(path.c_str()), 1);
    bytes b = file_bytes(path);
    // Numbers are stored low byte first: the loop count 0x1234 becomes 34 12, and the delay 300,
    // 0x012C, becomes 2C 01.
    EXPECT_TRUE(contains(b, {0x03, 0x01, 0x34, 0x12, 0x00}));
    EXPECT_TRUE(contains(b, {0x21, 0xF9, 0x04, 0x00, 0x2C, 0x01, 0x00, 0x00}));
    gif_file *gif = gif_read_file(path.c_str());
    ASSERT_NE(gif, nullptr);
    // Three blocks mean one frame; with the two frames from before the second begin there would be
    // seven.
    EXPECT_EQ(gif->block_count, 3);
    gif_free(gif);

    gifmaker_begin(3, 2, 65535);
    gifmaker_add_frame(f.data(), 1);
    ASSERT_EQ(gifmaker_save(path.c_str()), 1);
    EXPECT_TRUE(contains(file_bytes(path), {0x03, 0x01, 0xFF, 0xFF, 0x00}));

    // The GIF stays in progress after a save: a later save holds the later frames too.
    gifmaker_add_frame(f.data(), 1);
    ASSERT_EQ(gifmaker_save(path.c_str()), 1);
    gif = gif_read_file(path.c_str());
    EXPECT_EQ(gif->block_count, 5);
    gif_free(gif);

    EXPECT_EQ(gifmaker_save((dir / "missing" / "x.gif").string().c_str()), 0) << "a save that cannot write fails";
}

TEST(GifMaker, AnIndependentDecoderPlaysTheAnimation)
{
    std::string python = python_with_pil();
    if (python.empty())
        GTEST_SKIP() << "no Python with PIL: the independent decoder check is skipped";
    log_capture cap;
    auto dir = scratch_folder();
    const int w = 40, h = 24;
    gifmaker_begin(w, h, 3);
    bytes pixels;
    for (int k = 0; k < 3; ++k) {
        pixels.clear();
        // Each of the 960 pixels in a frame has its own blue and green pair, more than 256 entries
        // can hold exactly, so a comparison of exact colours would fail here.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.insert(pixels.end(), {uint8_t(x * 6), uint8_t(y * 10), uint8_t(k * 80 + x), 0});
        gifmaker_add_frame(pixels.data(), 5 * (k + 1));
    }
    auto path = (dir / "anim.gif").string();
    ASSERT_EQ(gifmaker_save(path.c_str()), 1);
    auto out = (dir / "info.txt").string();
    std::string cmd = python + " -c \"from PIL import Image\n"
                               "im = Image.open('" + path + "')\n"
                               "d = []\n"
                               "for i in range(im.n_frames):\n"
                               "    im.seek(i); im.load(); d.append(im.info.get('duration'))\n"
                               "open('" + out + "', 'w').write('%d %d %s %d %dx%d' % (im.n_frames, im.info.get('loop'), "
                               "','.join(map(str, d)), len(im.convert('RGB').tobytes()), im.size[0], im.size[1]))\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The maker takes delays in hundredths of a second and PIL reports milliseconds, so 5, 10 and
    // 15 come back as 50, 100 and 150. 2880 is 40 * 24 pixels of three bytes.
    EXPECT_EQ(info, "3 3 50,100,150 2880 40x24");
}
