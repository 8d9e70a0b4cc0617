#include "faders/types/types.h"

// Rows with a null function are types this program does not have yet: lookups pass over
// them, so they cannot be selected.
fader_type fader_types[fader_type_count + 1] = {
    {fader_proc_cross, "cross", '1'},
    {fader_proc_strobo, "strobo", '2'},
    {nullptr, "stripe", '3'},
    {nullptr, "fatstripe", '4'},
    {nullptr, "shift1", '5'},
    {nullptr, "shift2", '6'},
    {nullptr, "map", '7'},
    {fader_proc_lumakey, "lumakey", '8'},
    {fader_proc_lumashade, "lumashade", '9'},
    {nullptr, "1hstripe", 'Q'},
    {nullptr, "1vstripe", 'W'},
    {nullptr, "mapalfa", 'E'},
    {nullptr, "mapalfarot", 'R'},
    {nullptr, "movebox", 'T'},
    {nullptr, "hstripes", 'Y'},
    {nullptr, "vstripes", 'U'},
    {fader_proc_flash, "flash", 'S'},
    {fader_proc_lumacut, "lumacut", 'G'},
    {fader_proc_lumacutinv, "lumacutinv", 'H'},
    {fader_proc_add, "add", 'I'},
    {fader_proc_addsatur, "addsatur", 'O'},
    {fader_proc_dif, "dif", 'P'},
    {nullptr, "offset", 'F'},
    {nullptr, "colorkey", 'K'},
    {fader_proc_colorize, "colorize", 'L'},
    {fader_proc_alfa, "alfa", 'A'},
    {nullptr, "", 0},
};
