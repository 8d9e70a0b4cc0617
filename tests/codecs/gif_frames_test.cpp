/*
 * Builds GIF trees by hand, or reads them from bytes or a file, turns them into frames with
 * gif_to_frames and checks the pixels. A test starts from gif_new or base_tree, appends extensions
 * and pictures in the order they should take effect, converts, and compares words read through
 * frames_result::at with words from colour. The tree and the frames have separate owners: gif_free
 * releases the tree at the end of the test, and frames_result releases the frames after that, so
 * frames have to stay valid once their tree is gone.
 */
#include "codecs/gif.h"
#include "tests/codecs/gif_fixture.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

using namespace gif_fixture;

namespace {

// Holds the array and count that gif_to_frames hands back, and releases both when the test's scope
// ends, including when an ASSERT returns early. Starting from null and 0 keeps the destructor's
// arguments defined if no conversion has run.
struct frames_result {
    picture **frames = nullptr;
    int32_t count = 0;
    ~frames_result() { free_frames(frames, count); }
    // The B, G, R, A bytes of one pixel as a word 0xAARRGGBB.
    uint32_t at(int frame, int x, int y) const
    {
        // Rows are packed without padding, so in a frame 4 wide the pixel (1, 2) starts at byte (2
        // * 4 + 1) * 4 = 36. Nothing is range-checked: frame must be below count, and x and y
        // inside the frame.
        const uint8_t *p = frames[frame]->pixels + (size_t(y) * size_t(frames[frame]->width) + size_t(x)) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
};

// Global table entry i is (red i, green 255 - i, blue 7): as a B, G, R, A word.
uint32_t colour(int i)
{
    // i has to lie in 0..255, or the channels spill into each other. Index 5 gives green 250 and
    // so the word 0xFF05FA07. Since red and green both change with i, a wrong index shows up in
    // the comparison.
    return 7u | uint32_t(255 - i) << 8 | uint32_t(i) << 16 | 0xFF000000u;
}

// A 4 x 3 screen with a 256-entry global table and a first picture covering it with
// indices 10 + x + 4y.
gif_file *base_tree()
{
    // The caller owns the tree and releases it with gif_free. The indices run from 10 at the top
    // left to 21 at the bottom right, all different, so a shifted pixel is noticed. Tests that
    // paint over it use indices below 10, which cannot be confused with the background.
    gif_file *gif = gif_new();
    gif->screen->width = 4;
    gif->screen->height = 3;
    set_global_table(gif, 8);
    std::vector<bytes> rows(3, bytes(4));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            rows[size_t(y)][size_t(x)] = uint8_t(10 + x + 4 * y);
    add_picture(gif, make_picture(rows, 0));
    return gif;
}

// Appends a graphic control extension: bit 0 of flags turns transparency on and the fourth byte
// names the transparent index. A length of 5 pads the sub-block with a zero byte, which leaves the
// first four bytes valid and makes the size the only thing wrong.
void graphic_control(gif_file *gif, int flags, int index, int length = 4)
{
    bytes sub = {uint8_t(flags), 10, 0, uint8_t(index)};
    sub.resize(size_t(length));
    add_extension(gif, 0xF9, {sub});
}

} // namespace

TEST(GifFrames, LaterPicturesPaintOverThePreviousFrame)
{
    gif_file *gif = base_tree();
    // Column x of the screen receives index x here, because the picture starts at x = 1 and its
    // first index is 1. That is why colour(x) is the expected value inside it.
    add_picture(gif, make_picture({{1, 2}}, 0, 1, 2)); // 2 x 1 at (1, 2)
    frames_result r;
    r.frames = gif_to_frames(&r.count, gif);
    ASSERT_EQ(r.count, 2);
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(r.frames[f]->type, 2);
        EXPECT_EQ(r.frames[f]->width, 4);
        EXPECT_EQ(r.frames[f]->height, 3);
    }
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(r.at(0, x, y), colour(10 + x + 4 * y));
            bool inside = y == 2 && (x == 1 || x == 2);
            EXPECT_EQ(r.at(1, x, y), inside ? colour(x) : r.at(0, x, y)) << x << "," << y;
        }
    gif_free(gif);
}

