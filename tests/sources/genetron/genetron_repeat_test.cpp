// genetron frames that draw what the last frame drew: the last result copied only where every
// input of the drawing is the same, else drawn anew with the bytes drawing gives.
#include "tests/sources/genetron/genetron_fixture.h"

#include "gfx/tables.h"
#include "sources/genetron/genetron_repeat.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using GenetronRepeat = GenetronTest;

constexpr uint32_t fill = 0x00203040u;

// One frame's inputs besides the picture's pixels.
struct repeat_inputs {
    genetron_state st{};
    std::vector<genetron_cell> cells;
    uint32_t filled_with = fill;
    bool starts_filled = true;
};

struct repeat_case {
    const char *name;
    std::function<void(repeat_inputs &, picture &)> change;
    int draws_after_change, draws_the_frame_after; // 1 drawn, 0 copied
};

// Frames of a kept genetron_repeat: three of the same inputs (the first two drawn, the third
// copied), then a change, and one more frame of the changed inputs. Each frame has the bytes
// of filling it and drawing each cell in turn; a change of any input is drawn anew, and the
// last result is copied again only once the cells stood still for a frame.
TEST_F(GenetronRepeat, AFrameIsCopiedOnlyWhereEveryInputOfTheDrawingIsTheSame)
{
    picture *q = add_mottled_picture();
    repeat_inputs first;
    first.st.row_len = 24;
    first.st.row_wid = 20;
    first.st.cross3_x = 512;
    first.st.cross3_y = 40;
    first.st.alfa = 128;
    for (int32_t i = 0; i < 6; ++i) {
        const genetron_box box{(i * 23) % W - 4, (i * 17) % H, 3 + i, 2 + i % 4};
        const auto v = static_cast<uint8_t>(40 * i);
        first.cells.push_back({box, v, uint8_t(v + 7), uint8_t(v + 9), box.x0 + box.w, box.y0, int64_t{i} * 1236});
    }
    const std::vector<repeat_case> cases = {
        {"nothing", [](repeat_inputs &, picture &) {}, 0, 0},
        {"one pixel of the second picture", [](repeat_inputs &, picture &p) { p.pixels[4 * (20 * W + 30) + 1] ^= 0x40; },
         1, 0},
        {"a box one pixel to the right", [](repeat_inputs &in, picture &) { ++in.cells[3].box.x0; }, 1, 1},
        {"a box's colour", [](repeat_inputs &in, picture &) { in.cells[5].g ^= 0x80; }, 1, 1},
        {"a chain's start", [](repeat_inputs &in, picture &) { ++in.cells[4].chain_y; }, 1, 1},
        {"a chain's offset into the picture", [](repeat_inputs &in, picture &) { in.cells[1].o2 += 4; }, 1, 1},
        {"a cell more", [](repeat_inputs &in, picture &) { in.cells.push_back(in.cells[3]); }, 1, 1},
        {"row_len", [](repeat_inputs &in, picture &) { in.st.row_len += 40; }, 1, 1},
        {"row_wid", [](repeat_inputs &in, picture &) { in.st.row_wid += 9; }, 1, 1},
        {"cross2_x", [](repeat_inputs &in, picture &) { in.st.cross2_x = 200; }, 1, 1},
        {"cross2_y", [](repeat_inputs &in, picture &) { in.st.cross2_y = 200; }, 1, 1},
        {"cross3_x", [](repeat_inputs &in, picture &) { in.st.cross3_x = 300; }, 1, 1},
        {"cross3_y", [](repeat_inputs &in, picture &) { in.st.cross3_y = 300; }, 1, 1},
        {"alfa", [](repeat_inputs &in, picture &) { in.st.alfa = 200; }, 1, 1},
        {"the fill colour", [](repeat_inputs &in, picture &) { in.filled_with = 0x00203041u; }, 1, 1},
        {"a frame that is not one fill", [](repeat_inputs &in, picture &) { in.starts_filled = false; }, 1, 1},
        {"a blend table edited", // alfa 128 mixes by rows 63 and 64
         [](repeat_inputs &, picture &) {
             for (uint8_t &b : coltab[63])
                 b ^= 1;
         },
         1, 1},
    };
    const size_t picture_bytes = static_cast<size_t>(W) * H * 4;
    const std::vector<uint8_t> pixels(q->pixels, q->pixels + picture_bytes);
    for (const repeat_case &c : cases) {
        coltab_fill_default();
        std::copy(pixels.begin(), pixels.end(), q->pixels);
        genetron_repeat last;
        repeat_inputs in = first;
        // The frame as the render starts it: one fill colour, or (not filled) a pattern.
        auto start = [&] {
            for (size_t i = 0; i < canvas.size(); ++i)
                canvas[i] = in.starts_filled ? in.filled_with : 0x01000000u * static_cast<uint32_t>(i % 251) + fill;
        };
        auto frame_of = [&] {
            genetron_frame f = frame_over(q, q);
            if (in.starts_filled)
                f.filled_with = in.filled_with;
            return f;
        };
        auto drawn_anew = [&] {
            start();
            draw_each_cell_in_turn(in.st, frame_of(), in.cells);
            return canvas;
        };
        int draws = 0;
        auto frame = [&] {
            start();
            const genetron_frame f = frame_of();
            genetron_repeat_or_draw(last, in.st, f, in.cells, [&] {
                ++draws;
                draw_each_cell_in_turn(in.st, f, in.cells);
            });
            return canvas;
        };
        const std::vector<uint32_t> before = drawn_anew();
        for (int k = 0; k < 3; ++k)
            ASSERT_EQ(frame(), before) << c.name << ", frame " << k;
        ASSERT_EQ(draws, 2) << c.name;
        c.change(in, *q);
        const std::vector<uint32_t> after = drawn_anew();
        if (std::string(c.name) != "nothing")
            ASSERT_NE(after, before) << c.name << ": the change must show";
        draws = 0;
        EXPECT_EQ(frame(), after) << c.name;
        EXPECT_EQ(draws, c.draws_after_change) << c.name;
        draws = 0;
        EXPECT_EQ(frame(), after) << c.name << ", the frame after";
        EXPECT_EQ(draws, c.draws_the_frame_after) << c.name << ", the frame after";
    }
    coltab_fill_default();
}

