// State snapshots: the engine's look written as a replayable record script with a thumbnail,
// entered as a launcher preset; and one deck's source written for any deck.
#include "records/records_internal.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/config.h"
#include "core/fields.h"
#include "core/files.h"
#include "core/input.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/mixer_state.h"
#include "gfx/resample.h"
#include "gfx/tga.h"
#include "mixer/mixer.h"
#include "platform/platform.h"

#include <cstring>
#include <string>

int64_t (*snapshot_file_write)(int handle, const void *data, int64_t size) = sys_file_write;

namespace {

constexpr int thumb_size = 40;

// The open snapshot file and the prefix of the lines handed to state_line_write.
int snapshot_file = -1;
const char *line_prefix = "";
bool write_failed = false;

void write_text(const char *text)
{
    const int64_t size = static_cast<int64_t>(std::strlen(text));
    if (snapshot_file_write(snapshot_file, text, size) != size)
        write_failed = true;
}

// The line writer that modules and posteffects channels get with message 5.
void state_line_write(const char *line)
{
    write_text(line_prefix);
    write_text(",");
    write_text(line ? line : "");
    write_text("\r\n");
}

void write_line(const char *command, const char *arguments)
{
    line_prefix = command;
    state_line_write(arguments);
}

// A state file name of the stamp in folder with extension ext, not yet taken below the data
// folder: "folder\velm-stamp.ext", else the first free "folder\velm-stampNNN.ext".
std::string free_name(const std::string &folder, const char *ext)
{
    char stamp[16];
    date_time_stamp(stamp);
    const std::string base = folder + "\\velm-" + stamp;
    std::string name = base + ext;
    for (int n = 1; n < 1000 && file_exists_disk(name.c_str(), 1); ++n) {
        char digits[8];
        str_format(digits, "%03d", n);
        name = base + digits + ext;
    }
    return name;
}

std::string thumbnail_name(const std::string &name)
{
    char thumb[600];
    path_replace_ext(thumb, name.c_str(), ".tga");
    return thumb;
}

// The centred square of the frame (one column or row more when the difference is odd),
// shrunk to 40 x 40 and saved below the data folder. No frame, or no memory: no thumbnail.
void save_thumbnail(const uint32_t *frame, const std::string &name)
{
    const int32_t w = render_size.width;
    const int32_t h = render_size.height;
    if (!frame || w <= 0 || h <= 0)
        return;
    const int32_t x0 = w > h ? (w - h) / 2 : 0;
    const int32_t y0 = h > w ? (h - w) / 2 : 0;
    picture thumb{};
    if (!img_alloc_rgba(&thumb, thumb_size, thumb_size) || !thumb.pixels)
        return;
    resample_bilinear32(reinterpret_cast<uint32_t *>(thumb.pixels), thumb_size, thumb_size,
                        frame + static_cast<size_t>(y0) * static_cast<size_t>(w) + x0, w - 2 * x0, h - 2 * y0, w);
    tga_save(name.c_str(), thumb.pixels, thumb_size, thumb_size, 2, 1);
    picture_free(&thumb);
}

// The error lines of the two kinds of snapshot, each with the file's name.
struct snapshot_messages {
    const char *create;
    const char *write;
};
constexpr snapshot_messages state_messages = {"ERROR (state_snap) >> can't create %s file",
                                              "ERROR (state_snap) >> can't write %s file"};
constexpr snapshot_messages source_messages = {"ERROR (state_source_snap) >> can't create %s file",
                                               "ERROR (state_source_snap) >> can't write %s file"};

bool open_snapshot(const std::string &name, const snapshot_messages &messages)
{
    snapshot_file = file_create(name.c_str(), 1, 1);
    write_failed = false;
    if (snapshot_file >= 0)
        return true;
    log_format(messages.create, name.c_str());
    return false;
}

// Closes the file; false, logged, when a line or the close failed.
bool close_snapshot(const std::string &name, const snapshot_messages &messages)
{
    if (sys_file_close(snapshot_file) != 0)
        write_failed = true;
    snapshot_file = -1;
    if (!write_failed)
        return true;
    log_format(messages.write, name.c_str());
    return false;
}

const char *module_name(uint32_t row)
{
    const int32_t m = decks[row].module;
    return m >= 0 && m < module_count && module_registry[m].name ? module_registry[m].name : "<none>";
}

void write_module_state(uint32_t row, const char *prefix)
{
    if (decks[row].module < 0)
        return;
    line_prefix = prefix;
    module_msg msg{};
    msg.line_writer = state_line_write;
    deck_send(row, module_msg_write_state, &msg);
}

void write_pfx_state(uint32_t row, const char *prefix)
{
    line_prefix = prefix;
    module_msg msg{};
    msg.line_writer = state_line_write;
    deck_pfx_send(row, module_msg_write_state, &msg);
}

// "fader", "fader_param", the type and parameter sequences, for fader word and its fields.
void write_fader(const char *word, const char *type, const char *param, const fader_block &block)
{
    const std::string w = word;
    write_line(word, type);
    write_line((w + "_param").c_str(), param);
    char step[64];
    for (int i = 0; i < mixer_seq_steps; ++i) {
        str_format(step, "%d,%s", i, block.seq_type[i]);
        write_line((w + "_seq").c_str(), step);
    }
    for (int i = 0; i < mixer_seq_steps; ++i) {
        str_format(step, "%d,%s", i, block.seq_param[i]);
        write_line((w + "_param_seq").c_str(), step);
    }
}

void write_mixer()
{
    const mixer_state_block &m = mixer_state;
    write_fader("fader", m.fader_type_name, m.fader_param, m.fader);
    write_fader("fader2", m.fader2_type_name, m.fader2_param, m.fader2);
    write_fader("fader3", m.fader3_type_name, m.fader3_param, m.fader3);
    write_line("blur", m.blur_mode_name);
    char text[96];
    for (int i = 0; i < mixer_seq_steps; ++i) {
        str_format(text, "%d,%s", i, m.blur_seq[i]);
        write_line("blur_seq", text);
    }
    const input_block &in = input_state;
    str_format(text, "%d,%d", in.mouse_x, in.mouse_y);
    write_line("mouse_position", text);
    str_format(text, "%d,%d", in.button1, in.button2);
    write_line("mouse_buttons", text);
    str_format(text, "%d", in.wheel);
    write_line("mouse_wheel", text);
    write_line("mouse_wheel_button", in.wheel_button ? "1" : "0");
    for (const mixer_value *v = mixer_values; v->name; ++v) {
        str_format(text, "%s,%d", v->name, v->value ? *v->value : 0);
        write_line("value", text);
    }
}

} // namespace

