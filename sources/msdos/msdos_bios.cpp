// The host side of the BIOS: interrupt entry with the video mirror, the flag word, the timer
// step with key delivery, and the emulator's service opcode.
#include "sources/msdos/msdos_access.h"

#include "core/log.h"
#include "platform/platform.h"

using namespace msdos_detail;

void (*msdos_console_out)(uint8_t byte) = nullptr;

namespace {

msdos_machine &pc = msdos_pc;

uint8_t &cell_char(int row, int column)
{
    return mem()[msdos_screen_at + 2u * (row * msdos_columns + column)];
}

// Teletype output of one character onto the screen and the cursor (video call AH = 0x0E).
void teletype(uint8_t c)
{
    uint8_t &column = pc.cursor_column;
    uint8_t &row = pc.cursor_row;
    if (c == 13) {
        column = 0;
    } else if (c == 10) {
        ++row;
    } else if (c == 8) {
        if (column > 0)
            --column;
        cell_char(row, column) = ' ';
    } else if (c == 9) {
        column = static_cast<uint8_t>(column + 4);
    } else if (c >= 31) {
        cell_char(row, column) = c;
        column = static_cast<uint8_t>((column + 1) % msdos_columns);
        if (column == 0)
            ++row;
    }
    if (row == msdos_rows) {
        uint8_t *screen = mem() + msdos_screen_at;
        const int row_bytes = 2 * msdos_columns;
        std::memmove(screen, screen + row_bytes, (msdos_rows - 1) * row_bytes);
        uint8_t *bottom = screen + (msdos_rows - 1) * row_bytes;
        for (int j = 0; j < msdos_columns; ++j) {
            bottom[2 * j] = 0x20;
            bottom[2 * j + 1] = 0x07;
        }
        row = msdos_rows - 1;
    }
}

void video_mirror()
{
    uint8_t al = reg8(0), ah = reg8(1);
    if (ah == 0x00) {
        log_printf("mode: %x", al);
    } else if (ah == 0x0E) {
        teletype(al);
    } else if (ah == 0x02) {
        pc.cursor_column = reg8(4); // DL
        pc.cursor_row = reg8(5);    // DH
    }
}

// Service 1: the host's local date and time at ES:BX as nine little-endian 32-bit integers,
// each byte that would lie past the end of memory dropped.
void write_time()
{
    sys_local_time t = sys_local_time_now();
    int32_t fields[9] = {t.second, t.minute, t.hour, t.day, t.month - 1, t.year - 1900,
                         t.weekday, t.yearday, t.daylight_saving};
    uint8_t bytes[36];
    std::memcpy(bytes, fields, sizeof bytes);
    uint32_t at = 16u * reg16(msdos_es) + reg16(msdos_bx);
    for (uint32_t i = 0; i < sizeof bytes && at + i < msdos_mem_size; ++i)
        mem()[at + i] = bytes[i];
}

} // namespace

uint16_t msdos_flags_pack()
{
    uint16_t word = 0xF002;
    for (int i = 8; i >= 0; --i) {
        uint8_t bit = table(msdos_tab_flag_bits, i);
        if (bit < 16) // a bit beyond the word adds nothing to it
            word = static_cast<uint16_t>(word + (flag(msdos_cf + i) << bit));
    }
    return word;
}

void msdos_flags_unpack(uint16_t word)
{
    for (int i = 8; i >= 0; --i) {
        uint8_t bit = table(msdos_tab_flag_bits, i);
        flag(msdos_cf + i) = bit < 16 ? (word >> bit) & 1 : 0;
    }
}

void msdos_bios_interrupt(int n)
{
    n &= 0xFF;
    if (n == 0x10)
        video_mirror();
    pc.insn.translated = msdos_op_interrupt;
    push(msdos_flags_pack());
    push(reg16(msdos_cs));
    push(pc.ip);
    set_reg16(msdos_cs, read16(4u * n + 2));
    pc.ip = read16(4u * n);
    flag(msdos_if) = 0;
    flag(msdos_tf) = 0;
}

void msdos_detail::timer_step()
{
    msdos_bios_interrupt(8);
    if (!pc.key_ready)
        return;
    mem()[msdos_key_byte] = pc.key_char ? pc.key_char : pc.key_scan;
    mem()[msdos_key_is_scan] = pc.key_char == 0;
    log_printf("%d : %d", pc.key_char, pc.key_scan);
    pc.key_ready = 0;
    msdos_bios_interrupt(7);
}

void msdos_detail::service(uint8_t function)
{
    switch (function) {
    case 0: {
        uint8_t al = reg8(0);
        if (msdos_console_out)
            msdos_console_out(al);
        else
            sys_file_write(1, &al, 1);
        break;
    }
    case 1: write_time(); break;
    case 2:
    case 3: reg8(0) = 0; break;
    default: break;
    }
}
