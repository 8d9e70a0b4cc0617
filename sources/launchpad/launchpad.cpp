// The launchpad tool's procedure: the defaults at load, the step, the panel; the 52-byte
// answer after every message.
#include "sources/launchpad/launchpad.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

launchpad_tool_state launchpad_tool_working = {};

void launchpad_proc(uint32_t code, module_msg *msg)
{
    switch (code & 0xFF) {
    case module_msg_load:
        msg->tool_flag = 1;
        launchpad_tool_defaults(launchpad_tool_working);
        break;
    case module_msg_time:
        launchpad_tool_step(launchpad_tool_working, source_now_ms());
        break;
    case module_msg_build_panels:
        launchpad_tool_build_panel(msg);
        break;
    default:
        break;
    }
    source_answer(msg, launchpad_tool_working);
}
