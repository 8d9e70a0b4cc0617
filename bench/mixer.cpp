// Times one mixer frame at 1280 x 720 with two painted decks crossed half way, beside a
// memcpy of the frame in the same run, and prints the frame's time as a multiple of it: once
// with a neutral output and once with every output finishing step switched on (shift,
// output shader picture, master level, scanline blanking).
#include "bench/support/ratio_reporter.h"
#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/modules.h"
#include "mixer/mixer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t W = 1280, H = 720;
constexpr size_t frame_pixels = size_t{W} * (H + 1);

// A deck source that fills its frame with a gradient of its own.
void painter(uint32_t code, module_msg *msg)
{
    if (code != module_msg_render)
        return;
    uint32_t *frame = *msg->frame;
    const uint32_t tint = msg->row == 0 ? 0x00FF4020u : 0x002040FFu;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            frame[size_t(y) * W + x] = 0xFF000000u | (tint & static_cast<uint32_t>((x ^ y) * 0x010101));
}

struct engine_frames {
    std::vector<std::vector<uint32_t>> buffers;
    std::vector<uint32_t> shader;

    engine_frames() : buffers(13, std::vector<uint32_t>(frame_pixels)), shader(size_t{W} * H, 0xFFC0C0C0u)
    {
        render_size = {W, H};
        work_frame = buffers[0].data();
        output_frame = buffers[1].data();
        channel_work_frames[0] = buffers[2].data();
        scene_fade_frame = buffers[3].data();
        scene_fade_start_frame = buffers[4].data();
        for (int i = 0; i < 8; ++i)
            frame_store[i] = buffers[5 + i].data();
        mixer_init();
        mixer_state_reset();
        module_registry[0].proc = painter;
        decks[0].module = 0;
        decks[1].module = 0;
        mixer_state.cross_fade = mixer_state.cross_fade_mix = 128;
    }
};

engine_frames &frames()
{
    static engine_frames f;
    return f;
}

void memcpy_frame(benchmark::State &state)
{
    engine_frames &f = frames();
    for (auto _ : state) {
        std::memcpy(f.buffers[1].data(), f.buffers[0].data(), size_t{W} * H * 4);
        benchmark::ClobberMemory();
    }
}

void run_frames(benchmark::State &state)
{
    frames();
    for (auto _ : state) {
        std::memset(mixer_state.deck_rendered, 0, sizeof mixer_state.deck_rendered);
        mixer_frame(20);
        benchmark::DoNotOptimize(output_frame);
        benchmark::ClobberMemory();
    }
}

void mixer_frame_plain(benchmark::State &state)
{
    engine_settings = {};
    output_shader = {};
    mixer_state.master_levels = 255;
    mixer_state.scanline_blank = 0;
    run_frames(state);
}

void mixer_frame_finished(benchmark::State &state)
{
    engine_frames &f = frames();
    engine_settings = {};
    engine_settings.output_shift_x = 10;
    engine_settings.output_shift_y = 4;
    output_shader = {2, W, H, reinterpret_cast<uint8_t *>(f.shader.data()), nullptr, nullptr, 0};
    mixer_state.master_levels = 200;
    mixer_state.scanline_blank = 1;
    run_frames(state);
    output_shader = {};
}

BENCHMARK(memcpy_frame)->Unit(benchmark::kMicrosecond);
BENCHMARK(mixer_frame_plain)->Unit(benchmark::kMicrosecond);
BENCHMARK(mixer_frame_finished)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_all_against("memcpy_frame", "Time per 1280x720 mixer frame as a multiple of memcpy");
    benchmark::Shutdown();
    return 0;
}
