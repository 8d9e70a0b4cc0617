// The extra3d source, beside a memcpy of a 1280x720 frame (paired.h), with the project's
// models from the data pack beside the program:
//   load:            message 0: seven models read and their walks built.
//   scene/N/early:   frames of scene N (0..7) right after its "type" line, on deck row 1;
//   scene/N/late:    the same 10 s later (250 time steps of 40 ms first, untimed), when
//                    scene 0 has revealed every face and scene 5's walks have spread.
//                    The clock starts at 1 s, where scene 7's band crosses the titles, and
//                    moves 40 ms a frame; each row times 25 frames (1 s of the scene).
//                    Scenes 1 and 4 displace a test picture as deck 0's previous frame.
//   scene2_in_view:  scene 2 with the four figures well in view, 80 to 380 units out.
#include "bench/support/data_pack.h"
#include "bench/support/paired.h"
#include "core/frames.h"
#include "faders/maps.h"
#include "sources/extra3d/extra3d.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <string>
#include <vector>

namespace {

constexpr int W = paired::frame_width, H = paired::frame_height;
constexpr int frames_per_row = 25;
int32_t bench_clock = 0;

bool open_pack()
{
    return bench_data::open_pack("demos\\400pins\\head.3ds");
}

void load(benchmark::State &state)
{
    if (!open_pack()) {
        state.SkipWithError("no wendarolith.dat with demos\\400pins\\head.3ds beside the program");
        return;
    }
    paired::run(state, [] {
        module_msg msg{};
        extra3d_proc(module_msg_load, &msg);
    });
    state.counters["faces"] = extra3d_data.faces[extra3d_head];
}
PAIRED_BENCHMARK(load);

// Deck 0's previous frame for scenes 1 and 4: a picture of every colour.
void set_deck0_previous()
{
    static std::vector<uint32_t> previous(static_cast<size_t>(W) * H);
    for (size_t i = 0; i < previous.size(); ++i)
        previous[i] = static_cast<uint32_t>(i * 2654435761u);
    deck_image_buffers[4] = previous.data();
}

// The frames of the scene whose state line is given, after steps untimed time steps, with
// their share of lit pixels.
void frames(benchmark::State &state, int type, int steps, void (*place)(extra3d_state &))
{
    if (!open_pack()) {
        state.SkipWithError("no wendarolith.dat with demos\\400pins\\head.3ds beside the program");
        return;
    }
    static std::vector<uint32_t> out(static_cast<size_t>(W) * (H + 1));
    render_size = {W, H};
    set_deck0_previous();
    bench_clock = 1000;
    source_links.now_ms = [] { return bench_clock; };
    module_msg msg{};
    if (extra3d_data.faces[extra3d_head] == 0)
        extra3d_proc(module_msg_load, &msg);
    extra3d_proc(module_msg_reset, &msg);
    extra3d_state st = extra3d_defaults;
    extra3d_line_read(("type," + std::to_string(type)).c_str(), st);
    if (place)
        place(st);
    for (int i = 0; i < steps; ++i) {
        bench_clock += 40;
        extra3d_time_step(st, 40);
    }
    paired::run(state, [&] {
        bench_clock += 40;
        extra3d_time_step(st, 40);
        extra3d_render(st, out.data(), 1);
    });
    size_t lit = 0;
    for (size_t i = 0; i < static_cast<size_t>(W) * H; ++i)
        lit += (out[i] & 0xFFFFFF) != 0;
    state.counters["covered"] = static_cast<double>(lit) / (static_cast<double>(W) * H);
}

// scene/N/early and scene/N/late for every scene.
const bool scenes_registered = [] {
    for (int type = 0; type <= 7; ++type)
        for (const bool late : {false, true}) {
            const std::string name = "scene/" + std::to_string(type) + (late ? "/late" : "/early");
            benchmark::RegisterBenchmark(name.c_str(),
                                         [type, late](benchmark::State &state) {
                                             frames(state, type, late ? 250 : 0, nullptr);
                                         })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(frames_per_row);
        }
    return true;
}();

void scene2_in_view(benchmark::State &state)
{
    frames(state, 2, 0, [](extra3d_state &st) {
        for (int k = 0; k < 4; ++k)
            st.zpos[k] = 155.0f + 100.0f * static_cast<float>(k);
    });
    state.SetLabel("four figures, rings and walks");
}
PAIRED_BENCHMARK(scene2_in_view)->Iterations(frames_per_row);

} // namespace
