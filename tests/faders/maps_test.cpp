/*
 * The tests here write small grey maps and a list file into a temporary folder, run faders_init
 * and check the global state it leaves behind. A list line gives a key and a picture name; a
 * picture that loads becomes a row of fader_maps at the render size with a 32 x 24 thumbnail, and
 * a "missing-fader" row closes the table. The list and the configuration must be in place before
 * faders_init runs, because the checks read only what that call produced. The last test turns to
 * deck_picture_select, which hands out the deck buffers allocated by the same start.
 */
#include "tests/faders/fake_mixer.h"

#include "core/config.h"
#include "gfx/scale.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int maps_w = 16, maps_h = 12;

// A grey TGA file, rows stored top down, pixel (x, y) = value(x, y).
template <typename Value>
void write_map(const std::string &name, int w, int h, Value value)
{
    std::vector<uint8_t> body;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            body.push_back(static_cast<uint8_t>(value(x, y)));
    // Image type 3 is uncompressed grey with 8 bits a pixel. Bit 0x20 of the descriptor says that
    // the top row comes first, which matches the order in which the loops fill the body.
    temp_folder::write("dat/wendarolith/fadermaps/" + name,
                       tga_file(3, 8, static_cast<uint16_t>(w), static_cast<uint16_t>(h), body, 0, 0x20));
}

void write_list(const std::string &name, const std::string &text)
{
    temp_folder::write("dat/wendarolith/fadermaps/" + name, text);
}

// The configuration is a global, so SetUp puts an empty one in its place and TearDown restores the
// saved one. The three pictures are written before each test, but no list is: a test that writes
// none starts without it.
class fader_maps_start : public ::testing::Test {
protected:
    void SetUp() override
    {
        close_pack();
        gfxlib_bilinear_weights_fill(); // for resampling maps of another size
        saved_config = config_table;
        config_table = config_store{};
        // Column x holds x * 16, so the 16 columns run from 0 to 240 and still fit a byte.
        write_map("ramp.tga", maps_w, maps_h, [](int x, int) { return x * 16; });
        write_map("flat.tga", maps_w, maps_h, [](int, int) { return 77; });
        write_map("small.tga", 8, 6, [](int, int) { return 200; });
    }
    void TearDown() override { config_table = saved_config; }

    const fader_map_row &row(int i) { return fader_maps[i]; }
    std::vector<uint8_t> map_bytes(int i) { return {row(i).map.pixels, row(i).map.pixels + maps_w * maps_h}; }
    // A thumbnail has 32 * 24 = 768 bytes.
    std::vector<uint8_t> thumb_bytes(int i) { return {row(i).thumbnail.pixels, row(i).thumbnail.pixels + 768}; }

    temp_folder folder;
    fake_mixer mixer{maps_w, maps_h};
    config_store saved_config;
};

TEST_F(fader_maps_start, reads_the_list_and_appends_the_missing_fader_row)
{
    // Keys come out in upper case and names in lower case, and spaces around a line or a carriage
    // return are dropped. Lines starting with # or ; and the empty line give no row, nor does the
    // missing picture, so D follows B directly. The byte 0x0F ends a line just as a newline does.
    // The literal is split after \x0F because the f that follows would otherwise be read as
    // another hex digit of the escape.
    write_list("list.txt", "# comment line\n"
                           "; another\n"
                           "\n"
                           "a ramp.tga\r\n"
                           "B Flat.TGA\n"
                           "c missing.tga\n"
                           "   d flat.tga   \n"
                           "#e flat.tga\n"
                           "7 ramp.tga\x0F"
                           "f small.tga");
    log_capture log;
    faders_init();
    EXPECT_TRUE(log.has("> faders < init"));
    EXPECT_TRUE(log.has("FILEREAD ERROR: wendarolith\\fadermaps\\missing.tga"));
    ASSERT_EQ(fader_map_count, 6);
    const struct {
        char key;
        const char *name;
    } expected[6] = {{'A', "wendarolith\\fadermaps\\ramp.tga"}, {'B', "wendarolith\\fadermaps\\flat.tga"},
                     {'D', "wendarolith\\fadermaps\\flat.tga"}, {'7', "wendarolith\\fadermaps\\ramp.tga"},
                     {'F', "wendarolith\\fadermaps\\small.tga"}, {'q', "missing-fader"}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row(i).key, expected[i].key);
        EXPECT_STREQ(row(i).name, expected[i].name);
        EXPECT_EQ(row(i).map.type, 1);
        EXPECT_EQ(row(i).map.width, maps_w);
        EXPECT_EQ(row(i).map.height, maps_h);
        EXPECT_EQ(row(i).thumbnail.type, 1);
        EXPECT_EQ(row(i).thumbnail.width, 32);
        EXPECT_EQ(row(i).thumbnail.height, 24);
    }
    // Pixel (3, 5) of the ramp is 3 * 16 = 48, so the map was taken over without scaling.
    EXPECT_EQ(map_bytes(0)[5 * maps_w + 3], 48);
    EXPECT_EQ(map_bytes(1), std::vector<uint8_t>(maps_w * maps_h, 77));
    EXPECT_EQ(thumb_bytes(1), std::vector<uint8_t>(768, 77));
    // 8 x 6 resampled bilinearly to the render size (the weights lose a little).
    for (uint8_t v : map_bytes(4))
        EXPECT_TRUE(v >= 190 && v <= 200) << int(v);
    EXPECT_EQ(map_bytes(5), std::vector<uint8_t>(maps_w * maps_h, 0));
    EXPECT_EQ(thumb_bytes(5), std::vector<uint8_t>(768, 0));
}

