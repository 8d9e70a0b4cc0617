// The machine: reset from the files of the working folder, slices, the timer's schedule and
// the edges of memory and ports.
#include "pc_fixture.h"

#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

using namespace msdos_test;

namespace {

// A BIOS image of the project's tables and, at its entry F000:0100, a jump to code at image
// offset 0x300.
std::vector<uint8_t> bios_image(std::initializer_list<uint8_t> code)
{
    std::vector<uint8_t> image(msdos_bios_size);
    image[0] = 0xE9; // JMP near: IP = 0x103 + 0x2FD = 0x400, image offset 0x300
    image[1] = 0xFD;
    image[2] = 0x02;
    EXPECT_NE(msdos_tables_write(image, tables_at), 0u);
    std::copy(code.begin(), code.end(), image.begin() + 0x300);
    return image;
}

void write_zeros(const std::string &name, uintmax_t size)
{
    std::ofstream(name, std::ios::binary).close();
    std::filesystem::resize_file(name, size);
}

// The descriptors this process holds open on a file named name, and whether each was opened
// for reading only.
std::vector<bool> open_handles(const std::string &name)
{
    std::vector<bool> read_only;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        std::filesystem::path target = std::filesystem::read_symlink(entry.path(), ec);
        if (ec || target.filename() != name)
            continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string key;
        unsigned flags = 0;
        while (info >> key)
            if (key == "flags:") {
                info >> std::oct >> flags;
                break;
            }
        read_only.push_back((flags & O_ACCMODE) == O_RDONLY);
    }
    return read_only;
}

class machine : public pc_fixture {};

TEST_F(machine, ResetStartsTheBiosWithTheDiskSizeAndClearsOnlyTheScreen)
{
    temp_folder folder;
    write_zeros("hd.img", 1474560);
    temp_folder::write("bios", bios_image({0x90}));
    set_reg(msdos_bx, 0x1111);
    set_reg(msdos_dx, 0x2233);
    flag(msdos_cf) = 1;
    byte_at(0x12345) = 0x77;
    msdos_pc.ports[0x61] = 0x55;
    msdos_pc.counter = 1234;
    std::memset(msdos_pc.mem + msdos_screen_at, 0xAA, 4002);
    log_capture log;

    msdos_reset();

    EXPECT_EQ(reg(msdos_cs), 0xF000);
    EXPECT_EQ(msdos_pc.ip, 0x100);
    EXPECT_EQ(reg(msdos_dx), 0x2200); // DL = 0
    EXPECT_EQ(reg(msdos_ax), 0x0B40); // 2,880 sectors
    EXPECT_EQ(reg(msdos_cx), 0x0000);
    EXPECT_EQ(byte_at(msdos_bios_at), 0xE9);
    EXPECT_EQ(byte_at(msdos_bios_at + 0x300), 0x90);
    for (uint32_t i = 0; i < 4000; ++i)
        ASSERT_EQ(byte_at(msdos_screen_at + i), 0) << i;
    EXPECT_EQ(byte_at(msdos_screen_at + 4000), 0xAA);
    EXPECT_EQ(reg(msdos_bx), 0x1111);
    EXPECT_EQ(flag(msdos_cf), 1);
    EXPECT_EQ(byte_at(0x12345), 0x77);
    EXPECT_EQ(msdos_pc.ports[0x61], 0x55);
    EXPECT_EQ(msdos_pc.counter, 1234);

    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "DL: 0 - hd.img");
    EXPECT_TRUE(std::regex_match(log.lines()[1], std::regex(R"(bios: \d+ floppy: -1 disk: \d+ \(hd\.img\))")))
        << log.lines()[1];

    // The first slice starts at F000:0100 and follows the jump to image offset 0x300.
    msdos_pc.counter = 65534;
    msdos_cpu_run();
    EXPECT_EQ(msdos_pc.ip, 0x401);
}

