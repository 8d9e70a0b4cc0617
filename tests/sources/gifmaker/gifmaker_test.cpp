// The gifmaker tool: defaults, the fixed size, the mouse drag, grabs by hand and by rate,
// the GIF written (read back by the project's reader and by PIL), the rectangle cut to the
// frame, the tool's picture and the panels.
#include "codecs/gif.h"
#include "core/config.h"
#include "core/frames.h"
#include "sources/gifmaker/gifmaker.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"
#include "tests/support/log_capture.h"
#include "tests/support/source_harness.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a GIF file holds, as the project's reader sees it.
struct gif_summary {
    int32_t width = 0, height = 0;
    int32_t loops = -1;            // the NETSCAPE2.0 block's count, -1 without one
    std::vector<int32_t> delays;   // one per graphic-control block
    std::vector<std::vector<uint32_t>> frames; // screen-sized pixels, 0x00RRGGBB
};

gif_summary read_gif(const std::string &path)
{
    gif_summary out;
    gif_file *gif = gif_read_file(path.c_str());
    if (!gif)
        return out;
    out.width = gif->screen->width;
    out.height = gif->screen->height;
    for (int i = 0; i < gif->block_count; ++i) {
        const gif_extension *e = gif->blocks[i]->extension;
        if (!e)
            continue;
        if (e->label == 0xF9 && e->data_count > 0 && e->data[0]->length >= 3)
            out.delays.push_back(e->data[0]->bytes[1] | e->data[0]->bytes[2] << 8);
        if (e->label == 0xFF && e->data_count > 1 && e->data[1]->length >= 3)
            out.loops = e->data[1]->bytes[1] | e->data[1]->bytes[2] << 8;
    }
    int32_t count = 0;
    picture **frames = gif_to_frames(&count, gif);
    for (int k = 0; k < count; ++k) {
        const auto *px = reinterpret_cast<const uint32_t *>(frames[k]->pixels);
        std::vector<uint32_t> f(px, px + size_t(frames[k]->width) * size_t(frames[k]->height));
        for (uint32_t &p : f)
            p &= 0xFFFFFF;
        out.frames.push_back(f);
        std::free(frames[k]->pixels);
        std::free(frames[k]);
    }
    std::free(frames);
    gif_free(gif);
    return out;
}

