// Replaying the queued window messages: the shell's mouse state, application commands for
// the GUI, and letting the GUI's displays go when another program takes the foreground.
#include "app/shell.h"
#include "app/shell_links.h"

#include "core/engine_settings.h"
#include "core/input.h"
#include "core/log.h"
#include "engine/clock.h"
#include "gui/gui.h"

// Applies queued window messages, one per deferred_message_handle call from the frame loop, to the
// mouse state, the GUI's event and the displays. Losing the focus runs displays_release, which
// sets displays_released; coming back ends in taking_back_steps, which clears it. That flag keeps
// a release from being repeated and tells the return path whether there is anything to restore.
// Device work goes through shell_links, whose entries may be null and are tested before use.
mouse_state_block mouse_state = {};

namespace {

// The cast extends the sign: 0xFFFB becomes -5. Mouse positions can be negative while the capture
// holds the pointer outside the window.
int32_t signed_low(uint32_t v)
{
    return static_cast<int16_t>(v & 0xFFFF);
}

int32_t signed_high(uint32_t v)
{
    return static_cast<int16_t>(v >> 16);
}

int8_t node_role(int node)
{
    return node == 0 ? engine_settings.display_primary : engine_settings.display_secondary;
}

// A display that shows the GUI on its own (not in a window, not the GUI-only display).
bool gui_display(int node)
{
    return node_role(node) == 1 && !engine_settings.gui_windowed &&
           !engine_settings.gui_single_display;
}

// Releases a node's device and creates it again, up to four times until its surfaces exist.
void recreate_node(int node)
{
    // All three are needed before anything is released; otherwise the node would lose its device
    // with no way to get it back.
    if (!shell_links.display_release || !shell_links.display_create ||
        !shell_links.display_create_surfaces)
        return;
    shell_links.display_release(node);
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Only the surfaces decide whether an attempt worked; the result of this call is not
        // looked at.
        shell_links.display_create(node, node == 0 ? 1 : 0);
        if (shell_links.display_create_surfaces(node) == 0)
            break;
    }
}

// The program has the foreground again: hidden cursor in full screen, no held keys, and the
// displays, capture and cursor back when they had been let go.
void taking_back_steps()
{
    if (!engine_settings.gui_windowed)
        sys_cursor_show(false);
    // A key let go while another program had the focus sends no key-up here, so it would otherwise
    // stay held.
    held_keys_clear();
    if (shell_state.displays_released) {
        // From here frame_present shows the GUI displays again and the frame loop resumes its
        // mouse update.
        shell_state.displays_released = 0;
        gui_state.full_redraw_countdown = gui_state.redraw_count;
        sys_mouse_capture(true);
        if (engine_settings.gui_windowed) {
            sys_cursor_show(true);
            if (shell_state.output_window != 0)
                sys_window_raise(shell_state.output_window);
            // Raised after the output window, so the main window ends up on top.
            sys_window_raise(shell_state.main_window);
        }
    }
}

} // namespace

void held_keys_clear()
{
    input_block &in = input_state;
    in.modifier_mask = 0;
    in.input_shift = 0;
    in.input_rctrl = 0;
    in.input_lctrl = 0;
    in.input_ctrl = 0;
    in.input_ralt = 0;
    in.input_lalt = 0;
    in.input_alt = 0;
}

void held_keys_clear_request()
{
    // Only leaves a request under the queue's lock; input_state is not touched here.
    std::lock_guard<std::recursive_mutex> hold(message_queue_lock());
    shell_queue.held_keys_clear_asked = 1;
}

void displays_release()
{
    log_printf("d release");
    // Displays with the output role keep their devices. With a windowed GUI no node qualifies, and
    // only the window, flag and capture steps below apply.
    for (int node = 0; node < 2; ++node)
        if (gui_display(node) && shell_links.display_release)
            shell_links.display_release(node);
    sys_window_set_title(shell_state.output_window, shell_short_title);
    sys_window_show(shell_state.output_window, false);
    shell_state.displays_released = 1;
    if (engine_settings.gui_windowed)
        sys_mouse_capture(false);
    else
        sys_cursor_show(true);
}

void gui_display_recreate()
{
    log_printf("d recreate");
    for (int node = 0; node < 2; ++node)
        if (gui_display(node))
            recreate_node(node);
    // Comes after the devices are made, since it clears the flag that holds back GUI presentation.
    taking_back_steps();
}

void output_recreate()
{
    log_printf("recreate output");
    for (int node = 0; node < 2; ++node)
        if (node_role(node) == 0)
            recreate_node(node);
}

void output_release_all()
{
    if (shell_links.display_release_all)
        shell_links.display_release_all();
}

void displays_recreate()
{
    // Everything is released before the first device is made again; the two calls after it then
    // divide the nodes by role.
    output_release_all();
    gui_display_recreate();
    output_recreate();
}

int deferred_message_handle(const window_message &m)
{
    const int32_t now = engine_clock.now_ms;
    if (m.message >= wm_mousemove && m.message <= wm_mbuttondblclk) {
        // Each of these messages carries the position and all button states, so the state is
        // replaced whole and a missed button-up corrects itself with the next message.
        mouse_state.x = signed_low(m.lparam);
        mouse_state.y = signed_high(m.lparam);
        mouse_state.left = (m.wparam & sys_mouse_left) ? 1 : 0;
        mouse_state.right = (m.wparam & sys_mouse_right) ? 1 : 0;
        mouse_state.middle = (m.wparam & sys_mouse_middle) ? 1 : 0;
        return 0;
    }
    switch (m.message) {
    case wm_mousewheel:
        // One wheel notch is 120: a high word of 0xFF88 is -120 and gives -1. Less than a full
        // notch gives 0.
        mouse_state.wheel = signed_high(m.wparam) / 120;
        break;
    case wm_appcommand:
        if (engine_settings.gui_shown) {
            // gui_input takes no arguments, so the event must be filled in before the call.
            gui_event.kind = 3;
            gui_event.app_command = static_cast<int32_t>(m.lparam >> 16);
            if (shell_links.gui_input)
                shell_links.gui_input();
        }
        break;
    case wm_activate:
        if (m.wparam == wa_active && shell_state.displays_released)
            gui_display_recreate();
        else
            taking_back_steps();
        shell_state.last_activation_ms = now;
        break;
    case wm_killfocus:
        // A focus loss within 500 ms of the last activation is ignored, since switching displays
        // can itself move the focus. After an activation at 10000, one at 10300 does nothing and
        // one at 10500 releases.
        if (now - shell_state.last_activation_ms >= 500 && !shell_state.displays_released &&
            m.wparam == 0 && m.lparam == 0)
            displays_release();
        break;
    case wm_syscommand:
        if (m.wparam == sc_restore && shell_state.displays_released) {
            // Stamped before the displays are made again, so a focus loss caused by that work
            // falls within the 500 ms.
            shell_state.last_activation_ms = now;
            gui_display_recreate();
        }
        break;
    default:
        break;
    }
    return 0;
}
