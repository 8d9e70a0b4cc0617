// msdos.h: the ms-dos source, a small emulated real-mode PC shown as its 80x25 text screen.
//
// There is one machine for the whole program (msdos_pc): a flat memory of 1 MB + 64 KB - 16
// bytes, whose segment F000 begins with the register file and the flag bytes, one byte per
// I/O port, and the BIOS image "bios", read from the working folder to F000:0100. The
// instruction decoder is driven by tables inside that image: a directory at image offset 3
// gives the linear address of each table (msdos_tables.h writes them, the tool gen_bios
// builds the project's own image). Each render of the source runs one slice of up to 65,536
// instructions and draws the text screen at B800:0000 in cells of 16 x 28 pixels, cut to
// the frame.
//
// Limits: 8086 instructions, plus the shifts by an immediate count; no disk sector is read
// or written ("hd.img" gives only its size, "Dos6.22.img" is opened and never read). Without
// a "bios" the machine stays idle and the screen blank.
//
// Calling: the engine sends msdos_proc (sources/module_procs.h; registry row "ms-dos",
// enabled by "source_ms-dos") its messages: 0 resets the machine, 1 and 7 give the keyboard
// to the emulator and take it back, 4 renders, 11 answers the "MS-DOS" panel with its one
// button, "reset", which calls msdos_reset. The shell's keyboard update calls msdos_key_push
// while msdos_holds_keyboard() is 1. The render, msdos_key_push and msdos_reset take the
// machine's lock, so decks rendering on several threads take turns.
// The machine-level calls below (msdos_cpu_run, msdos_bios_interrupt, the screen drawing)
// take no lock: tests and benchmarks call them on one thread.
#pragma once

#include <cstdint>

// ---- The machine ----------------------------------------------------------------------------

constexpr uint32_t msdos_mem_size = 0x10FFF0;  // 1,114,096 bytes: every segment:offset lands inside
constexpr uint32_t msdos_mem_tail = 16;        // bytes past the last one, see msdos_machine::mem
constexpr uint32_t msdos_regs = 0xF0000;       // linear address of the register file
constexpr uint32_t msdos_bios_at = 0xF0100;    // where the BIOS image is read to
constexpr uint32_t msdos_bios_size = 65280;    // bytes of the image read
constexpr uint32_t msdos_screen_at = 0xB8000;  // the text screen: character, attribute per cell
constexpr int msdos_columns = 80;
constexpr int msdos_rows = 25;
constexpr int msdos_table_count = 52;          // tables 0..51 of the directory

// Word slots of the register file (byte offset = slot x 2 from msdos_regs).
enum msdos_slot : uint8_t {
    msdos_ax, msdos_cx, msdos_dx, msdos_bx, msdos_sp, msdos_bp, msdos_si, msdos_di,
    msdos_es, msdos_cs, msdos_ss, msdos_ds,
    msdos_zero, // always 0: an address without a second register, LEA's segment
    msdos_imm,  // the immediate operand of the immediate arithmetic group
};

// Byte offsets of the flag cells from msdos_regs, each 0 or 1 (flag index = offset - 0x28).
enum msdos_flag_cell : uint8_t {
    msdos_cf = 0x28, msdos_pf, msdos_af, msdos_zf, msdos_sf, msdos_tf, msdos_if, msdos_df, msdos_of,
};

// Cells of the BIOS data area that the emulator itself uses (linear addresses).
constexpr uint32_t msdos_kb_flags = 0x417;   // 8 when a key arrives with Alt held
constexpr uint32_t msdos_kb_flags2 = 0x418;  // 2 then
constexpr uint32_t msdos_crt_column = 0x49D; // cursor as written through ports 0x3D4/0x3D5
constexpr uint32_t msdos_crt_row = 0x49E;
constexpr uint32_t msdos_key_is_scan = 0x4A5; // 1 when the delivered key byte is a scan code
constexpr uint32_t msdos_key_byte = 0x4A6;    // the delivered key byte

// The instruction being executed: decoded fields and what the families leave for the end
// step. Recomputed for every instruction.
struct msdos_insn {
    uint8_t opcode;
    uint8_t w, d, low3;    // operand size bit, direction bit, register of one-byte forms
    uint8_t mod, reg, rm;  // the byte after the opcode as a ModRM byte
    int32_t data0, data1;  // words at IP+1 and IP+2, sign-extended (data1: byte when mod = 1)
    uint16_t data2;        // the immediate after the ModRM byte and its displacement
    uint8_t translated, family, extra;
    uint32_t rm_addr, reg_addr, dst, src; // linear operand addresses
    uint32_t dest_value, source_value, result;
};