// The extension nearest before a picture decides, whatever its label: a comment after a graphic
// control cancels the transparency. The control also counts only with bit 0 set and a sub-block of
// exactly 4 bytes; 0x1C sets bits 2 to 4 and leaves bit 0 clear.
TEST(GifFrames, TransparencyFollowsTheLastExtension)
{
    struct transparency_case {
        const char *what;
        void (*extensions)(gif_file *);
        bool transparent;
    } cases[] = {
        {"flag set", [](gif_file *g) { graphic_control(g, 1, 5); }, true},
        {"flag clear", [](gif_file *g) { graphic_control(g, 0, 5); }, false},
        {"other flag bits only", [](gif_file *g) { graphic_control(g, 0x1C, 5); }, false},
        {"sub-block of 5 bytes", [](gif_file *g) { graphic_control(g, 1, 5, 5); }, false},
        {"comment after it", [](gif_file *g) { graphic_control(g, 1, 5); add_extension(g, 0xFE, {{'x'}}); }, false},
        {"extension with no sub-block", [](gif_file *g) { add_extension(g, 0xF9, {}); }, false},
    };
    for (const auto &c : cases) {
        gif_file *gif = base_tree();
        c.extensions(gif);
        // With index 5 transparent, this picture leaves colour(10) at x = 0 and paints colour(6)
        // at x = 1. The next one swaps the indices, so it paints colour(6) at x = 0 and lets the 6
        // below show through at x = 1. Without transparency the two frames read 5, 6 and then 6,
        // 5.
        add_picture(gif, make_picture({{5, 6}}, 0));
        add_picture(gif, make_picture({{6, 5}}, 0)); // no extension since: the same rule holds
        frames_result r;
        r.frames = gif_to_frames(&r.count, gif);
        ASSERT_EQ(r.count, 3) << c.what;
        EXPECT_EQ(r.at(1, 0, 0), c.transparent ? colour(10) : colour(5)) << c.what;
        EXPECT_EQ(r.at(1, 1, 0), colour(6)) << c.what;
        EXPECT_EQ(r.at(2, 0, 0), colour(6)) << c.what;
        EXPECT_EQ(r.at(2, 1, 0), c.transparent ? r.at(1, 1, 0) : colour(5)) << c.what;
        gif_free(gif);
    }
}

TEST(GifFrames, PalettesAndTheirFallback)
{
    // A local table wins; a local record of count 0 falls back to the global table.
    gif_file *gif = base_tree();
    // Index 3 selects red 3, green 6, blue 9 from the local table. The global table would give
    // green 252 and blue 7, so the two sources cannot be mixed up.
    add_picture(gif, make_picture({{3}}, 2)); // local grey-ish: entry i is (i, 2i, 3i)
    frames_result r;
    r.frames = gif_to_frames(&r.count, gif);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.at(1, 0, 0), 0xFF000000u | 3u << 16 | 6u << 8 | 9u);
    gif_free(gif);

    // Without any usable table the conversion stops before that picture.
    log_capture cap;
    gif_file *bare = gif_new();
    bare->screen->width = 2;
    bare->screen->height = 2;
    add_picture(bare, make_picture({{1}}, 1));
    // Depth 0 gives this picture no table, and the screen has none either. The third picture does
    // have its own table, yet it yields no frame: the list ends at the first picture that cannot
    // be coloured instead of skipping it.
    add_picture(bare, make_picture({{1}}, 0));
    add_picture(bare, make_picture({{1}}, 1));
    frames_result s;
    s.frames = gif_to_frames(&s.count, bare);
    EXPECT_EQ(s.count, 1);
    ASSERT_NE(s.frames, nullptr);
    EXPECT_EQ(s.frames[1], nullptr) << "the slot after the last frame is null";
    EXPECT_TRUE(cap.lines().empty()) << "a missing table is not logged";
    gif_free(bare);
}

