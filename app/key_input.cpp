// The per-frame keyboard: the key queue drained into the modifier state, characters, the
// quit prompt and the routing of each key to the GUI, the key records, the key triggers,
// the overcontrol source or the PC emulator.
#include "app/shell.h"
#include "app/shell_links.h"

#include "core/config.h"
#include "core/engine_settings.h"
#include "core/input.h"
#include "core/modules.h"
#include "gui/gui.h"

#include <cstring>

namespace {

// Drains the queued key events once a frame: the batch is copied under the message queue lock and
// then handled key by key outside it. For each key the modifier state comes first, since the
// character lookup and the emulator route read it. After that a key can end the batch at the PC
// emulator, become a typed character, or move the quit prompt. What remains goes either to the key
// records and the GUI or, with control off or the engine not interactive, to the key triggers and
// the overcontrol module. Handlers mostly take no arguments, so input_state and gui_event are
// filled before each call.
constexpr uint8_t vk_return = 0x0D, vk_capital = 0x14, vk_escape = 0x1B, vk_lwin = 0x5B,
                  vk_rwin = 0x5C, vk_lshift = 0xA0, vk_rshift = 0xA1, vk_lcontrol = 0xA2,
                  vk_rcontrol = 0xA3, vk_lmenu = 0xA4, vk_rmenu = 0xA5;

// The US layout's character keys other than letters, by scan code.
constexpr char layout_unshifted[] = "`1234567890-=[]\\;',./";
// Index for index the Shift partner of layout_unshifted, so the two strings and layout_scans have
// to be edited together.
constexpr char layout_shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
constexpr uint8_t layout_scans[] = {0x29, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                    0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x1A,
                                    0x1B, 0x2B, 0x27, 0x28, 0x33, 0x34, 0x35};
// The strings carry a terminating zero that the scan table lacks, hence the minus one.
static_assert(sizeof layout_scans == sizeof layout_unshifted - 1);
static_assert(sizeof layout_shifted == sizeof layout_unshifted);

// Keeps the modifier bytes and mask; true for a Shift record.
bool modifiers_update(uint8_t vk, bool down, bool extended)
{
    input_block &in = input_state;
    bool shift_record = false;
    if (vk == vk_lcontrol || vk == vk_rcontrol) {
        // The extended flag, not the key code, tells the right key from the left.
        uint8_t &side = extended ? in.input_rctrl : in.input_lctrl;
        uint8_t other = extended ? in.input_lctrl : in.input_rctrl;
        if (down) {
            side = 1;
            in.input_ctrl = 1;
            // Bit 0x02 stands for either Ctrl key, 0x04 for the left and 0x08 for the right, so a
            // left press adds 0x06 and a right press 0x0A.
            in.modifier_mask |= extended ? 0x0A : 0x06;
        } else {
            side = 0;
            in.input_ctrl = 0;
            in.modifier_mask = other ? 0x02 : 0;
        }
    } else if (vk == vk_lwin) {
        in.input_win = down;
        if (down)
            in.modifier_mask |= 0x80;
        else
            in.modifier_mask = 0;
    } else if (vk == vk_lmenu || vk == vk_rmenu) {
        uint8_t &side = extended ? in.input_ralt : in.input_lalt;
        uint8_t other = extended ? in.input_lalt : in.input_ralt;
        in.input_alt = down;
        if (down) {
            side = 1;
            // Same scheme as Ctrl: 0x10 for either Alt key, 0x20 for the left, 0x40 for the right.
            in.modifier_mask |= extended ? 0x50 : 0x30;
        } else {
            side = 0;
            in.modifier_mask = other ? 0x10 : 0;
        }
    } else if (vk == vk_lshift || vk == vk_rshift) {
        in.input_shift = down;
        if (down)
            in.modifier_mask |= 0x01;
        else
            in.modifier_mask = 0;
        shift_record = true;
    }
    if (vk == vk_return)
        in.input_enter = down;
    return shift_record;
}

// The PC emulator holds the keyboard: one key of the frame goes to it; true when the rest of
// the frame's keys are dropped (always, once it holds the keyboard).
bool emulator_key(const key_event &k, uint8_t vk, bool shift_record)
{
    // Without a registered callback the emulator counts as not holding the keyboard, and the key
    // goes on to the normal routing.
    if (!shell_links.msdos_holds_keyboard || !shell_links.msdos_holds_keyboard())
        return false;
    // Swallowed without being pushed: the emulator is handed presses only, and Shift reaches it
    // through the character chosen below.
    if (shift_record || !k.down)
        return true;
    const input_block &in = input_state;
    int c = key_to_char(vk, k.scan, in.input_shift != 0);
    // A key travels either as a character or as a scan code, with the other argument 0. An
    // unshifted A on scan 0x1E is pushed as (97, 0), while scan 0x3B is pushed as (0, 0x3B).
    bool as_char = (k.scan < 0x36 && k.scan != 0x1D) || k.scan == 0x39 || k.scan == 0x4A ||
                   k.scan == 0x4E;
    if (shell_links.msdos_key_push)
        shell_links.msdos_key_push(as_char ? c : 0, as_char ? 0 : k.scan, in.input_ctrl, in.input_alt);
    return true;
}

void gui_route()
{
    if (shell_links.gui_input)
        shell_links.gui_input();
}

} // namespace

