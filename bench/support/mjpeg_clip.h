// mjpeg_clip.h: the MJPEG clip the aviplay benchmarks play: 25 textured frames of 640 x 360
// encoded through libavcodec's MJPEG encoder (tests/support/avi_writer.cpp, compiled into the
// benchmark) into an AVI file of the temporary folder, which goes again with the clip.
#pragma once

#include "tests/support/avi_writer.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

struct mjpeg_clip {
    static constexpr int width = 640, height = 360, frames = 25;
    std::string path;

    // The clip as the file "<name>_<process id>.avi"; path is empty when it cannot be written.
    explicit mjpeg_clip(const std::string &name)
    {
        avi_clip_layout layout;
        layout.width = width;
        layout.height = height;
        std::memcpy(layout.compression, "MJPG", 5);
        for (int k = 0; k < frames; ++k) {
            std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    picture[static_cast<size_t>(y) * width + x] = uint32_t((x * 3 + k * 9) & 255) << 16 |
                                                                   uint32_t((y * 5 + x) & 255) << 8 |
                                                                   uint32_t((x ^ y) & 255);
            layout.frames.push_back(mjpeg_frame(picture, width, height));
        }
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()) + ".avi");
        if (write_file_bytes(file.string(), avi_file_bytes(layout)))
            path = file.string();
    }
    ~mjpeg_clip()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove(path, ec);
    }
    mjpeg_clip(const mjpeg_clip &) = delete;
    mjpeg_clip &operator=(const mjpeg_clip &) = delete;
};
