// msdos_access.h: memory, register, flag and table access of the emulated machine, for the
// folder's own files (the interpreter, the BIOS services, the reset).
#pragma once

#include "sources/msdos/msdos.h"
#include "sources/msdos/msdos_tables.h"

#include "platform/platform.h"

#include <cstring>

namespace msdos_detail {

inline uint8_t *mem()
{
    return msdos_pc.mem;
}

// Words are little-endian, at any address up to the last byte of memory (the tail of the
// array holds a word's second byte there).
inline uint16_t read16(uint32_t at)
{
    uint16_t v;
    std::memcpy(&v, mem() + at, 2);
    return v;
}

inline void write16(uint32_t at, uint32_t v)
{
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(mem() + at, &w, 2);
}

// A byte (w = 0) or a word (w = 1).
inline uint32_t read(uint32_t at, int w)
{
    return w ? read16(at) : mem()[at];
}

inline void write(uint32_t at, int w, uint32_t v)
{
    if (w)
        write16(at, v);
    else
        mem()[at] = static_cast<uint8_t>(v);
}

inline uint16_t reg16(int slot)
{
    return read16(msdos_regs + 2 * slot);
}

inline void set_reg16(int slot, uint32_t v)
{
    write16(msdos_regs + 2 * slot, v);
}

// The address of register r: a word register, or (w = 0) AL, CL, DL, BL, AH, CH, DH, BH.
inline uint32_t reg_address(int r, int w)
{
    return msdos_regs + (w ? 2 * r : (((r * 2) | (r / 4)) & 7));
}

inline uint8_t &flag(int cell)
{
    return mem()[msdos_regs + cell];
}

inline uint8_t &reg8(int offset)
{
    return mem()[msdos_regs + offset];
}

// Byte i of table k (0..51) of the directory that the running slice read.
inline uint8_t table(int k, int i)
{
    return mem()[msdos_pc.tables[k] + i];
}

inline void push(uint32_t v)
{
    uint16_t sp = static_cast<uint16_t>(reg16(msdos_sp) - 2);
    set_reg16(msdos_sp, sp);
    write16(16u * reg16(msdos_ss) + sp, v);
}

inline uint16_t pop()
{
    uint16_t sp = reg16(msdos_sp);
    uint16_t v = read16(16u * reg16(msdos_ss) + sp);
    set_reg16(msdos_sp, sp + 2);
    return v;
}

// The lock of the machine, taken by the calls that the engine and the shell make.
sys_lock &machine_lock();

// Reads the table directory at F000:0103 into msdos_pc.tables; false (tables unchanged)
// when a table would reach past the end of memory. Every slice starts with it.
bool read_directory();

// The timer interrupt and key delivery of the end step (the BIOS services).
void timer_step();

// The emulator's service opcode with its sub-function.
void service(uint8_t function);

} // namespace msdos_detail
