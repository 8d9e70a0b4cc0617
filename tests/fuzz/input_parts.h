// input_parts.h: for fuzz targets whose reader takes several files together (a list and the
// files it names, a clip and its thumbnail cache). One input holds them all, separated by
// a line "==" (rare in text and in binary files); a seed is the files' bytes joined with
// "\n==\n":
//
//     printf 'a list line\n==\n<bytes of the second file>' > corpus/<target>/seed
//
// The last part takes the rest of the input, further separators included; parts the input
// does not reach are empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

namespace fuzz_input_parts {

constexpr std::string_view separator = "\n==\n";

// Exactly count parts of the input (count >= 1).
inline std::vector<std::string_view> split(const uint8_t *data, size_t size, size_t count)
{
    std::string_view rest(reinterpret_cast<const char *>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const size_t at = rest.find(separator);
        if (at == std::string_view::npos)
            break;
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + separator.size());
    }
    parts.push_back(rest);
    parts.resize(count);
    return parts;
}

// Writes a part as the file at path (a Linux path below the current folder), making its
// folders; an empty part makes an empty file.
inline void write(const std::filesystem::path &path, std::string_view part)
{
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        if (!part.empty())
            std::fwrite(part.data(), 1, part.size(), f);
        std::fclose(f);
    }
}

} // namespace fuzz_input_parts
