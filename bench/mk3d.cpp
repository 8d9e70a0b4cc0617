// The mk-3d source, beside a memcpy of a 1280x720 frame (paired.h):
//   load: message 0 with the project's model list from the data pack beside the program
//         (seven models, each read twelve times: three sets of four channel copies).
#include "bench/support/paired.h"
#include "core/datapack.h"
#include "core/log.h"
#include "platform/platform.h"
#include "sources/mk3d/mk3d.h"
#include "sources/module_procs.h"

#include <filesystem>

namespace {

void quiet_log(const char *, void *) {}

// Opens the data pack beside the program; false when it holds no model list.
bool open_pack()
{
    log_set_sink(quiet_log, nullptr);
    std::filesystem::current_path(std::filesystem::path(sys_executable_path()).parent_path());
    char none[] = "";
    datapack_open(none);
    return datapack_entry_size("3dview\\list.txt") > 0;
}

void load(benchmark::State &state)
{
    if (!open_pack()) {
        state.SkipWithError("no wendarolith.dat with 3dview\\list.txt beside the program");
        return;
    }
    paired::run(state, [] {
        module_msg msg{};
        mk3d_proc(module_msg_load, &msg);
    });
    state.counters["models"] = mk3d_model_count;
}
PAIRED_BENCHMARK(load);

} // namespace
