// The shifter source's frame at 1280 x 720, beside a memcpy of the frame (paired.h): a
// scroll with a fade, and every step at once (clear countdown, fade, scroll, twirl, shift,
// fire) over maps made here as the generator's would be (varying bytes). The frame and the
// row's work frame are exchanged as the engine's would be.
#include "bench/support/paired.h"
#include "core/frames.h"
#include "core/mixer_state.h"
#include "core/memory.h"
#include "gfx/tables.h"
#include "sources/kit/kit.h"
#include "sources/shifter/shifter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int W = 1280, H = 720;

struct scene {
    std::vector<uint32_t> a = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1), 0xFF406080u);
    std::vector<uint32_t> b = std::vector<uint32_t>(static_cast<size_t>(W) * (H + 1));
    uint32_t *frame = a.data();

    scene()
    {
        render_size = {W, H};
        coltab_fill_default();
        channel_work_frames[1] = b.data();
        mixer_state.cross_fade = 128;
        shifter_maps_release();
        shifter_data.width = W;
        shifter_data.height = H;
        alloc_mem(&shifter_data.twirl, W * H * 4, 1);
        img_alloc_grey(&shifter_data.shift, W, H);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const size_t i = static_cast<size_t>(y) * W + x;
                shifter_data.twirl[i] = shifter_twirl_entry(x, y, static_cast<uint8_t>(x * 7 + y),
                                                            static_cast<uint8_t>(y * 3 + x), W, H);
                shifter_data.shift.pixels[i] = static_cast<uint8_t>(x + y * 5);
            }
    }
};

void run(benchmark::State &state, shifter_state &st, const char *label)
{
    static scene s;
    paired::run(state, [&] {
        shifter_time_step(st);
        shifter_render(st, s.frame, 1);
    });
    state.SetLabel(label);
}

void shifter_frame_scroll(benchmark::State &state)
{
    shifter_state st{};
    shifter_defaults(st);
    st.step_x = 1.5f;
    st.shift_y = 3;
    st.fade_speed = 125;
    run(state, st, "scroll and fade");
}

void shifter_frame_all(benchmark::State &state)
{
    shifter_state st{};
    shifter_defaults(st);
    st.step_x = 1.5f;
    st.step_y = -0.5f;
    st.fade_speed = 125;
    st.clear_count = 200;
    st.twirl = st.shift = st.fire = 1;
    run(state, st, "fade, scroll, twirl, shift, fire");
}

PAIRED_BENCHMARK(shifter_frame_scroll);
PAIRED_BENCHMARK(shifter_frame_all);

} // namespace
