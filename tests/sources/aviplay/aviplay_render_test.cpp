// aviplay's render: the placement rules and the zoom map, deinterlacing, the position rules,
// a failed decode, the switch fade, the preview and the stroke painting, and two decks
// rendering at once.
#include "tests/sources/aviplay/aviplay_support.h"

#include "core/decks.h"
#include "core/engine_settings.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t untouched = 0xFF123456u;

class AviplayRender : public AviplayTest {
protected:
    AviplayRender() : saved_gui_(engine_settings.gui_shown)
    {
        saved_rows_[0] = gui_source_panel_rows[0];
        saved_rows_[1] = gui_source_panel_rows[1];
    }
    ~AviplayRender() override
    {
        release(a);
        release(b);
        engine_settings.gui_shown = saved_gui_;
        gui_source_panel_rows[0] = saved_rows_[0];
        gui_source_panel_rows[1] = saved_rows_[1];
    }
    // Loads a list of "1 <key> <file> [options]" lines and resets both decks; without fade
    // a clip shows at once.
    void start(const std::string &list, bool fade = false)
    {
        tree.put("aviplay\\list.txt", list);
        ASSERT_TRUE(a.load("aviplay"));
        a.reset();
        b.reset();
        sa().fade_on_switch = sb().fade_on_switch = fade ? 1 : 0;
    }
    void open(source_deck &deck, const std::string &name) { deck.read_line("file," + name); }
    aviplay_state &sa() { return a.instance_as<aviplay_state>(); }
    aviplay_state &sb() { return b.instance_as<aviplay_state>(); }
    // The top-left coordinates of the picture pixel a deck pixel shows.
    static std::pair<int, int> source_of(uint32_t pixel) { return {int((pixel >> 8) & 0xFF), int((pixel >> 16) & 0xFF)}; }

    uint8_t saved_gui_;
    int32_t saved_rows_[2];
    source_deck a{env, aviplay_proc, 0};
    source_deck b{env, aviplay_proc, 1};
};

using xy = std::pair<int, int>;

// At 64 x 48, each picture size goes by its rule; the expected picture pixels were worked out
// by hand from the rules (the zoom map's 16.16 steps included).
TEST_F(AviplayRender, EachSizeIsPlacedByItsRule)
{
    struct sample {
        int x, y;
        bool picture; // a pixel of the picture, else black
        xy at;        // the picture pixel shown
    };
    struct placement {
        const char *file;
        int w, h;
        const char *options;
        std::vector<sample> samples;
        std::vector<int> kept_rows; // rows that keep what the frame held
    };
    const std::vector<placement> cases = {
        // The frame's width, lower: centred between black bands.
        {"band", 64, 24, "", {{0, 11, false, {}}, {0, 12, true, {0, 0}}, {63, 35, true, {63, 23}}, {5, 36, false, {}}}, {}},
        // An odd difference leaves the row between picture and lower band as it was.
        {"odd", 64, 23, "", {{0, 11, false, {}}, {7, 12, true, {7, 0}}, {7, 34, true, {7, 22}}, {0, 36, false, {}}}, {35}},
        // Half the frame's width: 2 x 2 blocks, upright.
        {"half", 32, 24, "", {{0, 0, true, {0, 0}}, {1, 1, true, {0, 0}}, {2, 0, true, {1, 0}}, {63, 47, true, {31, 23}}}, {}},
        {"halflow", 32, 12, "", {{0, 11, false, {}}, {0, 12, true, {0, 0}}, {5, 35, true, {2, 11}}, {0, 36, false, {}}}, {}},
        {"halftall", 32, 30, "", {{0, 0, true, {0, 3}}, {0, 47, true, {0, 26}}}, {}},
        // A small picture that must not stretch: centred on black.
        {"small", 20, 10, "nostretch", {{21, 19, false, {}}, {22, 19, true, {0, 0}}, {41, 28, true, {19, 9}}, {42, 28, false, {}}}, {}},
        // Wider than the frame: the whole picture over the whole frame.
        {"wide", 80, 20, "", {{0, 0, true, {0, 0}}, {1, 0, true, {1, 0}}, {63, 47, true, {78, 19}}}, {}},
        // Taller: its top 16 rows cut, the rest over the frame.
        {"tall", 48, 60, "", {{0, 0, true, {0, 16}}, {63, 47, true, {47, 59}}}, {}},
        // The frame's width with zoom_all: a map of the whole picture.
        {"zoom", 64, 24, "zoom_all", {{0, 0, true, {0, 0}}, {63, 47, true, {63, 23}}}, {}},
    };
    std::string list;
    const char keys[] = "QWERTYUIOP";
    for (size_t i = 0; i < cases.size(); ++i) {
        const placement &c = cases[i];
        tree.put(std::string("aviplay\\") + c.file + ".avi", coded_clip(2, c.w, c.h, [](int32_t x, int32_t y, int) { return xy_colour(x, y); }));
        list += std::string("1 ") + keys[i] + " " + c.file + ".avi " + c.options + "\n";
    }
    start(list);
    for (const placement &c : cases) {
        SCOPED_TRACE(c.file);
        open(a, c.file);
        ASSERT_GE(sa().clip, 0);
        a.fill(untouched);
        a.render();
        for (const sample &s : c.samples) {
            SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
            const uint32_t p = a.pixel(s.x, s.y);
            if (s.picture)
                EXPECT_EQ(source_of(p), s.at);
            else
                EXPECT_EQ(p, 0u);
        }
        for (int row : c.kept_rows)
            EXPECT_EQ(a.pixel(20, row), untouched);
    }
}

