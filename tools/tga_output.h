// tga_output.h: saves a TGA at a path given on a tool's command line.
//
// The engine's tga_save takes only names that stay inside their folder; a tool writes where
// the build tells it. So the tool steps into the output's folder for the save and back.
#pragma once

#include "gfx/tga.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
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

// Saves 32-bit pixels (B, G, R, A, top down) as a 32-bit true-colour TGA that keeps its
// alpha (8 attribute bits, rows bottom up), replacing the file; 0 when written whole.
inline int tga_save_rgba_at(const char *path, const uint8_t *pixels, int32_t width, int32_t height)
{
    FILE *f = std::fopen(path, "wb");
    if (!f)
        return -1;
    uint8_t header[18] = {};
    header[2] = 2;
    header[12] = static_cast<uint8_t>(width & 255);
    header[13] = static_cast<uint8_t>(width >> 8);
    header[14] = static_cast<uint8_t>(height & 255);
    header[15] = static_cast<uint8_t>(height >> 8);
    header[16] = 32;
    header[17] = 8;
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    const size_t row = static_cast<size_t>(width) * 4;
    for (int32_t y = height - 1; ok && y >= 0; --y)
        ok = std::fwrite(pixels + static_cast<size_t>(y) * row, 1, row, f) == row;
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

// Saves a width x height 8-bit grey TGA whose pixel (x, y) is level(x, y) (in pixels, a
// level 0..255), rounded and clamped.
template <typename Level>
int tga_save_grey_levels_at(const char *path, int32_t width, int32_t height, Level &&level)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>(std::clamp(std::lround(double(level(x, y))), 0L, 255L));
    return tga_save_at(path, pixels.data(), width, height, 1);
}

// Saves a width x height picture whose pixel (x, y) is colour(x, y) (0xAARRGGBB): as a 24-bit
// TGA, or with keep_alpha as a 32-bit one that keeps the alpha.
template <typename Colour>
int tga_save_colours_at(const char *path, int32_t width, int32_t height, Colour &&colour, bool keep_alpha = false)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = colour(x, y);
    const auto *bytes = reinterpret_cast<const uint8_t *>(pixels.data());
    return keep_alpha ? tga_save_rgba_at(path, bytes, width, height) : tga_save_at(path, bytes, width, height, 2);
}
