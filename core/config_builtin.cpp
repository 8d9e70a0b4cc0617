// The configuration lines built into the program: the demo's and the engine's defaults.
#include "core/config.h"

#include <iterator>

namespace {

// Supplies fixed settings as "key=value" lines pushed one by one through config_add_line. Because
// a lookup returns the earliest row for a key, the order of the lines, and of the calls to the two
// functions, decides which value holds: replay stands in both lists, and the list added first
// supplies it.
constexpr const char *demo_lines[] = {
    "fastquit",
    "no_shutdown_logo",
    "master_with_fx",
    "mmx",
    "replay=timeline_nuv.ctl",
    "res_x=1280",
    "res_y=720",
    "render_mth=4",
    "fps_max=60",
    "source_mk-3d",
    "source_nuv",
    "source_izocube",
    "source_noise",
    "source_render",
    "source_picplasma",
    "source_picwave",
    "source_picmaze",
    "source_picblock",
    "source_mk",
    "source_picblur",
    "source_mtadist",
    "source_mk-schm",
    "source_genetron",
    "picblur_dir=parolux2017spot",
    "sound_device=0",
    "timeline_music=quillevante.mp3",
};
static_assert(std::size(demo_lines) == 26);

constexpr const char *default_lines[] = {
    "log",
    "master_with_fx",
    "fps_nolimit",
    "mmx",
    "interactive",
    "resolution=800x600",
    "render_cores=4",
    "display_primary=gui",
    "display_secondary=output",
    "source_painter",
    "source_copper",
    "source_render",
    "tool_painter",
    "replay=welcome.crs",
};
static_assert(std::size(default_lines) == 14);

} // namespace

int config_load_builtin(const char *config_file_name, bool windowed, bool second_display)
{
    (void)config_file_name; // no file is read: the lines are built in
    for (const char *line : demo_lines)
        config_add_line(line);
    // windowed is tested first, so second_display has no effect when both are set.
    if (windowed) {
        config_add_line("display_primary=output");
        config_add_line("gui_windowed");
    } else if (second_display) {
        // This branch adds no display_primary row, so that key stays missing unless other lines
        // supply it; config_add_defaults, for one, would give it gui.
        config_add_line("display_secondary=output");
    } else {
        config_add_line("display_primary=output");
    }
    return 0;
}

void config_add_defaults()
{
    for (const char *line : default_lines)
        config_add_line(line);
}
