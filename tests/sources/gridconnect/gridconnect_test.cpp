// The gridconnect source: answer, defaults, state lines, the panel, the six placements and
// their lines, and models that are missing, empty or too large.
#include "sources/gridconnect/gridconnect.h"
#include "sources/module_procs.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/log_capture.h"
#include "tests/support/model3d_bytes.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using points = std::vector<std::array<float, 3>>;

// A model of the given points and no faces.
std::vector<uint8_t> model_of(const points &p)
{
    return model3d_bytes(p, {});
}

class Gridconnect : public ::testing::Test {
protected:
    // Large enough that all six placements of a point at the model's origin lie inside the
    // view from 1000 units away.
    source_env env{1800, 1800};
    source_data_tree tree;
    source_deck deck{env, gridconnect_proc, 1};

    void load(const points &p)
    {
        tree.put("gridconnect\\grid.3d", model_of(p));
        deck.load("gridconnect");
        deck.reset();
    }
    gridconnect_state &st() { return deck.instance_as<gridconnect_state>(); }
    bool frame_is(uint32_t value, int32_t w, int32_t h)
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (deck.pixel(x, y) != value)
                    return false;
        return true;
    }
    struct segment {
        int32_t x0, y0, x1, y1;
        bool operator==(const segment &) const = default;
    };
    static std::vector<segment> segments(const draw_recorder &rec)
    {
        std::vector<segment> out;
        for (const draw_call &c : rec.of(draw_call::line_aa))
            out.push_back({c.x0, c.y0, c.x1, c.y1});
        return out;
    }
};

TEST_F(Gridconnect, AnswersEveryMessageWithItsWorkingStateAndResetsToTheDefaults)
{
    load({{0, 0, 0}});
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u, 0x104u}) {
        const module_msg answer = deck.send(code);
        EXPECT_EQ(answer.state, &gridconnect_working) << code;
        EXPECT_EQ(answer.state_size, 32) << code;
    }
    gridconnect_working = {1, {9, 9, 9}, {9, 9, 9}, 9};
    deck.reset();
    EXPECT_EQ(deck.write_state(), (std::vector<std::string>{"type,0", "col_bg_r,0", "col_bg_g,0", "col_bg_b,0",
                                                           "col_pen_r,192", "col_pen_g,192", "col_pen_b,192",
                                                           "distance,-150"}));
}

TEST_F(Gridconnect, StateLinesAreClampedAndWrittenRedGreenBlue)
{
    load({{0, 0, 0}});
    struct {
        const char *line;
        const char *written; // the line as message 5 writes it back
    } cases[] = {
        {"distance,5000", "distance,1000"}, {"distance,-1001", "distance,-1000"}, {"col_pen_r,-3", "col_pen_r,0"},
        {"type,7", "type,1"},               {" COL_BG_G , 77", "col_bg_g,77"},    {"col_bg_b,300", "col_bg_b,255"},
    };
    for (const auto &c : cases) {
        deck.read_line(c.line);
        const std::vector<std::string> lines = deck.write_state();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.written), lines.end()) << c.line;
    }
    EXPECT_EQ(st().col_bg[1], 77);
    EXPECT_EQ(st().col_bg[0], 255);
    const gridconnect_state before = st();
    deck.read_lines({"colour,5", "typ,0", ""});
    EXPECT_EQ(std::memcmp(&before, &st(), sizeof before), 0);
}

