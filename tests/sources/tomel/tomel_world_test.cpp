// The tomel world: its seeding, a failed allocation, clearing and the two lookups.
#include "core/log.h"
#include "core/memory.h"
#include "platform/platform.h"
#include "tests/sources/tomel/tomel_fixture.h"
#include "tests/support/draw_recorder.h"

#include <set>
#include <utility>
#include <vector>

namespace {

// The runtime's generator, written out here: state x 214013 + 2531011, (state >> 16) & 0x7FFF.
struct lcg {
    uint32_t state;
    int32_t next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the sequence depends on. From state 4919
        // the first step gives 1055260958, whose upper bits make the draw 16102.
        state = state * 214013u + 2531011u;
        return static_cast<int32_t>(state >> 16 & 0x7FFF);
    }
};

std::set<std::pair<int32_t, int32_t>> seeded_positions()
{
    // Replays the expected seeding independently of the source: 200 rounds of four draws. The
    // result is a set because two rounds may land on the same cell, so it can hold fewer than 200
    // positions.
    lcg r{4919};
    std::set<std::pair<int32_t, int32_t>> cells;
    for (int round = 0; round < 200; ++round) {
        // The first two draws of a round go unused here but must still be taken, as x and y are
        // the third and fourth.
        r.next();
        r.next();
        const int32_t x = r.next() % 256;
        const int32_t y = r.next() % 256;
        cells.insert({x, y});
    }
    return cells;
}

TEST(TomelSeeding, PlacesTheSameFlatSlabsOfObjectOneInLayerZero)
{
    source_env env(64, 48);
    source_deck deck(env, tomel_proc, 0);
    const auto expected = seeded_positions();
    // The second run loads over a world that already exists and with the generator moved on by 11
    // draws; both runs must give the same slabs.
    for (int run = 0; run < 2; ++run) {
        for (int k = 0; k < 11 * run; ++k)
            sys_rand(); // the generator stands elsewhere before the second load
        ASSERT_TRUE(deck.load("tomel"));
        ASSERT_NE(tomel_world, nullptr);
        std::set<std::pair<int32_t, int32_t>> found;
        // The first 65536 indices are layer 0, x in the low byte and y in the next: index 30737 is
        // 0x7811, so x 17 and y 120.
        for (int32_t i = 0; i < 65536; ++i) {
            const tomel_cell &c = tomel_world[i];
            if (c.object == 0)
                continue;
            EXPECT_EQ(c.object, 1);
            EXPECT_EQ(c.size_x, 27.0f);
            EXPECT_EQ(c.size_y, 20.0f);
            EXPECT_EQ(c.size_z, 1.0f);
            EXPECT_EQ(c.colour, 0);
            EXPECT_EQ(c.shade, 0);
            EXPECT_EQ(c.tag, 0);
            found.insert({i & 0xFF, i >> 8});
        }
        EXPECT_EQ(found, expected) << run;
        // Nothing above layer 0: the slabs are all the cells of object 1.
        EXPECT_EQ(tomel_object_cell_nth(1, static_cast<int32_t>(expected.size())), -1);
    }
    // The generator continues after the seeding's 800 draws.
    lcg r{4919};
    // Skips the 200 x 4 draws of the seeding, so the next value of both generators must agree.
    // This holds only if the load itself set the generator to 4919.
    for (int k = 0; k < 800; ++k)
        r.next();
    EXPECT_EQ(sys_rand(), r.next());
}

int refuse(void **where, int32_t size, int)
{
    *where = nullptr;
    log_printf("ALLOC_MEM ERROR [size:%d]", size);
    return 0;
}

