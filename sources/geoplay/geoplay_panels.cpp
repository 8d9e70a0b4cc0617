// The geoplay source's panel "GEOPLAY" (message 11): the video's name, the fill switch with
// its period and alpha, and the restart switch.
#include "sources/geoplay/geoplay.h"

#include "sources/kit/kit.h"

#include <cstring>

namespace {

// Describes the panel as static items that point straight into the working state, so an edited
// value lands in the field that the other methods use. The video name is the exception: it is
// fetched through name_get, which follows the current video index and copies the table's name into
// a buffer of its own.
constexpr geoplay_state &s = geoplay_working;

// The name last copied, cut to 32 characters.
char name_text[33];

const char *name_get(int32_t, uint8_t *)
{
    return geoplay_video_name_text();
}

constexpr toggle_item toggle(uint8_t *value, const char *off, const char *on)
{
    return {value, -1, off, "^HELP^", on, "^HELP^"};
}

custom_item help_box = source_help_box;
text_source_item name_item = {{}, name_get, 0, nullptr, "^HELP^", 0};
toggle_item fill = toggle(&s.fill, "fill" SOURCE_TOGGLE_OFF, "fill" SOURCE_TOGGLE_ON);
// The minimum of 1 matters because the render uses this value as the divisor of its stroke
// counter.
int_item fill_freq = {" freq", 1, 99, &s.fill_freq, -1, "^HELP^", -1};
// At 255 the render takes the plain triangle fill instead of the alpha one.
int_item fill_alfa = {" alfa", 1, 255, &s.fill_alfa, -1, "^HELP^", -1};
toggle_item restart = toggle(&s.restart, "restart" SOURCE_TOGGLE_OFF, "restart" SOURCE_TOGGLE_ON);

const panel_item_row geoplay_items[] = {
    {item_custom, 0, 0, &help_box},
    {item_text_source, 1, 1, &name_item},
    {item_toggle, 1, 3, &fill},
    {item_int, 10, 3, &fill_freq},
    {item_int, 20, 3, &fill_alfa},
    {item_toggle, 1, 5, &restart},
    {item_table_end, 0, 0, nullptr},
};

panel geoplay_panel;

} // namespace

const char *geoplay_video_name_text()
{
    const int32_t v = s.video;
    const char *name = v >= 0 && v < geoplay_video_count && geoplay_videos[v].name ? geoplay_videos[v].name : "";
    // Comparing only the first 32 characters lets a longer name match its cut copy, so the buffer
    // is rewritten only when the visible text changes.
    if (std::strncmp(name_text, name, sizeof name_text - 1) != 0) {
        std::strncpy(name_text, name, sizeof name_text - 1);
        // strncpy adds no terminator when the name fills all 32 characters.
        name_text[sizeof name_text - 1] = 0;
    }
    return name_text;
}

void geoplay_build_panel(module_msg *msg)
{
    source_panel_single(msg, geoplay_panel, "GEOPLAY", geoplay_items);
}
