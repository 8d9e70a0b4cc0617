// The picblur render: the source chosen for each picture size, the window placement, the
// trail blends, fire, flash and the colour cut.
#include "tests/sources/picblur/picblur_support.h"

#include "platform/platform.h"

#include <string>
#include <vector>

namespace {

// A picture whose blue byte is its column and green byte its row.
uint32_t where(int x, int y) { return static_cast<uint32_t>(y & 255) << 8 | static_cast<uint32_t>(x & 255); }

class PicblurRender : public PicblurTest {
protected:
    PicblurRender() : PicblurTest(64, 48) {}

    // A top list of the given lines and pictures, loaded, and the deck reset.
    void load(const std::string &lines)
    {
        folder("t");
        tree.put("pictures\\t\\list.txt", lines);
        start();
    }
    // A fresh deck state with these lines read, then one render.
    void show(const std::vector<std::string> &lines)
    {
        deck.reset();
        deck.read_lines(lines);
        deck.render();
    }
    // The source size that message 5 reports.
    std::pair<int, int> source_size()
    {
        const auto lines = deck.write_state();
        int w = -1, h = -1;
        for (const std::string &l : lines) {
            if (l.rfind("scale_wid,", 0) == 0)
                w = std::stoi(l.substr(10));
            if (l.rfind("scale_hei,", 0) == 0)
                h = std::stoi(l.substr(10));
        }
        return {w, h};
    }
};

// "blur,0" through the blend table copies the source window into the trail, so the frame
// shows exactly the window that the placement chose.
TEST_F(PicblurRender, TheWindowFollowsPositionOrbitShiftAndJitter)
{
    tree.put("pictures\\t\\p.tga", picblur_tga(100, 60, where)); // rx = 36, ry = 12
    load("p p.tga\n");
    struct {
        std::vector<std::string> lines;
        int x, y;
    } const cases[] = {
        {{}, 18, 6},
        {{"pos_x,1", "pos_y,1"}, 36, 12},
        {{"pos_x,0", "pos_y,0"}, 0, 0},
        {{"shift_size,5"}, 13, 1},
        {{"shift_size,-100"}, 36, 12},            // held inside the picture
        {{"rot_size,10"}, 18, 12},                // cos 0: y 16, held to 12
        {{"rot_size,4", "rot_pos,0.5236"}, 20, 9},   // + 2.0000042, + 3.4641
        {{"rot_size,4", "rot_pos,3.1416"}, 17, 2},   // sin just below 0: 17.99997 truncated
        {{"rand_size,10"}, 14, 8},                // draws 41 and 18467: -4 and +2
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.empty() ? "defaults" : c.lines.back());
        sys_srand(1);
        show([&] {
            std::vector<std::string> l = c.lines;
            l.push_back("blur,0");
            return l;
        }());
        EXPECT_EQ(deck.pixel(0, 0), 0xFF000000u | where(c.x, c.y));
        EXPECT_EQ(deck.pixel(63, 47), 0xFF000000u | where(c.x + 63, c.y + 47));
        EXPECT_EQ(source_size(), std::make_pair(100, 60));
    }
}

class PicblurRender640 : public PicblurRender {
protected:
    PicblurRender640() { env.resize(640, 480); }
};

TEST_F(PicblurRender640, EachPictureSizeMakesItsSource)
{
    tree.put("pictures\\t\\same.tga", picblur_tga(640, 480, where));
    tree.put("pictures\\t\\big.tga", picblur_tga(1280, 960, [](int x, int) { return x < 640 ? 0xFF0000u : 0x0000FFu; }));
    tree.put("pictures\\t\\wide.tga", picblur_tga(1280, 480, where));
    tree.put("pictures\\t\\small.tga", picblur_flat_tga(320, 200, 0x808080));
    load("a same.tga\nb big.tga\nc wide.tga\nd small.tga\n");
    struct {
        const char *pic;
        std::vector<std::string> lines;
        int w, h;
    } const cases[] = {
        {"same.tga", {"scale,0", "rot_size,50", "shift_size,9", "pos_x,0.1"}, 640, 480},
        {"big.tga", {"scale,0"}, 640, 480},
        {"big.tga", {"scale,128"}, 960, 720},
        {"big.tga", {}, 1280, 960}, // 255: unscaled
        {"wide.tga", {"scale,0"}, 1280, 480},
        {"small.tga", {"scale,0"}, 640, 480}, // 640 x 400 between two bands
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pic) + (c.lines.empty() ? "" : " " + c.lines.front()));
        std::vector<std::string> lines = {std::string("pic,") + c.pic, "blur,0"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        show(lines);
        EXPECT_EQ(source_size(), std::make_pair(c.w, c.h));
    }

    // The same-size picture is shown as it is: orbit, shift and position have no room.
    show({"pic,same.tga", "blur,0", "rot_size,50", "shift_size,9", "pos_x,0.9"});
    EXPECT_EQ(deck.pixel(0, 0), 0xFF000000u | where(0, 0));
    EXPECT_EQ(deck.pixel(300, 200), 0xFF000000u | where(300, 200));

    // Zoomed to 960 x 720, the middle window starts at (160, 120): the picture's colour
    // boundary at its column 640 falls on zoomed column 480, frame column 320.
    show({"pic,big.tga", "blur,0", "scale,128"});
    EXPECT_EQ(deck.pixel(300, 240) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(deck.pixel(340, 240) & 0xFFFFFFu, 0x0000FFu);

    // The wide picture: its middle window, unscaled.
    show({"pic,wide.tga", "blur,0", "scale,0"});
    EXPECT_EQ(deck.pixel(0, 10), 0xFF000000u | where(320, 10));

    // The small picture: 40 black rows above and below 400 rows of the picture.
    show({"pic,small.tga", "blur,0"});
    for (int y : {0, 39, 440, 479})
        EXPECT_EQ(deck.pixel(320, y) & 0xFFFFFFu, 0u) << y;
    for (int y : {40, 240, 439})
        EXPECT_NEAR(deck.pixel(320, y) & 0xFF, 0x80, 2) << y;
}