TEST(TomelSeeding, WithoutAWorldTheSourceDrawsNothingAndTheEditorWritesNothing)
{
    source_data_tree tree;
    source_env env(640, 480);
    source_deck deck(env, tomel_proc, 0);
    // The world of earlier tests is kept aside: a load that finds one only empties it.
    const tomel_cell *const kept = std::exchange(tomel_world, nullptr);
    // The failing allocator is in place for the load alone. The result is kept in a variable and
    // checked later, so that alloc_mem is back before an assertion can leave the test.
    tomel_world_alloc = refuse;
    const bool loaded = deck.load("tomel");
    tomel_world_alloc = alloc_mem;
    EXPECT_TRUE(loaded); // the allocator has logged; the source reports nothing of its own
    ASSERT_EQ(tomel_world, nullptr);

    deck.reset();
    EXPECT_EQ(tomel_working.scale, 8.0f);
    // A colour other than black, so that the zero pixels below prove the render cleared the frame
    // even without a world.
    deck.fill(0x00123456);
    {
        draw_recorder rec;
        deck.render();
        EXPECT_TRUE(rec.calls().empty());
    }
    EXPECT_EQ(deck.pixel(0, 0), 0u);
    EXPECT_EQ(deck.pixel(639, 479), 0u);

    // These calls have no result to compare. They pass by returning while tomel_world is null, so
    // each path that writes cells has to cope with that.
    tomel_cursor_set_x(3);
    tomel_brush_set_size_z(5);
    tomel_object_select(2);
    tomel_item_select(1);
    for (int32_t i = 0; i < 7; ++i)
        tomel_editor_command(i);
    for (int32_t i = 0; i < 3; ++i)
        tomel_object_replace(i);
    for (int32_t i = 0; i < 6; ++i)
        tomel_object_move(i);
    EXPECT_EQ(tomel_object_cell_nth(1, 0), -1);
    // The last argument goes in as the step limit and comes back as the steps taken, hence a
    // variable.
    int32_t n = 4;
    EXPECT_EQ(tomel_object_cell_walk(1, 0, 0, 0, 0, 0, 1, &n), -1);

    tomel_world = kept;
}

TEST_F(TomelWorld, ClearingEmptiesEveryCell)
{
    put(0, 0, 0, 3);
    // A cell of object 0 whose other fields are set: clearing must wipe it too, not just the cells
    // that count as occupied. It is also the last cell of the world, as the one before is the
    // first.
    put(255, 255, 255, 0, 4, 5, 6, 7, 8, 9, 1);
    put(17, 200, 90, 1);
    tomel_world_clear();
    for (int32_t i : {0, tomel_index(17, 200, 90), tomel_index(255, 255, 255), tomel_index(128, 128, 128)}) {
        const tomel_cell &c = tomel_world[i];
        EXPECT_EQ(c.reserved | c.object | c.colour | c.shade | c.tag, 0u) << i;
        EXPECT_EQ(c.size_x + c.size_y + c.size_z, 0.0f) << i;
    }
}

TEST_F(TomelWorld, FindsTheNthCellOfAnObjectInIndexOrder)
{
    // Placed out of index order on purpose. The indices are 131081, 1795 and 200, so the lookup
    // must return the third cell first; its count starts at 0 and running past the last match
    // gives -1.
    put(9, 0, 2, 5);
    put(3, 7, 0, 5);
    put(200, 0, 0, 5);
    put(4, 4, 4, 6);
    EXPECT_EQ(tomel_object_cell_nth(5, 0), tomel_index(200, 0, 0));
    EXPECT_EQ(tomel_object_cell_nth(5, 1), tomel_index(3, 7, 0));
    EXPECT_EQ(tomel_object_cell_nth(5, 2), tomel_index(9, 0, 2));
    EXPECT_EQ(tomel_object_cell_nth(5, 3), -1);
    EXPECT_EQ(tomel_object_cell_nth(6, 0), tomel_index(4, 4, 4));
    EXPECT_EQ(tomel_object_cell_nth(7, 0), -1);
}

// The occupied cells of every row, counted afresh, against the counts the writes keep.
void expect_row_counts(const char *after)
{
    // A row is the 256 cells that share y and z, numbered y + 256 x z: the row of y 2 and z 3 is
    // 770.
    std::vector<int32_t> counted(tomel_side * tomel_side, 0);
    for (int32_t i = 0; i < tomel_cell_count; ++i)
        counted[static_cast<size_t>(i >> 8)] += tomel_world[i].object != 0;
    // Mismatches are summed into one expectation, so a broken count gives one message instead of
    // one for each row.
    int32_t wrong = 0;
    for (int32_t row = 0; row < tomel_side * tomel_side; ++row)
        wrong += tomel_row_cells(row & 0xFF, row >> 8) != counted[static_cast<size_t>(row)];
    EXPECT_EQ(wrong, 0) << "rows counted wrong after " << after;
}

