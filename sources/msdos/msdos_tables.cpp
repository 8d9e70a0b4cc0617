// The project's opcode table and the other decoder tables of its BIOS image.
#include "sources/msdos/msdos_tables.h"

#include "sources/msdos/msdos.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// What a translated opcode means: family, extra operand, flag rules and length.
struct opcode_row {
    uint8_t translated;
    uint8_t family;
    uint8_t extra;
    uint8_t szp, arith, logic;      // tables 15, 16, 17
    uint8_t length, imm, disp;      // tables 18, 19, 20
    uint8_t first, last;            // raw opcodes first..last map here (none when first > last)
};

constexpr uint8_t none_first = 1, none_last = 0; // a row that no raw opcode maps to

// ALU operations by extra: 0 ADD, 1 OR, 2 ADC, 3 SBB, 4 AND, 5 SUB, 6 XOR, 7 CMP, 8 MOV.
// ADD, SUB and CMP take the arithmetic rule, OR, AND and XOR the logic rule; ADC and SBB
// work out AF and OF themselves, and 19 (ADC) also serves MUL, the shifts and INC/DEC,
// which set CF and OF themselves.
// clang-format off
constexpr opcode_row rows[] = {
    // translated, family, extra, szp, arith, logic, length, imm, disp, raw opcodes
    {0,  9, 0, 1, 1, 0, 2, 0, 1, 0x00, 0x03}, // ADD r/m, reg
    {1,  9, 1, 1, 0, 1, 2, 0, 1, 0x08, 0x0B}, // OR
    {2,  9, 2, 1, 0, 0, 2, 0, 1, 0x10, 0x13}, // ADC
    {3,  9, 3, 1, 0, 0, 2, 0, 1, 0x18, 0x1B}, // SBB
    {4,  9, 4, 1, 0, 1, 2, 0, 1, 0x20, 0x23}, // AND
    {5,  9, 5, 1, 1, 0, 2, 0, 1, 0x28, 0x2B}, // SUB
    {6,  9, 6, 1, 0, 1, 2, 0, 1, 0x30, 0x33}, // XOR
    {7,  9, 7, 1, 1, 0, 2, 0, 1, 0x38, 0x3B}, // CMP
    {8,  9, 8, 0, 0, 0, 2, 0, 1, 0x88, 0x8B}, // MOV r/m, reg
    {9,  7, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x05}, // ADD AL/AX, imm (continues as 17..24)
    {10, 7, 1, 0, 0, 0, 0, 0, 0, 0x0C, 0x0D}, // OR
    {11, 7, 2, 0, 0, 0, 0, 0, 0, 0x14, 0x15}, // ADC
    {12, 7, 3, 0, 0, 0, 0, 0, 0, 0x1C, 0x1D}, // SBB
    {13, 7, 4, 0, 0, 0, 0, 0, 0, 0x24, 0x25}, // AND
    {14, 7, 5, 0, 0, 0, 0, 0, 0, 0x2C, 0x2D}, // SUB
    {15, 7, 6, 0, 0, 0, 0, 0, 0, 0x34, 0x35}, // XOR
    {16, 7, 7, 0, 0, 0, 0, 0, 0, 0x3C, 0x3D}, // CMP
    {17, 8, 0, 1, 1, 0, 2, 0, 1, none_first, none_last}, // ADD r/m, imm
    {18, 8, 1, 1, 0, 1, 2, 0, 1, none_first, none_last}, // OR
    {19, 8, 2, 1, 0, 0, 2, 0, 1, none_first, none_last}, // ADC; MUL, IMUL, shifts, INC/DEC r/m
    {20, 8, 3, 1, 0, 0, 2, 0, 1, none_first, none_last}, // SBB
    {21, 8, 4, 1, 0, 1, 2, 0, 1, none_first, none_last}, // AND; TEST r/m, imm
    {22, 8, 5, 1, 1, 0, 2, 0, 1, none_first, none_last}, // SUB; NEG
    {23, 8, 6, 1, 0, 1, 2, 0, 1, none_first, none_last}, // XOR
    {24, 8, 7, 1, 1, 0, 2, 0, 1, none_first, none_last}, // CMP
    {25, 25, msdos_es, 0, 0, 0, 1, 0, 0, 0x06, 0x06}, // PUSH ES
    {26, 26, msdos_es, 0, 0, 0, 1, 0, 0, 0x07, 0x07}, // POP ES
    {27, 25, msdos_cs, 0, 0, 0, 1, 0, 0, 0x0E, 0x0E}, // PUSH CS
    {28, 48, 0, 0, 0, 0, 2, 0, 0, 0x0F, 0x0F},        // the emulator's service opcode
    {29, 25, msdos_ss, 0, 0, 0, 1, 0, 0, 0x16, 0x16}, // PUSH SS
    {30, 26, msdos_ss, 0, 0, 0, 1, 0, 0, 0x17, 0x17}, // POP SS
    {31, 25, msdos_ds, 0, 0, 0, 1, 0, 0, 0x1E, 0x1E}, // PUSH DS
    {32, 26, msdos_ds, 0, 0, 0, 1, 0, 0, 0x1F, 0x1F}, // POP DS
    {33, 27, msdos_es, 0, 0, 0, 1, 0, 0, 0x26, 0x26}, // ES: prefix
    {34, 27, msdos_cs, 0, 0, 0, 1, 0, 0, 0x2E, 0x2E}, // CS:
    {35, 27, msdos_ss, 0, 0, 0, 1, 0, 0, 0x36, 0x36}, // SS:
    {36, 27, msdos_ds, 0, 0, 0, 1, 0, 0, 0x3E, 0x3E}, // DS:
    {37, 28, msdos_tab_decimal + 1, 1, 0, 0, 1, 0, 0, 0x27, 0x27},      // DAA
    {38, 28, msdos_tab_decimal + 13, 1, 0, 0, 1, 0, 0, 0x2F, 0x2F},     // DAS
    {39, 29, 2, 0, 0, 0, 1, 0, 0, 0x37, 0x37}, // AAA
    {40, 29, 0, 0, 0, 0, 1, 0, 0, 0x3F, 0x3F}, // AAS
    {41, 2, 1, 1, 0, 0, 1, 0, 0, 0x48, 0x4F},  // DEC reg16 (bit 2 clear: continues as 57)
    {42, 3, 0, 0, 0, 0, 1, 0, 0, 0x50, 0x57},  // PUSH reg16
    {43, 4, 0, 0, 0, 0, 1, 0, 0, 0x58, 0x5F},  // POP reg16
    {44, 0, 0, 0, 0, 0, 2, 0, 0, 0x60, 0x7F},  // Jcc (60..6F decode as 70..7F, as on the 8086)
    {45, 8, 0, 0, 0, 0, 2, 0, 1, 0x80, 0x83},  // ALU r/m, imm (continues as 17..24)
    {46, 15, 0, 1, 0, 1, 2, 0, 1, 0x84, 0x85}, // TEST r/m, reg
    {47, 24, 0, 0, 0, 0, 2, 0, 1, 0x86, 0x87}, // XCHG r/m, reg
    {48, 10, 0, 0, 0, 0, 2, 0, 1, 0x8C, 0x8F}, // MOV with segment registers, LEA, POP r/m
    {49, 16, 0, 0, 0, 0, 1, 0, 0, 0x90, 0x97}, // XCHG AX, reg16 (NOP)
    {50, 30, 0, 0, 0, 0, 1, 0, 0, 0x98, 0x98}, // CBW
    {51, 31, 0, 0, 0, 0, 1, 0, 0, 0x99, 0x99}, // CWD
    {52, 32, 0, 0, 0, 0, 0, 0, 0, 0x9A, 0x9A}, // CALL far
    {53, 49, 0, 0, 0, 0, 1, 0, 0, 0x9B, 0x9B}, // WAIT, LOCK, HLT: nothing
    {54, 33, 0, 0, 0, 0, 1, 0, 0, 0x9C, 0x9C}, // PUSHF
    {55, 34, 0, 0, 0, 0, 1, 0, 0, 0x9D, 0x9D}, // POPF
    {56, 35, 0, 0, 0, 0, 1, 0, 0, 0x9E, 0x9E}, // SAHF
    {57, 2, 0, 1, 0, 0, 1, 0, 0, 0x40, 0x47},  // INC reg16; DEC reg16 after 41
    {58, 36, 0, 0, 0, 0, 1, 0, 0, 0x9F, 0x9F}, // LAHF
    {59, 11, 0, 0, 0, 0, 3, 0, 0, 0xA0, 0xA3}, // MOV AL/AX <-> [offset]
    {60, 17, 0, 0, 0, 0, 1, 0, 0, 0xA4, 0xA5}, // MOVS
    {61, 18, 0, 0, 0, 0, 1, 0, 0, 0xA6, 0xA7}, // CMPS (continues as 92)
    {62, 47, 0, 1, 0, 1, 1, 1, 0, 0xA8, 0xA9}, // TEST AL/AX, imm
    {63, 17, 1, 0, 0, 0, 1, 0, 0, 0xAA, 0xAB}, // STOS
    {64, 17, 2, 0, 0, 0, 1, 0, 0, 0xAC, 0xAD}, // LODS
    {65, 18, 1, 0, 0, 0, 1, 0, 0, 0xAE, 0xAF}, // SCAS (continues as 92)
    {66, 1, 0, 0, 0, 0, 1, 1, 0, 0xB0, 0xBF},  // MOV reg, imm
    {67, 5, 0, 0, 0, 0, 0, 0, 0, none_first, none_last}, // after an indirect CALL or JMP
    {68, 5, 0, 0, 0, 0, 2, 0, 1, 0xFE, 0xFF},  // group FE/FF (bit 2 set: INC/DEC continue as 19)
    {69, 12, 1, 0, 0, 0, 2, 0, 1, 0xC0, 0xC1}, // shifts and rotates by an immediate count
    {70, 19, 0, 0, 0, 0, 0, 0, 0, 0xC2, 0xC3}, // RET
    {71, 19, 1, 0, 0, 0, 0, 0, 0, 0xC8, 0xCB}, // RETF (C8, C9 decode as CA, CB, as on the 8086)
    {72, 19, 3, 0, 0, 0, 0, 0, 0, 0xCF, 0xCF}, // IRET
    {73, 37, msdos_es, 0, 0, 0, 2, 0, 1, 0xC4, 0xC4}, // LES
    {74, 37, msdos_ds, 0, 0, 0, 2, 0, 1, 0xC5, 0xC5}, // LDS
    {75, 20, 0, 0, 0, 0, 2, 1, 1, 0xC6, 0xC7}, // MOV r/m, imm
    {76, 38, 0, 0, 0, 0, 0, 0, 0, none_first, none_last}, // after an interrupt entry
    {77, 38, 0, 0, 0, 0, 0, 0, 0, 0xCC, 0xCC}, // INT 3
    {78, 39, 0, 0, 0, 0, 0, 0, 0, 0xCD, 0xCD}, // INT imm8
    {79, 40, 0, 0, 0, 0, 0, 0, 0, 0xCE, 0xCE}, // INTO
    {80, 12, 0, 0, 0, 0, 2, 0, 1, 0xD0, 0xD3}, // shifts and rotates by 1 or CL
    {81, 41, 0, 1, 0, 0, 2, 0, 0, 0xD4, 0xD4}, // AAM
    {82, 42, 0, 1, 0, 0, 2, 0, 0, 0xD5, 0xD5}, // AAD
    {83, 43, 0, 0, 0, 0, 1, 0, 0, 0xD6, 0xD6}, // SALC
    {84, 44, 0, 0, 0, 0, 1, 0, 0, 0xD7, 0xD7}, // XLAT
    {85, 49, 0, 0, 0, 0, 2, 0, 1, 0xD8, 0xDF}, // ESC (coprocessor): skipped
    {86, 13, 0, 0, 0, 0, 2, 0, 0, 0xE0, 0xE3}, // LOOPNZ, LOOPZ, LOOP, JCXZ
    {87, 21, 0, 0, 0, 0, 2, 0, 0, 0xE4, 0xE5}, // IN AL/AX, imm8
    {88, 22, 0, 0, 0, 0, 2, 0, 0, 0xE6, 0xE7}, // OUT imm8, AL/AX
    {89, 14, 0, 0, 0, 0, 0, 0, 0, 0xE8, 0xEB}, // CALL, JMP rel16, JMP far, JMP rel8
    {90, 21, 1, 0, 0, 0, 1, 0, 0, 0xEC, 0xED}, // IN AL/AX, DX
    {91, 22, 1, 0, 0, 0, 1, 0, 0, 0xEE, 0xEF}, // OUT DX, AL/AX
    {92, 18, 0, 1, 1, 0, 1, 0, 0, none_first, none_last}, // after CMPS and SCAS
    {93, 23, 0, 0, 0, 0, 1, 0, 0, 0xF2, 0xF3}, // REPNZ, REPZ
    {94, 45, 0, 0, 0, 0, 1, 0, 0, 0xF5, 0xF5}, // CMC
    {95, 6, msdos_op_imm_group + 4, 0, 0, 0, 2, 0, 1, 0xF6, 0xF7}, // group F6/F7 (TEST as 21)
    {96, 46, msdos_cf * 2 + 0, 0, 0, 0, 1, 0, 0, 0xF8, 0xF8}, // CLC
    {97, 46, msdos_cf * 2 + 1, 0, 0, 0, 1, 0, 0, 0xF9, 0xF9}, // STC
    {98, 46, msdos_if * 2 + 0, 0, 0, 0, 1, 0, 0, 0xFA, 0xFA}, // CLI
    {99, 46, msdos_if * 2 + 1, 0, 0, 0, 1, 0, 0, 0xFB, 0xFB}, // STI
    {100, 46, msdos_df * 2 + 0, 0, 0, 0, 1, 0, 0, 0xFC, 0xFC}, // CLD
    {101, 46, msdos_df * 2 + 1, 0, 0, 0, 1, 0, 0, 0xFD, 0xFD}, // STD
};
// clang-format on

