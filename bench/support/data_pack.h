// data_pack.h: the project's data pack beside the benchmark program, for benchmarks of
// modules that load their files at message 0.
#pragma once

#include "core/datapack.h"
#include "core/log.h"
#include "platform/platform.h"

#include <filesystem>

namespace bench_data {

inline void quiet_log(const char *, void *) {}

// Silences the log, makes the program's folder current and opens the data pack there; false
// when the pack holds no entry of that name (the pack was not built beside the program).
inline bool open_pack(const char *entry)
{
    log_set_sink(quiet_log, nullptr);
    std::filesystem::current_path(std::filesystem::path(sys_executable_path()).parent_path());
    char none[] = "";
    datapack_open(none);
    return datapack_entry_size(entry) > 0;
}

} // namespace bench_data
