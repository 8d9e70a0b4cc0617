// private_folder.h: for fuzz targets that read and write files. Moves the process into a
// fresh folder of its own under the temporary folder (removed again at exit), so that runs
// of several targets at once never meet, and silences the log.
#pragma once

#include "core/log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_private_folder {

inline void quiet(const char *, void *) {}

inline std::filesystem::path &folder()
{
    static std::filesystem::path path;
    return path;
}

inline void remove_folder()
{
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(folder(), ec);
}

// False when no folder could be made.
inline bool enter()
{
    std::string templ = (std::filesystem::temp_directory_path() / "wl-fuzz-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        return false;
    folder() = templ;
    std::filesystem::current_path(folder());
    std::atexit(remove_folder);
    log_set_sink(quiet, nullptr);
    return true;
}

// Writes the fuzz input as the file name in the private folder (an empty file for no bytes).
inline void write_input(const char *name, const uint8_t *data, size_t size)
{
    if (FILE *f = std::fopen(name, "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

} // namespace fuzz_private_folder