TEST_F(machine, DiskSizeSpansAxAndCx)
{
    temp_folder folder;
    temp_folder::write("bios", bios_image({}));
    msdos_reset(); // no hd.img
    EXPECT_EQ(reg(msdos_ax), 0);
    EXPECT_EQ(reg(msdos_cx), 0);
    write_zeros("hd.img", (uintmax_t{0x100001} << 9) + 300); // 0x100001 sectors and a bit
    msdos_reset();
    EXPECT_EQ(reg(msdos_ax), 0x0001);
    EXPECT_EQ(reg(msdos_cx), 0x0010);
}

TEST_F(machine, ResetClosesThePreviousFilesAndOpensThemForReadingOnly)
{
    temp_folder folder;
    write_zeros("hd.img", 512);
    write_zeros("Dos6.22.img", 512);
    temp_folder::write("bios", bios_image({}));
    for (int i = 0; i < 3; ++i)
        msdos_reset();
    for (const char *name : {"hd.img", "Dos6.22.img", "bios"}) {
        SCOPED_TRACE(name);
        std::vector<bool> handles = open_handles(name);
        ASSERT_EQ(handles.size(), 1u);
        EXPECT_TRUE(handles[0]);
    }
}

TEST_F(machine, WithoutBiosTheMachineStaysIdle)
{
    temp_folder folder;
    msdos_reset();
    msdos_pc.counter = 100;
    msdos_cpu_run();
    EXPECT_EQ(msdos_pc.counter, 100);
    EXPECT_EQ(msdos_pc.ip, 0x100);
    EXPECT_EQ(reg(msdos_cs), 0xF000);
}

TEST_F(machine, TableOutsideMemoryLeavesTheSliceIdle)
{
    uint32_t outside = msdos_mem_size - 100;
    std::memcpy(msdos_pc.mem + msdos_bios_at + 3 + 4 * msdos_tab_family, &outside, 4);
    load({0x40});
    msdos_pc.counter = 65535;
    msdos_cpu_run();
    EXPECT_EQ(msdos_pc.counter, 65535);
    EXPECT_EQ(reg(msdos_ax), 0);
}

TEST_F(machine, SliceRunsUntilTheCounterWraps)
{
    load({0x40, 0xEB, 0xFD}); // INC AX; JMP back
    msdos_pc.counter = 0;
    msdos_cpu_run();
    EXPECT_EQ(reg(msdos_ax), 32768); // 65,536 instructions, two a round
    EXPECT_EQ(msdos_pc.counter, 0);

    set_reg(msdos_ax, 0);
    msdos_pc.ip = 0;
    msdos_pc.counter = 65000;
    msdos_cpu_run();
    EXPECT_EQ(reg(msdos_ax), 268); // 536 instructions
}

TEST_F(machine, JumpToZeroEndsTheSliceAndTheNextStartsAtTheBios)
{
    load({0x43, 0xEA, 0x00, 0x00, 0x00, 0x00}); // INC BX; JMP 0000:0000
    byte_at(msdos_bios_at) = 0x42;                // INC DX at F000:0100
    byte_at(0) = 0x99;
    msdos_pc.counter = 10;
    msdos_cpu_run();
    EXPECT_EQ(msdos_pc.counter, 12);
    EXPECT_EQ(reg(msdos_bx), 1);
    EXPECT_EQ(reg(msdos_cs), 0xF000);
    EXPECT_EQ(msdos_pc.ip, 0x100);
    EXPECT_EQ(byte_at(0), 0x99);

    msdos_pc.counter = 65535;
    msdos_cpu_run();
    EXPECT_EQ(reg(msdos_dx), 1);
    EXPECT_EQ(msdos_pc.ip, 0x101);
}

TEST_F(machine, WrappingSliceLogsMemUpdateWhenPort3B8AsksForIt)
{
    log_capture log;
    run({0x90});
    EXPECT_FALSE(log.has("mem update"));
    msdos_pc.ports[0x3B8] = 2;
    run({0x90});
    EXPECT_TRUE(log.has("mem update"));
}

// The timer interrupt at a counter value: vector 8 points at 0000:0000, so the slice ends
// right after the interrupt entry and the stack shows whether it came.
class timer : public pc_fixture {
protected:
    void SetUp() override
    {
        pc_fixture::SetUp();
        set_vector(8, 0, 0);
        set_vector(1, 0, 0);
        flag(msdos_if) = 1;
    }

