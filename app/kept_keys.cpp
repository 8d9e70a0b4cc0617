// The keys kept from the desktop in each mode, and the Caps Lock light at the hook's
// installation.
#include "app/kept_keys.h"

#include "app/shell.h"

#include "core/engine_settings.h"

namespace {

constexpr uint32_t vk_tab = 0x09, vk_escape = 0x1B, vk_lwin = 0x5B, vk_rwin = 0x5C, vk_f4 = 0x73,
                   vk_f12 = 0x7B;

void keep(const kept_keys_rule &rule)
{
    sys_keyboard_keep(rule.keys, rule.count, rule.every_key);
}

kept_keys_rule rule_now()
{
    return kept_keys_for_mode(shell_state.setup_mode != 0, engine_settings.gui_windowed != 0,
                              engine_settings.app_switch_on != 0);
}

} // namespace

kept_keys_rule kept_keys_for_mode(bool setup_mode, bool gui_windowed, bool app_switch_on)
{
    if (setup_mode)
        return {{{vk_f12, false}, {vk_f4, true}}, 2, false};
    if (gui_windowed)
        return {{{vk_lwin, false}, {vk_rwin, false}, {vk_f12, false}, {vk_f4, true}}, 4, false};
    if (!app_switch_on)
        return {{}, 0, true};
    return {{{vk_tab, true}, {vk_escape, true}, {vk_lwin, false}, {vk_rwin, false}}, 4, false};
}

void keyboard_hook_install()
{
    // Where the window system cannot set the lock (not X11) the light stays as it is.
    sys_keyboard_caps_lock(control_off_flag != 0);
    keep(rule_now());
}

void keyboard_hook_refresh()
{
    keep(rule_now());
}

void keyboard_hook_remove()
{
    sys_keyboard_keep(nullptr, 0, false);
}
