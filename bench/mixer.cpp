// One mixer frame at 1280x720 with two painted decks crossed half way, timed beside a memcpy
// of the frame (paired.h): once with a neutral output, once with every output finishing step
// switched on (shift, output shader picture, master level, scanline blanking). Then the
// mixer's stages one by one on the same frames.
#include "bench/support/paired.h"
#include "bench/support/painter_source.h"
#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/log.h"
#include "core/modules.h"
#include "faders/maps.h"
#include "mixer/mixer.h"
#include "mixer/mixer_internal.h"
#include "tests/support/mixer_frames.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t W = paired::frame_width, H = paired::frame_height;
constexpr size_t frame_pixels = size_t{W} * (H + 1);

// The engine frames the mixer uses, two decks holding the painter, the cross-fade half way.
struct mixer_scene {
    std::vector<std::vector<uint32_t>> buffers;
    std::vector<uint32_t> shader;

    mixer_scene() : buffers(mixer_frame_buffer_count, std::vector<uint32_t>(frame_pixels)), shader(size_t{W} * H, 0xFFC0C0C0u)
    {
        log_set_sink(quiet_log, nullptr);
        render_size = {W, H};
        mixer_frames_attach(buffers);
        mixer_init();
        module_registry[0].proc = painter_source;
        decks[0].module = 0;
        decks[1].module = 0;
    }
};

// The defaults with the first fader half way.
void half_way_mix()
{
    mixer_state_reset();
    mixer_state.cross_fade = mixer_state.cross_fade_mix = 128;
}

mixer_scene &scene()
{
    static mixer_scene s;
    return s;
}

void one_frame()
{
    std::memset(mixer_state.deck_rendered, 0, sizeof mixer_state.deck_rendered);
    mixer_frame(20);
}

void mixer_frame_plain(benchmark::State &state)
{
    scene();
    engine_settings = {};
    output_shader = {};
    half_way_mix();
    paired::run(state, one_frame);
}
PAIRED_BENCHMARK(mixer_frame_plain);

void mixer_frame_finished(benchmark::State &state)
{
    mixer_scene &s = scene();
    engine_settings = {};
    engine_settings.output_shift_x = 10;
    engine_settings.output_shift_y = 4;
    output_shader = {2, W, H, reinterpret_cast<uint8_t *>(s.shader.data()), nullptr, nullptr, 0};
    half_way_mix();
    mixer_state.master_levels = 200;
    mixer_state.scanline_blank = 1;
    paired::run(state, one_frame);
    output_shader = {};
}
PAIRED_BENCHMARK(mixer_frame_finished);

// The three faders crossing four decks half way, the decks rendered beforehand by render
// workers (deck 0 into the work frame, which each run mixes into).
void fader_stage_three_faders(benchmark::State &state)
{
    scene();
    engine_settings = {};
    engine_settings.render_cores = 4;
    half_way_mix();
    mixer_state.cross_fade2_mix = mixer_state.cross_fade3_mix = 128;
    paired::run(state, faders_run);
}
PAIRED_BENCHMARK(fader_stage_three_faders);

// The blur stage in each mode at amount 20, with its closing exchange.
template <int Row>
void blur_stage_mode(benchmark::State &state)
{
    scene();
    mixer_state_reset();
    mixer_state.blur = 20;
    blur_stage(blur_modes[Row].name);
    blur_stage_close();
    state.SetLabel(blur_modes[Row].name);
    paired::run(state, [] {
        blur_stage(blur_modes[Row].name);
        blur_stage_close();
    });
}
PAIRED_BENCHMARK(blur_stage_mode<0>);
PAIRED_BENCHMARK(blur_stage_mode<1>);
PAIRED_BENCHMARK(blur_stage_mode<2>);
PAIRED_BENCHMARK(blur_stage_mode<3>);
PAIRED_BENCHMARK(blur_stage_mode<4>);
PAIRED_BENCHMARK(blur_stage_mode<5>);

// The row offset moving the picture on and shearing it.
void row_offset(benchmark::State &state)
{
    scene();
    mixer_state_reset();
    mixer_state.effect_row_pos_add = 3;
    mixer_state.effect_row_start_add = 1;
    mixer_state.effect_row_size = 2;
    paired::run(state, [] { row_offset_stage(20); });
}
PAIRED_BENCHMARK(row_offset);

// The time distortion of each type at amount 100 over a diagonal ramp map (blend, nearest,
// and the map taken from the frame's brightness).
template <int Type>
void time_distort(benchmark::State &state)
{
    static std::vector<uint8_t> ramp = [] {
        std::vector<uint8_t> m(size_t{W} * H);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                m[size_t(y) * W + x] = static_cast<uint8_t>((x + y) / 8);
        return m;
    }();
    scene();
    fader_maps[0].map = {1, W, H, ramp.data(), nullptr, nullptr, 0};
    fader_map_count = 1;
    mixer_state_reset();
    mixer_state.time_distort_type = Type;
    mixer_state.time_distort = 100;
    state.SetLabel(Type == 1 ? "norm" : Type == 2 ? "fast" : "framemap");
    time_distort_stage();
    paired::run(state, time_distort_stage);
}
PAIRED_BENCHMARK(time_distort<1>);
PAIRED_BENCHMARK(time_distort<2>);
PAIRED_BENCHMARK(time_distort<3>);

// The colour tables with every correction at work (tint, lightening, contrast, key band),
// then the grey output.
void colour_stage_colours(benchmark::State &state)
{
    scene();
    mixer_state_reset();
    mixer_state.colorize = 40;
    mixer_state.colorize_color = 100;
    mixer_state.brightness = 90;
    mixer_state.contrast = 20;
    mixer_state.key_down = 100;
    mixer_state.key_up = 120;
    paired::run(state, colour_stage);
}
PAIRED_BENCHMARK(colour_stage_colours);

void colour_stage_grey(benchmark::State &state)
{
    scene();
    mixer_state_reset();
    mixer_state.gray = 1;
    paired::run(state, colour_stage);
}
PAIRED_BENCHMARK(colour_stage_grey);

} // namespace