void state_snap(const uint32_t *frame, const char *path)
{
    const bool update = path != nullptr;
    const std::string name = update ? std::string(path) : free_name(engine_settings.state_dir, ".crs");
    if (!open_snapshot(name, state_messages))
        return;
    log_printf("> STATE %s < %s", update ? "UPDATE" : "SAVE", name.c_str());
    save_thumbnail(frame, thumbnail_name(name));

    static constexpr const char *source_prefix[] = {"source,down", "source,up", "source,right", "source,master"};
    static constexpr const char *state_prefix[] = {"state,down", "state,up", "state,right", "state,master"};
    static constexpr const char *pfx_prefix[] = {"posteffect,down", "posteffect,up", "posteffect,right",
                                                 "posteffect,master"};
    for (uint32_t row = 0; row < 4; ++row) {
        write_line(source_prefix[row], module_name(row));
        write_module_state(row, state_prefix[row]);
    }
    write_mixer();
    for (uint32_t row = 0; row < 4; ++row)
        write_pfx_state(row, pfx_prefix[row]);
    // A file that was not written whole is not offered for replay.
    if (!close_snapshot(name, state_messages))
        return;

    if (update) {
        if (records_links.launchpad_record_reload)
            records_links.launchpad_record_reload(name.c_str());
    } else if (records_links.launchpad_record_add) {
        records_links.launchpad_record_add(name.c_str());
    }
    launcher_preset_add(name.c_str(), update ? 1 : 0);
    if (engine_settings.gui_shown && records_links.preset_grid_refresh)
        records_links.preset_grid_refresh();
}

void state_source_snap(const uint32_t *frame, int32_t row)
{
    if (row < 0 || row > 3)
        return;
    const std::string folder = config_has("state_source_dir") ? config_get("state_source_dir") : "state\\sources";
    const std::string name = free_name(folder, ".csr");
    if (!open_snapshot(name, source_messages))
        return;
    log_format("> STATE SOURCE SAVE < %s", name.c_str());
    save_thumbnail(frame, thumbnail_name(name));
    const auto deck = static_cast<uint32_t>(row);
    write_line("source,%source%", module_name(deck));
    write_module_state(deck, "state,%source%");
    write_pfx_state(deck, "posteffect,%source%");
    close_snapshot(name, source_messages);
}