// Every map entry lies inside the picture, for sizes down to one pixel and very narrow or
// very low clips, and a clip of width or height 0 gets no buffers at all.
TEST_F(AviplayRender, TheZoomMapStaysInsideEveryPicture)
{
    start("");
    aviplay_clip_count = 1;
    aviplay_clip &clip = aviplay_clips[0];
    clip = {};
    const int sizes[][2] = {{1, 1}, {1, 48}, {64, 1}, {2, 2}, {4, 40}, {3, 1000}, {1000, 3}, {100, 100}, {640, 10}, {33, 47}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
        clip.width = size[0];
        clip.height = size[1];
        clip.deinterlace = 1;
        clip.zoom_all = 1;
        aviplay_clip_buffers_build(0);
        ASSERT_NE(clip.zoom_map, nullptr);
        ASSERT_NE(clip.field_buffer, nullptr);
        const int64_t limit = int64_t(size[0]) * size[1] * 4;
        for (int k = 0; k < 64 * 48; ++k) {
            ASSERT_GE(clip.zoom_map[k], 0);
            ASSERT_LT(clip.zoom_map[k], limit);
            ASSERT_EQ(clip.zoom_map[k] % 4, 0);
        }
    }
    for (const auto &size : {std::pair{0, 10}, std::pair{10, 0}, std::pair{0, 0}}) {
        clip.width = size.first;
        clip.height = size.second;
        aviplay_clip_buffers_build(0);
        EXPECT_EQ(clip.zoom_map, nullptr);
        EXPECT_EQ(clip.field_buffer, nullptr);
    }
    aviplay_clip_buffers_free(clip);
}

// Rows alternate two colours; the kept field decides which fills the picture. Even fields
// (positions) keep the odd stored rows unless the clip selects the even field.
TEST_F(AviplayRender, DeinterlacingKeepsTheFieldOfThePositionsParity)
{
    constexpr uint32_t even_rows = 0x00C02010, odd_rows = 0x001030A0; // by picture row, top first
    const auto rows = [](int32_t, int32_t y, int) { return y % 2 == 0 ? even_rows : odd_rows; };
    tree.put("aviplay\\odd.avi", coded_clip(4, 64, 48, rows));
    tree.put("aviplay\\even.avi", coded_clip(4, 64, 48, rows));
    start("1 q odd.avi deinterlace\n1 w even.avi deinterlace even_field\n");
    struct field_case {
        const char *clip;
        int position;
        uint32_t shown;
    } cases[] = {
        // 48 stored rows bottom-up: stored row r is picture row 47 - r, so the odd stored
        // rows are the even picture rows.
        {"odd", 0, even_rows}, {"odd", 1, odd_rows}, {"odd", 6, even_rows},
        {"even", 0, odd_rows}, {"even", 1, even_rows},
    };
    for (const field_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip << " " << c.position);
        open(a, c.clip);
        ASSERT_NE(aviplay_clips[sa().clip].field_buffer, nullptr);
        sa().frame = c.position;
        a.render();
        EXPECT_EQ(aviplay_clips[sa().clip].position, c.position);
        for (int y = 10; y < 14; ++y)
            EXPECT_TRUE(near_colour(a.pixel(9, y), c.shown)) << y;
    }
}

