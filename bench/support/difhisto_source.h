// difhisto_source.h: the difference histogram as a row of the sources benchmark. The tool
// measures a numbered PNG sequence offline (difhisto_run); here it is called directly once a
// frame on a sequence of two 1280x720 pictures (the test picture and its mirror image, the
// registry's two pictures, written as PNG files at message 0 into a folder of its own in the
// temporary folder, where the chart goes too), and the chart's first 1280 columns (its 512
// rows) are copied into the frame, the rest of which is cleared.
#pragma once

#include "bench/support/source_world.h"
#include "core/modules.h"
#include "gfx/picture.h"
#include "gfx/tga.h"
#include "sources/difhisto/difhisto.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace difhisto_source {

inline std::filesystem::path folder()
{
    return std::filesystem::temp_directory_path() / ("bench_sources_difhisto_" + std::to_string(getpid()));
}

// Message 0 writes the sequence, message 4 charts it into the frame, message 9 removes the
// folder; the module has no state.
inline void proc(uint32_t code, module_msg *msg)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    switch (code & 0xFF) {
    case module_msg_load: {
        fs::create_directories(folder() / "difhisto", ec);
        source_world::frames_block &f = source_world::frames();
        for (int k = 0; k < 2; ++k) {
            const std::string name = (folder() / "difhisto" / ("plover_exp_000" + std::to_string(k) + ".png")).string();
            // The pictures are B, G, R, A in memory: PNG wants R, G, B, A.
            std::vector<uint32_t> rgba(static_cast<size_t>(source_world::W) * source_world::H);
            const auto *px = reinterpret_cast<const uint32_t *>(f.pictures[k].pixels);
            for (size_t i = 0; i < rgba.size(); ++i)
                rgba[i] = (px[i] & 0xFF00FF00u) | (px[i] >> 16 & 0xFFu) | (px[i] & 0xFFu) << 16;
            if (!stbi_write_png(name.c_str(), source_world::W, source_world::H, 4, rgba.data(), source_world::W * 4))
                msg->load_error = 1;
        }
        break;
    }
    case module_msg_render: {
        uint32_t *frame = msg->frame ? *msg->frame : nullptr;
        if (!frame)
            break;
        const fs::path program_folder = fs::current_path(ec);
        fs::current_path(folder(), ec);
        difhisto_run();
        picture chart{};
        const bool loaded = tga_load("difoutput.tga", 0, &chart) == 0;
        fs::current_path(program_folder, ec);
        std::memset(frame, 0, static_cast<size_t>(source_world::W) * source_world::H * 4);
        if (!loaded)
            break;
        const auto *px = reinterpret_cast<const uint32_t *>(chart.pixels);
        const int32_t rows = std::min(chart.height, source_world::H), columns = std::min(chart.width, source_world::W);
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(frame + static_cast<size_t>(y) * source_world::W, px + static_cast<size_t>(y) * chart.width,
                        static_cast<size_t>(columns) * 4);
        std::free(chart.pixels);
        break;
    }
    case module_msg_shutdown:
        fs::remove_all(folder(), ec);
        break;
    default:
        break;
    }
    msg->state = nullptr;
    msg->state_size = 0;
}

} // namespace difhisto_source
