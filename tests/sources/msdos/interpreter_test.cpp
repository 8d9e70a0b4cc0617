// The interpreter, instruction by instruction, on the project's decoder tables. Every
// expected register, flag and address is worked out by hand from the 8086's definition of
// the instruction.
#include "pc_fixture.h"

using namespace msdos_test;

namespace {

class interpreter : public pc_fixture {};

struct flags_expected {
    int cf, zf, sf, of, af, pf; // -1: not checked
};

void expect_flags(const flags_expected &e)
{
    const struct {
        int expected;
        int cell;
        const char *name;
    } checks[] = {{e.cf, msdos_cf, "CF"}, {e.zf, msdos_zf, "ZF"}, {e.sf, msdos_sf, "SF"},
                  {e.of, msdos_of, "OF"}, {e.af, msdos_af, "AF"}, {e.pf, msdos_pf, "PF"}};
    for (const auto &c : checks) {
        if (c.expected >= 0) {
            EXPECT_EQ(flag(c.cell), c.expected) << c.name;
        }
    }
}

TEST_F(interpreter, MovImmediateLoadsTheRegisterAndStepsOverTheInstruction)
{
    run({0xB8, 0x34, 0x12}); // MOV AX, 0x1234
    EXPECT_EQ(reg(msdos_ax), 0x1234);
    EXPECT_EQ(msdos_pc.ip, 3);
    run({0xB4, 0x56}); // MOV AH, 0x56
    EXPECT_EQ(reg(msdos_ax), 0x5634);
    EXPECT_EQ(msdos_pc.ip, 2);
}

// Two-operand arithmetic on byte and word registers: result and flags.
TEST_F(interpreter, ArithmeticResultsAndFlags)
{
    struct row {
        const char *what;
        std::vector<uint8_t> code;
        uint16_t ax, bx;
        uint8_t cf_before;
        uint16_t ax_after;
        flags_expected flags;
        uint16_t ip_after;
    };
    const row rows[] = {
        // ADD AL, BL: 0xFF + 1 = 0x100 -> 0, carry out of bit 7 and of bit 3.
        {"add al,bl", {0x00, 0xD8}, 0x00FF, 0x0001, 0, 0x0000, {1, 1, 0, 0, 1, 1}, 2},
        // ADD AL, BL: 0x7F + 1 = 0x80 signed overflow.
        {"add al,bl overflow", {0x00, 0xD8}, 0x007F, 0x0001, 0, 0x0080, {0, 0, 1, 1, 1, 0}, 2},
        // CMP AX, BX with 1 - 2: borrow, negative, not zero, AX unchanged.
        {"cmp ax,bx", {0x39, 0xD8}, 0x0001, 0x0002, 0, 0x0001, {1, 0, 1, 0, 1, 1}, 2},
        // SUB AX, BX: 0x8000 - 1 = 0x7FFF, signed overflow, borrow from bit 4.
        {"sub ax,bx", {0x29, 0xD8}, 0x8000, 0x0001, 0, 0x7FFF, {0, 0, 0, 1, 1, 1}, 2},
        // ADC AX, BX with carry in: 0xFFFF + 0 + 1 = 0 with carry.
        {"adc ax,bx", {0x11, 0xD8}, 0xFFFF, 0x0000, 1, 0x0000, {1, 1, 0, 0, 1, 1}, 2},
        // SBB AL, BL with carry in: 0 - 0xFF - 1 = 0 with borrow, no overflow.
        {"sbb al,bl", {0x18, 0xD8}, 0x0000, 0x00FF, 1, 0x0000, {1, 1, 0, 0, 1, 1}, 2},
        // AND AX, BX clears CF and OF; 0x00F0 has four bits set: even parity.
        {"and ax,bx", {0x21, 0xD8}, 0x0FF0, 0x00FF, 1, 0x00F0, {0, 0, 0, 0, -1, 1}, 2},
        // XOR AX, AX: zero.
        {"xor ax,ax", {0x31, 0xC0}, 0x1234, 0x0000, 1, 0x0000, {0, 1, 0, 0, -1, 1}, 2},
        // OR AL, 0x80 through the accumulator form: sign set, parity of 0x81 (two bits) even.
        {"or al,imm", {0x0C, 0x80}, 0x0001, 0x0000, 1, 0x0081, {0, 0, 1, 0, -1, 1}, 2},
        // ADD AX, 0x0100 (word immediate): three bytes.
        {"add ax,imm16", {0x05, 0x00, 0x01}, 0xFF00, 0x0000, 0, 0x0000, {1, 1, 0, 0, 0, 1}, 3},
        // ADD AX, -1 as a sign-extended byte (83 /0): 5 + 0xFFFF carries.
        {"add ax,imm8", {0x83, 0xC0, 0xFF}, 0x0005, 0x0000, 0, 0x0004, {1, 0, 0, 0, 1, 0}, 3},
        // CMP AL, 0x10 through 80 /7: 0x10 - 0x10.
        {"cmp al,imm8", {0x80, 0xF8, 0x10}, 0x0010, 0x0000, 1, 0x0010, {0, 1, 0, 0, 0, 1}, 3},
        // SUB AX, 0x1234 through 81 /5 with a word immediate: four bytes.
        {"sub ax,imm16", {0x81, 0xE8, 0x34, 0x12}, 0x1234, 0x0000, 1, 0x0000, {0, 1, 0, 0, 0, 1}, 4},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        set_reg(msdos_ax, r.ax);
        set_reg(msdos_bx, r.bx);
        flag(msdos_cf) = r.cf_before;
        load(r.code);
        steps(1);
        EXPECT_EQ(reg(msdos_ax), r.ax_after);
        expect_flags(r.flags);
        EXPECT_EQ(msdos_pc.ip, r.ip_after);
    }
}

// ADC and SBB carry (or borrow) out when the carry came in and the result equals the
// destination (the source was all ones, or it was 0 and CF 0 keeps CF 0), besides when
// the result wrapped past it.
TEST_F(interpreter, AdcAndSbbCarryWhenTheCarryCameInAndTheResultEqualsTheDestination)
{
    struct row {
        const char *what;
        std::vector<uint8_t> code;
        uint16_t ax, bx;
        uint8_t cf_before;
        uint16_t ax_after;
        flags_expected flags;
    };
    const row rows[] = {
        // 0xFF + 0xFF + 1 = 0x1FF: AL 0xFF, the carry out of bit 7 and of bit 3.
        {"adc al,bl", {0x10, 0xD8}, 0x00FF, 0x00FF, 1, 0x00FF, {1, 0, 1, 0, 1, 1}},
        // 0xFFFF + 0xFFFF + 1 = 0x1FFFF.
        {"adc ax,bx", {0x11, 0xD8}, 0xFFFF, 0xFFFF, 1, 0xFFFF, {1, 0, 1, 0, 1, 1}},
        // 0x12 + 0 + 0: equal to the destination without a carry in: no carry.
        {"adc al,bl no carry in", {0x10, 0xD8}, 0x0012, 0x0000, 0, 0x0012, {0, 0, 0, 0, 0, 1}},
        // 0x1234 + 0 + 0 through ADC AX, imm16.
        {"adc ax,imm16 no carry in", {0x15, 0x00, 0x00}, 0x1234, 0x0000, 0, 0x1234, {0, 0, 0, 0, 0, 0}},
        // 0x34 - 0xFF - 1 = 0x34 - 0x100: AL 0x34 with a borrow out of bit 7 and of bit 3.
        {"sbb al,bl", {0x18, 0xD8}, 0x0034, 0x00FF, 1, 0x0034, {1, 0, 0, 0, 1, 0}},
        // 0x1234 - 0xFFFF - 1 = 0x1234 - 0x10000.
        {"sbb ax,bx", {0x19, 0xD8}, 0x1234, 0xFFFF, 1, 0x1234, {1, 0, 0, 0, 1, 0}},
        // 0x05 - 0 - 0: equal to the destination without a borrow in: no borrow.
        {"sbb al,bl no carry in", {0x18, 0xD8}, 0x0005, 0x0000, 0, 0x0005, {0, 0, 0, 0, 0, 1}},
        // 0 - 0 - 1 = 0xFFFF, a borrow through the accumulator form SBB AX, imm16.
        {"sbb ax,imm16", {0x1D, 0x00, 0x00}, 0x0000, 0x0000, 1, 0xFFFF, {1, 0, 1, 0, 1, 1}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        set_reg(msdos_ax, r.ax);
        set_reg(msdos_bx, r.bx);
        flag(msdos_cf) = r.cf_before;
        load(r.code);
        steps(1);
        EXPECT_EQ(reg(msdos_ax), r.ax_after);
        expect_flags(r.flags);
    }
}

TEST_F(interpreter, IncAndDecKeepTheCarryAndSetOverflowAtTheSignEdge)
{
    set_reg(msdos_ax, 0x007F);
    flag(msdos_cf) = 1;
    run({0xFE, 0xC0}); // INC AL
    EXPECT_EQ(reg(msdos_ax), 0x0080);
    expect_flags({1, 0, 1, 1, 1, 0});
    EXPECT_EQ(msdos_pc.ip, 2);

    set_reg(msdos_cx, 0x8000);
    flag(msdos_cf) = 0;
    run({0x49}); // DEC CX
    EXPECT_EQ(reg(msdos_cx), 0x7FFF);
    expect_flags({0, 0, 0, 1, 1, 1});
    EXPECT_EQ(msdos_pc.ip, 1);

    set_reg(msdos_ax, 0xFFFF);
    run({0x40}); // INC AX
    EXPECT_EQ(reg(msdos_ax), 0x0000);
    expect_flags({0, 1, 0, 0, 1, 1});
    EXPECT_EQ(msdos_pc.ip, 1);

    // INC word [BX+2] (FF 47 02): a memory operand with a one-byte displacement.
    set_reg(msdos_bx, 0x0010);
    set_word(16 * 0x4000 + 0x12, 0x00FF);
    run({0xFF, 0x47, 0x02});
    EXPECT_EQ(word_at(16 * 0x4000 + 0x12), 0x0100);
    EXPECT_EQ(msdos_pc.ip, 3);
}

TEST_F(interpreter, MultiplySetsCarryAndOverflowWhenTheHighHalfIsNeeded)
{
    set_reg(msdos_ax, 0x0080);
    set_reg(msdos_bx, 0x0002);
    run({0xF6, 0xE3}); // MUL BL
    EXPECT_EQ(reg(msdos_ax), 0x0100);
    EXPECT_EQ(flag(msdos_cf), 1);
    EXPECT_EQ(flag(msdos_of), 1);
    EXPECT_EQ(msdos_pc.ip, 2);

    set_reg(msdos_ax, 0x0002);
    set_reg(msdos_bx, 0x0003);
    run({0xF6, 0xE3});
    EXPECT_EQ(reg(msdos_ax), 0x0006);
    EXPECT_EQ(flag(msdos_cf), 0);
    EXPECT_EQ(flag(msdos_of), 0);

    set_reg(msdos_ax, 0x1234);
    set_reg(msdos_bx, 0x0100);
    run({0xF7, 0xE3}); // MUL BX: 0x1234 x 0x100 = 0x123400
    EXPECT_EQ(reg(msdos_ax), 0x3400);
    EXPECT_EQ(reg(msdos_dx), 0x0012);
    EXPECT_EQ(flag(msdos_cf), 1);

    set_reg(msdos_ax, 0x00FF); // -1
    set_reg(msdos_bx, 0x0002);
    run({0xF6, 0xEB}); // IMUL BL: -2 fits in AL
    EXPECT_EQ(reg(msdos_ax), 0xFFFE);
    EXPECT_EQ(flag(msdos_cf), 0);
    EXPECT_EQ(flag(msdos_of), 0);

    set_reg(msdos_ax, 0x0040); // 64 x 2 = 128 does not fit in a signed byte
    run({0xF6, 0xEB});
    EXPECT_EQ(reg(msdos_ax), 0x0080);
    EXPECT_EQ(flag(msdos_cf), 1);
    EXPECT_EQ(flag(msdos_of), 1);
}

TEST_F(interpreter, DivideGivesQuotientAndRemainder)
{
    set_reg(msdos_dx, 0x0001);
    set_reg(msdos_ax, 0x0005);
    set_reg(msdos_bx, 0x0002);
    run({0xF7, 0xF3}); // DIV BX: 65,541 / 2
    EXPECT_EQ(reg(msdos_ax), 0x8002);
    EXPECT_EQ(reg(msdos_dx), 0x0001);
    EXPECT_EQ(msdos_pc.ip, 2);

    set_reg(msdos_ax, 0xFFF9); // -7
    set_reg(msdos_bx, 0x0002);
    run({0xF6, 0xFB}); // IDIV BL: -3 remainder -1, toward zero
    EXPECT_EQ(reg(msdos_ax), 0xFFFD);

    set_reg(msdos_dx, 0x8000); // -2^31 / -1 does not fit
    set_reg(msdos_ax, 0x0000);
    set_reg(msdos_bx, 0xFFFF);
    set_vector(0, 0x1234, 0x5678);
    run({0xF7, 0xFB}); // IDIV BX
    EXPECT_EQ(reg(msdos_cs), 0x1234);
    EXPECT_EQ(msdos_pc.ip, 0x5678);
    EXPECT_EQ(reg(msdos_dx), 0x8000);
}

// A zero divisor or a quotient too large enters interrupt 0 with the dividing instruction's
// own address pushed, and changes no register.
TEST_F(interpreter, DivideErrorEntersInterruptZeroWithItsOwnAddress)
{
    struct row {
        const char *what;
        uint16_t ax, bx;
    };
    for (const row &r : {row{"by zero", 0x0100, 0x0000}, row{"quotient above 255", 0x0100, 0x0001}}) {
        SCOPED_TRACE(r.what);
        SetUp();
        set_vector(0, 0x1234, 0x5678);
        set_reg(msdos_ax, r.ax);
        set_reg(msdos_bx, r.bx);
        flag(msdos_if) = 1;
        load({0x90, 0xF6, 0xF3}); // NOP, DIV BL
        steps(2);
        EXPECT_EQ(reg(msdos_cs), 0x1234);
        EXPECT_EQ(msdos_pc.ip, 0x5678);
        EXPECT_EQ(stack_word(0), 0x0001); // IP of the DIV
        EXPECT_EQ(stack_word(1), code_segment);
        EXPECT_EQ(stack_word(2), 0xF202); // the flags with IF
        EXPECT_EQ(reg(msdos_ax), r.ax);
        EXPECT_EQ(flag(msdos_if), 0);
    }
}

TEST_F(interpreter, ShiftsAndRotates)
{
    struct row {
        const char *what;
        std::vector<uint8_t> code;
        uint16_t ax, cx;
        uint8_t cf_before;
        uint16_t ax_after;
        int cf, of;
        uint16_t ip_after;
    };
    const row rows[] = {
        {"rol al,1", {0xD0, 0xC0}, 0x81, 0, 0, 0x03, 1, 1, 2},
        {"ror al,1", {0xD0, 0xC8}, 0x81, 0, 0, 0xC0, 1, 0, 2},
        {"rcl al,1", {0xD0, 0xD0}, 0x81, 0, 0, 0x02, 1, 1, 2},
        {"rcr al,1 through carry", {0xD0, 0xD8}, 0x01, 0, 1, 0x80, 1, 1, 2},
        {"shl al,1", {0xD0, 0xE0}, 0x81, 0, 0, 0x02, 1, 1, 2},
        {"shr al,1", {0xD0, 0xE8}, 0x81, 0, 0, 0x40, 1, 1, 2},
        {"sar al,1", {0xD0, 0xF8}, 0x81, 0, 0, 0xC0, 1, 0, 2},
        {"shl ax,cl", {0xD3, 0xE0}, 0x8421, 4, 0, 0x4210, 0, 0, 2},
        {"sar al,cl past the width", {0xD2, 0xF8}, 0x80, 9, 0, 0xFF, 1, 0, 2},
        {"shr al,cl past the width", {0xD2, 0xE8}, 0x80, 9, 0, 0x00, 0, 1, 2},
        {"rol ax,cl by 20 (mod 16 = 4)", {0xD3, 0xC0}, 0x1234, 20, 0, 0x2341, 1, 1, 2},
        {"shl al,4 immediate", {0xC0, 0xE0, 0x04}, 0x81, 0, 0, 0x10, 0, 0, 3},
        // Immediate counts are cut to five bits: 33 shifts by 1, 128 by 0 (nothing changes).
        {"shl al,33", {0xC0, 0xE0, 0x21}, 0x81, 0, 0, 0x02, 1, 1, 3},
        {"shl al,128", {0xC0, 0xE0, 0x80}, 0x81, 0, 1, 0x81, 1, -1, 3},
        // A rotation the modulo turns into none keeps the operand and sets CF, OF from it.
        {"rol al,8", {0xC0, 0xC0, 0x08}, 0x81, 0, 0, 0x81, 1, 0, 3},
        // Reg 6 is SHL's second encoding.
        {"shl al,1 as reg 6", {0xD0, 0xF0}, 0x81, 0, 0, 0x02, 1, 1, 2},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        set_reg(msdos_ax, r.ax);
        set_reg(msdos_cx, r.cx);
        flag(msdos_cf) = r.cf_before;
        load(r.code);
        steps(1);
        EXPECT_EQ(reg(msdos_ax), r.ax_after);
        EXPECT_EQ(flag(msdos_cf), r.cf);
        if (r.of >= 0) {
            EXPECT_EQ(flag(msdos_of), r.of);
        }
        EXPECT_EQ(msdos_pc.ip, r.ip_after);
    }
}

TEST_F(interpreter, ShiftSetsSignZeroParityButRotateLeavesThem)
{
    set_reg(msdos_ax, 0x0080);
    flag(msdos_zf) = 0;
    run({0xD0, 0xE0}); // SHL AL,1: 0
    EXPECT_EQ(flag(msdos_zf), 1);
    EXPECT_EQ(flag(msdos_pf), 1);
    set_reg(msdos_ax, 0x0080);
    flag(msdos_zf) = 1;
    run({0xD0, 0xC0}); // ROL AL,1: 1, ZF untouched
    EXPECT_EQ(flag(msdos_zf), 1);
}

TEST_F(interpreter, NegNotAndTestImmediate)
{
    set_reg(msdos_ax, 0x0001);
    run({0xF6, 0xD8}); // NEG AL
    EXPECT_EQ(reg(msdos_ax), 0x00FF);
    expect_flags({1, 0, 1, 0, 1, 1});
    set_reg(msdos_ax, 0x0080);
    run({0xF6, 0xD8});
    EXPECT_EQ(reg(msdos_ax), 0x0080);
    expect_flags({1, 0, 1, 1, 0, 0});
    set_reg(msdos_ax, 0x0000);
    run({0xF6, 0xD8});
    expect_flags({0, 1, 0, 0, 0, 1});

    set_reg(msdos_ax, 0x00F0);
    run({0xF6, 0xD0}); // NOT AL
    EXPECT_EQ(reg(msdos_ax), 0x000F);

    flag(msdos_cf) = 1;
    run({0xF6, 0xC0, 0x0F}); // TEST AL, 0x0F with AL = 0x0F
    expect_flags({0, 0, 0, 0, -1, 1});
    EXPECT_EQ(msdos_pc.ip, 3);
    EXPECT_EQ(reg(msdos_ax), 0x000F);
    run({0xF7, 0xC0, 0xF0, 0xFF}); // TEST AX, 0xFFF0
    EXPECT_EQ(flag(msdos_zf), 1);
    EXPECT_EQ(msdos_pc.ip, 4);
    run({0xF6, 0xC8, 0x01}); // reg 1: TEST's second encoding
    EXPECT_EQ(flag(msdos_zf), 0);
    EXPECT_EQ(msdos_pc.ip, 3);
}

TEST_F(interpreter, ConditionalJumps)
{
    struct row {
        uint8_t opcode;
        uint8_t cf, zf, sf, of, pf;
        bool taken;
    };
    const row rows[] = {
        {0x70, 0, 0, 0, 1, 0, true},  {0x71, 0, 0, 0, 1, 0, false}, // JO, JNO
        {0x72, 1, 0, 0, 0, 0, true},  {0x73, 1, 0, 0, 0, 0, false}, // JB, JAE
        {0x74, 0, 1, 0, 0, 0, true},  {0x75, 0, 1, 0, 0, 0, false}, // JE, JNE
        {0x76, 0, 1, 0, 0, 0, true},  {0x77, 0, 0, 0, 0, 0, true},  // JBE, JA
        {0x77, 1, 0, 0, 0, 0, false}, {0x78, 0, 0, 1, 0, 0, true},  // JA, JS
        {0x7A, 0, 0, 0, 0, 1, true},  {0x7B, 0, 0, 0, 0, 1, false}, // JP, JNP
        {0x7C, 0, 0, 1, 0, 0, true},  {0x7C, 0, 0, 1, 1, 0, false}, // JL
        {0x7D, 0, 0, 1, 1, 0, true},  {0x7E, 0, 1, 0, 0, 0, true},  // JGE, JLE
        {0x7E, 0, 0, 0, 1, 0, true},  {0x7F, 0, 0, 0, 0, 0, true},  // JLE, JG
        {0x7F, 0, 1, 0, 0, 0, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << int(r.opcode) << " cf" << int(r.cf) << " zf"
                                        << int(r.zf) << " sf" << int(r.sf) << " of" << int(r.of));
        SetUp();
        flag(msdos_cf) = r.cf;
        flag(msdos_zf) = r.zf;
        flag(msdos_sf) = r.sf;
        flag(msdos_of) = r.of;
        flag(msdos_pf) = r.pf;
        run({r.opcode, 0x10});
        EXPECT_EQ(msdos_pc.ip, r.taken ? 0x12 : 0x02);
    }
    SetUp();
    flag(msdos_zf) = 1;
    load({0x74, 0xFC}, 0x20); // JE -4
    msdos_pc.ip = 0x20;
    steps(1);
    EXPECT_EQ(msdos_pc.ip, 0x1E);
}

TEST_F(interpreter, LoopsCountDownCx)
{
    set_reg(msdos_cx, 3);
    load({0x40, 0xE2, 0xFD}); // INC AX; LOOP -3
    steps(6);
    EXPECT_EQ(reg(msdos_ax), 3);
    EXPECT_EQ(reg(msdos_cx), 0);
    EXPECT_EQ(msdos_pc.ip, 3);

    set_reg(msdos_cx, 0);
    run({0xE3, 0x10}); // JCXZ
    EXPECT_EQ(msdos_pc.ip, 0x12);
    EXPECT_EQ(reg(msdos_cx), 0);

    set_reg(msdos_cx, 5);
    flag(msdos_zf) = 1;
    run({0xE0, 0x10}); // LOOPNZ with ZF = 1: CX counts down, no jump
    EXPECT_EQ(reg(msdos_cx), 4);
    EXPECT_EQ(msdos_pc.ip, 2);
}

TEST_F(interpreter, CallsJumpsAndReturns)
{
    load({0xE8, 0x10, 0x00}); // CALL +0x10
    load({0xC3}, 0x13);       // RET
    steps(1);
    EXPECT_EQ(msdos_pc.ip, 0x13);
    EXPECT_EQ(stack_word(0), 0x0003);
    steps(1);
    EXPECT_EQ(msdos_pc.ip, 0x03);
    EXPECT_EQ(reg(msdos_sp), stack_top);

    run({0xE9, 0x00, 0x01}); // JMP +0x100
    EXPECT_EQ(msdos_pc.ip, 0x103);
    run({0xEB, 0xFE}); // JMP -2
    EXPECT_EQ(msdos_pc.ip, 0x00);

    run({0xEA, 0x78, 0x56, 0x34, 0x12}); // JMP 1234:5678
    EXPECT_EQ(reg(msdos_cs), 0x1234);
    EXPECT_EQ(msdos_pc.ip, 0x5678);

    SetUp();
    run({0x9A, 0x00, 0x01, 0x00, 0x30}); // CALL 3000:0100
    EXPECT_EQ(reg(msdos_cs), 0x3000);
    EXPECT_EQ(msdos_pc.ip, 0x0100);
    EXPECT_EQ(stack_word(0), 0x0005);
    EXPECT_EQ(stack_word(1), code_segment);
    byte_at(16 * 0x3000 + 0x100) = 0xCA; // RETF 4
    byte_at(16 * 0x3000 + 0x101) = 0x04;
    byte_at(16 * 0x3000 + 0x102) = 0x00;
    steps(1);
    EXPECT_EQ(reg(msdos_cs), code_segment);
    EXPECT_EQ(msdos_pc.ip, 0x0005);
    EXPECT_EQ(reg(msdos_sp), stack_top + 4);

    // CALL word [BX] (FF 17) and JMP far [BX] (FF 2F).
    SetUp();
    set_reg(msdos_bx, 0x0040);
    set_word(16 * 0x4000 + 0x40, 0x0777);
    set_word(16 * 0x4000 + 0x42, 0x0888);
    run({0xFF, 0x17});
    EXPECT_EQ(msdos_pc.ip, 0x0777);
    EXPECT_EQ(stack_word(0), 0x0002);
    run({0xFF, 0x2F});
    EXPECT_EQ(reg(msdos_cs), 0x0888);
    EXPECT_EQ(msdos_pc.ip, 0x0777);

    // CALL SP (FF D4): the target is SP as it was before the return address went on.
    set_reg(msdos_cs, code_segment);
    set_reg(msdos_sp, stack_top);
    run({0xFF, 0xD4});
    EXPECT_EQ(msdos_pc.ip, stack_top);
    EXPECT_EQ(reg(msdos_sp), stack_top - 2);
}

TEST_F(interpreter, StackAndFlagWord)
{
    set_reg(msdos_bx, 0xBEEF);
    run({0x53, 0x5A}, 2); // PUSH BX; POP DX
    EXPECT_EQ(reg(msdos_dx), 0xBEEF);
    EXPECT_EQ(reg(msdos_sp), stack_top);

    flag(msdos_cf) = 1;
    flag(msdos_zf) = 1;
    flag(msdos_if) = 1;
    run({0x9C}); // PUSHF: 0xF002 + CF (bit 0) + ZF (bit 6) + IF (bit 9)
    EXPECT_EQ(stack_word(0), 0xF243);

    set_word(16 * stack_segment + stack_top - 2, 0x0C95);
    set_reg(msdos_sp, stack_top - 2);
    run({0x9D}); // POPF of 0x0C95: bits 0 (CF), 2 (PF), 4 (AF), 7 (SF), 10 (DF), 11 (OF)
    EXPECT_EQ(flag(msdos_cf), 1);
    EXPECT_EQ(flag(msdos_pf), 1);
    EXPECT_EQ(flag(msdos_af), 1);
    EXPECT_EQ(flag(msdos_zf), 0);
    EXPECT_EQ(flag(msdos_sf), 1);
    EXPECT_EQ(flag(msdos_if), 0);
    EXPECT_EQ(flag(msdos_df), 1);
    EXPECT_EQ(flag(msdos_of), 1);

    set_reg(msdos_ax, 0x4100); // SAHF with AH = 0x41: ZF and CF
    run({0x9E});
    EXPECT_EQ(flag(msdos_zf), 1);
    EXPECT_EQ(flag(msdos_cf), 1);
    EXPECT_EQ(flag(msdos_sf), 0);
    EXPECT_EQ(flag(msdos_of), 1); // the high byte is kept
    set_reg(msdos_ax, 0);
    run({0x9F}); // LAHF
    EXPECT_EQ(reg(msdos_ax), 0x4300);

    // PUSH ES, POP DS through the segment forms.
    run({0x06, 0x1F}, 2);
    EXPECT_EQ(reg(msdos_ds), 0x5000);
}

TEST_F(interpreter, MovesAddressesAndExchanges)
{
    // MOV word [BP+2], 0x1234 (C7 46 02 34 12): BP addresses the stack segment.
    set_reg(msdos_bp, 0x0100);
    run({0xC7, 0x46, 0x02, 0x34, 0x12});
    EXPECT_EQ(word_at(16 * stack_segment + 0x102), 0x1234);
    EXPECT_EQ(msdos_pc.ip, 5);

    // MOV AX, [0x0010] (A1) and MOV [0x0020], AL (A2).
    set_word(16 * 0x4000 + 0x10, 0xCAFE);
    run({0xA1, 0x10, 0x00});
    EXPECT_EQ(reg(msdos_ax), 0xCAFE);
    EXPECT_EQ(msdos_pc.ip, 3);
    run({0xA2, 0x20, 0x00});
    EXPECT_EQ(byte_at(16 * 0x4000 + 0x20), 0xFE);

    // ES: MOV AX, [0x0010]: the override names the segment.
    set_word(16 * 0x5000 + 0x10, 0x1111);
    run({0x26, 0xA1, 0x10, 0x00}, 2);
    EXPECT_EQ(reg(msdos_ax), 0x1111);

    // MOV [BX+SI+0x1234], DX (89 90 34 12).
    set_reg(msdos_bx, 0x0100);
    set_reg(msdos_si, 0x0020);
    set_reg(msdos_dx, 0x5A5A);
    run({0x89, 0x90, 0x34, 0x12});
    EXPECT_EQ(word_at(16 * 0x4000 + 0x1354), 0x5A5A);
    EXPECT_EQ(msdos_pc.ip, 4);

    // LEA SI, [BX+DI+0x10].
    set_reg(msdos_bx, 0x0100);
    set_reg(msdos_di, 0x0020);
    run({0x8D, 0x71, 0x10});
    EXPECT_EQ(reg(msdos_si), 0x0130);
    EXPECT_EQ(msdos_pc.ip, 3);

    // MOV AX, ES and MOV DS, AX (8C C0, 8E D8).
    run({0x8C, 0xC0, 0x8E, 0xD8}, 2);
    EXPECT_EQ(reg(msdos_ax), 0x5000);
    EXPECT_EQ(reg(msdos_ds), 0x5000);

    // LES DI, [0x0010] (C4 3E 10 00): offset then segment.
    set_reg(msdos_ds, 0x4000);
    set_word(16 * 0x4000 + 0x10, 0x1234);
    set_word(16 * 0x4000 + 0x12, 0x6000);
    run({0xC4, 0x3E, 0x10, 0x00});
    EXPECT_EQ(reg(msdos_di), 0x1234);
    EXPECT_EQ(reg(msdos_es), 0x6000);
    EXPECT_EQ(msdos_pc.ip, 4);

    // XCHG AX, BX; XCHG CL, DH (86 F1).
    set_reg(msdos_ax, 1);
    set_reg(msdos_bx, 2);
    run({0x93});
    EXPECT_EQ(reg(msdos_ax), 2);
    EXPECT_EQ(reg(msdos_bx), 1);
    set_reg(msdos_cx, 0x0011);
    set_reg(msdos_dx, 0x2200);
    run({0x86, 0xF1});
    EXPECT_EQ(reg(msdos_cx), 0x0022);
    EXPECT_EQ(reg(msdos_dx), 0x1100);

    // POP word [0x30] (8F 06 30 00).
    set_reg(msdos_ax, 0xABCD);
    run({0x50, 0x8F, 0x06, 0x30, 0x00}, 2);
    EXPECT_EQ(word_at(16 * 0x4000 + 0x30), 0xABCD);
}

TEST_F(interpreter, ConversionsAndAsciiAdjust)
{
    set_reg(msdos_ax, 0x0080);
    run({0x98}); // CBW
    EXPECT_EQ(reg(msdos_ax), 0xFF80);
    run({0x99}); // CWD
    EXPECT_EQ(reg(msdos_dx), 0xFFFF);

    set_reg(msdos_ax, 0x004F);
    run({0xD4, 0x0A}); // AAM: 79 = 7, 9
    EXPECT_EQ(reg(msdos_ax), 0x0709);
    run({0xD5, 0x0A}); // AAD
    EXPECT_EQ(reg(msdos_ax), 0x004F);

    set_reg(msdos_ax, 0x000B);
    flag(msdos_af) = 0;
    run({0x37}); // AAA: 0x0B + 0x106 = 0x111, AL & 0x0F
    EXPECT_EQ(reg(msdos_ax), 0x0101);
    EXPECT_EQ(flag(msdos_cf), 1);
    EXPECT_EQ(flag(msdos_af), 1);
    set_reg(msdos_ax, 0x020B);
    run({0x3F}); // AAS: 0x20B - 0x106 = 0x105, AL & 0x0F
    EXPECT_EQ(reg(msdos_ax), 0x0105);

    flag(msdos_cf) = 1;
    run({0xD6}); // SALC
    EXPECT_EQ(reg(msdos_ax) & 0xFF, 0xFF);

    set_reg(msdos_bx, 0x0100);
    set_reg(msdos_ax, 0x0005);
    byte_at(16 * 0x4000 + 0x105) = 0x77;
    run({0xD7}); // XLAT
    EXPECT_EQ(reg(msdos_ax), 0x0077);
}

TEST_F(interpreter, DecimalAdjustThroughTheTables)
{
    struct row {
        const char *what;
        uint8_t add_or_sub; // 0x04 ADD AL, imm or 0x2C SUB AL, imm
        uint8_t al, imm;
        uint8_t adjust;     // 0x27 DAA or 0x2F DAS
        uint8_t al_after;
        int cf, af;
    };
    const row rows[] = {
        {"15 + 27", 0x04, 0x15, 0x27, 0x27, 0x42, 0, 1},
        {"99 + 01", 0x04, 0x99, 0x01, 0x27, 0x00, 1, 1},
        {"38 + 45", 0x04, 0x38, 0x45, 0x27, 0x83, 0, 1},
        {"42 - 27", 0x2C, 0x42, 0x27, 0x2F, 0x15, 0, 1},
        {"10 - 20", 0x2C, 0x10, 0x20, 0x2F, 0x90, 1, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        SetUp();
        set_reg(msdos_ax, r.al);
        run({r.add_or_sub, r.imm, r.adjust}, 2);
        EXPECT_EQ(reg(msdos_ax) & 0xFF, r.al_after);
        EXPECT_EQ(flag(msdos_cf), r.cf);
        EXPECT_EQ(flag(msdos_af), r.af);
        EXPECT_EQ(msdos_pc.ip, 3);
    }
}

TEST_F(interpreter, FlagInstructions)
{
    run({0xF9, 0xFD, 0xFB}, 3); // STC STD STI
    EXPECT_EQ(flag(msdos_cf), 1);
    EXPECT_EQ(flag(msdos_df), 1);
    EXPECT_EQ(flag(msdos_if), 1);
    run({0xF5, 0xFC, 0xFA}, 3); // CMC CLD CLI
    EXPECT_EQ(flag(msdos_cf), 0);
    EXPECT_EQ(flag(msdos_df), 0);
    EXPECT_EQ(flag(msdos_if), 0);
}

TEST_F(interpreter, RepMovsbMovesOneElementPerInstruction)
{
    for (int i = 0; i < 4; ++i)
        byte_at(16 * 0x4000 + 0x10 + i) = static_cast<uint8_t>(0xA0 + i);
    set_reg(msdos_si, 0x10);
    set_reg(msdos_di, 0x20);
    set_reg(msdos_cx, 0);
    run({0xF3, 0xA4}, 2); // REP MOVSB with CX = 0
    EXPECT_EQ(byte_at(16 * 0x5000 + 0x20), 0);
    EXPECT_EQ(reg(msdos_si), 0x10);
    EXPECT_EQ(msdos_pc.ip, 2);

    set_reg(msdos_cx, 3);
    run({0xF3, 0xA4}, 2); // the prefix and the first move
    EXPECT_EQ(byte_at(16 * 0x5000 + 0x20), 0xA0);
    EXPECT_EQ(byte_at(16 * 0x5000 + 0x21), 0);
    EXPECT_EQ(reg(msdos_cx), 2);
    EXPECT_EQ(msdos_pc.ip, 1);
    steps(2);
    EXPECT_EQ(byte_at(16 * 0x5000 + 0x22), 0xA2);
    EXPECT_EQ(byte_at(16 * 0x5000 + 0x23), 0);
    EXPECT_EQ(reg(msdos_cx), 0);
    EXPECT_EQ(reg(msdos_si), 0x13);
    EXPECT_EQ(reg(msdos_di), 0x23);
    EXPECT_EQ(msdos_pc.ip, 2);
}

TEST_F(interpreter, StringStepsDownWithTheDirectionFlag)
{
    flag(msdos_df) = 1;
    set_reg(msdos_ax, 0x1234);
    set_reg(msdos_di, 0x10);
    run({0xAB}); // STOSW
    EXPECT_EQ(word_at(16 * 0x5000 + 0x10), 0x1234);
    EXPECT_EQ(reg(msdos_di), 0x0E);

    set_word(16 * 0x4000 + 0x40, 0x5678);
    set_reg(msdos_si, 0x40);
    set_reg(msdos_cx, 5);
    run({0xF3, 0xAD}, 2); // REP LODSW runs once, CX unchanged
    EXPECT_EQ(reg(msdos_ax), 0x5678);
    EXPECT_EQ(reg(msdos_si), 0x3E);
    EXPECT_EQ(reg(msdos_cx), 5);
    EXPECT_EQ(msdos_pc.ip, 2);
}

TEST_F(interpreter, RepzCmpsbStopsAtTheFirstUnequalPair)
{
    const uint8_t a[] = {1, 2, 3, 4};
    const uint8_t b[] = {1, 2, 9, 4};
    for (int i = 0; i < 4; ++i) {
        byte_at(16 * 0x4000 + i) = a[i];
        byte_at(16 * 0x5000 + i) = b[i];
    }
    set_reg(msdos_cx, 4);
    run({0xF3, 0xA6, 0x90}, 5); // REPZ CMPSB (three compares), then NOP
    EXPECT_EQ(reg(msdos_cx), 1);
    EXPECT_EQ(reg(msdos_si), 3);
    EXPECT_EQ(reg(msdos_di), 3);
    EXPECT_EQ(flag(msdos_zf), 0);
    EXPECT_EQ(flag(msdos_cf), 1); // 3 < 9
    EXPECT_EQ(msdos_pc.ip, 3);

    // REPNZ SCASB finds the byte 4.
    set_reg(msdos_di, 0);
    set_reg(msdos_cx, 10);
    set_reg(msdos_ax, 4);
    run({0xF2, 0xAE}, 5);
    EXPECT_EQ(reg(msdos_di), 4);
    EXPECT_EQ(reg(msdos_cx), 6);
    EXPECT_EQ(flag(msdos_zf), 1);
    EXPECT_EQ(msdos_pc.ip, 2);
}

TEST_F(interpreter, SegmentOverrideHoldsForEveryRepetition)
{
    for (int i = 0; i < 3; ++i)
        byte_at(16 * 0x6000 + i) = static_cast<uint8_t>(0x10 + i);
    set_reg(msdos_ss, 0x6000);
    set_reg(msdos_cx, 3);
    for (auto code : {std::vector<uint8_t>{0x36, 0xF3, 0xA4}, std::vector<uint8_t>{0xF3, 0x36, 0xA4}}) {
        std::memset(msdos_pc.mem + 16 * 0x5000, 0, 3);
        set_reg(msdos_si, 0);
        set_reg(msdos_di, 0);
        set_reg(msdos_cx, 3);
        load(code);
        msdos_pc.ip = 0;
        steps(5); // two prefixes, three moves from SS:SI
        EXPECT_EQ(byte_at(16 * 0x5000 + 0), 0x10);
        EXPECT_EQ(byte_at(16 * 0x5000 + 1), 0x11);
        EXPECT_EQ(byte_at(16 * 0x5000 + 2), 0x12);
        EXPECT_EQ(reg(msdos_cx), 0);
        EXPECT_EQ(msdos_pc.ip, 3);
    }
}

TEST_F(interpreter, InterruptsAndReturnFromThem)
{
    set_vector(0x21, 0x0700, 0x0010);
    flag(msdos_if) = 1;
    flag(msdos_cf) = 1;
    run({0xCD, 0x21}); // INT 21h
    EXPECT_EQ(reg(msdos_cs), 0x0700);
    EXPECT_EQ(msdos_pc.ip, 0x0010);
    EXPECT_EQ(stack_word(0), 0x0002);
    EXPECT_EQ(stack_word(1), code_segment);
    EXPECT_EQ(stack_word(2), 0xF203);
    EXPECT_EQ(flag(msdos_if), 0);
    byte_at(16 * 0x0700 + 0x10) = 0xCF; // IRET
    steps(1);
    EXPECT_EQ(reg(msdos_cs), code_segment);
    EXPECT_EQ(msdos_pc.ip, 2);
    EXPECT_EQ(flag(msdos_if), 1);
    EXPECT_EQ(flag(msdos_cf), 1);
    EXPECT_EQ(reg(msdos_sp), stack_top);

    set_vector(3, 0x0700, 0x0020);
    run({0xCC}); // INT 3
    EXPECT_EQ(msdos_pc.ip, 0x0020);
    EXPECT_EQ(stack_word(0), 0x0001);

    SetUp();
    set_vector(4, 0x0700, 0x0030);
    run({0xCE}); // INTO without overflow
    EXPECT_EQ(reg(msdos_cs), code_segment);
    EXPECT_EQ(msdos_pc.ip, 1);
    flag(msdos_of) = 1;
    run({0xCE});
    EXPECT_EQ(msdos_pc.ip, 0x0030);
    EXPECT_EQ(stack_word(0), 0x0001);
}

TEST_F(interpreter, TrapFlagEntersInterruptOneAfterTheNextInstruction)
{
    set_vector(1, 0x0700, 0x0040);
    set_word(16 * stack_segment + stack_top - 2, 0x0100); // TF
    set_reg(msdos_sp, stack_top - 2);
    byte_at(16 * 0x0700 + 0x40) = 0x90;
    run({0x9D, 0x90, 0x90}, 3); // POPF sets TF; the NOP after it is trapped
    EXPECT_EQ(reg(msdos_cs), 0x0700);
    EXPECT_EQ(msdos_pc.ip, 0x0041); // the handler's first instruction ran untrapped
    EXPECT_EQ(stack_word(0), 0x0002);
    EXPECT_EQ(stack_word(2) & 0x0100, 0x0100); // TF in the pushed flags
    EXPECT_EQ(flag(msdos_tf), 0);
}

TEST_F(interpreter, PortsAndTheCrtCursor)
{
    msdos_pc.ports[0x60] = 0x42;
    msdos_pc.ports[0x3DA] = 0x01;
    run({0xE4, 0x60}); // IN AL, 0x60
    EXPECT_EQ(reg(msdos_ax) & 0xFF, 0x42);
    EXPECT_EQ(msdos_pc.ports[0x3DA], 0x08); // every IN toggles bits 0 and 3
    EXPECT_EQ(msdos_pc.ip, 2);

    // The cursor through the CRT controller: position 0x0123 = row 3, column 51.
    set_reg(msdos_dx, 0x3D4);
    set_reg(msdos_ax, 0x000E);
    run({0xEE}); // OUT DX, AL: index 0x0E
    set_reg(msdos_dx, 0x3D5);
    set_reg(msdos_ax, 0x0001);
    run({0xEE}); // high byte 1
    set_reg(msdos_dx, 0x3D4);
    set_reg(msdos_ax, 0x000F);
    run({0xEE});
    set_reg(msdos_dx, 0x3D5);
    set_reg(msdos_ax, 0x0023);
    run({0xEE}); // low byte 0x23
    EXPECT_EQ(byte_at(msdos_crt_row), 3);
    EXPECT_EQ(byte_at(msdos_crt_column), 51);
    run({0xEC}); // IN AL, DX with index 0x0F: the low byte back
    EXPECT_EQ(reg(msdos_ax) & 0xFF, 0x23);
    EXPECT_EQ(msdos_pc.ip, 1);
}

// Group FF with reg 7 is not an instruction: it is skipped with its length.
TEST_F(interpreter, UndefinedGroupValueIsSkipped)
{
    set_reg(msdos_ax, 0x1234);
    run({0xFF, 0xF8});
    EXPECT_EQ(reg(msdos_ax), 0x1234);
    EXPECT_EQ(msdos_pc.ip, 2);
    EXPECT_EQ(reg(msdos_sp), stack_top);
}

// The decoder takes an instruction's family and length from the tables: a hand-made image
// that maps B8 to a family-1 entry of base length 7 and immediate factor 1.
TEST(interpreter_tables, FamilyAndLengthComeFromTheImage)
{
    std::memset(&msdos_pc, 0, sizeof msdos_pc);
    constexpr uint32_t tables = 0x20000; // every table here; all zero but the entries below
    for (int k = 0; k < msdos_table_count; ++k) {
        uint32_t address = tables + 0x100 * k;
        std::memcpy(msdos_pc.mem + msdos_bios_at + 3 + 4 * k, &address, 4);
    }
    auto entry = [&](int table, int index) -> uint8_t & { return msdos_pc.mem[tables + 0x100 * table + index]; };
    entry(msdos_tab_translate, 0xB8) = 5;
    entry(msdos_tab_family, 5) = 1;
    entry(msdos_tab_length, 5) = 7;
    entry(msdos_tab_imm, 5) = 1;
    msdos_pc.bios_loaded = 1;
    set_reg(msdos_cs, 0x1000);
    byte_at(0x10000) = 0xB8;
    byte_at(0x10001) = 0x34;
    byte_at(0x10002) = 0x12;
    msdos_pc.counter = 65535;
    msdos_cpu_run();
    EXPECT_EQ(reg(msdos_ax), 0x1234);
    EXPECT_EQ(msdos_pc.ip, 7 + 2);
}

} // namespace
