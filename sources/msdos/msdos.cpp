// The ms-dos source's procedure: the machine's reset at load, the keyboard while a deck
// shows the source, and the answer after every message.
#include "sources/msdos/msdos_access.h"

#include "gui/panel.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <atomic>

using namespace msdos_detail;

msdos_state msdos_working = {};

namespace {

// Set by message 1, cleared by message 7: keys go to the emulator meanwhile.
std::atomic<uint8_t> active{0};

// The source's one panel: a button that resets the machine.
panel msdos_panel;
button_item reset_button = {"reset", msdos_reset, "resets the emulated PC and reads its BIOS again"};

// Message 11: the panel, built once (a second message answers the same panel).
void build_panel(module_msg *msg)
{
    if (!msdos_panel.name) {
        panel_create(&msdos_panel, "MS-DOS", 0, 0, 0, 0);
        panel_add_item(&msdos_panel, 0, 0, &reset_button, item_button);
        panel_alloc_item_images(&msdos_panel);
    }
    msg->panels[0] = &msdos_panel;
}

} // namespace

void msdos_key_push(int character, int scan, int ctrl, int alt)
{
    sys_lock_guard hold(machine_lock());
    uint8_t c = static_cast<uint8_t>(character);
    uint8_t s = static_cast<uint8_t>(scan);
    if (alt) {
        mem()[msdos_kb_flags] = 8;
        mem()[msdos_kb_flags2] = 2;
    } else if (ctrl) {
        c = static_cast<uint8_t>(c >= 0x61 ? c - 0x60 : c - 0x40);
        s = 0;
    }
    msdos_pc.key_char = c;
    msdos_pc.key_scan = s;
    msdos_pc.key_ready = 1;
}

uint8_t msdos_holds_keyboard()
{
    return active.load();
}

void msdos_proc(uint32_t code, module_msg *msg)
{
    switch (code & 0xFF) {
    case module_msg_load: msdos_reset(); break;
    case module_msg_reset: active = 1; break;
    case module_msg_render:
        if (uint32_t *frame = source_frame(msg))
            msdos_render(frame);
        break;
    case module_msg_close: active = 0; break;
    case module_msg_build_panels: build_panel(msg); break;
    default: break;
    }
    source_answer(msg, msdos_working);
}
