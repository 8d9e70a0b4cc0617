// pc_fixture.h: a fresh emulated PC for the tests, with the project's decoder tables in its
// BIOS area and code of the test's own at 2000:0000.
#pragma once

#include "sources/msdos/msdos.h"
#include "sources/msdos/msdos_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace msdos_test {

constexpr uint32_t code_segment = 0x2000;
constexpr uint32_t stack_segment = 0x3000;
constexpr uint16_t stack_top = 0x1000;
constexpr uint32_t tables_at = 0x8000; // image offset of the tables

inline uint16_t reg(int slot)
{
    uint16_t v;
    std::memcpy(&v, msdos_pc.mem + msdos_regs + 2 * slot, 2);
    return v;
}

inline void set_reg(int slot, uint16_t v)
{
    std::memcpy(msdos_pc.mem + msdos_regs + 2 * slot, &v, 2);
}

inline uint8_t &flag(int cell)
{
    return msdos_pc.mem[msdos_regs + cell];
}

inline uint8_t &byte_at(uint32_t linear)
{
    return msdos_pc.mem[linear];
}

inline uint16_t word_at(uint32_t linear)
{
    return static_cast<uint16_t>(msdos_pc.mem[linear] | msdos_pc.mem[linear + 1] << 8);
}

inline void set_word(uint32_t linear, uint16_t v)
{
    msdos_pc.mem[linear] = static_cast<uint8_t>(v);
    msdos_pc.mem[linear + 1] = static_cast<uint8_t>(v >> 8);
}

// The word on top of the stack, and the ones below it.
inline uint16_t stack_word(int index)
{
    return word_at(16 * reg(msdos_ss) + reg(msdos_sp) + 2 * index);
}

class pc_fixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&msdos_pc, 0, sizeof msdos_pc);
        std::vector<uint8_t> image(msdos_bios_size);
        ASSERT_NE(msdos_tables_write(image, tables_at), 0u);
        std::memcpy(msdos_pc.mem + msdos_bios_at, image.data(), image.size());
        msdos_pc.bios_loaded = 1;
        set_reg(msdos_cs, code_segment);
        set_reg(msdos_ss, stack_segment);
        set_reg(msdos_sp, stack_top);
        set_reg(msdos_ds, 0x4000);
        set_reg(msdos_es, 0x5000);
        msdos_pc.ip = 0;
    }

    // Places the code at CS:0 and runs exactly n instructions from IP 0 (with IF = 0 no timer
    // interrupt comes; a test that wants one sets IF and the counter itself).
    void run(std::initializer_list<uint8_t> code, int n = 1)
    {
        load(code);
        msdos_pc.ip = 0;
        steps(n);
    }

    void load(std::initializer_list<uint8_t> code, uint16_t at = 0) { load(std::vector<uint8_t>(code), at); }

    void load(const std::vector<uint8_t> &code, uint16_t at = 0)
    {
        std::copy(code.begin(), code.end(), msdos_pc.mem + 16 * code_segment + at);
    }

    // Places the code at 2000:0000 and runs it from there, with SP at the stack's top and the
    // counter at start, until the slice ends (at the counter's wrap or at 0000:0000).
    void run_slice_from(std::initializer_list<uint8_t> code, uint16_t start)
    {
        load(code);
        set_reg(msdos_cs, code_segment);
        set_reg(msdos_sp, stack_top);
        msdos_pc.ip = 0;
        msdos_pc.counter = start;
        msdos_cpu_run();
    }

    // Runs n more instructions from CS:IP as they stand.
    static void steps(int n)
    {
        msdos_pc.counter = static_cast<uint16_t>(65536 - n);
        msdos_cpu_run();
    }

    // Vector n points at seg:off.
    static void set_vector(int n, uint16_t seg, uint16_t off)
    {
        set_word(4 * n, off);
        set_word(4 * n + 2, seg);
    }
};

} // namespace msdos_test
