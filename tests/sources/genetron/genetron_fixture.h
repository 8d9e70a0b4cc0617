// The genetron tests' deck: a 64 x 48 frame on deck row 1, the built-in blend table, an
// empty picture list, and frame-sized pictures of one colour.
#pragma once

#include "gfx/fill.h"
#include "gfx/tables.h"
#include "sources/genetron/genetron.h"
#include "sources/module_procs.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

class GenetronTest : public ::testing::Test {
public:
    static constexpr int32_t W = 64, H = 48;

protected:
    source_env env{W, H};
    picture_world world;
    source_deck deck{env, genetron_proc, 1};

    void SetUp() override
    {
        coltab_fill_default();
        genetron_pictures.count = 0;
    }
    void TearDown() override { genetron_pictures.count = 0; }

    // Registers the first (boxes) and second (stamps) picture, frame-sized and of one colour
    // each, then loads the module, sends message 13 and resets the deck: pic1 0, pic2 1.
    void start(uint32_t first, uint32_t second)
    {
        world.add("pics\\First.tga", "browser", W, H, first);
        world.add("second.tga", "browser", W, H, second);
        ASSERT_TRUE(deck.load("genetron"));
        deck.send(module_msg_all_loaded);
        deck.reset();
        inst().pic2 = 1;
    }

    genetron_state &inst() { return deck.instance_as<genetron_state>(); }

    // A frame-sized picture whose pixels all differ, so that every stamp pixel shows where it
    // was read from.
    picture *add_mottled_picture()
    {
        return world.add(nullptr, "browser", W, H, [](int32_t x, int32_t y) {
            return 0xFF000000u | ((static_cast<uint32_t>(y * W + x) * 2654435761u) >> 8);
        });
    }

    // A frame of the render size and the render's view of it over the list's pictures.
    std::vector<uint32_t> canvas = std::vector<uint32_t>(static_cast<size_t>(W) * H, 0);
    genetron_frame frame_over(const picture *first, const picture *second)
    {
        return {canvas.data(), W, H, first->pixels, second, first == second, env.clock(), alpha_table_check()};
    }
    // Step C with the fill: the box clipped, then filled with (r, g, b) when something is
    // left, by draw_rect_fill: the plain path of a cell's box.
    static void clip_fill_reference(const genetron_frame &f, genetron_box &box, uint8_t r, uint8_t g, uint8_t b)
    {
        genetron_clip(f, box);
        if (box.w > 0 && box.h > 0) {
            const uint8_t rgb[3] = {r, g, b};
            draw_rect_fill(f.frame, box.x0, box.y0, box.x0 + box.w, box.y0 + box.h, rgb);
        }
    }
    // Each cell's box filled and its chain stamped in turn, with nothing left out: what the
    // faster draws of the cells must give.
    static void draw_each_cell_in_turn(genetron_state &st, const genetron_frame &f, std::span<const genetron_cell> cells)
    {
        for (const genetron_cell &c : cells) {
            genetron_box box = c.box;
            clip_fill_reference(f, box, c.r, c.g, c.b);
            genetron_stamp_chain(st, f, c.chain_x, c.chain_y, c.o2);
        }
    }
    int32_t canvas_count(uint32_t value) const
    {
        int32_t n = 0;
        for (uint32_t p : canvas)
            n += p == value;
        return n;
    }
};
