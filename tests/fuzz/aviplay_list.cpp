// Fuzz target: aviplay's clip lists and thumbnail cache, then the clips played. The input
// holds five parts (tests/fuzz/input_parts.h): the main list "aviplay\list.txt", the HD
// list "aviplay\hd.txt" (configured only when the part is not empty), the thumbnail cache
// "aviplay\list.txt.thumbcache", the clip "aviplay\a.avi" (also copied to
// "aviplay\clips\x.avi" and "y.avi" for wildcard lines) and its own thumbnail file
// "aviplay\a.tga". Message 0 runs as with the GUI on a display, so the cache is read or
// rebuilt from the clips and written; then the first clips of the table play a few steps
// in deck row 0 at a render size of 16 x 12, and are written out as state lines.
#include "core/config.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "gfx/resample.h"
#include "gfx/tables.h"
#include "sources/aviplay/aviplay.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"
#include "tests/fuzz/input_parts.h"
#include "tests/fuzz/private_folder.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace {

int32_t clock_ms = 0;

int32_t now_ms()
{
    return clock_ms;
}

void no_line(const char *) {}

bool enter()
{
    if (!fuzz_private_folder::enter())
        return false;
    coltab_fill_default();
    bilinear_weights_init();
    source_links = {now_ms, nullptr, nullptr};
    render_size = {16, 12};
    engine_settings.gui_shown = 1;
    return true;
}

// What a load leaves beside the table: the clips' thumbnails and buffers, the rows' frames.
void clips_release()
{
    for (int32_t i = 0; i < aviplay_clip_count; ++i) {
        aviplay_clip_buffers_free(aviplay_clips[i]);
        aviplay_thumb_free(aviplay_clips[i]);
    }
    aviplay_render_frames_free();
    aviplay_clip_count = 0;
    aviplay_free_bank_start = 0;
    aviplay_bank_start = 0;
}

void play(int32_t clip, std::vector<uint32_t> &frame)
{
    aviplay_state inst;
    aviplay_state_reset(inst);
    aviplay_clip_open(inst, clip);
    uint32_t *holder = frame.data();
    for (int step = 0; step < 6; ++step) {
        clock_ms += 40;
        module_msg msg{};
        msg.time = 40;
        msg.instance = &inst;
        msg.frame = &holder;
        if (inst.clip >= 0)
            aviplay_tick(&msg, inst);
        aviplay_render(&msg, inst);
        if (step == 3)
            aviplay_line_read("rand_seek", inst);
    }
    module_msg lines{};
    lines.line_writer = no_line;
    aviplay_lines_write(&lines, inst);
    aviplay_clip_release(inst);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = enter();
    if (!ready)
        return 0;
    clips_release();
    std::error_code ec;
    std::filesystem::remove_all("dat", ec);
    config_table = config_store{};
    const std::vector<std::string_view> parts = fuzz_input_parts::split(data, size, 5);
    fuzz_input_parts::write("dat/aviplay/list.txt", parts[0]);
    if (!parts[1].empty()) {
        fuzz_input_parts::write("dat/aviplay/hd.txt", parts[1]);
        config_add_line("aviplay_hd_list=hd.txt");
    }
    fuzz_input_parts::write("dat/aviplay/list.txt.thumbcache", parts[2]);
    for (const char *clip : {"dat/aviplay/a.avi", "dat/aviplay/clips/x.avi", "dat/aviplay/clips/y.avi"})
        fuzz_input_parts::write(clip, parts[3]);
    fuzz_input_parts::write("dat/aviplay/a.tga", parts[4]);

    module_msg load{};
    aviplay_proc(module_msg_load, &load);
    std::vector<uint32_t> frame(static_cast<size_t>(16) * 13, 0);
    for (int32_t clip = 0; clip < aviplay_clip_count && clip < 4; ++clip)
        play(clip, frame);
    return 0;
}