// Letters are decided by key code, the table's keys by scan code. Anything else returns its key
// code, which is how Backspace, Return and Esc come out as 8, 13 and 27 for the character filter
// in keyboard_frame_update.
int key_to_char(uint8_t vk, uint8_t scan, bool shift)
{
    if (vk >= 'A' && vk <= 'Z')
        return shift ? vk : vk + 32;
    if (vk >= 0x61 && vk <= 0x7A)
        return vk;
    int c = vk;
    // Scan codes in the table are distinct, so at most one entry matches: scan 0x03 is index 2 and
    // gives '2', or '@' with Shift.
    for (size_t i = 0; i < sizeof layout_scans; ++i)
        if (layout_scans[i] == scan)
            c = static_cast<uint8_t>(shift ? layout_shifted[i] : layout_unshifted[i]);
    return c;
}

void keyboard_frame_update()
{
    key_event keys[key_queue_size];
    int count;
    bool clear_held;
    {
        // Held only for the copy, so the handlers called below run without the queue locked.
        // Emptying the queue and taking the clear request in the same hold keeps both in step with
        // the copied keys.
        std::lock_guard<std::recursive_mutex> hold(message_queue_lock());
        count = shell_queue.key_count;
        std::memcpy(keys, shell_queue.keys, sizeof(key_event) * static_cast<size_t>(count));
        shell_queue.key_count = 0;
        clear_held = shell_queue.held_keys_clear_asked != 0;
        shell_queue.held_keys_clear_asked = 0;
    }
    // Done before the batch is handled, so the clearing comes ahead of this frame's keys.
    if (clear_held)
        held_keys_clear();

    const engine_settings_block &s = engine_settings;
    input_block &in = input_state;
    bool char_went_to_gui = false;
    for (int i = 0; i < count; ++i) {
        key_event k = keys[i];
        uint8_t vk = k.vk;
        // The remapping must precede everything that reads vk. Return with flag 1 becomes the
        // right Ctrl and already carries the extended flag; the right Windows key becomes the
        // right Alt and needs the flag set by hand.
        if (s.mac_keyb) {
            if (vk == vk_return && (k.flags & 1)) {
                vk = vk_rcontrol;
            } else if (vk == vk_rwin) {
                vk = vk_rmenu;
                k.scan = 0;
                k.flags = 1;
            }
        }
        const bool down = k.down != 0;
        in.input_key = vk;
        in.input_scan = k.scan;
        input_key_flags = k.flags;
        in.kind = down ? 2 : 1;

        // Toggled before keys_to_engine is computed, so the Caps Lock press itself is already
        // routed by the new state.
        if (vk == vk_capital && down) {
            in.caps_toggle ^= 1;
            control_off_flag = in.caps_toggle;
        }
        bool shift_record = modifiers_update(vk, down, (k.flags & 1) != 0);

        // Leaves the loop rather than skipping one key: the batch was already taken off the queue,
        // so the keys after this one are dropped.
        if (emulator_key(k, vk, shift_record))
            break;

        const bool keys_to_engine = s.interactive && !control_off_flag;
        // Characters are produced only outside the quit prompt, and only when the GUI captures
        // keys or a character callback is installed.
        if (down && shell_state.run_state == 0 && (gui_state.key_capture || char_input_callback)) {
            int c = key_to_char(vk, k.scan, in.input_shift != 0);
            if (keys_to_engine && (c == 8 || c == 13 || c == 27 || (c >= 32 && c <= 127))) {
                if (char_input_callback)
                    char_input_callback(c);
                if (s.gui_shown) {
                    gui_event.kind = 4;
                    gui_event.character = c;
                    gui_route();
                    char_went_to_gui = true;
                }
            }
        }

        // A quit (2) is final: the hook may have set it for this Esc already.
        if (vk == vk_escape && down && !gui_state.key_capture && shell_state.run_state != 2)
            shell_state.run_state = config_has("fastquit") ? 2 : 1;

        // An Esc that has just opened the prompt passes through here unchanged. Y and N are
        // compared as key codes, so Shift makes no difference.
        if (shell_state.run_state == 1) {
            if (vk == 'Y')
                shell_state.run_state = 2;
            else if (vk == 'N')
                shell_state.run_state = 0;
        }

        if (keys_to_engine) {
            // While the prompt is open or a quit is under way, the key gets no further on the
            // engine's route.
            if (shell_state.run_state != 0)
                continue;
            if (!gui_state.key_capture) {
                void (*record)() = down ? shell_links.key_down_record : shell_links.key_up_record;
                if (record)
                    record();
            }
            // A release refreshes the modifier bytes of gui_event but sends no event; kind 1 is
            // sent for presses only.
            if (s.gui_shown && !char_went_to_gui) {
                gui_event.ctrl = in.input_ctrl;
                gui_event.alt = in.input_alt;
                gui_event.shift = in.input_shift;
                if (down) {
                    gui_event.kind = 1;
                    gui_event.vk = vk;
                    gui_event.scan = k.scan;
                    gui_route();
                }
            }
        } else {
            if (shell_links.key_triggers_fire)
                shell_links.key_triggers_fire();
            // Module number 0 means that no overcontrol source is set.
            if (overcontrol_module != 0) {
                module_msg msg{};
                msg.input = &input_state;
                module_registry[overcontrol_module].proc(module_msg_input, &msg);
            }
            in.kind = -1;
        }
    }
}
