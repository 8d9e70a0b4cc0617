// The switches that the mixer's keyboard and MIDI controls set and the debug overlay reads,
// and the typed record line.
#include "mixer/mixer.h"

#include "core/shell.h"

#include <cstring>

int32_t master_volume_percent = 0;
uint8_t info_display = 0;
uint8_t cursor_display = 0;
typed_record_line typed_line = {};
uint8_t typed_line_enabled = 0;
int32_t state_browse_index = 0;
int32_t focus_right_time = 0;

void typed_line_char(int character)
{
    const size_t length = std::strlen(typed_line.text);
    if (character == 8) {
        if (length > 0)
            typed_line.text[length - 1] = 0;
        return;
    }
    if (character == 13 || length >= sizeof typed_line.text - 1)
        return;
    typed_line.text[length] = static_cast<char>(character);
    typed_line.text[length + 1] = 0;
}

void mixer_keyboard_reset()
{
    typed_line = {};
    if (char_input_callback == typed_line_char)
        char_input_callback = nullptr;
    typed_line_enabled = 0;
    state_browse_index = 0;
    focus_right_time = 0;
}
