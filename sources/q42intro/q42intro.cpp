// The q42intro source's procedure.
#include "sources/q42intro/q42intro.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"


// Keeps the start time that a reset takes from the clock, and draws each frame from the instance
// in the message, not from this working copy.
q42intro_state q42intro_working = {};

void q42intro_proc(uint32_t code, module_msg *msg)
{
    switch (code & 0xFF) {
    case module_msg_reset:
        q42intro_working.start_ms = source_now_ms();
        break;
    case module_msg_render:
        // Without an instance nothing is drawn.
        if (const auto *inst = static_cast<const q42intro_state *>(msg->instance))
            q42intro_render(*inst, source_frame(msg), q42intro_logo);
        break;
    default:
        break;
    }
    source_answer(msg, q42intro_working);
}
