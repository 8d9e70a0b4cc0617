// The clipboard tool's procedure: the store at load, the defaults at reset, the panels; the
// 18-byte answer after every message.
#include "sources/clipboard/clipboard.h"

#include "sources/kit/kit.h"
#include "sources/module_procs.h"

clipboard_state clipboard_working = {};

void clipboard_proc(uint32_t code, module_msg *msg)
{
    switch (code & 0xFF) {
    case module_msg_load:
        clipboard_store_clear();
        break;
    case module_msg_reset:
        clipboard_working = {0, {0, 1, 2, 3}, {0, 1, 2, 3}, 0, {0, 0, 0, 0}, {0, 0, 0, 0}};
        break;
    case module_msg_build_panels:
        clipboard_build_panels(msg);
        break;
    default:
        break;
    }
    source_answer(msg, clipboard_working);
}
