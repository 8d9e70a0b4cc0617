// The painter's keys and mouse, on the deck's instance.
#include "sources/painter/painter.h"

#include "sources/kit/kit.h"

#include <algorithm>

namespace {

// The keys that change the ramp's length by 5: the "+" and "-" keys of the main keyboard
// (virtual keys 0xBB and 0xBD) and of the numeric pad (0x6B and 0x6D).
constexpr uint8_t key_plus = 0xBB, key_minus = 0xBD, key_pad_plus = 0x6B, key_pad_minus = 0x6D;

// Alfa of the digit keys 1..9.
constexpr int32_t digit_alfa[9] = {2, 4, 8, 16, 32, 64, 96, 128, 192};

} // namespace

void painter_input(painter_state &inst, const input_block &in)
{
    if (in.kind == 3) {
        if (in.button1) {
            inst.target_x = in.mouse_x;
            inst.target_y = in.mouse_y;
        }
        return;
    }
    const uint8_t key = source_plain_key(in);
    if (key == '0')
        inst.alfa = 255;
    else if (key >= '1' && key <= '9')
        inst.alfa = digit_alfa[key - '1'];
    else if (key == 'A')
        inst.alpha_mode = 1;
    else if (key == 'S')
        inst.alpha_mode = 0;
    else if (key == 'B')
        inst.red = inst.green = inst.blue = 0;
    else if (key == 'W')
        inst.red = inst.green = inst.blue = 255;
    else if (key == 'C')
        inst.clear_request = 1;
    else if (key == 'K')
        inst.keep = inst.keep ? 0 : 1;
    else if (key == key_plus || key == key_pad_plus)
        inst.size = std::min(inst.size + 5, 255);
    else if (key == key_minus || key == key_pad_minus)
        inst.size = std::max(inst.size - 5, 1);
}
