// The table-driven interpreter: decode, the 49 instruction families and the end step.
#include "sources/msdos/msdos_access.h"

#include "core/log.h"

using namespace msdos_detail;

namespace {

// Runs 8086 code from the emulated memory, one instruction at a time, with much of the encoding
// taken from tables in the BIOS image. msdos_cpu_run copies the table directory and then loops:
// execute decodes the bytes at CS:IP into the shared msdos_insn, forms the operand addresses and
// switches on the family, and length_and_flags moves IP and sets flags by the columns for
// in.translated. Families steer that last step by changing in.translated, or move IP by hand.
// Registers and flags are cells of the same memory, so one read or write serves both kinds of
// operand.
msdos_machine &pc = msdos_pc;
msdos_insn &in = msdos_pc.insn;

bool prefix_pending()
{
    return pc.override_count || pc.repeat_count;
}

uint16_t segment_or(int slot)
{
    return pc.override_count ? reg16(pc.override_slot) : reg16(slot);
}

// The linear address of a memory operand of the ModRM form mod (0..2), r/m, displacement.
uint32_t effective_address(int mod, int rm, int32_t displacement)
{
    // Mod 0 has its own four tables, mod 1 and 2 share the other four: two register slots, a
    // factor for the displacement and a segment slot.
    int t = mod ? msdos_tab_address : msdos_tab_address + 4;
    // The cut to 16 bits wraps the offset inside its segment: 0xFFFF + 2 gives 1. The largest
    // linear address is then 0x10FFEF, the last byte of memory.
    uint16_t offset = static_cast<uint16_t>(reg16(table(t, rm)) + reg16(table(t + 1, rm)) +
                                            table(t + 2, rm) * displacement);
    return 16u * segment_or(table(t + 3, rm)) + offset;
}

// Depends on in.w, in.mod and the segment override, so it has to be worked out again after a
// family changes one of them.
uint32_t rm_address()
{
    return in.mod == 3 ? reg_address(in.rm, in.w) : effective_address(in.mod, in.rm, in.data1);
}

void set_operands()
{
    in.rm_addr = rm_address();
    in.reg_addr = reg_address(in.reg, in.w);
    if (in.d) {
        in.dst = in.reg_addr;
        in.src = in.rm_addr;
    } else {
        in.dst = in.rm_addr;
        in.src = in.reg_addr;
    }
}

uint32_t width_mask()
{
    return in.w ? 0xFFFFu : 0xFFu;
}

uint32_t top_bit(uint32_t v)
{
    return (v >> (8 * in.w + 7)) & 1;
}

// The displacement bytes of the ModRM form.
int displacement_length()
{
    if (in.mod == 1)
        return 1;
    if (in.mod == 2 || (in.mod == 0 && in.rm == 6))
        return 2;
    return 0;
}

// Fills the fields of the possible encodings at once from up to six bytes, whether or not the
// opcode has a ModRM byte, and leaves IP alone. The family then uses those that its encoding has.
void decode(uint32_t at)
{
    uint8_t *p = mem() + at;
    // mod and rm are tested from these locals, not read back from the fields just stored:
    // a wide read of several byte fields straight after their stores stalls the processor.
    const uint8_t mod = p[1] >> 6, rm = p[1] & 7;
    in.opcode = p[0];
    in.w = p[0] & 1;
    in.d = (p[0] >> 1) & 1;
    in.low3 = p[0] & 7;
    in.data0 = static_cast<int16_t>(p[1] | p[2] << 8);
    in.mod = mod;
    in.reg = (p[1] >> 3) & 7;
    in.rm = rm;
    in.data1 = mod == 1 ? static_cast<int8_t>(p[2]) : static_cast<int16_t>(p[2] | p[3] << 8);
    // The immediate follows the displacement: at byte 4 after a word, at byte 3 after a single
    // byte, else at byte 2, where data1 was read. For 83 46 04 05 mod is 1, so the low byte of
    // data2 is 05.
    if (mod == 2 || (mod == 0 && rm == 6))
        in.data2 = static_cast<uint16_t>(p[4] | p[5] << 8);
    else if (mod == 1)
        in.data2 = static_cast<uint16_t>(p[3] | p[4] << 8);
    else
        in.data2 = static_cast<uint16_t>(in.data1);
    in.translated = table(msdos_tab_translate, in.opcode);
}

// ---- Arithmetic ---------------------------------------------------------------------------

// AF and OF of an addition or subtraction from its operands and result.
void arithmetic_flags(uint32_t dest, uint32_t source, uint32_t result)
{
    // The exclusive or leaves the carry that entered each bit. Bytes 0x7F + 1 = 0x80 give x =
    // 0xFE: bit 4 sets AF, and the top bit differs from CF = 0, so OF is 1. CF must be set before
    // the call.
    uint32_t x = dest ^ source ^ result;
    flag(msdos_af) = (x >> 4) & 1;
    flag(msdos_of) = result == dest ? 0 : (flag(msdos_cf) ^ top_bit(x)) & 1;
}

// Family 9: destination OP= source, by extra.
void alu()
{
    uint32_t mask = width_mask();
    uint32_t a = read(in.dst, in.w);
    uint32_t b = read(in.src, in.w);
    uint32_t r = 0;
    uint8_t carry = flag(msdos_cf);
    switch (in.extra) {
    case 0:
        r = (a + b) & mask;
        // A sum that wrapped is smaller than its operand: 0xF0 + 0x20 gives 0x10, so CF is 1.
        flag(msdos_cf) = r < a;
        break;
    case 1: r = a | b; break;
    case 2:
        r = (a + b + carry) & mask;
        // With a carry in, b = 0xFF brings a byte sum back to a, as in 5 + 0xFF + 1 = 5, which r <
        // a alone would miss.
        flag(msdos_cf) = (carry && r == a) || r < a;
        arithmetic_flags(a, b, r);
        break;
    case 3:
        r = (a - b - carry) & mask;
        flag(msdos_cf) = (carry && r == a) || r > a;
        arithmetic_flags(a, b, r);
        break;
    case 4: r = a & b; break;
    case 5:
        r = (a - b) & mask;
        flag(msdos_cf) = r > a;
        break;
    case 6: r = a ^ b; break;
    case 7:
        r = a - b; // not cut: CF is 1 exactly when b > a
        flag(msdos_cf) = r > a;
        break;
    default: r = b; break;
    }
    if (in.extra != 7)
        write(in.dst, in.w, r);
    in.dest_value = a;
    in.source_value = b;
    in.result = r;
}

// Family 5 (and 2): INC (reg 0) or DEC (reg 1) of the r/m operand; CF stays.
void inc_dec()
{
    uint32_t v = read(in.rm_addr, in.w);
    uint32_t r = (v + (in.reg ? 0xFFFFFFFFu : 1u) + reg16(msdos_zero)) & width_mask();
    write(in.rm_addr, in.w, r);
    flag(msdos_af) = ((v ^ r ^ 1) >> 4) & 1;
    // INC overflows from the largest positive value, 0x7F for a byte, and DEC from the one after
    // it, 0x80.
    uint32_t edge = in.w ? 0x7FFFu : 0x7Fu;
    flag(msdos_of) = in.reg ? v == edge + 1 : v == edge;
    in.result = r;
    in.translated = (in.translated & 4) ? msdos_op_result_flags : msdos_op_inc_reg;
}

// Family 5: group FE/FF.
void group_ff()
{
    switch (in.reg) {
    case 0:
    case 1: inc_dec(); break;
    case 2:
    case 3:
    case 4:
    case 5: {
        // The target is read before the return address goes onto the stack, so that an
        // operand on the stack is taken as it was.
        uint16_t target = static_cast<uint16_t>(read(in.rm_addr, in.w));
        uint16_t target_cs = read16(in.rm_addr + 2);
        // IP passes the instruction here because the pushed value must be the return address: FF
        // 16 34 12 at 0x100 pushes 0x104. msdos_op_no_length then marks for the end step that the
        // target needs no length added.
        pc.ip = static_cast<uint16_t>(pc.ip + 2 + displacement_length());
        if (in.reg == 3)
            push(reg16(msdos_cs));
        if (in.reg == 2 || in.reg == 3)
            push(pc.ip);
        if (in.reg == 3 || in.reg == 5)
            set_reg16(msdos_cs, target_cs);
        pc.ip = target;
        in.translated = msdos_op_no_length;
        break;
    }
    case 6: push(read16(in.rm_addr)); break;
    default: break; // reg 7 is not an instruction: skipped with its length
    }
}

// Family 6 with DIV or IDIV: false when the quotient does not fit (or the divisor is 0).
bool divide(bool is_signed, uint32_t divisor)
{
    if (in.w) {
        uint32_t dividend = static_cast<uint32_t>(reg16(msdos_dx)) << 16 | reg16(msdos_ax);
        if (is_signed) {
            // 64 bits hold the one quotient that overflows 32: 0x80000000 divided by -1.
            int64_t a = static_cast<int32_t>(dividend);
            int64_t b = static_cast<int16_t>(divisor);
            if (b == 0)
                return false;
            int64_t q = a / b;
            if (q < -32768 || q > 32767)
                return false;
            set_reg16(msdos_ax, static_cast<uint32_t>(q));
            // C++ division truncates toward zero, as IDIV does, so the remainder takes the
            // dividend's sign: -7 / 2 gives -3 and -1.
            set_reg16(msdos_dx, static_cast<uint32_t>(a % b));
        } else {
            if (divisor == 0 || dividend / divisor > 0xFFFF)
                return false;
            set_reg16(msdos_ax, dividend / divisor);
            set_reg16(msdos_dx, dividend % divisor);
        }
    } else {
        uint32_t dividend = reg16(msdos_ax);
        if (is_signed) {
            int32_t a = static_cast<int16_t>(dividend);
            int32_t b = static_cast<int8_t>(divisor);
            if (b == 0)
                return false;
            int32_t q = a / b;
            if (q < -128 || q > 127)
                return false;
            reg8(0) = static_cast<uint8_t>(q);
            reg8(1) = static_cast<uint8_t>(a % b);
        } else {
            if (divisor == 0 || dividend / divisor > 0xFF)
                return false;
            reg8(0) = static_cast<uint8_t>(dividend / divisor);
            reg8(1) = static_cast<uint8_t>(dividend % divisor);
        }
    }
    return true;
}

// Family 6: group F6/F7.
void group_f7()
{
    in.dst = in.src = in.rm_addr;
    uint32_t v = read(in.rm_addr, in.w);
    uint32_t mask = width_mask();
    switch (in.reg) {
    case 0:
    case 1: // reg 1 is the 8086's second encoding of TEST
        // In this group TEST alone carries an immediate, so its one or two bytes are added here.
        pc.ip = static_cast<uint16_t>(pc.ip + in.w + 1);
        in.translated = in.extra;
        in.result = v & in.data2 & mask;
        break;
    case 2: write(in.rm_addr, in.w, ~v & mask); break;
    case 3: {
        uint32_t r = (0 - v) & mask;
        write(in.rm_addr, in.w, r);
        // NEG is the subtraction 0 - v, and these operands let the end step derive the flags that
        // way.
        in.dest_value = 0;
        in.source_value = v;
        in.result = r;
        flag(msdos_cf) = r != 0;
        in.translated = msdos_op_neg;
        break;
    }
    case 4:
    case 5: {
        // Set when the upper half holds more than an extension of the lower: MUL of 0xFF by 2
        // gives 0x1FE and sets it, IMUL of -1 by 1 gives 0xFFFF and doesn't.
        bool overflow;
        if (in.w) {
            uint32_t product;
            if (in.reg == 4) {
                product = static_cast<uint32_t>(reg16(msdos_ax)) * v;
                overflow = (product >> 16) != 0;
            } else {
                int32_t p = static_cast<int16_t>(reg16(msdos_ax)) * static_cast<int16_t>(v);
                product = static_cast<uint32_t>(p);
                overflow = p != static_cast<int16_t>(p);
            }
            set_reg16(msdos_ax, product);
            set_reg16(msdos_dx, product >> 16);
            in.result = product & 0xFFFF;
        } else {
            uint32_t product;
            if (in.reg == 4) {
                product = reg8(0) * v;
                overflow = (product >> 8) != 0;
            } else {
                int32_t p = static_cast<int8_t>(reg8(0)) * static_cast<int8_t>(v);
                product = static_cast<uint32_t>(p) & 0xFFFF;
                overflow = p != static_cast<int8_t>(p);
            }
            set_reg16(msdos_ax, product);
            in.result = product & 0xFF;
        }
        flag(msdos_cf) = flag(msdos_of) = overflow;
        in.translated = msdos_op_result_flags;
        break;
    }
    default:
        // IP has not moved yet, so the interrupt saves the address of the divide instruction
        // itself.
        if (!divide(in.reg == 7, v))
            msdos_bios_interrupt(0);
        break;
    }
}

// Family 12: shifts and rotates.
void shift()
{
    uint32_t v = read(in.rm_addr, in.w);
    uint32_t sign = top_bit(v);
    unsigned count;
    if (in.extra) {
        // The immediate count is cut to five bits, like CL's.
        count = in.data2 & 0x1F;
        pc.ip = static_cast<uint16_t>(pc.ip + 1);
    } else if (in.d) {
        count = reg8(2) & 0x1F;
    } else {
        count = 1;
    }
    // Returns before a flag is set here, and keeps count - 1 below in range.
    if (count == 0)
        return;
    unsigned bits = 8u * (in.w + 1);
    uint32_t mask = width_mask();
    unsigned top = bits - 1;
    uint32_t r;
    int op = in.reg == 6 ? 4 : in.reg; // reg 6 is the 8086's second encoding of SHL
    switch (op) {
    case 0:
    case 1: {
        // A rotation that the modulo turns into none still sets CF and OF from the operand.
        unsigned c = count % bits;
        if (op == 0) {
            r = c ? ((v << c) | (v >> (bits - c))) & mask : v;
            flag(msdos_cf) = r & 1;
            flag(msdos_of) = flag(msdos_cf) ^ ((r >> top) & 1);
        } else {
            r = c ? ((v >> c) | (v << (bits - c))) & mask : v;
            flag(msdos_cf) = (r >> top) & 1;
            flag(msdos_of) = ((r >> top) ^ (r >> (top - 1))) & 1;
        }
        break;
    }
    case 2:
    case 3: {
        // RCL and RCR turn the operand and CF together, 9 or 17 bits, so the count repeats after
        // that many: 9 on a byte moves nothing.
        unsigned c = count % (bits + 1);
        // CF sits above the operand's top bit. RCL of byte 0x80 by 1 with CF = 0 gives 0x100:
        // result 0 and CF 1.
        uint32_t wide = static_cast<uint32_t>(flag(msdos_cf)) << bits | v;
        uint32_t wide_mask = (1u << (bits + 1)) - 1;
        if (c) {
            if (op == 2)
                wide = ((wide << c) | (wide >> (bits + 1 - c))) & wide_mask;
            else
                wide = ((wide >> c) | (wide << (bits + 1 - c))) & wide_mask;
        }
        r = wide & mask;
        flag(msdos_cf) = (wide >> bits) & 1;
        if (op == 2)
            flag(msdos_of) = flag(msdos_cf) ^ ((r >> top) & 1);
        else
            flag(msdos_of) = ((r >> top) ^ (r >> (top - 1))) & 1;
        break;
    }
    case 4: {
        uint32_t wide = v << count;
        r = wide & mask;
        // The bit just above the operand is the last one shifted out: byte 0x81 by 1 gives 0x102,
        // so the result is 2 and CF 1.
        flag(msdos_cf) = (wide >> bits) & 1;
        flag(msdos_of) = flag(msdos_cf) ^ ((r >> top) & 1);
        in.translated = msdos_op_result_flags;
        break;
    }
    case 5:
        r = v >> count;
        flag(msdos_cf) = (v >> (count - 1)) & 1;
        flag(msdos_of) = sign;
        in.translated = msdos_op_result_flags;
        break;
    case 7:
        if (count >= bits) {
            r = sign ? mask : 0;
            flag(msdos_cf) = sign;
        } else {
            r = v >> count;
            // The sign fills the vacated bits: byte 0x90 by 2 is 0x24 with 0xC0 added, 0xE4.
            if (sign)
                r |= mask & ~(mask >> count);
            flag(msdos_cf) = (v >> (count - 1)) & 1;
        }
        flag(msdos_of) = 0;
        in.translated = msdos_op_result_flags;
        break;
    default: return;
    }
    write(in.rm_addr, in.w, r);
    in.result = r;
}

// ---- Strings -------------------------------------------------------------------------------

// Families 17 and 18: MOVS, STOS, LODS, CMPS, SCAS, with their repeat.
void string_op(bool compare)
{
    // One call handles one element. For a repeat, the main loop runs the instruction again until
    // CX reaches 0 or a comparison ends it; with CX = 0 at the start no element is touched.
    bool repeat = pc.repeat_count != 0;
    if (repeat && reg16(msdos_cx) == 0)
        return;
    uint32_t source = 16u * segment_or(msdos_ds) + reg16(msdos_si);
    uint32_t dest = 16u * reg16(msdos_es) + reg16(msdos_di);
    uint32_t accumulator = reg_address(0, in.w);
    bool from_accumulator, to_accumulator = false;
    if (compare) {
        from_accumulator = in.extra != 0; // SCAS
        uint32_t first = read(from_accumulator ? accumulator : source, in.w);
        uint32_t second = read(dest, in.w);
        uint32_t r = first - second;
        flag(msdos_zf) = r == 0;
        flag(msdos_cf) = r > first;
        in.dest_value = first;
        in.source_value = second;
        in.result = r;
        in.translated = msdos_op_string_compare;
    } else {
        from_accumulator = in.extra == 1; // STOS
        to_accumulator = in.extra == 2;   // LODS
        write(to_accumulator ? accumulator : dest, in.w, read(from_accumulator ? accumulator : source, in.w));
    }
    int step = flag(msdos_df) ? -(in.w + 1) : in.w + 1;
    if (!from_accumulator)
        set_reg16(msdos_si, reg16(msdos_si) + step);
    if (!to_accumulator)
        set_reg16(msdos_di, reg16(msdos_di) + step);
    if (!repeat || to_accumulator)
        return;
    uint16_t cx = static_cast<uint16_t>(reg16(msdos_cx) - 1);
    set_reg16(msdos_cx, cx);
    // REPZ goes on while the elements are equal, REPNZ while they differ; MOVS and STOS look at CX
    // alone.
    if (cx != 0 && (!compare || (in.result == 0) == (pc.repeat_mode != 0))) {
        // Raising the counts makes up for the one that execute takes off, so the prefixes still
        // hold for the next element.
        ++pc.repeat_count;
        if (pc.override_count)
            ++pc.override_count;
        // Cancels the single byte of the string opcode that the end step adds.
        pc.ip = static_cast<uint16_t>(pc.ip - 1);
    }
}

// ---- Ports ---------------------------------------------------------------------------------

uint16_t port_number()
{
    return in.extra ? reg16(msdos_dx) : static_cast<uint16_t>(in.data0 & 0xFF);
}

uint16_t crt_position()
{
    return static_cast<uint16_t>(mem()[msdos_crt_row] * 80 + mem()[msdos_crt_column]);
}

void port_in()
{
    // An IN from whatever port flips bits 0 and 3 at 0x3DA, so a program that polls there for a
    // change gets one.
    pc.ports[0x3DA] ^= 9;
    uint16_t port = port_number();
    if (port == 0x3D5 && (pc.ports[0x3D4] == 0x0E || pc.ports[0x3D4] == 0x0F))
        pc.ports[0x3D5] = static_cast<uint8_t>(pc.ports[0x3D4] == 0x0F ? crt_position() : crt_position() >> 8);
    reg8(0) = pc.ports[port];
    if (in.w)
        reg8(1) = pc.ports[static_cast<uint16_t>(port + 1)];
}

void port_out()
{
    uint16_t port = port_number();
    pc.ports[port] = reg8(0);
    if (in.w)
        pc.ports[static_cast<uint16_t>(port + 1)] = reg8(1);
    if (port == 0x3D5 && (pc.ports[0x3D4] == 0x0E || pc.ports[0x3D4] == 0x0F)) {
        // One half of the position is replaced and the other kept: with 0x0100 stored, a low byte
        // of 0x52 gives 338, row 4 and column 18.
        uint16_t p = crt_position();
        if (pc.ports[0x3D4] == 0x0E)
            p = static_cast<uint16_t>((p & 0x00FF) | reg8(0) << 8);
        else
            p = static_cast<uint16_t>((p & 0xFF00) | reg8(0));
        mem()[msdos_crt_row] = static_cast<uint8_t>(p / 80);
        mem()[msdos_crt_column] = static_cast<uint8_t>(p % 80);
    }
}

// Byte i of table k when k may lie beyond the directory the slice read (the decimal-adjust
// tables are numbered by the instruction's extra): 0 when the table would leave memory.
uint8_t any_table(int k, int i)
{
    uint32_t address;
    std::memcpy(&address, mem() + msdos_bios_at + 3 + 4 * k, 4);
    return address <= msdos_mem_size - 256 ? mem()[address + i] : 0;
}

// ---- One instruction -------------------------------------------------------------------------

void execute(uint32_t at)
{
    pc.ports[0x20] = 0;
    decode(at);
    // The counts drop before the operands are formed, so a prefix that served the last instruction
    // is gone when rm_address asks for the segment.
    if (pc.override_count)
        --pc.override_count;
    if (pc.repeat_count)
        --pc.repeat_count;
    --pc.ports[0x40];
    set_operands();
    in.family = table(msdos_tab_family, in.translated);
    in.extra = table(msdos_tab_extra, in.translated);

    switch (in.family) {
    case 0: { // Jcc
        // Opcodes come in pairs, and bit 0 inverts the condition: 0x74 and 0x75 both give i = 2.
        // The tables name four cells, joined as first OR second OR (third XOR fourth).
        int i = (in.opcode >> 1) & 7;
        int c = (reg8(table(msdos_tab_condition, i)) | reg8(table(msdos_tab_condition + 1, i)) |
                 (reg8(table(msdos_tab_condition + 2, i)) ^ reg8(table(msdos_tab_condition + 3, i)))) ^
                (in.opcode & 1);
        if (c & 1)
            pc.ip = static_cast<uint16_t>(pc.ip + static_cast<int8_t>(in.data0));
        break;
    }
    case 1: // MOV reg, imm
        // The width is bit 3 in this form: 0xB8 is a word move, 0xB0 a byte move.
        in.w = (in.opcode >> 3) & 1;
        write(reg_address(in.low3, in.w), in.w, static_cast<uint32_t>(in.data0) & width_mask());
        break;
    case 2: // INC/DEC reg16
        // The low opcode bits name the register here, so the width and direction read from them
        // are replaced.
        in.w = 1;
        in.d = 0;
        in.rm_addr = reg_address(in.low3, 1);
        in.reg = in.extra;
        inc_dec();
        break;
    case 3: push(reg16(in.low3)); break;
    case 4: {
        uint16_t v = pop();
        set_reg16(in.low3, v);
        break;
    }
    case 5: group_ff(); break;
    case 6: group_f7(); break;
    case 7: // ALU AL/AX, imm
        // Recasts the short form as the general one with AL or AX as operand. It has no ModRM
        // byte, so IP steps back by one to offset the longer form's length.
        in.mod = 3;
        in.rm = 0;
        in.rm_addr = reg_address(0, in.w);
        in.data2 = static_cast<uint16_t>(in.data0);
        in.reg = in.extra;
        pc.ip = static_cast<uint16_t>(pc.ip - 1);
        [[fallthrough]];
    case 8: { // ALU r/m, imm
        // A byte immediate is sign-extended: with opcode 0x83, 0xFF becomes 0xFFFF.
        bool byte_immediate = in.d || !in.w;
        uint16_t immediate = byte_immediate ? static_cast<uint16_t>(static_cast<int8_t>(in.data2 & 0xFF)) : in.data2;
        set_reg16(msdos_imm, immediate);
        in.dst = in.rm_addr;
        in.src = msdos_regs + 2 * msdos_imm;
        pc.ip = static_cast<uint16_t>(pc.ip + (byte_immediate ? 1 : 2));
        in.extra = in.reg;
        in.translated = static_cast<uint8_t>(msdos_op_imm_group + in.reg);
        alu();
        break;
    }
    case 9: alu(); break;
    case 10:
        if (!in.w) { // MOV r/m, sreg and MOV sreg, r/m
            in.w = 1;
            // Segment registers start at slot 8, and the changed width and register call for new
            // operand addresses.
            in.reg = static_cast<uint8_t>(in.reg + 8);
            set_operands();
            write16(in.dst, read16(in.src));
        } else if (!in.d) { // LEA: the offset alone, through the zero slot as segment
            // A zero segment leaves the bare offset. The count of 1 runs out as the next
            // instruction starts.
            pc.override_slot = msdos_zero;
            pc.override_count = 1;
            write16(in.reg_addr, rm_address());
        } else { // POP r/m
            uint16_t v = pop();
            write16(in.rm_addr, v);
        }
        break;
    case 11: { // MOV AL/AX <-> [offset]
        uint32_t address = effective_address(0, 6, in.data0);
        if (in.d)
            write(address, in.w, read(reg_address(0, in.w), in.w));
        else
            write(reg_address(0, in.w), in.w, read(address, in.w));
        break;
    }
    case 12: shift(); break;
    case 13: { // LOOPNZ, LOOPZ, LOOP, JCXZ
        uint16_t cx = static_cast<uint16_t>(reg16(msdos_cx) - 1);
        bool c = cx != 0;
        if (in.low3 == 0)
            c = c && !flag(msdos_zf);
        else if (in.low3 == 1)
            c = c && flag(msdos_zf);
        else if (in.low3 == 3) {
            cx = static_cast<uint16_t>(cx + 1);
            c = cx == 0;
        }
        set_reg16(msdos_cx, cx);
        if (c)
            pc.ip = static_cast<uint16_t>(pc.ip + static_cast<int8_t>(in.data0));
        break;
    }
    case 14: // CALL rel16, JMP rel16, JMP far, JMP rel8
        // These forms add their own length, as a relative target counts from the next instruction:
        // a CALL at 0x100 with displacement 0x20 pushes 0x103 and goes to 0x123.
        switch (in.low3 & 3) {
        case 0:
            pc.ip = static_cast<uint16_t>(pc.ip + 3);
            push(pc.ip);
            pc.ip = static_cast<uint16_t>(pc.ip + in.data0);
            break;
        case 1: pc.ip = static_cast<uint16_t>(pc.ip + 3 + in.data0); break;
        case 2: {
            uint16_t cs = read16(at + 3);
            pc.ip = static_cast<uint16_t>(in.data0);
            set_reg16(msdos_cs, cs);
            break;
        }
        default: pc.ip = static_cast<uint16_t>(pc.ip + 2 + static_cast<int8_t>(in.data0)); break;
        }
        break;
    case 15: // TEST r/m, reg
        in.result = read(in.dst, in.w) & read(in.src, in.w);
        break;
    case 16: // XCHG AX, reg16
        in.w = 1;
        in.dst = reg_address(0, 1);
        in.src = reg_address(in.low3, 1);
        [[fallthrough]];
    case 24: // XCHG r/m, reg
        if (in.dst != in.src) {
            uint32_t a = read(in.dst, in.w);
            write(in.dst, in.w, read(in.src, in.w));
            write(in.src, in.w, a);
        }
        break;
    case 17: string_op(false); break;
    case 18: string_op(true); break;
    case 19: // RET, RETF, IRET
        pc.ip = pop();
        // The pops run IP, CS, flags, the reverse of an interrupt's pushes. A nonzero extra takes
        // CS as well, and its bit 1 the flags.
        if (in.extra)
            set_reg16(msdos_cs, pop());
        if (in.extra & 2)
            msdos_flags_unpack(pop());
        else if (!in.w)
            set_reg16(msdos_sp, reg16(msdos_sp) + in.data0);
        break;
    case 20: write(in.rm_addr, in.w, in.data2 & width_mask()); break;
    case 21: port_in(); break;
    case 22: port_out(); break;
    case 23: // REPNZ, REPZ
        pc.repeat_mode = in.w;
        // A count of 2 lasts through the next instruction: execute lowers it to 1, where it still
        // applies, and to 0 at the one after. A pending segment prefix is raised so that it
        // outlives this prefix.
        pc.repeat_count = 2;
        if (pc.override_count)
            ++pc.override_count;
        break;
    case 25: push(reg16(in.extra)); break;
    case 26: {
        uint16_t v = pop();
        set_reg16(in.extra, v);
        break;
    }
    case 27: // segment override
        pc.override_slot = in.extra;
        pc.override_count = 2;
        if (pc.repeat_count)
            ++pc.repeat_count;
        break;
    case 28: { // DAA, DAS
        in.w = 0;
        // The old AF and CF choose one of four sets of three neighbouring tables, for the new AL,
        // CF and AF: AF = 1 and CF = 0 give extra + 3. Both flags and AL are read before they
        // change.
        int i = in.extra + 3 * flag(msdos_af) + 6 * flag(msdos_cf);
        uint8_t al = reg8(0);
        flag(msdos_cf) = any_table(i, al) != 0;
        flag(msdos_af) = any_table(i + 1, al) != 0;
        reg8(0) = any_table(i - 1, al);
        in.result = reg8(0);
        break;
    }
    case 29: { // AAA, AAS
        uint8_t c = (reg8(0) & 0x0F) > 9 || flag(msdos_af);
        flag(msdos_af) = flag(msdos_cf) = c;
        // extra - 1 is the sign, plus or minus 1. Adding 0x106 puts 6 on AL and 1 on AH: AX =
        // 0x000B becomes 0x0111, then 0x0101 after the mask.
        set_reg16(msdos_ax, reg16(msdos_ax) + c * 0x106 * (in.extra - 1));
        reg8(0) &= 0x0F;
        break;
    }
    case 30: reg8(1) = (reg8(0) & 0x80) ? 0xFF : 0; break;
    case 31: set_reg16(msdos_dx, (reg16(msdos_ax) & 0x8000) ? 0xFFFF : 0); break;
    case 32: { // CALL far
        uint16_t cs = read16(at + 3);
        push(reg16(msdos_cs));
        push(pc.ip + 5);
        set_reg16(msdos_cs, cs);
        pc.ip = static_cast<uint16_t>(in.data0);
        break;
    }
    case 33: push(msdos_flags_pack()); break;
    case 34: msdos_flags_unpack(pop()); break;
    case 35: msdos_flags_unpack(static_cast<uint16_t>((msdos_flags_pack() & 0xFF00) + reg8(1))); break;
    case 36: reg8(1) = static_cast<uint8_t>(msdos_flags_pack()); break;
    case 37: { // LES, LDS
        uint16_t offset = read16(in.rm_addr);
        uint16_t segment = read16(in.rm_addr + 2);
        set_reg16(in.reg, offset);
        set_reg16(in.extra, segment);
        break;
    }
    case 38:
        // IP is advanced first, since the interrupt pushes it as the return address and puts its
        // own number in in.translated.
        pc.ip = static_cast<uint16_t>(pc.ip + 1);
        msdos_bios_interrupt(3);
        break;
    case 39:
        pc.ip = static_cast<uint16_t>(pc.ip + 2);
        msdos_bios_interrupt(in.data0 & 0xFF);
        break;
    case 40:
        pc.ip = static_cast<uint16_t>(pc.ip + 1);
        if (flag(msdos_of))
            msdos_bios_interrupt(4);
        break;
    case 41: { // AAM
        uint8_t divisor = static_cast<uint8_t>(in.data0);
        if (!divisor) {
            msdos_bios_interrupt(0);
            break;
        }
        uint8_t al = reg8(0);
        reg8(1) = al / divisor;
        reg8(0) = al % divisor;
        in.result = reg8(0);
        break;
    }
    case 42: // AAD
        // AX = 0x0307 with base 10 gives 37 and a cleared AH; w = 0 makes the end step take the
        // sign from bit 7.
        set_reg16(msdos_ax, (reg8(0) + reg8(1) * (in.data0 & 0xFF)) & 0xFF);
        in.w = 0;
        in.result = reg16(msdos_ax);
        break;
    case 43: reg8(0) = flag(msdos_cf) ? 0xFF : 0; break;
    case 44:
        reg8(0) = mem()[16u * segment_or(msdos_ds) + static_cast<uint16_t>(reg16(msdos_bx) + reg8(0))];
        break;
    case 45: flag(msdos_cf) ^= 1; break;
    // extra packs a cell and its new value: 0x51 would set cell 0x28, CF, to 1.
    case 46: reg8(in.extra / 2) = in.extra & 1; break;
    case 47: // TEST AL/AX, imm
        in.result = read(reg_address(0, in.w), in.w) & static_cast<uint32_t>(in.data0) & width_mask();
        break;
    case 48: service(static_cast<uint8_t>(in.data0)); break;
    default: break;
    }
}

// The end step's length and flag rules for the translated opcode t.
void length_and_flags()
{
    // Read after the family ran, so a changed number selects other columns. The length is a base,
    // plus the immediate at w + 1 bytes, plus the displacement where the form has one.
    int t = in.translated;
    pc.ip = static_cast<uint16_t>(pc.ip + table(msdos_tab_length, t) + (in.w + 1) * table(msdos_tab_imm, t) +
                                  table(msdos_tab_disp, t) * displacement_length());
    // Arithmetic derives AF and OF from the operands that the family left, logic clears CF and OF.
    // A number marked in neither table keeps them as the family set them.
    if (table(msdos_tab_arith, t)) {
        arithmetic_flags(in.dest_value, in.source_value, in.result);
    } else if (table(msdos_tab_logic, t)) {
        flag(msdos_cf) = 0;
        flag(msdos_of) = 0;
    }
    if (table(msdos_tab_szp, t)) {
        flag(msdos_sf) = top_bit(in.result);
        flag(msdos_zf) = in.result == 0;
        flag(msdos_pf) = table(msdos_tab_parity, in.result & 0xFF);
    }
}

} // namespace