// The mouse's position across the frame's real width picks the frame between the loop's
// ends; the random jitter only goes back and never leaves the range.
TEST_F(AviplayRender, MouseAndRandomPositionsStayInTheLoopRange)
{
    tree.put("aviplay\\fifty.avi", plain_clip(50));
    start("1 q fifty.avi\n");
    open(a, "fifty");
    a.read_lines({"mouse_pos", "frame_start,10", "frame_end,17"});
    const aviplay_clip &clip = aviplay_clips[0];
    struct mouse_case {
        int x;
        int position;
    } cases[] = {{0, 10}, {63, 17}, {31, 13}, {-20, 10}, {500, 17}};
    for (const mouse_case &c : cases) {
        a.mouse(c.x, 5);
        a.render();
        EXPECT_EQ(clip.position, c.position) << c.x;
        EXPECT_TRUE(near_colour(a.pixel(40, 30), frame_colour(c.position))) << c.x;
    }

    sa().mouse_pos = 0;
    a.read_lines({"frame_start,0", "frame_end,49", "rand_frame"});
    sa().frame = 0;
    for (int k = 0; k < 20; ++k) {
        a.render();
        EXPECT_EQ(clip.position, 0);
    }
    sa().frame = 40;
    for (int k = 0; k < 40; ++k) {
        a.render();
        EXPECT_GE(clip.position, 0);
        EXPECT_LE(clip.position, 24);
    }
}

// Without a decoded frame the deck keeps its picture, and nothing after the fetch runs.
TEST_F(AviplayRender, AFailedDecodeLeavesTheFrameAlone)
{
    engine_settings.gui_shown = 1;
    gui_source_panel_rows[0] = 0;
    tree.put("aviplay\\clip.avi", plain_clip(6));
    start("1 q clip.avi\n", true);
    ASSERT_NE(aviplay_previews[0].pixels, nullptr);
    open(a, "clip");
    env.set_clock(5000);
    avi_reader_close(&sa().reader);
    aviplay_preview_updated[0] = 0;
    a.fill(untouched);
    a.render();
    EXPECT_EQ(a.pixel(0, 0), untouched);
    EXPECT_EQ(a.pixel(63, 47), untouched);
    EXPECT_EQ(sa().frame_bits, nullptr);
    EXPECT_EQ(aviplay_preview_updated[0], 0);
    EXPECT_EQ(sa().fade_start, 0); // the fade has not run
}

// A switch fades from the deck's previous output to the new clip over fade_ms.
TEST_F(AviplayRender, TheSwitchFadeStartsFromThePreviousOutput)
{
    const uint32_t first = 0x00F01008, second = 0x00103070;
    tree.put("aviplay\\one.avi", coded_clip(3, 8, 6, [&](int32_t, int32_t, int) { return first; }));
    tree.put("aviplay\\two.avi", coded_clip(3, 8, 6, [&](int32_t, int32_t, int) { return second; }));
    start("1 q one.avi\n1 w two.avi\n", true);
    open(a, "one");
    env.set_clock(5000); // long after the switch: the fade is over
    a.render();
    EXPECT_EQ(sa().fade_start, -1);
    EXPECT_TRUE(near_colour(a.pixel(30, 20), first));

    env.set_clock(10000);
    open(a, "two");
    EXPECT_EQ(sa().fade_start, 10000);
    a.render();
    EXPECT_TRUE(near_colour(a.pixel(30, 20), first, 1));
    env.set_clock(10500); // level 255 - 127: halfway back from the previous output
    a.render();
    for (int shift = 0; shift < 24; shift += 8) {
        const int old = int((first >> shift) & 0xFF), now = int((second >> shift) & 0xFF);
        const int expected = now + (old - now) * 128 / 256;
        EXPECT_NEAR(int((a.pixel(30, 20) >> shift) & 0xFF), expected, 1) << shift;
    }
    env.set_clock(11000);
    a.render();
    EXPECT_EQ(sa().fade_start, -1);
    EXPECT_TRUE(near_colour(a.pixel(30, 20), second));
}

// The preview of a row that a GUI panel shows; not for other rows or without the GUI.
TEST_F(AviplayRender, ThePreviewOfARowOnAPanel)
{
    engine_settings.gui_shown = 1;
    gui_source_panel_rows[0] = 2;
    gui_source_panel_rows[1] = 1;
    env.resize(160, 120); // the preview samples every second pixel and row
    tree.put("aviplay\\clip.avi", plain_clip(6));
    start("1 q clip.avi\n");
    open(a, "clip");
    open(b, "clip");
    aviplay_preview_updated[0] = aviplay_preview_updated[1] = 0;
    a.render();
    b.render();
    EXPECT_EQ(aviplay_preview_updated[0], 0);
    EXPECT_EQ(aviplay_preview_updated[1], 1);
    const auto *preview = reinterpret_cast<const uint32_t *>(aviplay_previews[1].pixels);
    EXPECT_EQ(preview[0], b.pixel(0, 0));
    EXPECT_EQ(preview[80 * 30 + 40], b.pixel(80, 60));
    EXPECT_TRUE(near_colour(preview[80 * 30 + 40], frame_colour(0)));
}