TEST(GifFrames, NothingToConvert)
{
    // A starting value other than 0 shows that the count is written even when there is no tree.
    int32_t count = 7;
    EXPECT_EQ(gif_to_frames(&count, nullptr), nullptr);
    EXPECT_EQ(count, 0);
    gif_file *gif = gif_new();
    add_extension(gif, 0xFE, {{'a'}});
    count = 7;
    // A tree without pictures may give null or an empty array. std::free takes both, so only the
    // count is checked.
    picture **frames = gif_to_frames(&count, gif);
    EXPECT_EQ(count, 0);
    std::free(frames);
    gif_free(gif);
}

TEST(GifFrames, PicturesPastTheScreenAndIndicesPastThePaletteStayInBounds)
{
    gif_file *gif = gif_new();
    gif->screen->width = 3;
    gif->screen->height = 2;
    set_global_table(gif, 2); // four entries
    // 5 x 4 at (1, 1): reaches past the right and bottom edges; index 200 has no entry.
    std::vector<bytes> rows(4, bytes{1, 200, 2, 3, 1});
    add_picture(gif, make_picture(rows, 0, 1, 1));
    // Lies wholly outside the 3 x 2 screen but still counts as a picture, so it adds a frame that
    // equals the one before.
    gif_picture *far = make_picture({{1}}, 0, 60000, 60000);
    add_picture(gif, far);
    frames_result r;
    r.frames = gif_to_frames(&r.count, gif);
    ASSERT_EQ(r.count, 2);
    // The picture's column 0 lands on x = 1 and its column 1, index 200, on x = 2. The other
    // columns and the rows from y = 2 on are clipped.
    EXPECT_EQ(r.at(0, 1, 1), colour(1));
    EXPECT_EQ(r.at(0, 2, 1), 0xFF000000u) << "an index without an entry paints opaque black";
    EXPECT_EQ(r.at(0, 0, 0), 0u) << "what no picture painted is zero";
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(r.at(1, x, y), r.at(0, x, y));
    gif_free(gif);
}

TEST(GifFrames, DecodedFileGivesFramesInByteOrderBGRA)
{
    // Through the reader: a file whose global entry 1 is (1, 2, 3).
    bytes b = header(2, 1, 0x80);
    image(b, 0, 0, 2, 1, 0);
    literal_data(b, 2, {1, 0});
    b.push_back(0x3B);
    gif_file *gif = gif_read_bytes(b.data(), b.size());
    ASSERT_NE(gif, nullptr);
    frames_result r;
    r.frames = gif_to_frames(&r.count, gif);
    ASSERT_EQ(r.count, 1);
    // Compares raw bytes rather than words, so the memory order itself is checked: entry 1 is
    // stored as 3, 2, 1, and entry 0 as black with alpha 255.
    const uint8_t *p = r.frames[0]->pixels;
    EXPECT_EQ(bytes(p, p + 8), (bytes{3, 2, 1, 255, 0, 0, 0, 255}));
    gif_free(gif);
}

TEST(GifFrames, ScreensBeyondTheLimitsEndTheList)
{
    struct limit_case {
        // At 4 bytes a pixel, 65535 x 65535 needs 17,179,344,900 bytes, more than 32 bits can
        // hold. 4097 x 4096 is 16,781,312 pixels, 4096 more than 2^24.
        int width, height, pictures, frames;
    } cases[] = {
        {65535, 65535, 1, 0}, // sixteen gigabytes a frame
        {4097, 4096, 2, 0},   // just past the largest frame
    };
    for (const auto &c : cases) {
        log_capture cap;
        gif_file *gif = gif_new();
        gif->screen->width = c.width;
        gif->screen->height = c.height;
        set_global_table(gif, 1);
        for (int i = 0; i < c.pictures; ++i)
            add_picture(gif, make_picture({{1}}, 0));
        frames_result r;
        r.frames = gif_to_frames(&r.count, gif);
        EXPECT_EQ(r.count, c.frames) << c.width;
        // The refusal is logged with the screen's width and height, unlike a missing table, which
        // ends the list silently.
        EXPECT_TRUE(cap.has("gif alloc error " + std::to_string(c.width) + " " + std::to_string(c.height)));
        gif_free(gif);
    }
}