TEST_F(TomelWorld, RowCountsFollowEveryWrite)
{
    expect_row_counts("the reset");
    tomel_world_create();
    expect_row_counts("seeding");
    tomel_cursor_set_x(3); // the brush of object 1 at (3, 128, 128)
    tomel_editor_command(tomel_cmd_add);
    tomel_cursor_set_y(9);
    expect_row_counts("placing cells with the brush");
    put(7, 7, 7, 1);
    tomel_object_select(1);
    tomel_editor_command(tomel_cmd_del);
    expect_row_counts("deleting a cell");
    // Direction y+ puts the copies into rows other than the source's, so counts of untouched rows
    // have to change.
    working().copy_source = 1;
    working().copy_target = 2;
    working().copy_direction = 3; // y+
    working().copy_distance = 3;
    tomel_object_replace(0);
    expect_row_counts("copying an object into other rows");
    working().copy_source = 2;
    working().copy_target = 3;
    tomel_object_replace(1);
    tomel_object_replace(2);
    expect_row_counts("merging and deleting an object");
    working().copy_source = 1;
    working().step8 = 1;
    // Moves along y and z carry cells from one row to another, so the count must fall in one and
    // rise in the other; a move along x shifts cells within their row.
    for (int32_t move : {3, 5, 0})
        tomel_object_move(move);
    expect_row_counts("moving an object along y, z and x");
    // Both items have y 2 and z 3 and differ only in x, so they share a row and its count must be
    // exactly 2.
    tree.put("izoload.dat", "o,4\r\ni,1,2,3,1,1,1,0,0\r\ni,9,2,3,1,1,1,0,0\r\n");
    tomel_editor_command(tomel_cmd_load);
    EXPECT_EQ(tomel_row_cells(2, 3), 2);
    expect_row_counts("loading a scene");
    tomel_world_clear();
    expect_row_counts("clearing");
}

// Walks worked out by hand on the grid whose odd rows are shifted by half a cell.
TEST_F(TomelWorld, WalksTheDiagonalsOfTheStaggeredGrid)
{
    // The shift happens on arriving at a row. In the first case the walk goes from (10, 10) to (9,
    // 11), (9, 12) and (8, 13), a hit at step 3. In the last case z goes 254, 255 and then out;
    // the cell at z 0 would be found if z wrapped round.
    struct {
        const char *what;
        int32_t x, y, z, a, b, c, n;
        int32_t hit_x, hit_y, hit_z; // the cell placed on the way (-1: none)
        int32_t result_steps;        // steps taken at the hit, or -1 for no hit
    } cases[] = {
        {"b+: x falls back on odd rows", 10, 10, 0, 0, 1, 0, 5, 8, 13, 0, 3},
        {"b+: not within two steps", 10, 10, 0, 0, 1, 0, 2, 8, 13, 0, -1},
        {"a+: x grows on even rows", 10, 10, 0, 1, 0, 0, 5, 11, 13, 0, 3},
        {"b-: x grows on even rows", 10, 10, 0, 0, -1, 0, 5, 11, 8, 0, 2},
        {"a-: x falls on odd rows", 10, 10, 0, -1, 0, 0, 5, 9, 8, 0, 2},
        {"b wins over a", 10, 10, 0, 1, 1, 0, 5, 8, 13, 0, 3},
        {"c: straight up", 10, 10, 3, 0, 0, 2, 5, 10, 10, 9, 3},
        {"leaving x ends the walk", 0, 1, 0, 0, 1, 0, 9, 0, 5, 0, -1},
        {"leaving z ends the walk", 5, 5, 254, 0, 0, 1, 9, 5, 5, 0, -1},
    };
    for (const auto &t : cases) {
        put(t.hit_x, t.hit_y, t.hit_z, 9);
        // A copy, because the walk writes the steps taken through the pointer. Without a hit it
        // must leave the limit as it was.
        int32_t n = t.n;
        const int32_t got = tomel_object_cell_walk(9, t.x, t.y, t.z, t.a, t.b, t.c, &n);
        if (t.result_steps < 0) {
            EXPECT_EQ(got, -1) << t.what;
            EXPECT_EQ(n, t.n) << t.what;
        } else {
            EXPECT_EQ(got, tomel_index(t.hit_x, t.hit_y, t.hit_z)) << t.what;
            EXPECT_EQ(n, t.result_steps) << t.what;
        }
        // Each case removes its cell, or a later walk for object 9 could stop at it.
        clear(t.hit_x, t.hit_y, t.hit_z);
    }
}

} // namespace