// The module's frames with the defaults' still angles and no drift: the cells stand still,
// and frames are copied. A fill colour, a second picture or an alfa changed between frames
// gives the frame that a render without a kept frame (the fill drawn by hand first) gives.
TEST_F(GenetronRepeat, StillCellsOverAChangedFillPictureOrAlfaRenderAsDrawnAnew)
{
    world.add("pics\\First.tga", "browser", W, H, [](int32_t x, int32_t y) {
        return 0xFF000000u | static_cast<uint32_t>((x * 37 + y * 91) * 40503u & 0xFFFFFFu);
    });
    picture *second = world.add("second.tga", "browser", W, H, [](int32_t x, int32_t y) {
        return 0xFF000000u | ((static_cast<uint32_t>(y * W + x) * 2654435761u) >> 8);
    });
    ASSERT_TRUE(deck.load("genetron"));
    deck.send(module_msg_all_loaded);
    deck.reset();
    deck.read_lines({"pic1,0", "pic2,1", "len_x,4", "len_y,3", "row_len,64", "row_wid,16", "col_r,9", "col_g,8",
                     "col_b,7"});
    const size_t picture_bytes = static_cast<size_t>(W) * H * 4;
    const std::vector<uint8_t> pixels(second->pixels, second->pixels + picture_bytes);
    auto frame = [&](int32_t now) {
        env.set_clock(now);
        deck.render();
        return std::vector<uint32_t>(deck.frame(), deck.frame() + W * H);
    };
    // No fill and no kept frame: the frame is filled here, and every cell drawn.
    auto drawn_anew = [&](uint32_t filled) {
        deck.read_lines({"clear_bg,0", "keep_bg,0"});
        deck.fill(filled);
        const std::vector<uint32_t> f = frame(0);
        deck.read_lines({"clear_bg,1", "keep_bg,1"});
        return f;
    };
    struct change_case {
        const char *name;
        std::function<void()> change, undo;
        uint32_t filled;
    };
    const std::vector<change_case> cases = {
        {"the fill's blue", [&] { deck.read_line("col_b,6"); }, [&] { deck.read_line("col_b,7"); }, 0x00090806u},
        {"the fill's red", [&] { deck.read_line("col_r,10"); }, [&] { deck.read_line("col_r,9"); }, 0x000A0807u},
        {"the second picture",
         [&] {
             for (size_t i = 0; i < picture_bytes; i += 4)
                 second->pixels[i] ^= 0x10;
         },
         [&] { std::copy(pixels.begin(), pixels.end(), second->pixels); }, 0x00090807u},
        {"alfa", [&] { deck.read_line("alfa,96"); }, [&] { deck.read_line("alfa,128"); }, 0x00090807u},
    };
    for (const change_case &c : cases) {
        const std::vector<uint32_t> before = drawn_anew(0x00090807u);
        c.change();
        const std::vector<uint32_t> after = drawn_anew(c.filled);
        c.undo();
        ASSERT_NE(after, before) << c.name;
        for (int32_t k = 0; k < 3; ++k)
            ASSERT_EQ(frame(40 * k), before) << c.name << ", frame " << k;
        c.change();
        EXPECT_EQ(frame(120), after) << c.name;
        EXPECT_EQ(frame(160), after) << c.name << ", the frame after";
        c.undo();
    }
}

} // namespace