TEST(GifFrames, AnimationFromAnIndependentEncoder)
{
    std::string python = python_with_pil();
    if (python.empty())
        GTEST_SKIP() << "no Python with PIL: files from another encoder are not checked";
    log_capture cap;
    auto dir = scratch_folder();
    auto path = (dir / "anim.gif").string();
    auto rgb = (dir / "anim.rgb").string();
    // Three 10 x 7 frames, each with its own palette, delays 40, 100, 70 ms, index 5 transparent;
    // PIL then writes the colours of every frame it decodes.
    std::string cmd = python + " -c \"from PIL import Image\n"
                               "frames = []\n"
                               "for k in range(3):\n"
                               "    f = Image.new('P', (10, 7))\n"
                               "    f.putpalette([(i * 37 + k * 11) % 256 for i in range(768)])\n"
                               "    f.putdata([(x + y * 3 + k * 7) % 40 for y in range(7) for x in range(10)])\n"
                               "    frames.append(f)\n"
                               "frames[0].save('" + path + "', save_all=True, append_images=frames[1:], loop=0, "
                               "duration=[40, 100, 70], transparency=5, disposal=2, optimize=False)\n"
                               "im = Image.open('" + path + "')\n"
                               "out = b''\n"
                               "for k in range(3):\n"
                               "    im.seek(k)\n"
                               "    out += im.convert('RGB').tobytes()\n"
                               "open('" + rgb + "', 'wb').write(out)\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    gif_file *gif = gif_read_file(path.c_str());
    ASSERT_NE(gif, nullptr);
    std::vector<const gif_picture *> pictures;
    std::vector<int> delays;
    for (int i = 0; i < gif->block_count; ++i) {
        const gif_block *b = gif->blocks[i];
        if (b->image)
            pictures.push_back(b->image);
        // Other extensions can sit among the blocks, such as the one that stores the loop count,
        // so the label is tested before the bytes are read as a graphic control.
        if (b->extension && b->extension->label == 0xF9) {
            ASSERT_EQ(b->extension->data_count, 1);
            const uint8_t *d = b->extension->data[0]->bytes;
            EXPECT_EQ(d[0] & 1, 1);
            EXPECT_EQ(d[3], 5);
            // The delay is a little-endian 16-bit number of hundredths of a second, so 40, 100 and
            // 70 ms come back as 4, 10 and 7.
            delays.push_back(d[1] | d[2] << 8);
        }
    }
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(delays, (std::vector<int>{4, 10, 7}));
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(pictures[size_t(k)]->rows[y][x], (x + y * 3 + k * 7) % 40) << k;

    frames_result r;
    r.frames = gif_to_frames(&r.count, gif);
    ASSERT_EQ(r.count, 3);
    std::FILE *f = std::fopen(rgb.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    bytes colours(3 * 70 * 3);
    ASSERT_EQ(std::fread(colours.data(), 1, colours.size(), f), colours.size());
    std::fclose(f);
    // Where a picture paints (every index but the transparent one) both decoders agree.
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 10; ++x) {
                // A transparent pixel shows what lies beneath the picture, and that depends on how
                // each decoder treats disposal=2, so it says nothing about the palette or the
                // indices.
                if (pictures[size_t(k)]->rows[y][x] == 5)
                    continue;
                // The file holds three frames of 70 pixels, 3 bytes each in R, G, B order. Pixel
                // (3, 2) of frame 1 is number 70 + 20 + 3 = 93 and starts at byte 279.
                const uint8_t *c = &colours[size_t(k * 70 + y * 10 + x) * 3];
                uint32_t expected = c[2] | uint32_t(c[1]) << 8 | uint32_t(c[0]) << 16 | 0xFF000000u;
                ASSERT_EQ(r.at(k, x, y), expected) << k << ": " << x << "," << y;
            }
    gif_free(gif);
}
