// The host side of the BIOS: the video mirror, interrupt entry, key delivery through the
// timer step, and the emulator's service opcode.
#include "pc_fixture.h"

#include "platform/platform.h"
#include "tests/support/log_capture.h"

#include <string>

using namespace msdos_test;

namespace {

// Checks the emulated PC from the host side: each test sets registers, the cursor or a pending
// key, and most then run a few hand-assembled bytes. Results are read back from emulated memory,
// the registers and the global msdos_pc. The screen tests start from a known pattern and compare
// cells, the key tests stop the timer step at a chosen counter value, and the service tests catch
// console bytes and fix the clock. Since that state is shared, table-driven tests call SetUp again
// for each row.
uint8_t cell_char(int row, int column)
{
    return byte_at(msdos_screen_at + 2 * (row * 80 + column));
}

uint8_t cell_attr(int row, int column)
{
    return byte_at(msdos_screen_at + 2 * (row * 80 + column) + 1);
}

class bios : public pc_fixture {
protected:
    void SetUp() override
    {
        pc_fixture::SetUp();
        set_vector(0x10, 0x0700, 0x0000);
        for (int i = 0; i < 2000; ++i) {
            // 80 % 26 is 2, so vertically adjacent cells differ by two letters and a scrolled row
            // can be told from an unscrolled one.
            byte_at(msdos_screen_at + 2 * i) = static_cast<uint8_t>('a' + i % 26);
            byte_at(msdos_screen_at + 2 * i + 1) = 0x1F;
        }
    }

    // INT 10h with AH = function, AL = value; the mirror acts before the handler.
    void video(uint8_t function, uint8_t value)
    {
        set_reg(msdos_ax, static_cast<uint16_t>(function << 8 | value));
        // The previous interrupt entry left CS at the handler and SP six bytes lower, so both are
        // put back to let calls follow one another.
        set_reg(msdos_cs, code_segment);
        set_reg(msdos_sp, stack_top);
        run({0xCD, 0x10});
    }

