// The tomel tests' fixture: a deck of the source in a fresh data folder, its world made by
// message 0 and emptied, then reset, so that each test places exactly the cells it needs.
#pragma once

#include "sources/module_procs.h"
#include "sources/tomel/tomel.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>

class TomelWorld : public ::testing::Test {
protected:
    source_data_tree tree;
    source_env env{640, 480};
    source_deck deck{env, tomel_proc, 0};

    void SetUp() override
    {
        ASSERT_TRUE(deck.load("tomel"));
        ASSERT_NE(tomel_world, nullptr);
        tomel_world_clear();
        deck.reset();
    }

    static const tomel_cell &at(int32_t x, int32_t y, int32_t z) { return tomel_world[tomel_index(x, y, z)]; }

    // A cell of object, sizes, colour, shade, tag and reserved word at (x, y, z).
    static const tomel_cell &put(int32_t x, int32_t y, int32_t z, int32_t object, float sx = 1, float sy = 1,
                                 float sz = 1, int32_t colour = 0, int32_t shade = 0, int32_t tag = 0,
                                 uint32_t reserved = 0)
    {
        tomel_cell c{};
        c.reserved = reserved;
        c.size_x = sx;
        c.size_y = sy;
        c.size_z = sz;
        c.object = object;
        c.colour = colour;
        c.shade = shade;
        c.tag = tag;
        tomel_cell_store(tomel_index(x, y, z), c);
        return at(x, y, z);
    }

    // The cell at (x, y, z) emptied, every field 0.
    static void clear(int32_t x, int32_t y, int32_t z) { tomel_cell_store(tomel_index(x, y, z), {}); }

    // Cells of the object in the whole world.
    static int32_t count_of(int32_t object)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < tomel_cell_count; ++i)
            n += tomel_world[i].object == object;
        return n;
    }

    tomel_state &working() { return tomel_working; }
};
