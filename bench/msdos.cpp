// The ms-dos source's emulated PC running the project's own BIOS image (its console program
// waiting for keys, with the timer ticking and the clock shown): one slice of 65,536
// instructions, reported as instructions per second, and one whole render at 1280x720 (the
// slice, the memory copy and the 2,000 cells), each beside a memcpy of a 1280x720 frame
// (paired.h). The image and hd.img are read from the programs' folder, where the build
// writes them.
#include "bench/support/paired.h"
#include "core/frames.h"
#include "core/log.h"
#include "platform/platform.h"
#include "sources/msdos/msdos.h"

#include <filesystem>
#include <vector>

namespace {

void quiet_log(const char *, void *) {}

bool start_machine()
{
    log_set_sink(quiet_log, nullptr);
    std::filesystem::current_path(std::filesystem::path(sys_executable_path()).parent_path());
    msdos_reset();
    for (int i = 0; i < 4; ++i) // past the start-up, into the console's wait for keys
        msdos_cpu_run();
    return msdos_pc.bios_loaded;
}

void slice(benchmark::State &state)
{
    if (!start_machine()) {
        state.SkipWithError("no bios beside the program");
        return;
    }
    paired::run(state, [] { msdos_cpu_run(); });
    state.counters["instructions_per_s"] = benchmark::Counter(65536, benchmark::Counter::kIsIterationInvariantRate);
}
PAIRED_BENCHMARK(slice);

void render_1280x720(benchmark::State &state)
{
    if (!start_machine()) {
        state.SkipWithError("no bios beside the program");
        return;
    }
    render_size = {paired::frame_width, paired::frame_height};
    std::vector<uint32_t> frame(static_cast<size_t>(paired::frame_width) * (paired::frame_height + 1));
    paired::run(state, [&] { msdos_render(frame.data()); });
}
PAIRED_BENCHMARK(render_1280x720);

} // namespace
