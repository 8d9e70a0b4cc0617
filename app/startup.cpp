// The program's start: command-line words, single instance, data pack, configuration and
// render size, then run mode or setup mode, and the ending.
#include "app/gl_window.h"
#include "app/shell.h"
#include "app/window_icon.h"

#include "app/avi_writer.h"
#include "app/setup_launcher.h"
#include "app/sound_slots.h"
#include "core/config.h"
#include "core/datapack.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/log.h"
#include "mixer/mixer.h"

#include <cstdio>
#include <cstring>
#include <string>

// 0 to 5 stand for the fixed sizes listed in shell_render_size_from_config, 6 for any other size.
int32_t resolution_class = 0;

namespace {

// Strips spaces only, not tabs, and lowers ASCII letters: " FS " becomes "fs". A word made of
// spaces alone comes back empty.
std::string lowered_trimmed(const char *word)
{
    std::string w = word;
    size_t first = w.find_first_not_of(' ');
    size_t last = w.find_last_not_of(' ');
    // Without the npos test, substr would throw for a word that holds nothing but spaces.
    w = first == std::string::npos ? std::string() : w.substr(first, last - first + 1);
    for (char &c : w)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return w;
}

void set_main_title(const char *title)
{
    sys_window_set_title(shell_state.main_window, title);
}

// Returns 1 when video cannot start and 0 once the main loop has ended. Either way shell_main goes
// on to ending.
int run_mode_run()
{
    if (!sys_video_init()) {
        std::fprintf(stderr, "quillevante: no window can be opened: %s\n", sys_video_error());
        return 1;
    }
    // Must be known before the core thread runs, because splash_start centres the splash with it.
    sys_desktop_size(&shell_state.desktop_width, &shell_state.desktop_height);
    shell_gl_setup();
    // The main window: a borderless point at the desktop's corner that holds the keyboard
    // until the output window appears.
    shell_state.main_window = sys_window_create(shell_title, 0, 0, 1, 1, sys_window_borderless);
    window_icon_give(shell_state.main_window);
    if (shell_state.main_window != 0)
        log_set_title_target(set_main_title);
    main_thread_run(core_thread_proc);
    // Detached before ending destroys the main window, so that no later log title goes to a window
    // that is gone.
    log_set_title_target(nullptr);
    return 0;
}

// Serves both modes and also a failed video start, hence the test for a main window. Windows go
// before the video system is shut down.
void ending()
{
    windowed_gui_release();
    if (shell_state.main_window != 0) {
        sys_window_show(shell_state.main_window, false);
        sys_window_destroy(shell_state.main_window);
        shell_state.main_window = 0;
    }
    sys_single_instance_release();
    sys_video_quit();
}

} // namespace

// Setup mode holds unless a display word asks for a run. Words may come in any order: "fgpu 2"
// picks gpu_choice 1 and runs on display 1, while "fgpu" alone stays in setup mode. Unknown words
// are passed over.
void shell_read_words(int argc, const char *const *argv)
{
    shell_state.setup_mode = 1;
    for (int i = 1; i < argc; ++i) {
        std::string w = lowered_trimmed(argv[i]);
        // An empty word ends the reading, so the words after it have no effect.
        if (w.empty())
            break;
        if (w == "0" || w == "win") {
            shell_state.setup_mode = 0;
            shell_state.windowed_run = 1;
        } else if (w == "1" || w == "fs") {
            shell_state.setup_mode = 0;
            shell_state.display_index = 0;
        } else if (w == "2") {
            shell_state.setup_mode = 0;
            shell_state.display_index = 1;
        } else if (w == "fgpu") {
            shell_state.gpu_choice = 1;
        } else if (w == "sgpu") {
            shell_state.gpu_choice = 0;
        }
    }
}

// Needs the configuration loaded. A "resolution" key decides alone; otherwise width and height are
// read separately and the class is derived from the result.
void shell_render_size_from_config()
{
    struct size_row {
        const char *name;
        int32_t width, height, size_class;
    };
    static const size_row named[] = {
        {"800x600", 800, 600, 1},
        {"1024x768", 1024, 768, 3},
        {"1280x720", 1280, 720, 2},
        {"1920x1080", 1920, 1080, 4},
    };
    static const size_row classes[] = {
        {"", 640, 480, 0},   {"", 800, 600, 1},   {"", 1280, 720, 2},
        {"", 1024, 768, 3},  {"", 1920, 1080, 4}, {"", 4096, 2160, 5},
    };

    // These defaults stay when "resolution" holds a name that is not in the table.
    render_size = {640, 480};
    resolution_class = 0;
    if (config_has("resolution")) {
        for (const size_row &row : named)
            if (std::strcmp(config_get("resolution"), row.name) == 0) {
                render_size = {row.width, row.height};
                resolution_class = row.size_class;
            }
        return;
    }
    // Each axis falls back on its own, so resolution_x can be combined with res_y.
    int w = config_has("resolution_x") ? config_get_int("resolution_x") : config_get_int("res_x");
    int h = config_has("resolution_y") ? config_get_int("resolution_y") : config_get_int("res_y");
    // Zero or a negative number keeps the default of that axis: a width of 1920 without a height
    // gives 1920 x 480, which is class 6.
    if (w > 0)
        render_size.width = w;
    if (h > 0)
        render_size.height = h;
    // Assumed first, then replaced if both sides match a row: 1280 x 720 becomes class 2.
    resolution_class = 6;
    for (const size_row &row : classes)
        if (render_size.width == row.width && render_size.height == row.height)
            resolution_class = row.size_class;
}

// The order matters: the state is reset before the words are written into it, the words are read
// before the configuration load that depends on them, and the render size comes after that load.
int shell_main(int argc, char **argv)
{
    shell_state_reset();
    shell_queues_clear();
    avi_writer_install();
    sound_slots_link();
    mixer_links.displays_recreate = displays_recreate;

    // The program's own path as the system gives it: the data pack may be appended to it.
    std::string exe = sys_executable_path();
    shell_read_words(argc, argv);

    // A further instance leaves here with code 0, before the data pack or configuration is
    // touched.
    if (!sys_single_instance_acquire(shell_instance_name))
        return 0;

    std::string start_text = exe;
    if (datapack_open(start_text.data()) != 0) {
        sys_message_box(shell_box_caption, shell_pack_refused_text);
        // This path does not reach ending, so the instance is given back here; video has not been
        // started yet.
        sys_single_instance_release();
        return 0;
    }

    config_load_builtin(shell_config_name, shell_state.windowed_run != 0,
                        shell_state.display_index == 1);
    std::string config_line = std::string("%config=") + shell_config_name;
    config_add_line(config_line.c_str());
    shell_render_size_from_config();
    if (config_has("gui_windowed"))
        engine_settings.gui_windowed = 1;

    // Both modes hand back their code instead of exiting, so ending runs before the code is
    // returned.
    int code = shell_state.setup_mode ? setup_mode_run() : run_mode_run();
    ending();
    return code;
}
