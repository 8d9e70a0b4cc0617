// The about screen, beside a memcpy of a 1280x720 frame (paired.h): one frame as the mixer
// draws it while the about screen is on (message 2 with 40 ms, then message 4 into the
// frame on row 0), with the project's model, texture, font strip and logo from the data pack
// beside the program.
#include "bench/support/data_pack.h"
#include "bench/support/paired.h"
#include "core/frames.h"
#include "gfx/scale.h"
#include "gfx/tables.h"
#include "sources/kormel/kormel.h"
#include "sources/module_procs.h"

#include <vector>

namespace {

void about_frame(benchmark::State &state)
{
    if (!bench_data::open_pack("wendarolith\\kormel\\kormel.3d")) {
        state.SkipWithError("no wendarolith.dat with wendarolith\\kormel\\kormel.3d beside the program");
        return;
    }
    constexpr int W = paired::frame_width, H = paired::frame_height;
    static std::vector<uint32_t> out(static_cast<size_t>(W) * (H + 1));
    render_size = {W, H};
    coltab_fill_default();
    gfxlib_bilinear_weights_fill();
    module_msg msg{};
    kormel_proc(module_msg_load, &msg);
    kormel_proc(module_msg_reset, &msg);
    uint32_t *frame = out.data();
    paired::run(state, [&] {
        module_msg m{};
        m.time = 40;
        m.row = 0;
        m.frame = &frame;
        kormel_proc(module_msg_time, &m);
        kormel_proc(module_msg_render, &m);
    });
    state.SetLabel("mixer's about-screen frame");
}
PAIRED_BENCHMARK(about_frame);

} // namespace
