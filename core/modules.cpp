// The module registry and the messages that address every loaded module at once.
#include "core/modules.h"

#include "core/decks.h"

#include <cstring>

// Zero-filled, so a walk made before the table is installed stops at the first row.
module_entry module_registry[module_count + 1] = {};
int32_t module_state_max = 0;
uint8_t tools_loaded = 0;
int32_t overcontrol_module = 0;

void module_cannot_work(uint32_t code, module_msg *msg)
{
    if ((code & 0xFF) == module_msg_load)
        msg->load_error = 1;
    // Cleared for every code, so no answer reports a working state.
    msg->state = nullptr;
    msg->state_size = 0;
}

int32_t module_loaded_row(const char *name)
{
    for (int32_t i = 0; i < module_count && module_registry[i].proc; ++i) {
        const module_entry &row = module_registry[i];
        // Only the value 1 matches here, whereas the message walks below accept any nonzero
        // load_state.
        if (row.load_state == 1 && row.name && std::strcmp(row.name, name) == 0)
            return i;
    }
    return -1;
}

void modules_shutdown()
{
    module_msg msg{};
    for (int i = 0; module_registry[i].proc; ++i) {
        module_entry &row = module_registry[i];
        if (row.load_state == 0)
            continue;
        // Marked unloaded before the call, so a lookup or picture message sent while the module
        // shuts down already passes it over.
        row.load_state = 0;
        row.proc(module_msg_shutdown, &msg);
        row.state = nullptr;
        row.state_size = 0;
    }
    // This module is called apart from the registry walk, and only if its procedure is set.
    if (pfx_module_proc)
        pfx_module_proc(module_msg_shutdown, &msg);
}

void modules_notify_picture(uint8_t kind, picture *pic)
{
    module_msg msg{};
    msg.pic_kind = kind;
    msg.pic = pic;
    // The sender is not left out: a loaded module that announces a picture receives the message
    // too.
    for (int i = 0; module_registry[i].proc; ++i) {
        module_entry &row = module_registry[i];
        if (row.load_state == 0)
            continue;
        msg.name = row.name;
        row.proc(module_msg_picture_news, &msg);
    }
}
