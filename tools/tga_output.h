// tga_output.h: saves a TGA at a path given on a tool's command line.
//
// The engine's tga_save takes only names that stay inside their folder; a tool writes where
// the build tells it. So the tool steps into the output's folder for the save and back.
#pragma once

#include "gfx/tga.h"

#include <cstdint>
#include <filesystem>

inline int tga_save_at(const char *path, const uint8_t *pixels, int32_t width, int32_t height, int32_t kind)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target(path);
    const fs::path before = fs::current_path(ec);
    if (ec)
        return -1;
    if (target.has_parent_path()) {
        fs::current_path(target.parent_path(), ec);
        if (ec)
            return -1;
    }
    const int result = tga_save(target.filename().string().c_str(), pixels, width, height, kind, 0);
    fs::current_path(before, ec);
    return result;
}
