// The extra3d source, beside a memcpy of a 1280x720 frame (paired.h), with the project's
// models from the data pack beside the program:
//   load:    message 0: seven models read and their walks built.
//   scene2:  one frame of scene 2, the four human figures in flight: rings on every face
//            and the walks of each figure's window; the clock moves 40 ms a frame.
//   scene6:  one frame of scene 6, the titles with one walk of every face of the time slot.
#include "bench/support/data_pack.h"
#include "bench/support/paired.h"
#include "core/frames.h"
#include "sources/extra3d/extra3d.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <string>
#include <vector>

namespace {

constexpr int W = paired::frame_width, H = paired::frame_height;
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

// The frame of the scene whose state lines are given, with its share of lit pixels.
void scene(benchmark::State &state, const std::vector<std::string> &lines, void (*place)(extra3d_state &))
{
    if (!open_pack()) {
        state.SkipWithError("no wendarolith.dat with demos\\400pins\\head.3ds beside the program");
        return;
    }
    static std::vector<uint32_t> out(static_cast<size_t>(W) * (H + 1));
    render_size = {W, H};
    source_links.now_ms = [] { return bench_clock; };
    module_msg msg{};
    extra3d_proc(module_msg_load, &msg);
    extra3d_proc(module_msg_reset, &msg);
    extra3d_state st = extra3d_defaults;
    for (const std::string &line : lines)
        extra3d_line_read(line.c_str(), st);
    if (place)
        place(st);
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

void scene2(benchmark::State &state)
{
    // The figures well in view, 80 to 380 units out.
    scene(state, {"type,2"}, [](extra3d_state &st) {
        for (int k = 0; k < 4; ++k)
            st.zpos[k] = 155.0f + 100.0f * static_cast<float>(k);
    });
    state.SetLabel("four figures, rings and walks");
}
PAIRED_BENCHMARK(scene2);

void scene6(benchmark::State &state)
{
    scene(state, {"type,6"}, nullptr);
    state.SetLabel("titles, blinking walks");
}
PAIRED_BENCHMARK(scene6);

} // namespace
