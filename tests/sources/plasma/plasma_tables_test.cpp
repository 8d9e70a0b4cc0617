// The plasma source's tables: their load, their values and their rebuild through the flags.
#include "tests/sources/plasma/plasma_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using plasma_test::table_at;

std::vector<uint8_t> table_copy(int n)
{
    return {plasma_tables[n].pixels, plasma_tables[n].pixels + plasma_table_size * plasma_table_size};
}

// Table bytes worked out in Python (math.sin for the column sines, sin rounded to single
// precision for the row sines, phases accumulated in single precision through struct).
struct cell {
    int32_t column, row;
    uint8_t value;
};

void expect_cells(int n, std::initializer_list<cell> cells, const char *what)
{
    for (const cell &c : cells)
        EXPECT_EQ(table_at(n, c.column, c.row), c.value) << what << " (" << c.column << ", " << c.row << ")";
}

class PlasmaTables : public ::testing::Test {
protected:
    source_env env{32, 24};
    source_deck deck{env, plasma_proc, 1};

    void SetUp() override
    {
        ASSERT_TRUE(deck.load("plasma"));
        deck.reset();
    }
    plasma_state &instance() { return deck.instance_as<plasma_state>(); }
};

TEST_F(PlasmaTables, LoadFillsBothFromTheFixedParameters)
{
    ASSERT_NE(plasma_tables[0].pixels, nullptr);
    EXPECT_EQ(plasma_tables[0].type, 1);
    EXPECT_EQ(plasma_tables[0].width, 1920);
    EXPECT_EQ(plasma_tables[1].height, 1920);
    expect_cells(0, {{0, 0, 75}, {1, 0, 75}, {777, 1234, 25}, {1919, 1919, 45}, {1000, 500, 89}, {3, 1, 75}},
                 "table 1");
    expect_cells(1, {{0, 0, 96}, {1, 0, 96}, {777, 1234, 98}, {1919, 1919, 39}, {1000, 500, 64}, {3, 1, 95}},
                 "table 2");
    // Sums of four sines around 64: in practice never 128.
    for (int n = 0; n < 2; ++n) {
        const std::vector<uint8_t> t = table_copy(n);
        EXPECT_LE(*std::max_element(t.begin(), t.end()), 127) << n;
    }
}

TEST_F(PlasmaTables, RebuildsOnlyThroughTheFlagsFromTheWorkingState)
{
    const std::vector<uint8_t> loaded1 = table_copy(0), loaded2 = table_copy(1);

    // State lines change parameters, not the tables.
    deck.read_lines({"plasma1_s1x,0.5", "plasma2_p1y,0.3"});
    deck.render();
    EXPECT_EQ(table_copy(0), loaded1);
    EXPECT_EQ(table_copy(1), loaded2);

    // Flag 1 of the deck's instance rebuilds table 1 from the working state's defaults, which
    // differ from the load's parameters, and is cleared.
    plasma_working.rebuild1 = 1;
    deck.store_working();
    plasma_working.rebuild1 = 0;
    deck.render();
    EXPECT_EQ(instance().rebuild1, 0);
    expect_cells(0, {{0, 0, 75}, {1, 0, 75}, {777, 1234, 59}, {1919, 1919, 82}, {1000, 500, 67}, {3, 1, 74}},
                 "table 1 from the defaults");
    EXPECT_NE(table_copy(0), loaded1);
    EXPECT_EQ(table_copy(1), loaded2);

    instance().rebuild2 = 1;
    deck.render();
    EXPECT_EQ(instance().rebuild2, 0);
    expect_cells(1, {{0, 0, 97}, {1, 0, 97}, {777, 1234, 89}, {1919, 1919, 100}, {1000, 500, 102}, {3, 1, 96}},
                 "table 2 from the defaults");
    for (int n = 0; n < 2; ++n) {
        const std::vector<uint8_t> t = table_copy(n);
        EXPECT_LE(*std::max_element(t.begin(), t.end()), 127) << n;
    }
}

TEST(PlasmaTableFill, ARebuildStartsEachPairAtSPlusPMinusP)
{
    // With s1x = 1 and p1x = 1e8, 1 + 1e8 is 1e8 in single precision: the first phase of a
    // rebuild is 0, the load's is 1. Column 0 at row 0 (every other sine at phase 0):
    // 64 from a rebuild, trunc(16 sin 1 + 64) = 77 from the load; column 1 has phase 1e8 in
    // both.
    std::vector<uint8_t> rebuilt(1920 * 1920), loaded(1920 * 1920);
    const plasma_params p = {1.0f, 0.0f, 0.0f, 0.0f, 1.0e8f, 0.0f, 0.0f, 0.0f};
    plasma_table_fill(rebuilt.data(), p, true);
    plasma_table_fill(loaded.data(), p, false);
    EXPECT_EQ(rebuilt[0], 64);
    EXPECT_EQ(loaded[0], 77);
    EXPECT_EQ(rebuilt[1], loaded[1]);

    // Parameters a state line may hold (infinite, not a number) still give bytes.
    const plasma_params wild = {INFINITY, NAN, -INFINITY, 1.0e30f, NAN, 0.0f, 1.0e38f, -1.0e38f};
    plasma_table_fill(rebuilt.data(), wild, true);
    EXPECT_EQ(rebuilt[5], 0);
}

TEST_F(PlasmaTables, ShutdownReleasesTheTables)
{
    deck.send(module_msg_shutdown);
    EXPECT_EQ(plasma_tables[0].pixels, nullptr);
    EXPECT_EQ(plasma_tables[1].pixels, nullptr);
    ASSERT_TRUE(deck.load("plasma"));
    EXPECT_EQ(table_at(0, 777, 1234), 25);
}

} // namespace
