// The crypto source's procedure, its built-in message and its reset.
#include "sources/crypto/crypto.h"

#include "core/log.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

// Words of 2, 6, 7 and 6 letters; "@" is symbol 0.
const char crypto_message[] = "TO@WANDER@QUIETLY@ONWARD";
const char crypto_marks[] = "      _+       _+     _ ";
// Both texts are 24 characters and the terminating zero. A new message needs marks of the same
// length, or the marks no longer line up with its characters.
static_assert(sizeof crypto_message == 25 && sizeof crypto_marks == 25);

// All zero until crypto_reset runs, so the alphabets are not yet permutations.
crypto_state crypto_working = {};

// Swaps only reorder the identity, so each alphabet stays a permutation of 0..26. The alphabets
// take turns drawing from one sequence, so changing the draws of one changes the others too.
void crypto_shuffle(uint8_t (&alphabets)[crypto_alphabet_count][crypto_symbols], uint32_t seed)
{
    for (auto &alphabet : alphabets)
        for (int k = 0; k < crypto_symbols; ++k)
            alphabet[k] = static_cast<uint8_t>(k);
    // The engine generator's sequence for the seed, drawn from a state of our own so that the
    // core thread's generator is left as it was.
    uint32_t state = seed;
    for (int pass = 0; pass < 128; ++pass)
        for (auto &alphabet : alphabets) {
            const int i = sys_rand_next(&state) % crypto_symbols;
            int j = sys_rand_next(&state) % crypto_symbols;
            // Drawing again until j differs makes each swap a real one; the number of draws
            // therefore varies.
            while (j == i)
                j = sys_rand_next(&state) % crypto_symbols;
            std::swap(alphabet[i], alphabet[j]);
        }
}

void crypto_reset(crypto_state &st)
{
    st.red_level = st.green_level = st.blue_level = 0;
    st.ang = 107;
    st.pos = 23;
    crypto_shuffle(st.alphabets, crypto_seed);
    log_printf("-----------------");
    for (int r = 0; r < crypto_alphabet_count; ++r) {
        // The log shows each alphabet from its last entry to its first: an unshuffled one would
        // read from "Z" (64 + 26) down to "@".
        char text[crypto_symbols + 1];
        for (int k = 0; k < crypto_symbols; ++k)
            text[k] = static_cast<char>(64 + st.alphabets[r][crypto_symbols - 1 - k]);
        text[crypto_symbols] = 0;
        log_printf("%d : %s", r, text);
    }
    st.alphabet = 0;
}

void crypto_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<crypto_state *>(msg->instance);
    // Only the low byte selects the message: 0x104 is handled as 4.
    switch (code & 0xFF) {
    case module_msg_reset:
        crypto_reset(crypto_working);
        break;
    case module_msg_input:
        // The instance may be null here, since crypto_input checks it itself; the cases that
        // dereference it test it first.
        if (const input_block *in = source_event(msg))
            crypto_input(inst, *in, msg->row);
        break;
    case module_msg_render:
        if (inst)
            crypto_render(*inst, source_frame(msg));
        break;
    case module_msg_write_state:
        if (inst)
            crypto_lines_write(msg, *inst);
        break;
    case module_msg_read_line:
        if (inst)
            crypto_line_read(msg->line, *inst);
        break;
    case module_msg_build_panels:
        crypto_build_panels(msg);
        break;
    default:
        break;
    }
    // Reached for every code, unknown ones included, and after a reset has refilled the working
    // state.
    source_answer(msg, crypto_working);
}
