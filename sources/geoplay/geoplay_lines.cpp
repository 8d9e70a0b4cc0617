// The geoplay source's state lines (messages 5 and 6).
#include "sources/geoplay/geoplay.h"

#include "core/fields.h"
#include "sources/kit/kit.h"

#include <climits>
#include <cstring>

namespace {

// The switches keep the low byte; the fill period and alpha are held to the panel's ranges.
const source_key geoplay_keys[] = {
    {"disp_type", offsetof(geoplay_state, disp_type), source_key_kind::u8_low, INT32_MIN, INT32_MAX, 0},
    {"fill", offsetof(geoplay_state, fill), source_key_kind::u8_low, INT32_MIN, INT32_MAX, 0},
    {"fill_freq", offsetof(geoplay_state, fill_freq), source_key_kind::i32, 1, 99, 0},
    {"fill_alfa", offsetof(geoplay_state, fill_alfa), source_key_kind::i32, 1, 255, 0},
};

} // namespace

// Stores the video by name rather than index, so a reordered list still finds it. The restart line
// comes last because reading vid_file may resume a remembered position, which restart then sets
// back to 0.
void geoplay_lines_write(const module_msg *msg, const geoplay_state &st)
{
    if (st.video >= 0 && st.video < geoplay_video_count && geoplay_videos[st.video].name)
        source_line_write(msg, "vid_file,%s", geoplay_videos[st.video].name);
    source_lines_write(msg, &st, geoplay_keys);
    if (st.restart != 0)
        source_line_write(msg, "restart");
}

void geoplay_line_read(const char *line, geoplay_state &st, uint32_t row)
{
    const source_line l = source_line_split(line);
    if (std::strcmp(l.key, "vid") == 0) {
        // The number is clamped to the table: with 5 videos, 9 chooses index 4. An empty table
        // leaves the state unchanged.
        if (geoplay_video_count > 0)
            geoplay_choose(st, str_to_int_clamped(l.value, 0, geoplay_video_count - 1), row);
    } else if (std::strcmp(l.key, "vid_file") == 0) {
        // Index 0 stands when no name matches; among equal names the first in the list wins.
        st.video = 0;
        for (int32_t v = 0; v < geoplay_video_count; ++v)
            if (geoplay_videos[v].name && std::strcmp(geoplay_videos[v].name, l.value) == 0) {
                geoplay_choose(st, v, row);
                break;
            }
    } else if (std::strcmp(l.key, "restart") == 0) {
        // The line carries no value: its presence switches restart on, and the writer leaves it
        // out when the switch is off.
        st.position = 0;
        st.frame = 0;
        st.restart = 1;
    } else {
        source_line_read(line, &st, geoplay_keys);
    }
}
