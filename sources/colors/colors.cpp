// The colors tool's procedure: panels at message 11, the 1-byte answer after every message.
#include "sources/colors/colors.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

uint8_t colors_working = 0;

void colors_proc(uint32_t code, module_msg *msg)
{
    if ((code & 0xFF) == module_msg_build_panels)
        colors_build_panels(msg);
    source_answer(msg, colors_working);
}
