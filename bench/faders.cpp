// Times the fader types, the luma-key routines and the keyed blend on a 1280 x 720 frame
// beside a memcpy of that frame (paired.h). Each type renders between the ends (position
// 100), fetching input A from a frame of pseudo-random pixels (refilled before every call,
// untimed) and input B from a picture-like frame. A type reads two frames and writes one:
// the packed blends and the cuts run within 3x the copy (4x with an outline, which reads B
// four times); the types that look every byte up in the blend table ("alfa", "lumashade",
// "lumakey" in rgb mode) take several times that. The map and colour-key types look up a
// table per pixel (and per neighbour for their outlines); the stripe and box types copy part
// of a frame, less than one copy; "shift1", "shift2" and "offset" compose a whole frame into
// the scratch frame. The map types read a diagonal ramp map; "colorkey" keys about half of
// B's colours; "movebox" has the mouse at the centre.
#include "bench/support/paired.h"
#include "core/frames.h"
#include "core/input.h"
#include "faders/faders.h"
#include "gfx/picture.h"
#include "gfx/tables.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t W = paired::frame_width, H = paired::frame_height, N = W * H;

struct frames {
    std::vector<uint32_t> a, b, original, scratch, deck1;
    std::vector<uint8_t> map, key_set;
    frames()
        : a(size_t(N) + W), b(size_t(N) + W), original(N), scratch(size_t(N) + W), deck1(size_t(N) + W), map(N),
          key_set(colour_key_set_bytes)
    {
        std::mt19937 rng(7);
        for (auto &x : original)
            x = rng();
        // Input B like a picture: smooth areas of every brightness, so keys cut through it.
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                b[size_t(y) * W + x] = ((x / 5 + y / 3) & 0xFF) * 0x01010101u ^ (rng() & 0x0F0F0F0Fu);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                map[size_t(y) * W + x] = static_cast<uint8_t>((x + y) * 255 / (W + H - 2));
        for (size_t i = 0; i < key_set.size(); i += 2)
            key_set[i] = 1;
    }
    void refill() { std::memcpy(a.data(), original.data(), size_t(N) * 4); }
};

frames &data()
{
    static frames f;
    return f;
}

uint32_t *input_a()
{
    return work_frame;
}

uint32_t *input_b()
{
    return data().b.data();
}

void run_type(benchmark::State &state, const char *type, const char *param, int32_t outline)
{
    const int row = fader_type_find(type);
    if (row < 0) {
        state.SkipWithError("no such type");
        return;
    }
    frames &f = data();
    fader_inputs = {input_a, input_b};
    *fader_current().outline = outline;
    paired::run(
        state,
        [&] {
            // The shifts exchange the work frame with the scratch frame: both are put back.
            work_frame = f.a.data();
            channel_work_frames[0] = f.scratch.data();
            f.refill();
        },
        [&] {
            fader_msg msg = {};
            msg.position = 100;
            std::strcpy(msg.param, param);
            msg.slot = 1;
            fader_types[row].proc(fader_render, &msg);
            benchmark::DoNotOptimize(f.a.data());
        });
    *fader_current().outline = 0;
}

template <typename Routine>
void run_routine(benchmark::State &state, Routine routine)
{
    frames &f = data();
    paired::run(
        state, [&] { f.refill(); },
        [&] {
            routine(f.a.data(), f.b.data());
            benchmark::DoNotOptimize(f.a.data());
        });
}

} // namespace

int main(int argc, char **argv)
{
    render_size = {W, H};
    coltab_fill_default();
    for (int s = 0; s < luma_key_set_count; ++s)
        luma_key_tables_build(s, 0);
    frames &f = data();
    fader_maps[0].map = {1, W, H, f.map.data(), nullptr, nullptr, 0};
    fader_map_count = 1;
    colour_key_set = f.key_set.data();
    deck_image_buffers[1] = f.deck1.data();
    input_state.mouse_x = W / 2;
    input_state.mouse_y = H / 2;
    struct type_case {
        const char *type, *param;
        int32_t outline;
    };
    static const std::vector<type_case> types = {
        {"cross", "", 0},       {"add", "", 0},          {"addsatur", "", 0},       {"dif", "", 0},
        {"colorize", "", 0},    {"alfa", "", 0},         {"strobo", "", 0},         {"flash", "", 0},
        {"lumakey", "luma", 0}, {"lumakey", "rgb", 0},   {"lumashade", "luma", 0},  {"lumashade", "rgb", 0},
        {"lumacut", "luma", 0}, {"lumacut", "rgb", 0},   {"lumacut", "luma", 1},    {"lumacut", "rgb", 1},
        {"lumacutinv", "luma", 1}, {"lumacutinv", "rgb", 1},
        {"map", "", 0},         {"map", "", 1},          {"mapalfa", "", 0},        {"mapalfarot", "", 0},
        {"colorkey", "", 0},    {"colorkey", "", 1},     {"stripe", "4", 0},        {"stripe", "4", 1},
        {"fatstripe", "", 0},   {"1hstripe", "", 1},     {"1vstripe", "", 1},       {"hstripes", "", 1},
        {"vstripes", "", 1},    {"movebox", "", 1},      {"shift1", "", 0},         {"shift2", "", 0},
        {"offset", "", 0},
    };
    for (const type_case &t : types) {
        const std::string name = std::string("fader_") + t.type + "/" + (t.param[0] ? t.param : "-") +
                                 (t.outline ? "/outline" : "");
        benchmark::RegisterBenchmark(name.c_str(), [&t](benchmark::State &s) { run_type(s, t.type, t.param, t.outline); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    auto routine = [](const char *name, auto fn) {
        benchmark::RegisterBenchmark(name, [fn](benchmark::State &s) { run_routine(s, fn); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    routine("luma_key_copy_above", [](uint32_t *a, const uint32_t *b) { luma_key_copy_above(a, b, 100); });
    routine("luma_key_copy_below", [](uint32_t *a, const uint32_t *b) { luma_key_copy_below(a, b, 100); });
    routine("luma_key_outline", [](uint32_t *a, const uint32_t *b) { luma_key_outline(a, b, 100, 0x00FF8040); });
    routine("luma_key_shade", [](uint32_t *a, const uint32_t *b) { luma_key_shade(1, a, b, 100); });
    routine("pix_blend_luma_key", [](uint32_t *a, const uint32_t *b) { pix_blend_luma_key(1, a, b, 100, -1); });
    routine("luma_key_tables_build", [](uint32_t *, const uint32_t *) { luma_key_tables_build(2, 40); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