// The blends into the trail: through the blend table (8-bit sources too) or by cross-fade
// when the engine's "mmx" key is set.
TEST_F(PicblurRender, TrailBlends)
{
    tree.put("pictures\\t\\white.tga", picblur_flat_tga(64, 48, 0xFFFFFF));
    tree.put("pictures\\t\\black.tga", picblur_flat_tga(64, 48, 0x000000));
    tree.put("pictures\\t\\grey.tga", picblur_grey_tga(64, 48, 100));
    load("w white.tga\nb black.tga\ng grey.tga\n");

    // Blend table, blur 64: 255 * 63 / 127 = 126 from 0; with blur_flash row 64: 128.
    show({});
    EXPECT_EQ(deck.pixel(3, 3), 0xFF7E7E7Eu);
    picblur_frames_free();
    show({"blur_flash"});
    EXPECT_EQ(deck.pixel(3, 3), 0xFF808080u);

    // An 8-bit source writes its grey into the alpha byte too.
    picblur_frames_free();
    show({"pic,grey.tga", "blur,0"});
    EXPECT_EQ(deck.pixel(3, 3), 0x64646464u);

    // Cross-fade: blur 0 moves 254/256 of the way (0 under 255 gives 253); blur 127 freezes.
    config_add_line("mmx");
    start();
    picblur_frames_free();
    show({"blur,0"});
    EXPECT_EQ(deck.pixel(3, 3) & 0xFFFFFFu, 0xFDFDFDu);
    show({"pic,black.tga", "blur,127", "blur_flash"});
    EXPECT_EQ(deck.pixel(3, 3) & 0xFFFFFFu, 0xFDFDFDu);
}

TEST_F(PicblurRender, ColourCutKinds)
{
    tree.put("pictures\\t\\p.tga", picblur_tga(64, 48, [](int x, int) {
                 return x == 0 ? 0x123456u : x == 1 ? 0x000001u : 0x000101u;
             }));
    load("p p.tga\n");
    struct {
        std::vector<std::string> lines;
        uint32_t p0, p1, p2; // pixels 0, 1, 2 of the first row
    } const cases[] = {
        {{}, 0xFF123456u, 0xFF000001u, 0xFF000101u},
        {{"color_cut,0"}, 0xFF7F7F7Fu, 0xFF7F7F7Fu, 0xFF7F7F7Fu},
        {{"color_cut,5"}, 0xFF133757u, 0xFF030303u, 0xFF030303u},
        {{"red_off", "blue_off"}, 0xFF003400u, 0xFF000000u, 0xFF000100u},
        {{"color_cut_type,1", "color_cut,5"}, 0x00103454u, 0u, 0u},
        {{"color_cut_type,1", "green_off"}, 0x00120056u, 0x00000001u, 0x00000001u},
        {{"color_cut_type,2", "color_cut,0"}, 0xFFFFFFFFu, 0u, 0xFFFFFFFFu},
        {{"color_cut_type,2", "color_cut,1"}, 0xFFFFFFFFu, 0u, 0u}, // above 97
        {{"color_cut_type,3", "color_cut,0"}, 0xFFFFFFFFu, 0u, 0xFFFFFFFFu}, // held to 2
        {{"color_cut,9"}, 0xFF123456u, 0xFF000001u, 0xFF000101u}, // refused: stays 7
        {{"color_cut,-1", "color_cut,0"}, 0xFF7F7F7Fu, 0xFF7F7F7Fu, 0xFF7F7F7Fu},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.empty() ? "defaults" : c.lines.front() + " " + c.lines.back());
        deck.fill(0xABCDEF01u);
        std::vector<std::string> lines = {"blur,0"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        show(lines);
        EXPECT_EQ(deck.pixel(0, 0), c.p0);
        EXPECT_EQ(deck.pixel(1, 0), c.p1);
        EXPECT_EQ(deck.pixel(2, 0), c.p2);
    }

    // color_cut_rand draws a level 0..3 each frame: 41 % 4 = 1 (0x3F), 18467 % 4 = 3 (0x0F).
    sys_srand(1);
    show({"blur,0", "color_cut_rand"});
    EXPECT_EQ(deck.pixel(1, 0), 0xFF3F3F3Fu);
    deck.render();
    EXPECT_EQ(deck.pixel(1, 0), 0xFF0F0F0Fu);
}