// Vector painting shows strokes in the picture's colour on black.
TEST_F(AviplayRender, VectorPaintingShowsStrokesOnBlack)
{
    const uint32_t colour = 0x0060C0F0;
    tree.put("aviplay\\flat.avi", coded_clip(3, 64, 48, [&](int32_t, int32_t, int) { return colour; }));
    start("1 q flat.avi\n");
    open(a, "flat");
    env.set_clock(5000);
    a.key_down('G', source_deck::lalt);
    ASSERT_EQ(sa().vector_paint, 1);
    sys_srand(5);
    a.render();
    int black = 0, stroke = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t p = a.pixel(x, y);
            if ((p & 0xFFFFFF) == 0)
                ++black;
            else
                ++stroke;
            for (int shift = 0; shift < 24; shift += 8) // strokes blend towards black only
                EXPECT_LE((p >> shift) & 0xFF, (colour >> shift) & 0xFF);
        }
    EXPECT_GT(black, 0);
    EXPECT_GT(stroke, 0);
    a.key_down('G', source_deck::lalt);
    a.render();
    EXPECT_TRUE(near_colour(a.pixel(0, 0), colour));
}

// Painted as strokes, the picture is placed in the row's hold frame, which a switch fade at
// its start shows (level 255): there the pixels the placement leaves keep what the deck frame
// held, as without painting, and those it covers show the picture.
TEST_F(AviplayRender, PaintingPlacesThePictureWithThePixelsItLeaves)
{
    const struct {
        const char *file;
        int h;
        std::vector<int> kept_rows;
    } cases[] = {{"odd", 23, {35}}, {"band", 24, {}}};
    std::string list;
    const char keys[] = "QW";
    for (size_t i = 0; i < 2; ++i) {
        tree.put(std::string("aviplay\\") + cases[i].file + ".avi",
                 coded_clip(2, 64, cases[i].h, [](int32_t x, int32_t y, int) { return xy_colour(x, y); }));
        list += std::string("1 ") + keys[i] + " " + cases[i].file + ".avi\n";
    }
    start(list, true);
    a.key_down('G', source_deck::lalt);
    ASSERT_EQ(sa().vector_paint, 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        env.set_clock(env.clock() + 5000);
        open(a, c.file);
        ASSERT_EQ(sa().fade_start, env.clock());
        a.fill(untouched);
        a.render();
        EXPECT_TRUE(near_colour(a.pixel(7, 12), xy_colour(7, 0), 1));
        EXPECT_TRUE(near_colour(a.pixel(20, 34), xy_colour(20, 22), 1));
        EXPECT_TRUE(near_colour(a.pixel(20, 5), 0, 1));
        for (int row = 36; row < 48; ++row)
            EXPECT_TRUE(near_colour(a.pixel(20, row), 0, 1)) << row;
        for (int row : c.kept_rows)
            EXPECT_TRUE(near_colour(a.pixel(20, row), untouched, 1));
    }
}

using AviplayThreads = AviplayRender;

// Two decks render the same deinterlaced clip, and each another clip, on two threads; each
// render shows its own deck's frame. The blue byte tells the frame k: 0x40 ^ k << 4.
TEST_F(AviplayThreads, TwoDecksRenderAtOnce)
{
    const auto rows = [](int32_t x, int32_t y, int k) { return xy_colour(x, y) ^ uint32_t(k) << 4; };
    const auto blue = [](int k) { return uint32_t(0x40 ^ k << 4); };
    tree.put("aviplay\\shared.avi", coded_clip(8, 32, 24, rows));
    tree.put("aviplay\\wide.avi", coded_clip(8, 80, 20, rows));
    start("1 q shared.avi deinterlace\n1 w wide.avi\n");
    for (int round = 0; round < 2; ++round) {
        open(a, "shared");
        open(b, round == 0 ? "shared" : "wide");
        // Both clips fill the 64 x 48 frame (doubled; stretched), so its middle shows the frame.
        std::vector<uint32_t> shown_a, expected_a, shown_b, expected_b;
        std::thread other([&] {
            for (int k = 0; k < 30; ++k) {
                sb().frame = k % 12;
                b.render();
                shown_b.push_back(b.pixel(32, 24) & 0xFF);
                // The shared clip's positions are fields (two a frame); the wide clip's loop
                // range ends at frame 7, which holds later positions.
                expected_b.push_back(blue(round == 0 ? (k % 12) / 2 : std::min(k % 12, 7)));
            }
        });
        for (int k = 0; k < 30; ++k) {
            sa().frame = (k * 5) % 16;
            a.render();
            shown_a.push_back(a.pixel(32, 24) & 0xFF);
            expected_a.push_back(blue(std::min((k * 5) % 16, 14) / 2)); // fields 0..14
        }
        other.join();
        EXPECT_EQ(shown_a, expected_a) << "round " << round;
        EXPECT_EQ(shown_b, expected_b) << "round " << round;
        EXPECT_NE(sa().frame_bits, nullptr);
        EXPECT_NE(sb().frame_bits, nullptr);
    }
}

} // namespace