// Raw opcodes without a row of their own: the 8086's LOCK, its alias F1 and HLT do nothing.
constexpr uint8_t nothing_row = 53;
constexpr uint8_t nothing_opcodes[] = {0xF0, 0xF1, 0xF4};

// The addressing forms by r/m: the two registers summed into the offset and the default
// segment (BX+SI, BX+DI, BP+SI, BP+DI, SI, DI, BP, BX).
constexpr uint8_t base_a[8] = {msdos_bx, msdos_bx, msdos_bp, msdos_bp, msdos_si, msdos_di, msdos_bp, msdos_bx};
constexpr uint8_t base_b[8] = {msdos_si, msdos_di, msdos_si, msdos_di, msdos_zero, msdos_zero, msdos_zero, msdos_zero};
constexpr uint8_t segment[8] = {msdos_ds, msdos_ds, msdos_ss, msdos_ss, msdos_ds, msdos_ds, msdos_ss, msdos_ds};

// The cells a conditional jump combines, by condition pair (opcode / 2) & 7: the jump is
// taken when (a OR b OR (c XOR d)) differs from the opcode's low bit. The zero slot's byte
// is always 0.
constexpr uint8_t zero_cell = msdos_zero * 2;
constexpr uint8_t cond_a[8] = {msdos_of, msdos_cf, msdos_zf, msdos_cf, msdos_sf, msdos_pf, zero_cell, msdos_zf};
constexpr uint8_t cond_b[8] = {zero_cell, zero_cell, zero_cell, msdos_zf, zero_cell, zero_cell, zero_cell, zero_cell};
constexpr uint8_t cond_c[8] = {zero_cell, zero_cell, zero_cell, zero_cell, zero_cell, zero_cell, msdos_sf, msdos_sf};
constexpr uint8_t cond_d[8] = {zero_cell, zero_cell, zero_cell, zero_cell, zero_cell, zero_cell, msdos_of, msdos_of};

