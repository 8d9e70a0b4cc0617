// tga_output.h: saves a TGA at a path given on a tool's command line.
//
// The engine's tga_save takes only names that stay inside their folder; a tool writes where
// the build tells it. So the tool steps into the output's folder for the save and back.
#pragma once

#include "gfx/tga.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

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

// Saves a width x height 8-bit grey TGA whose pixel (x, y) is value(x / (width - 1),
// y / (height - 1)) (a function of 0..1 each, giving 0..1) times 255, rounded and clamped.
template <typename Value>
int tga_save_grey_function_at(const char *path, int32_t width, int32_t height, Value &&value)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const double v = value(x / double(width - 1), y / double(height - 1));
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::clamp(std::lround(v * 255), 0L, 255L));
        }
    return tga_save_at(path, pixels.data(), width, height, 1);
}
