// module_files.h: for fuzz targets that hand a module the files of its data folder and run
// it through the tests' source harness (tests/support/source_harness.h). One input carries
// several files, separated by lines "==" (input_parts.h). Files are written under their
// engine names into the private folder's data folder (private_folder.h).
#pragma once

#include "gfx/scale.h"
#include "gfx/tables.h"
#include "platform/platform.h"
#include "tests/fuzz/input_parts.h"
#include "tests/fuzz/private_folder.h"
#include "tests/support/source_harness.h"
#include "tests/support/tga_fixture.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_module_files {

// Enters the private folder with a data folder and the built-in tables; false when no folder
// could be made. Once per run.
inline bool enter()
{
    if (!fuzz_private_folder::enter())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(std::string(sys_data_folder()), ec);
    coltab_fill_default();
    gfxlib_bilinear_weights_fill();
    return true;
}

// Writes bytes as the data folder's file of that engine name ("noise\\list.txt"), making
// its folders.
inline void put(std::string_view name, std::string_view bytes)
{
    fuzz_input_parts::write(sys_data_file_path(name), bytes);
}

inline void put(std::string_view name, const std::vector<uint8_t> &bytes)
{
    put(name, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

// Removes a file or folder of the data folder by its engine name.
inline void remove(std::string_view name)
{
    std::error_code ec;
    std::filesystem::remove_all(sys_data_file_path(name), ec);
}

// A w x h TGA of one colour: 32-bit (0x00RRGGBB) or, with grey set, 8-bit of its low byte.
inline std::vector<uint8_t> flat_tga(uint16_t w, uint16_t h, uint32_t colour, bool grey = false)
{
    std::vector<uint8_t> body;
    for (int i = 0; i < w * h; ++i) {
        if (grey) {
            body.push_back(static_cast<uint8_t>(colour));
        } else {
            body.insert(body.end(), {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                                     static_cast<uint8_t>(colour >> 16), 255});
        }
    }
    return grey ? tga_file(3, 8, w, h, body) : tga_file(2, 32, w, h, body);
}

// Each line of text (at most 64, each cut to 1000 bytes) as a state line (message 6).
inline void read_lines(source_deck &deck, std::string_view text)
{
    for (int n = 0; n < 64 && !text.empty(); ++n) {
        const size_t end = text.find('\n');
        deck.read_line(std::string(text.substr(0, std::min<size_t>(end, 1000))));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// Copies a font of fonts-dejavu-core into the data folder under an engine name.
inline bool put_font(std::string_view name, const char *dejavu_file)
{
    std::error_code ec;
    const std::filesystem::path path = sys_data_file_path(name);
    std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::copy_file(std::string("/usr/share/fonts/truetype/dejavu/") + dejavu_file, path,
                               std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

} // namespace fuzz_module_files