// The GIF files in a folder.
std::vector<std::string> gifs_in(const fs::path &folder)
{
    std::vector<std::string> names;
    if (fs::exists(folder))
        for (const auto &entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The tool in the tool row at a render size, with an output frame whose pixel (x, y) is
// colour(x, y), a temporary current folder holding "snap", and a clock at 0.
class Gifmaker : public ::testing::Test {
protected:
    temp_folder folder;
    source_env env{64, 48};
    source_deck deck{env, gifmaker_proc, 4};
    std::vector<uint32_t> output;
    uint32_t *saved_output = output_frame;

    void SetUp() override
    {
        fs::create_directory("snap");
        ASSERT_TRUE(deck.load("gifmaker"));
        size(64, 48);
    }
    void TearDown() override
    {
        output_frame = saved_output;
        config_table = config_store{};
    }

    // Output pixels that tell places within 8 x 8 apart and, as a frame never holds more than
    // 64 colours, pass the GIF's 256-colour palettes unchanged.
    static uint32_t colour(int32_t x, int32_t y) { return uint32_t(x % 8 * 32) << 16 | uint32_t(y % 8 * 32) << 8 | 0x80; }

    void size(int32_t w, int32_t h)
    {
        env.resize(w, h);
        output.assign(size_t(w) * size_t(h + 1), 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                output[size_t(y) * size_t(w) + size_t(x)] = colour(x, y);
        output_frame = output.data();
        deck.reset();
    }
    gifmaker_state &inst() { return deck.instance_as<gifmaker_state>(); }
    void drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        deck.mouse(x0, y0, 1);
        deck.mouse(x1, y1, 1);
        deck.mouse(x1, y1, 0);
    }
    void add_frame()
    {
        inst().add_frame = 1;
        deck.render();
    }
    // Saves and returns what the one new file in "snap" holds.
    gif_summary save()
    {
        const auto before = gifs_in("snap");
        inst().save = 1;
        deck.render();
        const auto after = gifs_in("snap");
        EXPECT_EQ(after.size(), before.size() + 1);
        for (const std::string &name : after)
            if (std::find(before.begin(), before.end(), name) == before.end())
                return read_gif("snap/" + name);
        return {};
    }
};

TEST_F(Gifmaker, LoadsAsAToolAndResetsToTheDefaultsOfTheRenderSize)
{
    EXPECT_EQ(deck.last().state_size, 80);
    EXPECT_EQ(deck.send(module_msg_load).tool_flag, 1);
    struct {
        int32_t w, h, sx, sy;
    } cases[] = {{1280, 720, 320, 40}, {640, 640, 0, 0}, {64, 48, -288, -296}, {101, 51, -270, -295}};
    for (const auto &c : cases) {
        env.resize(c.w, c.h);
        deck.reset();
        const gifmaker_state &s = deck.working_as<gifmaker_state>();
        EXPECT_EQ(s.sx, c.sx) << c.w;
        EXPECT_EQ(s.sy, c.sy) << c.w;
        EXPECT_EQ(s.ex, c.w - 1);
        EXPECT_EQ(s.ey, c.h - 1);
        EXPECT_EQ(s.snap_fps, 25);
        EXPECT_EQ(s.frame_delay, 25);
        EXPECT_EQ(s.snap_delay + s.repeat + s.endless, 3);
        EXPECT_EQ(s.add_frame + s.save + s.dragging + s.auto_snap + s.fix_dim, 0);
        EXPECT_EQ(s.frames + s.repeat_count + s.grab_w + s.grab_h + s.last_grab_ms, 0);
        EXPECT_EQ(s.fix_w, 640);
        EXPECT_EQ(s.fix_h, 640);
    }
    EXPECT_TRUE(deck.write_state().empty());
}

TEST_F(Gifmaker, TheFixedSizeMovesTheFirstCornerToZeroWhereTheBoxDoesNotFit)
{
    env.resize(1280, 720);
    deck.reset();
    struct {
        int32_t sx, sy, want_sx, want_ex, want_sy, want_ey;
    } cases[] = {
        {320, 40, 320, 959, 40, 679},  // the reset corners give the centred box
        {1000, 40, 0, 639, 40, 679},   // too far right
        {640, 80, 640, 1279, 80, 719}, // just fits both ways
        {641, 81, 0, 639, 0, 639},
    };
    for (const auto &c : cases) {
        inst().fix_dim = 1;
        inst().sx = c.sx;
        inst().sy = c.sy;
        deck.time_step(20);
        EXPECT_EQ(inst().sx, c.want_sx) << c.sx;
        EXPECT_EQ(inst().ex, c.want_ex) << c.sx;
        EXPECT_EQ(inst().sy, c.want_sy) << c.sy;
        EXPECT_EQ(inst().ey, c.want_ey) << c.sy;
    }
    inst().fix_dim = 0;
    inst().sx = 1000;
    deck.time_step(20);
    EXPECT_EQ(inst().sx, 1000);
}

TEST_F(Gifmaker, ADragEitherWayGivesTheSameGrabAndAClickOnePixel)
{
    struct {
        int32_t x0, y0, x1, y1, left, top, w, h;
    } cases[] = {
        {50, 40, 10, 5, 10, 5, 41, 36},
        {10, 5, 50, 40, 10, 5, 41, 36},
        {30, 20, 30, 20, 30, 20, 1, 1},
    };
    for (const auto &c : cases) {
        drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(inst().dragging, 0);
        deck.key_down('A'); // keys change nothing
        add_frame();
        EXPECT_EQ(inst().grab_x, c.left);
        EXPECT_EQ(inst().grab_y, c.top);
        EXPECT_EQ(inst().grab_w, c.w);
        EXPECT_EQ(inst().grab_h, c.h);
        const gif_summary gif = save();
        ASSERT_EQ(gif.frames.size(), 1u);
        EXPECT_EQ(gif.width, c.w);
        EXPECT_EQ(gif.height, c.h);
        EXPECT_EQ(gif.frames[0][0], colour(c.left, c.top));
        EXPECT_EQ(gif.frames[0].back(), colour(c.left + c.w - 1, c.top + c.h - 1));
        EXPECT_EQ(inst().frames, 0);
    }
    // The first corner stays where the button went down while the second follows it.
    deck.mouse(5, 6, 1);
    deck.mouse(7, 8, 1);
    deck.mouse(9, 10, 1);
    EXPECT_EQ(inst().sx, 5);
    EXPECT_EQ(inst().sy, 6);
    EXPECT_EQ(inst().ex, 9);
    EXPECT_EQ(inst().ey, 10);
    EXPECT_EQ(inst().dragging, 1);
}

TEST_F(Gifmaker, AutoSnapGrabsAtItsRateWithTheDelayThatFollows)
{
    struct {
        int32_t fps, period, delay;
    } cases[] = {{25, 40, 4}, {30, 33, 3}, {100, 10, 1}};
    for (const auto &c : cases) {
        drag(0, 0, 7, 7);
        inst().auto_snap = 1;
        inst().snap_fps = c.fps;
        inst().last_grab_ms = 1000;
        for (int32_t t : {1000 + c.period - 1, 1000 + c.period, 1000 + 2 * c.period - 1, 1000 + 2 * c.period}) {
            env.set_clock(t);
            deck.render();
        }
        EXPECT_EQ(inst().frames, 2) << c.fps;
        EXPECT_EQ(inst().last_grab_ms, 1000 + 2 * c.period);
        inst().auto_snap = 0;
        const gif_summary gif = save();
        EXPECT_EQ(gif.delays, (std::vector<int32_t>{c.delay, c.delay})) << c.fps;
    }
    // With snap_delay off each frame takes frame_delay.
    inst().snap_delay = 0;
    inst().frame_delay = 250;
    add_frame();
    EXPECT_EQ(save().delays, std::vector<int32_t>{250});
}

TEST_F(Gifmaker, LoopCountsAndAFrameAddedWithTheSaveIsItsLast)
{
    struct {
        uint8_t repeat, endless;
        int32_t count, loops;
    } cases[] = {{0, 1, 9, 0}, {1, 1, 9, 65535}, {1, 0, 3, 3}, {1, 0, 65536, 0}};
    for (const auto &c : cases) {
        drag(1, 1, 4, 3);
        inst().repeat = c.repeat;
        inst().endless = c.endless;
        inst().repeat_count = c.count;
        add_frame();
        // The rectangle and the loop count stay those of the first frame.
        drag(10, 10, 30, 30);
        inst().repeat = 1 - c.repeat;
        std::fill(output.begin(), output.end(), 0x00FF00u);
        inst().add_frame = 1;
        const gif_summary gif = save();
        EXPECT_EQ(gif.loops, c.loops) << c.count;
        EXPECT_EQ(gif.width, 4);
        EXPECT_EQ(gif.height, 3);
        ASSERT_EQ(gif.frames.size(), 2u);
        EXPECT_EQ(gif.frames[0][0], colour(1, 1));
        EXPECT_EQ(gif.frames[1][0], 0x00FF00u); // grabbed in the pass of the save
        size(64, 48);
    }
}

TEST_F(Gifmaker, SavesUnderTheSnapshotFolderWithAStampedFreeName)
{
    drag(0, 0, 3, 3);
    add_frame();
    save();
    save(); // the same GIF again, under a new name even within the same second
    const std::vector<std::string> names = gifs_in("snap");
    ASSERT_EQ(names.size(), 2u);
    const std::regex stamped(R"(velm-\d{6}-\d{6}(-2)?\.gif)");
    for (const std::string &name : names)
        EXPECT_TRUE(std::regex_match(name, stamped)) << name;
    EXPECT_EQ(read_gif("snap/" + names[0]).frames.size(), read_gif("snap/" + names[1]).frames.size());

    config_add_line("snap_dir=caps");
    fs::create_directory("caps");
    add_frame();
    inst().save = 1;
    deck.render();
    ASSERT_EQ(gifs_in("caps").size(), 1u);
    EXPECT_TRUE(std::regex_match(gifs_in("caps")[0], stamped));
    EXPECT_EQ(gifs_in("snap").size(), 2u);
}

TEST_F(Gifmaker, WritesIntoAFullPathSnapDirAndKeepsTheFramesOfASaveThatFails)
{
    // "/proc/self/cwd" reaches the test's own folder by a full path, in lower case as the
    // configuration keeps its values.
    fs::create_directory("caps");
    config_add_line("snap_dir=/proc/self/cwd/caps");
    drag(0, 0, 3, 3);
    add_frame();
    inst().save = 1;
    deck.render();
    ASSERT_EQ(gifs_in("caps").size(), 1u);
    EXPECT_EQ(read_gif("caps/" + gifs_in("caps")[0]).frames.size(), 1u);
    EXPECT_EQ(inst().frames, 0);

    // A folder that is not there takes nothing: the error is logged and the frames stay, so
    // that the next save, once the folder exists, writes them all.
    config_table = config_store{};
    config_add_line("snap_dir=/proc/self/cwd/later");
    log_capture log;
    add_frame();
    add_frame();
    inst().save = 1;
    deck.render();
    EXPECT_FALSE(fs::exists("later"));
    EXPECT_EQ(inst().frames, 2);
    EXPECT_EQ(inst().save, 0);
    EXPECT_TRUE(log.contains("error saving /proc/self/cwd/later\\velm-")) << (log.lines().empty() ? "" : log.lines().back());
    fs::create_directory("later");
    std::fill(output.begin(), output.end(), 0x00FF00u);
    add_frame();
    inst().save = 1;
    deck.render();
    ASSERT_EQ(gifs_in("later").size(), 1u);
    const gif_summary gif = read_gif("later/" + gifs_in("later")[0]);
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[0][0], colour(0, 0));
    EXPECT_EQ(gif.frames[2][0], 0x00FF00u);
    EXPECT_EQ(inst().frames, 0);
}

TEST_F(Gifmaker, TheGrabIsCutToTheOutputFrameAtEveryRenderSize)
{
    struct {
        int32_t w, h;
        int32_t sx, sy, ex, ey; // INT32_MIN: keep the reset corner
        int32_t left, top, gw, gh;
    } cases[] = {
        {64, 48, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, 0, 0, 64, 48}, // reset corners come out negative
        {320, 200, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, 0, 0, 320, 200},
        {40, 30, -10, 20, 100, 50, 0, 20, 40, 10},
        {40, 30, 35, -5, 39, 1000, 35, 0, 5, 30},
    };
    for (const auto &c : cases) {
        size(c.w, c.h);
        if (c.sx != INT32_MIN) {
            inst().sx = c.sx;
            inst().sy = c.sy;
            inst().ex = c.ex;
            inst().ey = c.ey;
        }
        add_frame();
        EXPECT_EQ(inst().grab_x, c.left) << c.w;
        EXPECT_EQ(inst().grab_y, c.top) << c.w;
        EXPECT_EQ(inst().grab_w, c.gw) << c.w;
        EXPECT_EQ(inst().grab_h, c.gh) << c.w;
        const gif_summary gif = save();
        ASSERT_EQ(gif.frames.size(), 1u);
        EXPECT_EQ(gif.frames[0][0], colour(c.left, c.top));
        EXPECT_EQ(gif.frames[0].back(), colour(c.left + c.gw - 1, c.top + c.gh - 1));
    }
    // The fixed size at a render size below it.
    size(64, 48);
    inst().fix_dim = 1;
    deck.time_step(20);
    add_frame();
    EXPECT_EQ(inst().grab_w, 64);
    EXPECT_EQ(inst().grab_h, 48);
    save();
    // A rectangle wholly outside grabs nothing; a GIF whose rectangle has left the frame
    // (a copied state) begins again inside it.
    inst().fix_dim = 0;
    inst().sx = inst().ex = -5;
    add_frame();
    EXPECT_EQ(inst().frames, 0);
    EXPECT_EQ(inst().add_frame, 0);
    drag(2, 2, 5, 5);
    inst().frames = 3;
    inst().grab_x = 60;
    inst().grab_w = 10;
    add_frame();
    EXPECT_EQ(inst().frames, 1);
    EXPECT_EQ(inst().grab_x, 2);
    EXPECT_EQ(inst().grab_w, 4);
}

TEST_F(Gifmaker, ThePictureIsTheOutputWithTheCornersOutlined)
{
    drag(10, 8, 30, 20);
    add_frame();
    const uint32_t orange = 0xFFC000u;
    // The corner squares are opaque; the outline's inside and outside show the output.
    for (auto [x, y] : {std::pair{9, 7}, {11, 9}, {9, 9}, {29, 19}, {31, 21}, {31, 19}})
        EXPECT_EQ(deck.pixel(x, y) & 0xFFFFFF, orange) << x << "," << y;
    for (auto [x, y] : {std::pair{20, 14}, {0, 0}, {63, 47}, {40, 30}})
        EXPECT_EQ(deck.pixel(x, y), colour(x, y)) << x << "," << y;
    // On the outline's sides, 200 of 255 towards the colour.
    // On the outline's sides the colour is blended in: red rises towards 255, blue falls.
    const uint32_t side = deck.pixel(19, 8);
    EXPECT_GT(side >> 16 & 0xFF, colour(19, 8) >> 16 & 0xFF);
    EXPECT_LT(side & 0xFF, 0x80u);
    // The grab read the output: the GIF holds no outline.
    const gif_summary gif = save();
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.frames[0][0], colour(10, 8));
    // Corners far outside the frame draw nothing and go wrong nowhere.
    inst().sx = INT32_MIN;
    inst().sy = INT32_MAX;
    inst().ex = INT32_MAX;
    inst().ey = INT32_MIN;
    deck.render();
    EXPECT_EQ(deck.pixel(20, 14), colour(20, 14));
}

