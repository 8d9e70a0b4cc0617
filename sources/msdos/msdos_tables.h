// msdos_tables.h: the decoder tables that the emulated PC reads out of its BIOS image.
//
// The interpreter knows instruction families; which opcode belongs to which family, how long
// an instruction is and which flags it updates come from tables in the BIOS image, found
// through the directory of 32-bit linear addresses at image offset 3 (entry k at 3 + 4k).
// msdos_tables_write lays out the project's own tables: its opcode table (each raw opcode's
// translated opcode; each translated opcode's family, extra operand, flag rules and length),
// the addressing tables of the ModRM forms, the conditions of the jumps, the bit of each flag
// in the flag word, the parity of each byte and the decimal-adjust results.
#pragma once

#include <cstdint>
#include <span>

// Table numbers of the directory.
enum : uint8_t {
    msdos_tab_address = 0,      // 0..3 for mod != 0, 4..7 for mod = 0, by the r/m field:
                                // two register slots summed, displacement factor, segment slot
    msdos_tab_family = 8,       // by translated opcode: instruction family
    msdos_tab_extra = 14,       // by translated opcode: the family's extra operand
    msdos_tab_szp = 15,         // nonzero: SF, ZF, PF from the result
    msdos_tab_arith = 16,       // nonzero: AF and OF by the arithmetic rule
    msdos_tab_logic = 17,       // nonzero (and no arithmetic rule): CF = OF = 0
    msdos_tab_length = 18,      // base length in bytes
    msdos_tab_imm = 19,         // immediate length factor (x 1 for bytes, x 2 for words)
    msdos_tab_disp = 20,        // nonzero: the displacement bytes count into the length
    msdos_tab_condition = 21,   // 21..24 by condition pair: flag cells combined by the jumps
    msdos_tab_flag_bits = 25,   // by flag index: bit number in the flag word
    msdos_tab_decimal = 26,     // 26..37 DAA, 38..49 DAS: new AL, new CF, new AF per (AF, CF)
    msdos_tab_parity = 50,      // by byte: PF
    msdos_tab_translate = 51,   // by raw opcode: translated opcode
};

// Translated opcodes that the interpreter enters by itself after some instructions.
enum : uint8_t {
    msdos_op_imm_group = 17,  // 17..24: ADD, OR, ADC, SBB, AND, SUB, XOR, CMP r/m, imm
    msdos_op_result_flags = 19, // SF, ZF, PF only; ModRM length (MUL, shifts, INC/DEC r/m)
    msdos_op_neg = 22,        // the subtraction rule (NEG)
    msdos_op_inc_reg = 57,    // SF, ZF, PF only; one byte (INC/DEC of a word register)
    msdos_op_no_length = 67,  // adds no length (indirect CALL and JMP)
    msdos_op_interrupt = 76,  // adds no length (interrupt entry)
    msdos_op_string_compare = 92, // the subtraction rule, one byte (CMPS, SCAS)
};

// The emulator's service opcode: 0F followed by the sub-function byte.
constexpr uint8_t msdos_service_opcode = 0x0F;

// Writes the table directory at image offset 3 and the tables from image offset tables_at
// on, for an image read to msdos_bios_at. Directory entries of unused numbers point at
// linear address 0. Returns the image offset after the last table, or 0 when the tables do
// not fit in the image (the image is then left as it was).
uint32_t msdos_tables_write(std::span<uint8_t> image, uint32_t tables_at);