TEST_F(fader_maps_start, loads_at_most_64_maps_and_still_appends_the_missing_fader_row)
{
    std::string list;
    for (int i = 0; i < 70; ++i)
        list += "m flat.tga\n";
    write_list("list.txt", list);
    faders_init();
    ASSERT_EQ(fader_map_count, 65);
    EXPECT_EQ(row(63).key, 'M');
    EXPECT_EQ(row(64).key, 'q');
    EXPECT_STREQ(row(64).name, "missing-fader");
}

TEST_F(fader_maps_start, a_missing_list_leaves_the_missing_fader_row_alone)
{
    log_capture log;
    faders_init();
    EXPECT_TRUE(log.has("faders: load error"));
    ASSERT_EQ(fader_map_count, 1);
    EXPECT_EQ(row(0).key, 'q');
    EXPECT_STREQ(row(0).name, "missing-fader");
    EXPECT_EQ(map_bytes(0), std::vector<uint8_t>(maps_w * maps_h, 0));
}

TEST_F(fader_maps_start, a_list_whose_pictures_all_fail_leaves_the_missing_fader_row_alone)
{
    // Two pictures do not exist and the line "b" names none, so no line yields a row.
    write_list("list.txt", "a gone.tga\nb\nc gone2.tga\n");
    faders_init();
    ASSERT_EQ(fader_map_count, 1);
    EXPECT_STREQ(row(0).name, "missing-fader");
}

TEST_F(fader_maps_start, the_configuration_names_another_list)
{
    write_list("list.txt", "a ramp.tga\n");
    write_list("other.txt", "x flat.tga\ny flat.tga\n");
    config_add_line("fader_list=other.txt");
    faders_init();
    // X, Y and the closing row make three. Reading list.txt instead would give two rows, the first
    // with the key A.
    ASSERT_EQ(fader_map_count, 3);
    EXPECT_EQ(row(0).key, 'X');
    EXPECT_EQ(row(1).key, 'Y');
}

TEST_F(fader_maps_start, a_line_longer_than_127_characters_goes_on_as_the_next_line)
{
    // "x " and 125 times y are exactly 127 characters. That first piece names a picture that does
    // not exist and gives no row, while the rest, "b flat.tga", is read as a line of its own.
    write_list("list.txt", "x " + std::string(125, 'y') + "b flat.tga\n");
    faders_init();
    ASSERT_EQ(fader_map_count, 2);
    EXPECT_EQ(row(0).key, 'B');
}

TEST_F(fader_maps_start, allocates_the_deck_buffers_the_key_set_and_builds_luma_key_sets_0_to_3)
{
    write_list("list.txt", "a ramp.tga\n");
    // All seven sets start at level 127, so a set that faders_init builds again at level 0 can be
    // told from one it leaves alone: 0 to 3 change to 0x3F00, 4 to 6 keep 0x7F00.
    for (int s = 0; s < 7; ++s)
        luma_key_tables_build(s, 127);
    // Cleared first, so that the checks at the end see the functions that faders_init puts in.
    fader_inputs = {nullptr, nullptr};
    faders_init();
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(deck_image_buffers[k], nullptr);
        EXPECT_EQ(deck_image_buffers[k][maps_w * (maps_h + 1) - 1], 0u); // spare row included
        // No two of the nine buffers may share memory, or one deck's picture would overwrite
        // another's.
        for (int j = 0; j < k; ++j)
            EXPECT_NE(deck_image_buffers[k], deck_image_buffers[j]);
    }
    EXPECT_EQ(fader_tool_deck_frame, deck_image_buffers[8]);
    ASSERT_NE(colour_key_set, nullptr);
    EXPECT_EQ(colour_key_set[0], 0);
    EXPECT_EQ(colour_key_set[262143], 0);
    // Level 0 ramps group 385 (j = 129) to 0x3F00; level 127 has it full.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(luma_key_tables[s].offsets1[385], 0x3F00) << s;
    for (int s = 4; s < 7; ++s)
        EXPECT_EQ(luma_key_tables[s].offsets1[385], 0x7F00) << s;
    EXPECT_EQ(fader_inputs.a, noop_return_zero);
    EXPECT_EQ(fader_inputs.b, noop_return_zero);
    EXPECT_EQ(fader_inputs.a(), nullptr);
}

