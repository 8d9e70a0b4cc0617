// The demo part's scenes alone, as each section of the show draws them (tools/demo_show.h):
// one frame of the section's scene (drawing, read-back and the hidden window's swap, as the
// nuv source asks for it) at 40 part times spread over the section, in turn. On the OpenGL
// context the program uses (Mesa's software driver under a virtual display here), timed beside
// a memcpy of a 1280x720 frame (paired.h). Quicker to run than the whole show (bench_show),
// for the drawing only. Without an X display, or without the program's data beside the
// benchmark, the rows report that and time nothing.
#include "bench/support/paired.h"

#include "app/gl_window.h"
#include "demo/part/demo_part.h"
#include "platform/platform.h"
#include "tests/support/gl_target.h"
#include "tools/demo_show.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

constexpr int samples = 40;

struct part_setup {
    bool ok = false;
    std::string reason;

    part_setup()
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::current_path(fs::path(sys_executable_path()).parent_path(), ec);
        if (ec || !fs::exists("dat/shaders")) {
            reason = "the program's data is not built beside the benchmark";
            return;
        }
        if (!gl_window_system_start(&reason))
            return;
        shell_gl_setup();
        ok = demo_part_create() == 1;
        if (!ok)
            reason = "no OpenGL context for the demo part";
    }
};

part_setup &setup()
{
    static part_setup s;
    return s;
}

void BM_Section(benchmark::State &state, int section)
{
    part_setup &s = setup();
    if (!s.ok) {
        state.SkipWithError(s.reason.c_str());
        return;
    }
    const show_section &row = show_sections[section];
    const float length_s = static_cast<float>(show_bar_ms(row.bars)) / 1000.0f;
    const float start_s = static_cast<float>(show_bar_ms(show_first_bar(section))) / 1000.0f;
    int k = 0;
    const double cpu_before = paired::process_cpu_seconds();
    paired::run(state, [&] {
        const float t = length_s * static_cast<float>(k) / samples;
        k = (k + 1) % samples;
        demo_part_frame(row.scene, t, start_s + t, 0.5f, 0.5f, 0.0f);
        benchmark::DoNotOptimize(demo_part_pixels());
    });
    state.counters["all_threads_cpu_ms"] =
        1000.0 * (paired::process_cpu_seconds() - cpu_before) / static_cast<double>(state.iterations());
}

const bool registered = [] {
    for (int i = 0; i < show_section_count; ++i)
        benchmark::RegisterBenchmark((std::string("part_scenes/") + show_sections[i].name).c_str(),
                                     [i](benchmark::State &state) { BM_Section(state, i); })
            ->UseManualTime()
            ->Iterations(samples)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
