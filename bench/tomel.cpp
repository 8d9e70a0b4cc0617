// The tomel voxel world's render of one 1280 x 720 frame, beside a memcpy of the frame
// (paired.h): the seeded world as message 0 and a reset leave it (scale 8, no view offset),
// and a floor: every cell of layer 0 occupied, in colours, half of them in a shade mode,
// loaded from a scene file as the editor's load command does, about 15,000 boxes in the
// frame. Each still, where a deck row copies the frame it kept, and with the view moving a
// pixel every frame (as a mouse drag moves it), where every frame is drawn. The world is the
// module's own (512 MiB, mapped as cells are written).
#include "bench/support/paired.h"
#include "core/frames.h"
#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/tomel/tomel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int W = paired::frame_width, H = paired::frame_height;

// The world of message 0 and the state of message 1, as a deck's instance.
tomel_state fresh_deck()
{
    render_size = {W, H};
    coltab_fill_default();
    module_msg msg{};
    tomel_proc(module_msg_load, &msg);
    msg = {};
    tomel_proc(module_msg_reset, &msg);
    return *static_cast<const tomel_state *>(msg.state);
}

// "izoload.dat" in a data folder of its own: layer 0 full, object 1 on the cells of even
// x + y, object 2 on the others, colours running across the palette.
void write_floor_scene(const std::filesystem::path &dat)
{
    std::filesystem::create_directories(dat);
    std::string text;
    for (int e = 0; e < 32; ++e) {
        char line[96];
        std::snprintf(line, sizeof line, "c,%d,%d,%d,40,%d,200,%d,90,%d,250\r\n", e, e * 8, 255 - e * 8, e * 4, e * 2,
                      e * 7 % 256);
        text += line;
    }
    for (int object = 1; object <= 2; ++object) {
        text += "o," + std::to_string(object) + "\r\n";
        for (int y = 0; y < 256; ++y)
            for (int x = (y + object + 1) % 2; x < 256; x += 2)
                text += "i," + std::to_string(x) + "," + std::to_string(y) + ",0,1,1,1," +
                        std::to_string((x * 3 + y * object) % 32) + ",0\r\n";
    }
    std::FILE *f = std::fopen((dat / "izoload.dat").c_str(), "wb");
    if (!f)
        return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

void run(benchmark::State &state, tomel_state &deck, bool moving, const char *label)
{
    static std::vector<uint32_t> frame(static_cast<size_t>(W) * (H + 1));
    uint32_t *out = frame.data();
    paired::run(state, [&] {
        if (moving)
            deck.view_x ^= 1;
        module_msg m{};
        m.time = 40;
        m.frame = &out;
        m.instance = &deck;
        tomel_proc(module_msg_render, &m);
    });
    state.SetLabel(label);
}

void seeded_world(benchmark::State &state, bool moving)
{
    tomel_state deck = fresh_deck();
    if (!tomel_world) {
        state.SkipWithError("no world: its 512 MiB could not be had");
        return;
    }
    run(state, deck, moving, moving ? "the seeded world, scale 8, the view moving" : "the seeded world, scale 8");
}

void floor_scene(benchmark::State &state, bool moving)
{
    tomel_state deck = fresh_deck();
    const std::filesystem::path here = std::filesystem::temp_directory_path() / "bench_tomel";
    write_floor_scene(here / "dat");
    std::filesystem::current_path(here);
    if (!tomel_world || !scene_file_load(deck)) {
        state.SkipWithError("no world, or the scene did not load");
        return;
    }
    tomel_working.brush_object = 2;
    tomel_working.brush_shade = 7;
    tomel_editor_command(tomel_cmd_set_shade);
    run(state, deck, moving,
        moving ? "layer 0 full, about 15,000 boxes in the frame, the view moving" : "layer 0 full, about 15,000 boxes");
}

void tomel_frame_seeded_world(benchmark::State &state)
{
    seeded_world(state, false);
}

void tomel_frame_seeded_world_moving(benchmark::State &state)
{
    seeded_world(state, true);
}

void tomel_frame_floor(benchmark::State &state)
{
    floor_scene(state, false);
}

void tomel_frame_floor_moving(benchmark::State &state)
{
    floor_scene(state, true);
}

PAIRED_BENCHMARK(tomel_frame_seeded_world);
PAIRED_BENCHMARK(tomel_frame_seeded_world_moving);
PAIRED_BENCHMARK(tomel_frame_floor);
PAIRED_BENCHMARK(tomel_frame_floor_moving);

} // namespace