    void cursor(int column, int row)
    {
        msdos_pc.cursor_column = static_cast<uint8_t>(column);
        msdos_pc.cursor_row = static_cast<uint8_t>(row);
    }
};

TEST_F(bios, InterruptEntryPushesFlagsCsIpAndLoadsTheVector)
{
    flag(msdos_if) = 1;
    flag(msdos_zf) = 1;
    video(0x01, 0); // a function the mirror ignores
    EXPECT_EQ(reg(msdos_cs), 0x0700);
    EXPECT_EQ(msdos_pc.ip, 0x0000); // no length added after the entry
    EXPECT_EQ(reg(msdos_sp), stack_top - 6);
    EXPECT_EQ(stack_word(0), 0x0002);
    EXPECT_EQ(stack_word(1), code_segment);
    // 0xF002 plus ZF (0x40) plus IF (0x200): the flags are pushed before the entry clears IF.
    EXPECT_EQ(stack_word(2), 0xF242);
    EXPECT_EQ(flag(msdos_if), 0);
    EXPECT_EQ(flag(msdos_tf), 0);
    EXPECT_EQ(msdos_pc.cursor_column, 0);
}

TEST_F(bios, TeletypeWritesCharactersAndMovesTheCursor)
{
    struct row {
        const char *what;
        int column, row;
        uint8_t al;
        int column_after, row_after;
        int written_column; // the cell whose character becomes `written`, -1 none
        uint8_t written;
    };
    // Tab adds four columns without wrapping (78 becomes 82), and backspace blanks the cell it
    // lands on, which at column 0 is the current one.
    const row rows[] = {
        {"letter", 10, 3, 'A', 11, 3, 10, 'A'},
        {"code 31 is written", 10, 3, 31, 11, 3, 10, 31},
        {"bell is not", 10, 3, 7, 10, 3, -1, 0},
        {"letter at column 79 wraps", 79, 3, 'Z', 0, 4, 79, 'Z'},
        {"carriage return", 10, 3, 13, 0, 3, -1, 0},
        {"line feed keeps the column", 10, 3, 10, 10, 4, -1, 0},
        {"backspace", 10, 3, 8, 9, 3, 9, ' '},
        {"backspace at column 0", 0, 3, 8, 0, 3, 0, ' '},
        {"tab", 10, 3, 9, 14, 3, -1, 0},
        {"tab past column 79", 78, 3, 9, 82, 3, -1, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        cursor(r.column, r.row);
        video(0x0E, r.al);
        EXPECT_EQ(msdos_pc.cursor_column, r.column_after);
        EXPECT_EQ(msdos_pc.cursor_row, r.row_after);
        for (int j = 0; j < 80; ++j) {
            // Every cell of the starting row is checked, so a stray write shows too. Row 3, column
            // 10 is cell 250, and 250 % 26 = 16 gives 'q'.
            uint8_t expected = j == r.written_column ? r.written : static_cast<uint8_t>('a' + (r.row * 80 + j) % 26);
            ASSERT_EQ(cell_char(r.row, j), expected) << j;
            ASSERT_EQ(cell_attr(r.row, j), 0x1F) << j;
        }
    }
}

TEST_F(bios, TeletypeAtTheLastCellScrollsTheScreen)
{
    cursor(79, 24);
    video(0x0E, 'A');
    EXPECT_EQ(msdos_pc.cursor_column, 0);
    EXPECT_EQ(msdos_pc.cursor_row, 24);
    // The character went into row 24, and the scroll then carried it up to row 23.
    EXPECT_EQ(cell_char(23, 79), 'A');
    EXPECT_EQ(cell_attr(23, 79), 0x1F);
    EXPECT_EQ(cell_char(0, 0), 'a' + 80 % 26); // row 1 moved up
    for (int j = 0; j < 80; ++j) {
        EXPECT_EQ(cell_char(24, j), 0x20);
        EXPECT_EQ(cell_attr(24, j), 0x07);
    }

    // A carriage return and line feed on the last row: the start of a fresh bottom row.
    SetUp();
    cursor(30, 24);
    video(0x0E, 13);
    video(0x0E, 10);
    EXPECT_EQ(msdos_pc.cursor_column, 0);
    EXPECT_EQ(msdos_pc.cursor_row, 24);
    // Cell 1920 held 'a' + 22, or 'w'; finding it in row 23 shows that the line feed scrolled by
    // one row.
    EXPECT_EQ(cell_char(23, 0), 'a' + (24 * 80) % 26);
}

TEST_F(bios, CursorCallAndModeCall)
{
    set_reg(msdos_dx, 0x050A); // DH = 5, DL = 10
    video(0x02, 0);
    EXPECT_EQ(msdos_pc.cursor_column, 10);
    EXPECT_EQ(msdos_pc.cursor_row, 5);

    // The capture has to exist before the mode call to catch its message.
    log_capture log;
    video(0x00, 0x03);
    EXPECT_TRUE(log.has("mode: 3"));
}

// Key delivery: the timer step at counter 4,095 enters interrupt 8, then interrupt 7 on top
// of it with the key in the BIOS data area. Vector 7 points at 0000:0000, which ends the slice.
class keys : public pc_fixture {
protected:
    void SetUp() override
    {
        pc_fixture::SetUp();
        // The offset is nonzero so that this address can be recognised in the frame interrupt 7
        // pushes.
        set_vector(8, 0x0800, 0x0010);
        set_vector(7, 0x0000, 0x0000);
    }

    void tick(uint8_t if_flag = 1)
    {
        flag(msdos_if) = if_flag;
        // With no interrupt taken, the jump still ends the slice.
        run_slice_from({0x90, 0xEA, 0x00, 0x00, 0x00, 0x00}, 4094); // NOP at 4,095, then JMP 0000:0000
    }
};

TEST_F(keys, CharacterKeyIsDeliveredThroughInterruptSevenOnTopOfTheTimer)
{
    log_capture log;
    msdos_key_push('a', 0x1E, 0, 0);
    tick();
    EXPECT_EQ(byte_at(msdos_key_byte), 'a');
    EXPECT_EQ(byte_at(msdos_key_is_scan), 0);
    EXPECT_EQ(msdos_pc.key_ready, 0);
    EXPECT_TRUE(log.has("97 : 30"));
    // Interrupt 7 returns to the timer handler's first instruction, with IF off.
    EXPECT_EQ(stack_word(0), 0x0010);
    EXPECT_EQ(stack_word(1), 0x0800);
    // IF is missing here because entering interrupt 8 had already cleared it; the outer frame
    // below has it, as 0xF202.
    EXPECT_EQ(stack_word(2), 0xF002);
    EXPECT_EQ(stack_word(3), 0x0001);
    EXPECT_EQ(stack_word(4), code_segment);
    EXPECT_EQ(stack_word(5), 0xF202);
}

TEST_F(keys, KeyWithoutCharacterIsDeliveredAsItsScanCode)
{
    msdos_key_push(0, 0x48, 0, 0); // arrow up
    tick();
    EXPECT_EQ(byte_at(msdos_key_byte), 0x48);
    EXPECT_EQ(byte_at(msdos_key_is_scan), 1);
}

TEST_F(keys, KeyWaitsWhileInterruptsAreOff)
{
    msdos_key_push('x', 0x2D, 0, 0);
    tick(0);
    EXPECT_EQ(msdos_pc.key_ready, 1);
    // An unmoved SP shows that the timer interrupt was held back as well, not just the key.
    EXPECT_EQ(reg(msdos_sp), stack_top);
    // No new push: the key stored before the first tick must still be pending.
    tick(1);
    EXPECT_EQ(msdos_pc.key_ready, 0);
    EXPECT_EQ(byte_at(msdos_key_byte), 'x');
}

TEST_F(keys, TimerWithoutKeyEntersOnlyInterruptEight)
{
    // Without a key there is no interrupt 7 to end the slice, so vector 8 itself points at
    // 0000:0000.
    set_vector(8, 0x0000, 0x0000);
    tick();
    EXPECT_EQ(reg(msdos_sp), stack_top - 6);
    EXPECT_EQ(stack_word(0), 0x0001);
}

TEST_F(keys, CtrlAndAltChangeTheKey)
{
    struct row {
        const char *what;
        int character, scan, ctrl, alt;
        uint8_t delivered_char, delivered_scan;
        uint8_t kb_flags, kb_flags2;
    };
    // 'c' (0x63) and 'C' (0x43) share the low five bits, 3, which is the control code expected for
    // both.
    const row rows[] = {
        {"ctrl c", 'c', 0x2E, 1, 0, 3, 0, 0, 0},
        {"ctrl C", 'C', 0x2E, 1, 0, 3, 0, 0, 0},
        {"alt x", 'x', 0x2D, 0, 1, 'x', 0x2D, 8, 2},
        {"ctrl alt x: alt wins", 'x', 0x2D, 1, 1, 'x', 0x2D, 8, 2},
        {"plain", 'q', 0x10, 0, 0, 'q', 0x10, 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // The last row expects both flag bytes to be 0 after Alt rows set them to 8 and 2, so no
        // state may carry over.
        SetUp();
        msdos_key_push(r.character, r.scan, r.ctrl, r.alt);
        EXPECT_EQ(msdos_pc.key_char, r.delivered_char);
        EXPECT_EQ(msdos_pc.key_scan, r.delivered_scan);
        EXPECT_EQ(msdos_pc.key_ready, 1);
        EXPECT_EQ(byte_at(msdos_kb_flags), r.kb_flags);
        EXPECT_EQ(byte_at(msdos_kb_flags2), r.kb_flags2);
    }
}

TEST_F(keys, SecondKeyReplacesAnUndeliveredOne)
{
    msdos_key_push('a', 0x1E, 0, 0);
    msdos_key_push('b', 0x30, 0, 0);
    tick();
    EXPECT_EQ(byte_at(msdos_key_byte), 'b');
}

// Kept at namespace scope because the output lambda captures nothing.
std::string console_bytes;

class service : public pc_fixture {
protected:
    void SetUp() override
    {
        pc_fixture::SetUp();
        console_bytes.clear();
        msdos_console_out = [](uint8_t b) { console_bytes.push_back(static_cast<char>(b)); };
    }
    void TearDown() override
    {
        // The hook outlives the fixture, so it is removed before another test can write through
        // it.
        msdos_console_out = nullptr;
        sys_fix_local_time(nullptr);
    }
};

TEST_F(service, ConsoleOutputWritesAl)
{
    set_reg(msdos_ax, 'Q');
    run({0x0F, 0x00, 0x0F, 0x00}, 2);
    EXPECT_EQ(console_bytes, "QQ");
    EXPECT_EQ(msdos_pc.ip, 4);
}

TEST_F(service, ClockWritesNineLittleEndianIntegersAtEsBx)
{
    sys_local_time t{2026, 3, 7, 9, 5, 2};
    t.weekday = 6;
    t.yearday = 65;
    t.daylight_saving = 0;
    sys_fix_local_time(&t);
    set_reg(msdos_bx, 0x0100);
    // A marker just past the nine 4-byte integers (9 * 4 = 36) reveals a write that runs too far.
    byte_at(16 * 0x5000 + 0x100 + 36) = 0xEE;
    run({0x0F, 0x01});
    // The order is that of struct tm: the month counts from 0 (March is 2) and the year from 1900
    // (2026 is 126).
    const int32_t expected[9] = {2, 5, 9, 7, 2, 126, 6, 65, 0};
    for (int i = 0; i < 9; ++i) {
        uint32_t at = 16 * 0x5000 + 0x100 + 4 * i;
        int32_t v = static_cast<int32_t>(word_at(at) | uint32_t{word_at(at + 2)} << 16);
        EXPECT_EQ(v, expected[i]) << i;
    }
    EXPECT_EQ(byte_at(16 * 0x5000 + 0x100 + 36), 0xEE);

    // At the very end of memory the bytes past it are dropped.
    set_reg(msdos_es, 0xFFFF);
    // 0xFFFF0 + 0xFFF0 = 0x10FFE0, and only 16 of the 36 bytes fit before the offset passes
    // 0xFFFF.
    set_reg(msdos_bx, 0xFFF0);
    run({0x0F, 0x01});
    EXPECT_EQ(byte_at(0x10FFE0), 2);
}

TEST_F(service, DiskServicesAnswerZeroAndOthersNothing)
{
    for (uint8_t function : {2, 3}) {
        // AL starts nonzero so that its clearing shows, while AH must keep 0x12.
        set_reg(msdos_ax, 0x12FF);
        run({0x0F, function});
        EXPECT_EQ(reg(msdos_ax), 0x1200);
    }
    set_reg(msdos_ax, 0x12FF);
    run({0x0F, 0x07});
    EXPECT_EQ(reg(msdos_ax), 0x12FF);
    // An unknown function is still stepped over by its two bytes.
    EXPECT_EQ(msdos_pc.ip, 2);
}

} // namespace