bool msdos_detail::read_directory()
{
    uint32_t tables[msdos_table_count];
    std::memcpy(tables, mem() + msdos_bios_at + 3, sizeof tables);
    // Tables are indexed by a byte, so each needs 256 bytes before the end of memory. The copy
    // into pc.tables waits until the whole directory has passed.
    for (uint32_t address : tables)
        if (address > msdos_mem_size - 256)
            return false;
    std::memcpy(pc.tables, tables, sizeof tables);
    return true;
}

void msdos_cpu_run()
{
    if (!pc.bios_loaded || !read_directory())
        return;
    for (;;) {
        uint32_t at = 16u * reg16(msdos_cs) + pc.ip;
        // The sum is 0 just for CS = IP = 0. The counter keeps its place, so the next slice takes
        // what is left: from 1,000 it can run 64,536 instructions.
        if (at == 0) {
            set_reg16(msdos_cs, 0xF000);
            pc.ip = 0x100;
            return;
        }
        execute(at);
        length_and_flags();
        if (++pc.counter == 0) {
            if (pc.ports[0x3B8] & 2)
                log_printf("mem update");
            return;
        }
        // The latch holds TF from the end of the previous instruction, so the one that sets TF
        // isn't trapped but the one after is. The interrupt clears TF, so the handler starts
        // without traps.
        if (pc.trap_latch)
            msdos_bios_interrupt(1);
        pc.trap_latch = flag(msdos_tf);
        // Up to 16 timer steps fall in a slice, the last at 65,520. One that meets a pending
        // prefix, IF = 0 or TF = 1 is dropped, not postponed; between a prefix and its
        // instruction, the handler would use up the prefix.
        if (!prefix_pending() && pc.counter % 4095 == 0 && flag(msdos_if) && !flag(msdos_tf))
            timer_step();
    }
}
