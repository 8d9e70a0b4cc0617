// SDL's key numbers (USB HID keyboard usages) as Windows virtual-key codes and set-1 scan
// codes, the way a low-level keyboard hook reports them on a US keyboard.
#include "platform/sdl/keymap.h"

namespace {

// Translates one SDL scancode at a time through constant tables, keeping no state between calls,
// so the functions need no lock and no set-up. key_record_of works out by index the keys that sit
// in unbroken runs of SDL's numbering, then searches key_rows for the rest. app_command_of is a
// separate search of app_rows. Each key in app_rows also has a row in key_rows, so a media or
// browser key yields both a record and a command.
constexpr uint32_t ext = sys_key_extended;

struct key_row {
    SDL_Scancode scancode;
    uint8_t vk;
    uint8_t scan;
    // Either 0 or ext. It tells apart keys that share the other two codes: Return and keypad Enter
    // are both 0x0D with scan 0x1C, and only Enter has ext.
    uint32_t flags;
};

// Holds just the keys that the range tests in key_record_of don't take; a row for a scancode
// inside one of those ranges would never be reached. Each scancode appears once, so the order of
// rows is free. Two scancodes may give the same codes, as BACKSLASH and NONUSHASH do.
constexpr key_row key_rows[] = {
    {SDL_SCANCODE_RETURN, 0x0D, 0x1C, 0},
    {SDL_SCANCODE_ESCAPE, 0x1B, 0x01, 0},
    {SDL_SCANCODE_BACKSPACE, 0x08, 0x0E, 0},
    {SDL_SCANCODE_TAB, 0x09, 0x0F, 0},
    {SDL_SCANCODE_SPACE, 0x20, 0x39, 0},
    {SDL_SCANCODE_MINUS, 0xBD, 0x0C, 0},
    {SDL_SCANCODE_EQUALS, 0xBB, 0x0D, 0},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0x1A, 0},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0x1B, 0},
    {SDL_SCANCODE_BACKSLASH, 0xDC, 0x2B, 0},
    {SDL_SCANCODE_NONUSHASH, 0xDC, 0x2B, 0},
    {SDL_SCANCODE_SEMICOLON, 0xBA, 0x27, 0},
    {SDL_SCANCODE_APOSTROPHE, 0xDE, 0x28, 0},
    {SDL_SCANCODE_GRAVE, 0xC0, 0x29, 0},
    {SDL_SCANCODE_COMMA, 0xBC, 0x33, 0},
    {SDL_SCANCODE_PERIOD, 0xBE, 0x34, 0},
    {SDL_SCANCODE_SLASH, 0xBF, 0x35, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0x56, 0},
    {SDL_SCANCODE_CAPSLOCK, 0x14, 0x3A, 0},
    {SDL_SCANCODE_F11, 0x7A, 0x57, 0},
    {SDL_SCANCODE_F12, 0x7B, 0x58, 0},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C, 0x37, ext},
    {SDL_SCANCODE_SCROLLLOCK, 0x91, 0x46, 0},
    {SDL_SCANCODE_PAUSE, 0x13, 0x45, 0},
    {SDL_SCANCODE_INSERT, 0x2D, 0x52, ext},
    {SDL_SCANCODE_HOME, 0x24, 0x47, ext},
    {SDL_SCANCODE_PAGEUP, 0x21, 0x49, ext},
    {SDL_SCANCODE_DELETE, 0x2E, 0x53, ext},
    {SDL_SCANCODE_END, 0x23, 0x4F, ext},
    {SDL_SCANCODE_PAGEDOWN, 0x22, 0x51, ext},
    {SDL_SCANCODE_RIGHT, 0x27, 0x4D, ext},
    {SDL_SCANCODE_LEFT, 0x25, 0x4B, ext},
    {SDL_SCANCODE_DOWN, 0x28, 0x50, ext},
    {SDL_SCANCODE_UP, 0x26, 0x48, ext},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0x45, ext},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0x35, ext},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0x37, 0},
    {SDL_SCANCODE_KP_MINUS, 0x6D, 0x4A, 0},
    {SDL_SCANCODE_KP_PLUS, 0x6B, 0x4E, 0},
    {SDL_SCANCODE_KP_ENTER, 0x0D, 0x1C, ext},
    {SDL_SCANCODE_APPLICATION, 0x5D, 0x5D, ext},
    {SDL_SCANCODE_F24, 0x87, 0x76, 0},
    {SDL_SCANCODE_LCTRL, 0xA2, 0x1D, 0},
    {SDL_SCANCODE_LSHIFT, 0xA0, 0x2A, 0},
    {SDL_SCANCODE_LALT, 0xA4, 0x38, 0},
    {SDL_SCANCODE_LGUI, 0x5B, 0x5B, ext},
    {SDL_SCANCODE_RCTRL, 0xA3, 0x1D, ext},
    {SDL_SCANCODE_RSHIFT, 0xA1, 0x36, 0},
    {SDL_SCANCODE_RALT, 0xA5, 0x38, ext},
    {SDL_SCANCODE_RGUI, 0x5C, 0x5C, ext},
    {SDL_SCANCODE_MUTE, 0xAD, 0x20, ext},
    {SDL_SCANCODE_VOLUMEUP, 0xAF, 0x30, ext},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE, 0x2E, ext},
    {SDL_SCANCODE_AUDIOMUTE, 0xAD, 0x20, ext},
    {SDL_SCANCODE_AUDIONEXT, 0xB0, 0x19, ext},
    {SDL_SCANCODE_AUDIOPREV, 0xB1, 0x10, ext},
    {SDL_SCANCODE_AUDIOSTOP, 0xB2, 0x24, ext},
    {SDL_SCANCODE_AUDIOPLAY, 0xB3, 0x22, ext},
    {SDL_SCANCODE_MAIL, 0xB4, 0x6C, ext},
    {SDL_SCANCODE_MEDIASELECT, 0xB5, 0x6D, ext},
    {SDL_SCANCODE_COMPUTER, 0xB6, 0x6B, ext},
    {SDL_SCANCODE_CALCULATOR, 0xB7, 0x21, ext},
    {SDL_SCANCODE_AC_SEARCH, 0xAA, 0x65, ext},
    {SDL_SCANCODE_AC_HOME, 0xAC, 0x32, ext},
    {SDL_SCANCODE_AC_BACK, 0xA6, 0x6A, ext},
    {SDL_SCANCODE_AC_FORWARD, 0xA7, 0x69, ext},
    {SDL_SCANCODE_AC_STOP, 0xA9, 0x68, ext},
    {SDL_SCANCODE_AC_REFRESH, 0xA8, 0x67, ext},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xAB, 0x66, ext},
};