TEST_F(Gridconnect, PanelBindsTheWorkingState)
{
    load({{0, 0, 0}});
    const auto panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_STREQ(panels[0]->name, "BLACK");
    EXPECT_EQ(deck.build_panels()[0], panels[0]); // built once
    gridconnect_state &s = gridconnect_working;

    const panel_item *item = panels[0]->first_item;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, item_custom);
    const auto *help = static_cast<const custom_item *>(item->descriptor);
    EXPECT_EQ(help->draw_pixels, gui_help_box_draw);
    EXPECT_EQ(help->draw_cells, panel_cb_blank_box);
    for (const auto &[column, bgr] : {std::pair{1, s.col_bg}, std::pair{7, s.col_pen}}) {
        item = item->next;
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, item_colour_picker);
        EXPECT_EQ(item->column, column);
        EXPECT_EQ(item->row, 0);
        const auto *d = static_cast<const colour_picker_item *>(item->descriptor);
        EXPECT_EQ(d->red, &bgr[2]);
        EXPECT_EQ(d->green, &bgr[1]);
        EXPECT_EQ(d->blue, &bgr[0]);
        EXPECT_STREQ(d->help, "^HELP^");
    }
    item = item->next;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, item_fader);
    EXPECT_EQ(item->column, 1);
    EXPECT_EQ(item->row, 12);
    const auto *f = static_cast<const fader_item *>(item->descriptor);
    EXPECT_STREQ(f->label, "dist");
    EXPECT_EQ(f->flags, 0);
    EXPECT_EQ(f->width, 4);
    EXPECT_EQ(f->height, 8);
    EXPECT_EQ(f->min, -1000);
    EXPECT_EQ(f->max, 1000);
    EXPECT_EQ(f->value, &s.distance);
    item = item->next;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->type, item_int);
    EXPECT_EQ(item->column, 1);
    EXPECT_EQ(item->row, 10);
    const auto *t = static_cast<const int_item *>(item->descriptor);
    EXPECT_STREQ(t->label, "#0e#~169~~170~TYPE");
    EXPECT_EQ(t->min, 0);
    EXPECT_EQ(t->max, 1);
    EXPECT_EQ(t->value, &s.type);
    EXPECT_STREQ(t->help, "^HELP^");
    EXPECT_EQ(item->next, nullptr);
}

// At engine time 0 the frame does not tumble: the model's origin lies at (0, 100, 0), (0,
// -100, 0), (0, 0, -100), (0, 0, 100), (100, 0, 0) and (-100, 0, 0) in the six placements;
// from the camera at (0, 100, -1000) they project (x 4096 / z + 900, 900 - y 4096 / z) to
// the points below, worked out by hand.
struct screen_point {
    int32_t x, y;
};
constexpr screen_point placed[6] = {{900, 900}, {900, 1719}, {900, 1355}, {900, 1272}, {1309, 1309}, {490, 1309}};

TEST_F(Gridconnect, TheRingJoinsThePlacementsOneThreeFiveTwoFourSix)
{
    load({{0, 0, 0}});
    deck.read_lines({"type,1", "distance,-1000", "col_pen_r,10", "col_pen_g,20", "col_pen_b,30"});
    env.set_clock(0);
    draw_recorder rec(false);
    deck.render();
    const int order[7] = {0, 2, 4, 1, 3, 5, 0};
    std::vector<segment> expected;
    for (int k = 0; k < 6; ++k)
        expected.push_back({placed[order[k]].x, placed[order[k]].y, placed[order[k + 1]].x, placed[order[k + 1]].y});
    EXPECT_EQ(segments(rec), expected);
    for (const draw_call &c : rec.of(draw_call::line_aa)) {
        EXPECT_EQ(c.rgb[0], 10);
        EXPECT_EQ(c.rgb[1], 20);
        EXPECT_EQ(c.rgb[2], 30);
        EXPECT_EQ(c.alpha, 64);
        EXPECT_EQ(c.skip_first, 0);
    }
}

TEST_F(Gridconnect, OppositeLinesStretchAboutTheirMiddleWithEachVertexsPhase)
{
    // 76 vertices at the model's origin: vertex i's waves run 10 i ms ahead of the clock, so
    // at time 0 vertex 0 has both waves at 0 and vertex 75 stands at 750 ms.
    load(points(76, {0, 0, 0}));
    deck.read_lines({"type,0", "distance,-1000"});
    env.set_clock(0);
    draw_recorder rec(false);
    deck.render();
    const std::vector<segment> lines = segments(rec);
    ASSERT_EQ(lines.size(), 3u * 76u); // pair by pair, vertex by vertex
    // Vertex 0: the plain segments between opposite placements.
    EXPECT_EQ(lines[0], (segment{900, 900, 900, 1719}));
    EXPECT_EQ(lines[76], (segment{900, 1355, 900, 1272}));
    EXPECT_EQ(lines[152], (segment{1309, 1309, 490, 1309}));
    // Vertex 75: s1 = sin(pi / 2) = 1, s2 = sin(3 pi / 8) = 0.92388; each end moves by s
    // times the difference: 1 to 2 has dy = -819, ey = -756.66; 3 to 4 dy = 83, ey = 76.68;
    // 5 to 6 dx = 819, ex = 819.
    EXPECT_EQ(lines[75], (segment{900, 1656, 900, 962}));
    EXPECT_EQ(lines[76 + 75], (segment{900, 1278, 900, 1348}));
    EXPECT_EQ(lines[152 + 75], (segment{490, 1309, 1309, 1309}));
}

