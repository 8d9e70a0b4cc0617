// The btcriver transaction table: lines, fields, positions from the hashes and the spread
// of records that share one second.
#include "tests/sources/btcriver/btcriver_support.h"

#include <climits>

namespace {

// Each half of the hash gives one coordinate: 1 plus the sum of position (1 to 32) times character
// code minus '0', modulo the width for x and the height for y. All ones give 1 + 528 = 529. An 'f'
// counts 54, not 15, so 1 + 528 * 54 = 28513 leaves 353 modulo 1280 and 433 modulo 720.
TEST_F(Btcriver, PositionsComeFromTheHashHalves)
{
    const std::string digits = "0123456789abcdef";
    struct row {
        const char *name;
        std::string hash;
        std::string shift;
        // x_shift is the code of the first shift character times x, modulo 1280: '1' is 49, and 49
        // * 353 = 17297 leaves 657. An empty shift field gives 0.
        int32_t x, y, x_shift;
    } rows[] = {
        {"zeros", std::string(64, '0'), "t", 1, 1, 116 % 1280},
        {"ones", btc_ones, "", 529, 529, 0},
        {"f", std::string(64, 'f'), "1abc", 353, 433, 657},
        {"digits", digits + digits + digits + digits, "", 623, 303, 0},
        // A short hash reads '0' for its missing characters: sx = 1 + 1 * 1.
        {"short", "1", "", 2, 1, 0},
        {"empty", "", "", 1, 1, 0},
        // Fields longer than 127 characters are cut; only the first 64 count.
        {"long", btc_ones + std::string(300, 'f'), "1" + std::string(300, 'z'), 529, 529, (49 * 529) % 1280},
    };
    std::string text;
    for (const row &r : rows)
        text += btc_line(1, r.hash, 0, r.shift);
    ASSERT_TRUE(load(text));
    ASSERT_EQ(btcriver_record_count, static_cast<int32_t>(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const btcriver_record &rec = btcriver_records[i];
        EXPECT_EQ(rec.x, rows[i].x) << rows[i].name;
        EXPECT_EQ(rec.y, rows[i].y) << rows[i].name;
        EXPECT_EQ(rec.x_shift, rows[i].x_shift) << rows[i].name;
        EXPECT_EQ(rec.shown_at, 0) << rows[i].name;
    }
}

TEST_F(Btcriver, IntegerFieldsReadLikeTheEngine)
{
    const struct {
        const char *text;
        int32_t value;
    } rows[] = {{"12.5", 12}, {" 42", 42}, {"+7", 7}, {"-3", -3}, {"abc", 0}, {"3000000000", INT32_MAX}, {"", 0}};
    // The same text goes into fields 0, 7 and 9. The empty fields between them must keep their
    // places, or value and value2 would be read from the wrong columns. Reading stops at the first
    // character that cannot belong to the number, and 3000000000 is held to INT32_MAX.
    std::string text;
    for (const auto &r : rows)
        text += std::string(r.text) + ",h,,,,,," + r.text + ",x," + r.text + "\n";
    ASSERT_TRUE(load(text));
    ASSERT_EQ(btcriver_record_count, static_cast<int32_t>(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(btcriver_records[i].time, rows[i].value) << rows[i].text;
        EXPECT_EQ(btcriver_records[i].value, rows[i].value) << rows[i].text;
        EXPECT_EQ(btcriver_records[i].value2, rows[i].value) << rows[i].text;
    }
}

TEST_F(Btcriver, RecordsOfOneSecondAreSpreadUpToTheNextRecord)
{
    const struct {
        const char *name;
        // The first record of a run stays at 0; record i of n gets i * gap / n - 7 ms, where the
        // gap reaches to the next different time. Three records in one second give 333 - 7 = 326
        // and 666 - 7 = 659. A gap of -1 s over two records gives -500 - 7 = -507.
        std::vector<int32_t> times, offsets;
    } cases[] = {
        {"runs", {100, 100, 100, 101, 101, 102}, {0, 326, 659, 0, 493, 0}},
        {"wide gap", {100, 100, 103}, {0, 1493, 0}},
        {"backwards", {100, 100, 99}, {0, -507, 0}},
        // The run that ends the table has no next record: its offsets stay 0.
        {"final run", {100, 101, 101, 101}, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        std::string text;
        for (int32_t t : c.times)
            text += btc_line(t, btc_ones);
        ASSERT_TRUE(load(text)) << c.name;
        ASSERT_EQ(btcriver_record_count, static_cast<int32_t>(c.times.size())) << c.name;
        for (size_t i = 0; i < c.times.size(); ++i)
            EXPECT_EQ(btcriver_records[i].offset_ms, c.offsets[i]) << c.name << " " << i;
    }
}

TEST_F(Btcriver, LinesAreCutAndEndedAsTheLineReaderDoes)
{
    // One read takes at most 2047 characters. This line fills it exactly, so its line feed is left
    // to the next read and becomes a blank record of its own.
    const std::string line2047 = "3" + std::string(2046, ',');
    // The '9' is character 2048, the first one of the second read, so the remainder is parsed as a
    // new record with time 9.
    const std::string line3000 = "7" + std::string(2046, ',') + "9" + std::string(952, ',');
    const struct {
        const char *name;
        // The literals with byte 15 are split because a hex escape takes in every hex digit after
        // it: "\x0f2" would not be byte 15 followed by '2'.
        std::string text;
        std::vector<int32_t> times;
    } cases[] = {
        {"header and blank lines", "time,hash,a,b,c,d,e,value,x,value2\n\n5\n", {0, 0, 5}},
        {"CR LF and no final line feed", "1\r\n2\r\n3", {1, 2, 3}},
        {"3000 characters read as two lines", line3000 + "\n", {7, 9}},
        {"2047 characters, then its own empty line", line2047 + "\n4\n", {3, 0, 4}},
        {"byte 15 inside a line ends it", "1\x0f" "2\n", {1, 2}},
        {"byte 15 at a line's start ends the file", "1\n\x0f" "2\n3\n", {1}},
        {"empty file", "", {}},
    };
    for (const auto &c : cases) {
        // Each load replaces the table, so the empty file at the end must bring the count back to
        // 0 and still answer without error.
        ASSERT_TRUE(load(c.text)) << c.name;
        ASSERT_EQ(btcriver_record_count, static_cast<int32_t>(c.times.size())) << c.name;
        for (size_t i = 0; i < c.times.size(); ++i)
            EXPECT_EQ(btcriver_records[i].time, c.times[i]) << c.name << " " << i;
    }
    // A blank line is a record of zeros.
    ASSERT_TRUE(load("\n"));
    const btcriver_record &blank = btcriver_records[0];
    EXPECT_EQ(blank.value, 0);
    EXPECT_EQ(blank.value2, 0);
    EXPECT_EQ(blank.x_shift, 0);
}

TEST_F(Btcriver, TheTableHoldsTheFirst65536LinesAndItsLastRunStaysUnspread)
{
    std::string text;
    for (int i = 0; i < 65537; ++i)
        text += "5\n"; // one run over the whole table: the spread must not look past it
    ASSERT_TRUE(load(text));
    // The surplus line is dropped without failing the load.
    EXPECT_EQ(btcriver_record_count, 65536);
    EXPECT_EQ(btcriver_records[65535].time, 5);
    EXPECT_EQ(btcriver_records[1].offset_ms, 0);
    EXPECT_EQ(btcriver_records[65535].offset_ms, 0);
}

TEST_F(Btcriver, AMissingDataFileFailsTheLoadAndStillAnswers)
{
    // No data file was put into the tree, so the load reports an error; the state pointer and size
    // must be filled in all the same.
    const module_msg answer = deck.send(module_msg_load);
    EXPECT_EQ(answer.load_error, 1);
    EXPECT_EQ(answer.state, &btcriver_working);
    EXPECT_EQ(answer.state_size, 336);
}

} // namespace
