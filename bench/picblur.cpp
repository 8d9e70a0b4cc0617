// The picblur source's render of one 1280 x 720 frame, beside a memcpy of the frame
// (paired.h): a 1920 x 1080 picture zoomed to scale 128 and moved on an orbit (rot_size
// 40) through the trail by cross-fade, with the scaled picture kept between frames; and the
// same with the scale swinging, so that the picture is zoomed anew every frame. The orbit
// turns by one 40-ms time step a frame.
#include "bench/support/paired.h"
#include "bench/support/test_picture.h"
#include "core/frames.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "sources/kit/kit.h"
#include "sources/picblur/picblur.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int W = 1280, H = 720;

int32_t bench_clock = 0;

struct scene {
    std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    std::vector<uint32_t> work = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));

    scene()
    {
        render_size = {W, H};
        coltab_fill_default();
        channel_work_frames[0] = work.data();
        source_links.now_ms = [] { return bench_clock; };
        picblur_forget();
        picblur_entry &e = picblur_entries[0];
        img_alloc_rgba(&e.pic, 1920, 1080);
        fill_test_picture(reinterpret_cast<uint32_t *>(e.pic.pixels), 1920, 1080);
        e.borrowed = 1; // the bench owns the pixels
        picblur_count.store(1);
        picblur_row_buffers_alloc();
        picblur_crossfade = true; // the engine's "mmx" key, as the built-in lines set it
    }
};

scene &the_scene()
{
    static scene s;
    return s;
}

void run(benchmark::State &state, bool swing, const char *label)
{
    scene &s = the_scene();
    picblur_state st{};
    picblur_reset(st, 0);
    st.scale = 128;
    st.rot_size = 40;
    st.rot_speed = 900;
    st.scale_anim = swing ? 1 : 0;
    st.scale_anim_time = 2000;
    paired::run(state, [&] {
        bench_clock += 40;
        picblur_time_step(st, 40, bench_clock);
        picblur_render(st, s.frame.data(), 0);
    });
    state.SetLabel(label);
}

void picblur_frame_zoomed_orbit(benchmark::State &state)
{
    run(state, false, "1920x1080 at scale 128, orbit 40, kept zoom");
}

void picblur_frame_scale_swing(benchmark::State &state)
{
    run(state, true, "1920x1080 swinging from scale 128, zoomed every frame");
}

PAIRED_BENCHMARK(picblur_frame_zoomed_orbit);
PAIRED_BENCHMARK(picblur_frame_scale_swing);

} // namespace