TEST_F(Gridconnect, AVertexOutOfViewKeepsThePositionItsOwnRowLastGaveIt)
{
    load({{0, 0, 0}});
    deck.read_lines({"type,1", "distance,-1000"});
    deck.render(); // the last placement leaves the vertex at (490, 1309)
    // Another row's deck sees the model from elsewhere in between.
    source_deck other(env, gridconnect_proc, 2);
    other.reset();
    other.read_lines({"type,1", "distance,-600"});
    other.render();
    // A camera 1000 units in front of the model looks away from it: nothing is projected.
    deck.read_line("distance,1000");
    draw_recorder rec(false);
    deck.render();
    EXPECT_EQ(segments(rec), std::vector<segment>(6, segment{490, 1309, 490, 1309}));
}

TEST_F(Gridconnect, ModelsWithoutVerticesOrWithoutAFileLeaveTheBackground)
{
    deck.read_lines({"col_bg_r,1", "col_bg_g,2", "col_bg_b,3"});
    {
        log_capture cap;
        deck.load("gridconnect"); // nothing in the data folder
        EXPECT_EQ(std::count(cap.lines().begin(), cap.lines().end(), "3D model fileread error gridconnect\\grid.3d"),
                  1);
    }
    deck.reset();
    deck.read_lines({"col_bg_r,1", "col_bg_g,2", "col_bg_b,3"});
    for (int pass = 0; pass < 2; ++pass) {
        deck.fill(0xFFFFFFFFu);
        draw_recorder rec;
        deck.render();
        EXPECT_TRUE(rec.calls().empty()) << pass;
        EXPECT_TRUE(frame_is(0x00010203u, 1800, 1800)) << pass;
        load({}); // a model of no vertex next
        deck.read_lines({"col_bg_r,1", "col_bg_g,2", "col_bg_b,3"});
    }
}

TEST_F(Gridconnect, OnlyTheFirstThousandAndTwentyFourVerticesAreJoined)
{
    points many;
    for (int i = 0; i < 1500; ++i)
        many.push_back({static_cast<float>(i % 40), 0, static_cast<float>(i / 40)});
    load(many);
    deck.read_lines({"type,1", "distance,-1000"});
    draw_recorder rec(false);
    deck.render();
    EXPECT_EQ(rec.of(draw_call::line_aa).size(), 6u * 1024u);
    deck.read_line("type,0");
    rec.clear();
    deck.render();
    EXPECT_EQ(rec.of(draw_call::line_aa).size(), 3u * 1024u);
}

TEST_F(Gridconnect, TheOutlineRendererDrawsTheFaceInWhite)
{
    env.resize(64, 48);
    obj3d_vertex v[3] = {};
    v[0].screen_x = 10, v[0].screen_y = 10;
    v[1].screen_x = 30, v[1].screen_y = 10;
    v[2].screen_x = 10, v[2].screen_y = 30;
    obj3d_face face{};
    for (int k = 0; k < 3; ++k)
        face.corner[k] = &v[k];
    std::vector<uint32_t> frame(64 * 49, 0);
    gridconnect_face_outline_cb(frame.data(), 1, &face);
    // Full alpha on black: every byte (alpha + 1) / 256 of 255.
    EXPECT_EQ(frame[10 * 64 + 20] & 0xFFFFFF, 0xFEFEFEu); // on the edge 0 to 1
    EXPECT_EQ(frame[20 * 64 + 10] & 0xFFFFFF, 0xFEFEFEu); // on the edge 0 to 2
    EXPECT_EQ(frame[20 * 64 + 15], 0u);                   // inside: not filled
}

} // namespace