    // Runs the code from IP 0 with the counter at start and IF, TF as given; true when
    // interrupt 8 came.
    bool fired(std::initializer_list<uint8_t> code, uint16_t start, uint8_t if_flag = 1, uint8_t tf_flag = 0)
    {
        flag(msdos_if) = if_flag;
        flag(msdos_tf) = tf_flag;
        msdos_pc.trap_latch = 0;
        run_slice_from(code, start);
        return reg(msdos_sp) == stack_top - 6 && stack_word(1) == code_segment;
    }
};

TEST_F(timer, ComesAtMultiplesOf4095)
{
    EXPECT_TRUE(fired({0x90}, 4094));
    EXPECT_EQ(msdos_pc.counter, 4095);
    EXPECT_EQ(stack_word(0), 0x0001);
    EXPECT_EQ(stack_word(2), 0xF202);
    EXPECT_EQ(flag(msdos_if), 0);
    EXPECT_TRUE(fired({0x90}, 65519)); // 65,520
    EXPECT_FALSE(fired({0x90, 0xEA, 0x00, 0x00, 0x00, 0x00}, 4095)); // 4,096 and 4,097
    EXPECT_FALSE(fired({0x90}, 65535)); // 0 ends the slice instead
}

TEST_F(timer, NeverRightAfterAPrefixOrALea)
{
    EXPECT_FALSE(fired({0x26, 0x90, 0xEA, 0x00, 0x00, 0x00, 0x00}, 4093)); // ES: at 4,094, NOP at 4,095
    EXPECT_EQ(msdos_pc.counter, 4096);
    EXPECT_FALSE(fired({0x26, 0xEA, 0x00, 0x00, 0x00, 0x00}, 4094)); // the prefix itself at 4,095
    EXPECT_FALSE(fired({0x8D, 0x07, 0xEA, 0x00, 0x00, 0x00, 0x00}, 4094)); // LEA AX, [BX]
    EXPECT_TRUE(fired({0x8B, 0x07}, 4094)); // MOV AX, [BX] in its place
}

TEST_F(timer, WaitsForIfAndNoTrap)
{
    EXPECT_FALSE(fired({0x90, 0xEA, 0x00, 0x00, 0x00, 0x00}, 4094, 0, 0));
    // With TF the NOP at 4,095 gets no timer; the far jump after it is trapped (interrupt 1).
    EXPECT_FALSE(fired({0x90, 0xEA, 0x00, 0x00, 0x00, 0x00}, 4094, 1, 1));
    EXPECT_EQ(msdos_pc.counter, 4096);
    EXPECT_EQ(reg(msdos_sp), stack_top - 6);
}

TEST_F(machine, AccessesAtTheLastByteAndPortStayInside)
{
    // MOV [0xFFFF], AX with DS = FFFF: the word's first byte is the last byte of memory.
    set_reg(msdos_ds, 0xFFFF);
    set_reg(msdos_ax, 0xBEEF);
    run({0xA3, 0xFF, 0xFF});
    EXPECT_EQ(byte_at(0x10FFEF), 0xEF);
    set_reg(msdos_ax, 0);
    run({0xA1, 0xFF, 0xFF});
    EXPECT_EQ(reg(msdos_ax), 0xBEEF);

    // An instruction at FFFF:FFFF.
    set_reg(msdos_cs, 0xFFFF);
    byte_at(0x10FFEF) = 0x40; // INC AX
    msdos_pc.ip = 0xFFFF;
    steps(1);
    EXPECT_EQ(reg(msdos_ax), 0xBEF0);
    EXPECT_EQ(msdos_pc.ip, 0x0000);

    // OUT DX, AX at port FFFF: the high byte goes to port 0.
    set_reg(msdos_cs, code_segment);
    set_reg(msdos_dx, 0xFFFF);
    set_reg(msdos_ax, 0x1234);
    run({0xEF});
    EXPECT_EQ(msdos_pc.ports[0xFFFF], 0x34);
    EXPECT_EQ(msdos_pc.ports[0x0000], 0x12);
    set_reg(msdos_ax, 0);
    run({0xED}); // IN AX, DX
    EXPECT_EQ(reg(msdos_ax), 0x1234);
}

} // namespace
