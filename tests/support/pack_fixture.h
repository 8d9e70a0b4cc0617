// Helpers for tests that need a data pack on disk, built by the project's own builder.
#pragma once

#include "core/datapack.h"
#include "core/datapack_writer.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

inline std::vector<uint8_t> bytes_of(const std::string &text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> build_pack(const std::vector<datapack_source> &files)
{
    std::vector<uint8_t> pack;
    std::string error;
    EXPECT_TRUE(datapack_build(files, pack, &error)) << error;
    return pack;
}

// Writes the pack as "wendarolith.dat" in the current folder and opens it.
inline int open_separate_pack(const std::vector<datapack_source> &files)
{
    temp_folder::write("wendarolith.dat", build_pack(files));
    char start[] = "no-such-program";
    return datapack_open(start);
}

// Opens with no pack anywhere: empties the directory.
inline void close_pack()
{
    char start[] = "no-such-program";
    std::remove("wendarolith.dat");
    datapack_open(start);
}