// Set-1 scan codes of the letters A..Z.
constexpr uint8_t letter_scans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Keypad 1..9, 0 and the decimal point: scan code, the Num Lock code, the cursor-key code.
struct keypad_row {
    uint8_t scan, numlock_vk, cursor_vk;
};
// The order is SDL's own, KP_1 to KP_9, KP_0, KP_PERIOD, because the scancode's distance from KP_1
// is the index.
constexpr keypad_row keypad_rows[11] = {
    {0x4F, 0x61, 0x23}, {0x50, 0x62, 0x28}, {0x51, 0x63, 0x22}, {0x4B, 0x64, 0x25},
    {0x4C, 0x65, 0x0C}, {0x4D, 0x66, 0x27}, {0x47, 0x67, 0x24}, {0x48, 0x68, 0x26},
    {0x49, 0x69, 0x21}, {0x52, 0x60, 0x2D}, {0x53, 0x6E, 0x2E},
};

struct app_row {
    SDL_Scancode scancode;
    // Starts at 1, since app_command_of returns 0 for no match.
    int32_t command;
};
constexpr app_row app_rows[] = {
    {SDL_SCANCODE_AC_BACK, 1},     {SDL_SCANCODE_AC_FORWARD, 2},  {SDL_SCANCODE_AC_REFRESH, 3},
    {SDL_SCANCODE_AC_STOP, 4},     {SDL_SCANCODE_AC_SEARCH, 5},   {SDL_SCANCODE_AC_BOOKMARKS, 6},
    {SDL_SCANCODE_AC_HOME, 7},     {SDL_SCANCODE_AUDIOMUTE, 8},   {SDL_SCANCODE_MUTE, 8},
    {SDL_SCANCODE_VOLUMEDOWN, 9},  {SDL_SCANCODE_VOLUMEUP, 10},   {SDL_SCANCODE_AUDIONEXT, 11},
    {SDL_SCANCODE_AUDIOPREV, 12},  {SDL_SCANCODE_AUDIOSTOP, 13},  {SDL_SCANCODE_AUDIOPLAY, 14},
    {SDL_SCANCODE_MAIL, 15},       {SDL_SCANCODE_MEDIASELECT, 16}, {SDL_SCANCODE_COMPUTER, 17},
    {SDL_SCANCODE_CALCULATOR, 18},
};

} // namespace

sys_key_record key_record_of(SDL_Scancode scancode, bool numlock)
{
    // This and the next tests rely on SDL numbering each run without gaps. Q is 16 places after A,
    // so it gives 0x51 and letter_scans[16], 0x10.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        int i = scancode - SDL_SCANCODE_A;
        return {uint32_t('A' + i), letter_scans[i], 0};
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        int i = scancode - SDL_SCANCODE_1; // 1..9, then 0
        // SDL puts 0 after 9, but its character comes before '1', hence the special case. The scan
        // codes do run on: 1 gives 0x02 and 0 gives 0x0B.
        return {uint32_t(i == 9 ? '0' : '1' + i), uint32_t(0x02 + i), 0};
    }
    // Stops at F10 (0x79, scan 0x44) because the scan codes jump to 0x57 for F11; F11 and F12 have
    // rows in key_rows.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
        int i = scancode - SDL_SCANCODE_F1;
        return {uint32_t(0x70 + i), uint32_t(0x3B + i), 0};
    }
    // F23 gives 0x86 and scan 0x6E. F24 would continue the virtual-key run but its scan code is
    // 0x76, so it too has a row.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F23) {
        int i = scancode - SDL_SCANCODE_F13;
        return {uint32_t(0x7C + i), uint32_t(0x64 + i), 0};
    }
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) {
        const keypad_row &k = keypad_rows[scancode - SDL_SCANCODE_KP_1];
        // The flags stay 0 even with Num Lock off, which separates keypad 1 (0x23, 0x4F, 0) from
        // the End key (0x23, 0x4F, ext).
        return {numlock ? k.numlock_vk : k.cursor_vk, k.scan, 0};
    }
    for (const key_row &row : key_rows)
        if (row.scancode == scancode)
            return {row.vk, row.scan, row.flags};
    return {0, 0, 0};
}

int32_t app_command_of(SDL_Scancode scancode)
{
    for (const app_row &row : app_rows)
        if (row.scancode == scancode)
            return row.command;
    return 0;
}