TEST_F(Gifmaker, AnIndependentDecoderPlaysTheCapture)
{
    const char *python = "/usr/bin/python3";
    if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no Python with PIL: the independent decoder check is skipped";
    drag(4, 2, 23, 11);
    inst().repeat_count = 2;
    inst().endless = 0;
    add_frame();
    std::fill(output.begin(), output.end(), 0x0000FFu);
    add_frame();
    save();
    const std::string path = "snap/" + gifs_in("snap").at(0);
    const std::string cmd = std::string(python) +
                            " -c \"from PIL import Image\n"
                            "im = Image.open('" + path + "')\n"
                            "d = []\n"
                            "p = []\n"
                            "for i in range(im.n_frames):\n"
                            "    im.seek(i); d.append(im.info.get('duration')); p.append(im.convert('RGB').getpixel((0, 0)))\n"
                            "open('info.txt', 'w').write('%d %s %s %s %dx%d' % (im.n_frames, im.info.get('loop'), d, p, "
                            "im.size[0], im.size[1]))\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in("info.txt");
    std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Pixel (0, 0) of the first frame is output pixel (4, 2): red 128, green 64, blue 128.
    EXPECT_EQ(info, "2 2 [40, 40] [(128, 64, 128), (0, 0, 255)] 20x10");
}