// Bit of each flag (CF, PF, AF, ZF, SF, TF, IF, DF, OF) in the flag word.
constexpr uint8_t flag_bits[9] = {0, 2, 4, 6, 7, 8, 9, 10, 11};

// DAA and DAS of one byte, as the 8086 defines them.
void decimal_adjust(bool subtract, uint8_t al, bool af, bool cf, uint8_t *new_al, bool *new_cf, bool *new_af)
{
    unsigned a = al;
    bool carry = false;
    if ((al & 0x0F) > 9 || af) {
        unsigned adjusted = subtract ? a - 6 : a + 6;
        carry = cf || adjusted > 0xFF;
        a = adjusted & 0xFF;
        *new_af = true;
    } else {
        *new_af = false;
    }
    if (al > 0x99 || cf) {
        a = (subtract ? a - 0x60 : a + 0x60) & 0xFF;
        carry = true;
    } else if (!subtract) {
        carry = false;
    }
    *new_al = static_cast<uint8_t>(a);
    *new_cf = carry;
}

} // namespace

uint32_t msdos_tables_write(std::span<uint8_t> image, uint32_t tables_at)
{
    std::vector<std::vector<uint8_t>> tables(msdos_table_count);
    for (int k = 0; k < 4; ++k) {
        // mod != 0: displacement added; mod = 0: none, but r/m 6 is a plain offset in DS.
        for (int mod0 = 0; mod0 < 2; ++mod0) {
            std::vector<uint8_t> &t = tables[mod0 * 4 + k];
            t.resize(8);
            for (int rm = 0; rm < 8; ++rm) {
                bool direct = mod0 && rm == 6;
                uint8_t v = 0;
                switch (k) {
                case 0: v = direct ? uint8_t{msdos_zero} : base_a[rm]; break;
                case 1: v = direct ? uint8_t{msdos_zero} : base_b[rm]; break;
                case 2: v = mod0 ? (direct ? 1 : 0) : 1; break;
                default: v = direct ? uint8_t{msdos_ds} : segment[rm]; break;
                }
                t[rm] = v;
            }
        }
    }
    for (int k : {8, 14, 15, 16, 17, 18, 19, 20, 51})
        tables[k].assign(256, 0);
    // Unmapped raw opcodes run as the nothing row.
    for (int op = 0; op < 256; ++op)
        tables[msdos_tab_translate][op] = nothing_row;
    for (const opcode_row &r : rows) {
        tables[msdos_tab_family][r.translated] = r.family;
        tables[msdos_tab_extra][r.translated] = r.extra;
        tables[msdos_tab_szp][r.translated] = r.szp;
        tables[msdos_tab_arith][r.translated] = r.arith;
        tables[msdos_tab_logic][r.translated] = r.logic;
        tables[msdos_tab_length][r.translated] = r.length;
        tables[msdos_tab_imm][r.translated] = r.imm;
        tables[msdos_tab_disp][r.translated] = r.disp;
        for (int op = r.first; op <= r.last; ++op)
            tables[msdos_tab_translate][op] = r.translated;
    }
    for (uint8_t op : nothing_opcodes)
        tables[msdos_tab_translate][op] = nothing_row;
    tables[msdos_tab_condition + 0].assign(cond_a, cond_a + 8);
    tables[msdos_tab_condition + 1].assign(cond_b, cond_b + 8);
    tables[msdos_tab_condition + 2].assign(cond_c, cond_c + 8);
    tables[msdos_tab_condition + 3].assign(cond_d, cond_d + 8);
    tables[msdos_tab_flag_bits].assign(flag_bits, flag_bits + 9);
    tables[msdos_tab_parity].resize(256);
    for (int v = 0; v < 256; ++v)
        tables[msdos_tab_parity][v] = (__builtin_popcount(v) & 1) == 0;
    // Decimal adjust: for each (AF, CF) case three tables, new AL, new CF, new AF, numbered
    // from the instruction's extra - 1 on: case (af, cf) is at extra - 1 + 3 af + 6 cf.
    for (int subtract = 0; subtract < 2; ++subtract)
        for (int cf = 0; cf < 2; ++cf)
            for (int af = 0; af < 2; ++af) {
                int first = msdos_tab_decimal + subtract * 12 + 3 * af + 6 * cf;
                for (int k = 0; k < 3; ++k)
                    tables[first + k].resize(256);
                for (int al = 0; al < 256; ++al) {
                    uint8_t new_al;
                    bool new_cf, new_af;
                    decimal_adjust(subtract, static_cast<uint8_t>(al), af, cf, &new_al, &new_cf, &new_af);
                    tables[first][al] = new_al;
                    tables[first + 1][al] = new_cf;
                    tables[first + 2][al] = new_af;
                }
            }

    uint32_t end = tables_at;
    for (const std::vector<uint8_t> &t : tables)
        end += static_cast<uint32_t>(t.size());
    if (tables_at < 3 + 4 * msdos_table_count || end > image.size())
        return 0;
    uint32_t at = tables_at;
    for (int k = 0; k < msdos_table_count; ++k) {
        uint32_t address = tables[k].empty() ? 0 : msdos_bios_at + at;
        std::memcpy(image.data() + 3 + 4 * k, &address, 4);
        if (!tables[k].empty())
            std::memcpy(image.data() + at, tables[k].data(), tables[k].size());
        at += static_cast<uint32_t>(tables[k].size());
    }
    return end;
}
