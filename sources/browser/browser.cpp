// The browser tool's procedure: the message switch, the load and the answer.
#include "sources/browser/browser.h"

#include "core/files.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <cstring>

// Load prepares the working state with a root path, input and render use the instance carried by
// the message, and every message ends in source_answer.
browser_state browser_working = {};

void browser_load()
{
    browser_working = {};
    std::strcpy(browser_working.path, "C:\\");
    const uint32_t drives = file_drives_mask();
    // Bit 2 is drive C. A mask with only bits 3 and 4 set stops the loop at 3 and gives D; a zero
    // mask must stay out, as the loop would find no bit.
    if (drives != 0 && (drives & (1u << 2)) == 0) {
        int j = 0;
        while ((drives & (1u << j)) == 0)
            ++j;
        browser_working.path[0] = static_cast<char>('A' + j);
    }
}

const char *browser_disk_name(const char *name)
{
    if ((name[0] == 'C' || name[0] == 'c') && name[1] == ':')
        return name + 2;
    return name;
}

void browser_proc(uint32_t code, module_msg *msg)
{
    auto *inst = static_cast<browser_state *>(msg->instance);
    switch (code & 0xFF) {
    case module_msg_load:
        browser_load();
        break;
    case module_msg_input:
        if (const input_block *in = source_event(msg); in && inst)
            browser_input(*in, *inst);
        break;
    case module_msg_render:
        if (inst)
            browser_render(*inst, source_frame(msg));
        break;
    case module_msg_build_panels:
        browser_build_panels(msg);
        break;
    default:
        break;
    }
    source_answer(msg, browser_working);
}