TEST_F(Gifmaker, TwoIdenticalPanelsWithTheCornersReachingTheFrameEdge)
{
    env.resize(1280, 720);
    const std::array<panel *, 2> panels = deck.build_panels();
    struct expected {
        int32_t type, column, row;
        const char *label;
        int32_t min, max;
        const void *value;
    };
    gifmaker_state &w = gifmaker_working;
    const expected rows[] = {
        {item_custom, 0, 0, nullptr, 0, 0, nullptr},
        {item_int, 1, 1, "--sx", 0, 1279, &w.sx},
        {item_int, 1, 2, "--sy", 0, 719, &w.sy},
        {item_int, 1, 3, "--ex", 0, 1279, &w.ex},
        {item_int, 1, 4, "--ey", 0, 719, &w.ey},
        {item_int, 20, 1, "--frames", 0, 999, &w.frames},
        {item_label_list, 20, 3, nullptr, 0, 0, nullptr},
        {item_toggle, 20, 7, "auto snap", 0, 0, &w.auto_snap},
        {item_int, 20, 8, "--snap fps", 1, 100, &w.snap_fps},
        {item_toggle, 1, 10, "fix dim", 0, 0, &w.fix_dim},
        {item_int, 1, 7, "--frame delay", 0, 999, &w.frame_delay},
        {item_toggle, 1, 8, "snap delay", 0, 0, &w.snap_delay},
        {item_toggle, 20, 10, "repeat", 0, 0, &w.repeat},
        {item_int, 20, 11, "--repeat", 0, 65536, &w.repeat_count},
        {item_toggle, 20, 12, "endless", 0, 0, &w.endless},
    };
    for (panel *p : panels) {
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->name, "GIFMAKER");
        const panel_item *item = p->first_item;
        for (const expected &e : rows) {
            ASSERT_NE(item, nullptr);
            SCOPED_TRACE(std::to_string(e.column) + "," + std::to_string(e.row));
            EXPECT_EQ(item->type, e.type);
            EXPECT_EQ(item->column, e.column);
            EXPECT_EQ(item->row, e.row);
            if (e.type == item_int) {
                const auto *d = static_cast<const int_item *>(item->descriptor);
                EXPECT_STREQ(d->label, e.label);
                EXPECT_EQ(d->min, e.min);
                EXPECT_EQ(d->max, e.max);
                EXPECT_EQ(d->value, e.value);
                EXPECT_EQ(d->last_shown, -1);
                EXPECT_STREQ(d->help, "^DESC^");
            } else if (e.type == item_toggle) {
                const auto *d = static_cast<const toggle_item *>(item->descriptor);
                EXPECT_EQ(d->value, e.value);
                EXPECT_EQ(std::string(d->off_text), std::string(e.label) + "~166~#05#~160~~161~");
                EXPECT_EQ(std::string(d->on_text), std::string(e.label) + "~166~#01#~162~~163~");
                EXPECT_STREQ(d->off_help, "^HELP^");
                EXPECT_EQ(d->last_shown, -1);
            } else if (e.type == item_label_list) {
                const auto *d = static_cast<const label_list_item *>(item->descriptor);
                ASSERT_EQ(d->count, 4);
                EXPECT_EQ(d->on_click, gifmaker_gui_button);
                const placed_text_row want[4] = {{0, 0, "create", ""}, {10, 0, "add frame", ""}, {0, 2, "save", ""},
                                                 {10, 2, "erase", ""}};
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(d->rows[k].x, want[k].x);
                    EXPECT_EQ(d->rows[k].y, want[k].y);
                    EXPECT_STREQ(d->rows[k].text, want[k].text);
                }
            }
            item = item->next;
        }
        EXPECT_EQ(item, nullptr);
    }
    EXPECT_NE(panels[0], panels[1]);
    // The buttons: "add frame" and "save" set their requests, the others nothing.
    w = {};
    for (int32_t index : {0, 3, 7, -1})
        gifmaker_gui_button(index);
    EXPECT_EQ(w.add_frame + w.save, 0);
    gifmaker_gui_button(1);
    gifmaker_gui_button(2);
    EXPECT_EQ(w.add_frame, 1);
    EXPECT_EQ(w.save, 1);
}

} // namespace
