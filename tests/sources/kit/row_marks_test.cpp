// The deck-row marks behind the modules' instance counts.
#include "core/decks.h"
#include "sources/kit/row_marks.h"

#include <gtest/gtest.h>

namespace {

TEST(RowMarks, EachRowIsMarkedOnceAndOnlyMarkedRowsUnmark)
{
    uint8_t marks = 0;
    EXPECT_TRUE(source_row_mark(marks, 2));
    EXPECT_FALSE(source_row_mark(marks, 2)); // a second reset of the row
    EXPECT_TRUE(source_row_mark(marks, 6));
    EXPECT_FALSE(source_row_mark(marks, 7)); // no such row
    EXPECT_EQ(marks, 0x44);
    EXPECT_FALSE(source_row_unmark(marks, 0)); // a deck that came by a copy
    EXPECT_TRUE(source_row_unmark(marks, 2));
    EXPECT_FALSE(source_row_unmark(marks, 2));
    EXPECT_FALSE(source_row_unmark(marks, 9));
    EXPECT_EQ(marks, 0x40);
}

TEST(RowMarks, SwappedRowsExchangeTheirMarks)
{
    const struct {
        uint8_t before;
        uint32_t a, b;
        uint8_t after;
    } cases[] = {
        {0x01, 0, 3, 0x08}, {0x09, 0, 3, 0x09}, {0x02, 1, 1, 0x02}, {0x02, 1, 7, 0x02}, {0x20, 5, 2, 0x04},
    };
    for (const auto &c : cases) {
        uint8_t marks = c.before;
        source_row_marks_swap(marks, c.a, c.b);
        EXPECT_EQ(marks, c.after) << int(c.before) << " " << c.a << "," << c.b;
    }
}

void fake_proc(uint32_t, module_msg *) {}

TEST(RowMarks, RotatedRowsMoveOnByOneOnceWhicheverRowsHoldTheModule)
{
    // Rows 0..3 rotated: mark of row 3 goes to row 0; rows 4..6 keep theirs.
    uint8_t marks = 0x1B; // rows 0, 1, 3, 4
    source_row_marks_rotate(marks, 0, 1, fake_proc);
    EXPECT_EQ(marks, 0x17); // rows 0, 1, 2, 4
    // Rows 0..2: row 2's mark goes to row 0.
    marks = 0x04;
    source_row_marks_rotate(marks, 0, 0, fake_proc);
    EXPECT_EQ(marks, 0x01);
    // A row outside the rotation changes nothing.
    marks = 0x04;
    source_row_marks_rotate(marks, 3, 0, fake_proc);
    EXPECT_EQ(marks, 0x04);
}

void other_proc(uint32_t, module_msg *) {}

TEST(RowMarks, ARowHoldsTheModuleWhoseProcedureItsRegistryRowNames)
{
    const module_proc saved_proc = module_registry[0].proc;
    const int32_t saved_module[2] = {decks[2].module, decks[3].module};
    module_registry[0].proc = fake_proc;
    decks[2].module = 0;
    decks[3].module = -1;
    const bool holds[] = {source_row_holds(2, fake_proc), source_row_holds(2, other_proc),
                          source_row_holds(3, fake_proc), source_row_holds(-1, fake_proc),
                          source_row_holds(deck_count, fake_proc)};
    module_registry[0].proc = saved_proc;
    decks[2].module = saved_module[0];
    decks[3].module = saved_module[1];
    EXPECT_TRUE(holds[0]);
    EXPECT_FALSE(holds[1]);
    EXPECT_FALSE(holds[2]); // an empty deck
    EXPECT_FALSE(holds[3]); // no such rows
    EXPECT_FALSE(holds[4]);
}

TEST(RowMarks, OnlyTheLowestRotatedRowHoldingTheModuleMovesTheMarks)
{
    // Deck row 0 holds the module: row 1's message leaves the marks to row 0's.
    const module_proc saved_proc = module_registry[0].proc;
    const int32_t saved_module = decks[0].module;
    module_registry[0].proc = fake_proc;
    decks[0].module = 0;
    uint8_t marks = 0x03; // rows 0, 1
    source_row_marks_rotate(marks, 1, 0, fake_proc);
    const uint8_t from_row_1 = marks;
    source_row_marks_rotate(marks, 0, 0, fake_proc);
    const uint8_t from_row_0 = marks;
    module_registry[0].proc = saved_proc;
    decks[0].module = saved_module;
    EXPECT_EQ(from_row_1, 0x03);
    EXPECT_EQ(from_row_0, 0x06); // rows 1, 2
}

} // namespace