TEST_F(fader_maps_start, a_second_start_replaces_what_the_first_loaded)
{
    write_list("list.txt", "a ramp.tga\nb flat.tga\n");
    faders_init();
    write_list("list.txt", "c flat.tga\n");
    faders_init();
    ASSERT_EQ(fader_map_count, 2);
    EXPECT_EQ(row(0).key, 'C');
    EXPECT_EQ(row(1).key, 'q');
    // The first start filled rows 0 to 2. The second needs only two, and the row left over must
    // not keep a pointer to the old map.
    EXPECT_EQ(row(2).map.pixels, nullptr);
}

// A colour-mapped map keeps the pixel values the reader gives it (255 - index) and comes
// without palettes (LeakSanitizer reports any left behind), twice over a second start.
TEST_F(fader_maps_start, a_colour_mapped_map_is_read_as_its_pixels_and_keeps_no_palette)
{
    // The 256 palette entries are all the same colour, so a reader that looked colours up would
    // give a flat picture. The indices x * 3 follow them; column 15 has 45 and must read as 255 -
    // 45 = 210.
    std::vector<uint8_t> body(3 * 256, 9);
    for (int y = 0; y < maps_h; ++y)
        for (int x = 0; x < maps_w; ++x)
            body.push_back(static_cast<uint8_t>(x * 3));
    temp_folder::write("dat/wendarolith/fadermaps/mapped.tga", tga_file(1, 8, maps_w, maps_h, body, 0, 0x20));
    write_list("list.txt", "m mapped.tga\n");
    faders_init();
    faders_init();
    ASSERT_EQ(fader_map_count, 2);
    EXPECT_EQ(row(0).map.palette_planes, nullptr);
    EXPECT_EQ(row(0).map.palette_rgb, nullptr);
    const std::vector<uint8_t> bytes = map_bytes(0);
    for (int y = 0; y < maps_h; ++y)
        for (int x = 0; x < maps_w; ++x)
            ASSERT_EQ(bytes[y * maps_w + x], 255 - x * 3) << x << ", " << y;
}

TEST_F(fader_maps_start, deck_picture_select_gives_previous_deck_frames_and_given_pictures)
{
    write_list("list.txt", "a ramp.tga\n");
    faders_init();
    picture out = {};
    // Deck 2 asking for its own previous frame: nothing.
    EXPECT_EQ(deck_picture_select(2, -3, &out, nullptr, 0), 0);
    EXPECT_EQ(mixer.deck_uses[2][2], 0);
    EXPECT_EQ(out.pixels, nullptr);
    // Deck 2 asking for deck 0's.
    EXPECT_EQ(deck_picture_select(2, -1, &out, nullptr, 0), 1);
    EXPECT_EQ(mixer.deck_uses[2][0], 1);
    EXPECT_EQ(out.type, 2);
    EXPECT_EQ(out.width, maps_w);
    EXPECT_EQ(out.height, maps_h);
    EXPECT_EQ(out.pixels, reinterpret_cast<uint8_t *>(deck_image_buffers[4]));
    EXPECT_EQ(deck_picture_select(0, -4, &out, nullptr, 0), 1);
    EXPECT_EQ(out.pixels, reinterpret_cast<uint8_t *>(deck_image_buffers[7]));
    EXPECT_EQ(mixer.deck_uses[0][3], 1);
    // A given picture for choices of 0 and more.
    uint8_t pixels[4] = {};
    const picture given = {1, 2, 2, pixels, nullptr, nullptr, 0};
    picture copied = {};
    EXPECT_EQ(deck_picture_select(1, 5, &copied, &given, 1), 1);
    EXPECT_EQ(copied.pixels, pixels);
    EXPECT_EQ(copied.width, 2);
    picture untouched = {};
    // With 0 as the last argument the given picture is not handed out, and -5 lies past the four
    // decks. Both return 0 and leave the output as it was.
    EXPECT_EQ(deck_picture_select(1, 0, &untouched, &given, 0), 0);
    EXPECT_EQ(untouched.pixels, nullptr);
    EXPECT_EQ(deck_picture_select(1, -5, &untouched, &given, 1), 0);
    EXPECT_EQ(untouched.pixels, nullptr);
    // A tool deck asking marks nothing (the matrix holds decks 0..3).
    EXPECT_EQ(deck_picture_select(5, -2, &out, nullptr, 0), 1);
    EXPECT_EQ(out.pixels, reinterpret_cast<uint8_t *>(deck_image_buffers[5]));
    // Counting the whole matrix shows that only the marks [2][0] and [0][3] were set, none by the
    // tool deck or by the choices of given pictures.
    int marks = 0;
    for (auto &r : mixer.deck_uses)
        for (uint8_t m : r)
            marks += m;
    EXPECT_EQ(marks, 2);
}

} // namespace