TEST_F(PicblurRender, FlashAlternatesAndFireFeedsRowsFromBelow)
{
    env.resize(8, 6);
    tree.put("pictures\\t\\rows.tga", picblur_tga(8, 6, [](int, int y) { return 0x010101u * (40 * y); }));
    load("r rows.tga\n");
    // A frozen trail (blur 127 keeps it, adds nothing) under flash: black, white, black.
    show({"blur,127", "flash"});
    EXPECT_EQ(deck.pixel(2, 2) & 0xFFFFFFu, 0xFFFFFFu);
    deck.render();
    EXPECT_EQ(deck.pixel(2, 2) & 0xFFFFFFu, 0u);
    deck.render();
    EXPECT_EQ(deck.pixel(2, 2) & 0xFFFFFFu, 0xFFFFFFu);

    // The picture copied into the trail (blur 0), then fire on the frozen trail.
    picblur_frames_free();
    show({"blur,0"});
    deck.read_lines({"blur,127", "fire"});
    deck.render();
    const uint32_t expected[6] = {80, 120, 160, 120, 160, 200}; // rows 0..2 from below, 3..5 kept
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(deck.pixel(3, y) & 0xFF, expected[y]) << y;
        EXPECT_EQ(deck.pixel(0, y) & 0xFF, 40u * y) << y; // the edge columns are kept
        EXPECT_EQ(deck.pixel(7, y) & 0xFF, 40u * y) << y;
    }
}

TEST_F(PicblurRender, AnimationsArePlacedInTheWorkFrameAndStepWithTime)
{
    env.resize(16, 12);
    tree.put("pictures\\t\\list.txt", "a a.gif\n");
    ASSERT_TRUE(picblur_write_gif("dat/pictures/t/a.gif", 4, 4,
                                  {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080, 0x404040,
                                   0xC0C0C0, 0x202020}));
    load("a a.gif\n");
    show({"blur,0", "shift_size,2"});
    const picblur_entry &e = entry(0);
    ASSERT_EQ(e.frame_count, 10);
    const uint32_t first = reinterpret_cast<const uint32_t *>(e.frames[0]->pixels)[0];
    // trunc(16 * 0.5 - 2) - 2 = 4, trunc(12 * 0.5 - 2) - 2 = 2.
    EXPECT_EQ(deck.pixel(4, 2), first);
    EXPECT_EQ(deck.pixel(7, 5), first);
    EXPECT_EQ(deck.pixel(3, 2), 0u);
    EXPECT_EQ(deck.pixel(8, 5), 0u);
    EXPECT_EQ(source_size(), std::make_pair(16, 12));

    // 128 / 8192 frames a ms: one frame every 64 ms, round the ten and again.
    const int32_t steps[] = {63, 1, 64 * 8, 64};
    const int32_t frames[] = {0, 1, 9, 0};
    for (int i = 0; i < 4; ++i) {
        for (int32_t left = steps[i]; left > 0; left -= 255)
            deck.time_step(static_cast<uint8_t>(std::min(left, 255)));
        EXPECT_EQ(inst().frame, frames[i]) << i;
    }
    deck.render();
    EXPECT_EQ(deck.pixel(4, 2), reinterpret_cast<const uint32_t *>(e.frames[0]->pixels)[0]);
}

// Any frame size, pictures larger or smaller, extreme placements: the render stays inside
// the frame and its buffers (the address sanitizer watches) and shows the picture.
TEST_F(PicblurRender, TinyFramesAndExtremePlacements)
{
    tree.put("pictures\\t\\big.tga", picblur_flat_tga(90, 70, 0x2040FF));
    tree.put("pictures\\t\\small.tga", picblur_flat_tga(3, 2, 0x2040FF));
    load("b big.tga\ns small.tga\n");
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{7, 1}}) {
        env.resize(w, h);
        start();
        for (const char *pic : {"big.tga", "small.tga"})
            for (const char *extreme : {"shift_size,-2147483647", "rot_size,2147483647", "pos_x,1e30", "pos_y,nan",
                                        "rand_size,-7", "scale,0"}) {
                SCOPED_TRACE(std::string(pic) + " " + extreme + " " + std::to_string(w) + "x" + std::to_string(h));
                show({std::string("pic,") + pic, "blur,0", "fire", extreme});
                EXPECT_NEAR(deck.pixel(0, 0) & 0xFF, 0xFF, 2);
            }
    }
}

} // namespace
