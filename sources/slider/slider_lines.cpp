// The slider's state lines (messages 5 and 6).
#include "sources/slider/slider.h"

#include "core/fields.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cstring>

void slider_lines_write(const module_msg *msg, const slider_state &st)
{
    if (st.bank == -1)
        source_line_write(msg, "bank,<none>");
    else
        source_line_write(msg, "bank,%d", st.bank);
    source_line_write(msg, "time,%d", st.time);
    source_line_write(msg, "paused,%d", st.paused);
    source_line_write(msg, "scroll,%d", st.scroll);
}

void slider_line_read(const char *line, slider_state &st)
{
    const source_line parts = source_line_split(line);
    if (std::strcmp(parts.key, "bank") == 0) {
        if (std::strcmp(parts.value, "<none>") == 0) {
            st.bank = -1; // the pictures stay until replaced or closed
            return;
        }
        const int32_t bank = str_to_int(parts.value);
        if (bank >= 0 && bank < slider_bank_count) // no other bank exists to be played
            slider_bank_start(st, bank);
    } else if (std::strcmp(parts.key, "time") == 0) {
        // Held within the bank's cycle; a deck whose bank cannot play has none, and its
        // clock stays at 0.
        st.time = str_to_int_clamped(parts.value, 0, std::max(slider_bank_cycle(st.bank) - 1, 0));
    } else if (std::strcmp(parts.key, "paused") == 0) {
        st.paused = static_cast<uint8_t>(str_to_int(parts.value));
    } else if (std::strcmp(parts.key, "scroll") == 0) {
        st.scroll = static_cast<uint8_t>(str_to_int(parts.value));
    }
}