// All zero at program start (it lives in zero-filled memory, not in the program file).
struct msdos_machine {
    // The emulated memory, then msdos_mem_tail bytes that no address reaches: a word, a far
    // pointer or an instruction fetched at the last bytes of memory reads or writes its
    // bytes past the end there, so that every access stays inside the array.
    uint8_t mem[msdos_mem_size + msdos_mem_tail];
    // One byte per port; a word access at port 0xFFFF takes its high byte from port 0.
    uint8_t ports[65536];
    uint16_t ip;
    uint8_t override_count;  // a segment prefix applies while nonzero
    uint8_t override_slot;   // its segment register's word slot
    uint8_t repeat_count;    // a repeat prefix applies while nonzero
    uint8_t repeat_mode;     // 1 REPZ, 0 REPNZ
    uint8_t trap_latch;      // TF as it stood at the end of the previous instruction
    uint16_t counter;        // executed instructions, wrapping; never reset
    uint8_t cursor_column, cursor_row; // the cursor the screen shows
    uint8_t key_char, key_scan, key_ready; // the pending key
    uint8_t bios_loaded;     // 0: no BIOS was read, the machine runs nothing
    uint32_t tables[msdos_table_count]; // the table directory as the running slice read it
    msdos_insn insn;
};
extern msdos_machine msdos_pc;

// Resets the machine: CS:IP = F000:0100, DL = 0, AX:CX = the sector count of "hd.img" (its
// size / 512, 0 without it), the BIOS image read to F000:0100 and the text screen cleared;
// the rest of memory, the ports, the other registers and the flags stay. Closes the files of
// the previous reset and opens "hd.img", "Dos6.22.img" and "bios" from the working folder,
// read-only. Logs "DL: %x - %s" and "bios: %d floppy: %d disk: %d (%s)". Takes the lock.
void msdos_reset();

// Runs one slice: instructions until the instruction counter wraps to 0 (65,536 of them when
// nothing else stops it) or until the next instruction address is 0000:0000, which is not
// run (the next slice starts at F000:0100). Nothing while no BIOS is loaded or while the
// table directory names a table that does not fit in memory. No lock.
void msdos_cpu_run();

// Enters interrupt n (0..255): mirrors a video call (n = 0x10) onto the screen first, pushes
// the flag word, CS and IP, loads CS:IP from the vector and clears IF and TF.
void msdos_bios_interrupt(int n);

// The flag word of the nine flag cells, built and split through BIOS table 25.
uint16_t msdos_flags_pack();
void msdos_flags_unpack(uint16_t word);

// Where service 0 of the emulator's service opcode sends its byte; null: standard output.
extern void (*msdos_console_out)(uint8_t byte);

// ---- The source -----------------------------------------------------------------------------

// The source keeps nothing per deck: its state is one byte that nothing reads or writes, so
// that the engine's state copies and snapshots carry nothing of the emulator.
struct msdos_state {
    uint8_t unused;
};
static_assert(sizeof(msdos_state) == 1);
extern msdos_state msdos_working;

// Message 4: one slice, then the frame (render_size) cleared, as much of the memory as the
// frame holds copied to its start (four bytes a pixel) and the screen drawn over it. Takes
// the lock.
void msdos_render(uint32_t *frame);

// Hands a key to the emulated PC (delivered at the next timer step, replacing a key not yet
// delivered): with alt, cells 0x417 and 0x418 become 8 and 2; with ctrl (and no alt), the
// character becomes its control code and the scan code 0. Takes the lock.
void msdos_key_push(int character, int scan, int ctrl, int alt);

// 1 while a deck shows the source (from message 1 to message 7): keys go to the emulator.
uint8_t msdos_holds_keyboard();

// Draws the text screen and the cursor into a frame of render_size, cut to the frame: cells
// of 16 x 28 pixels, background (attribute / 16) & 7, glyph of font 5 doubled in colour
// attribute & 15; the cursor bar only while the cursor lies on the 80 x 25 screen. No lock.
void msdos_screen_draw(uint32_t *frame);
