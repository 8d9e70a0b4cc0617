// tool_picture: the picture that a generator of tools/ writes, loaded as the program loads
// it. For the generators' tests; run inside a temp_folder.
#pragma once

#include "gfx/picture.h"
#include "gfx/tga.h"
#include "tests/support/run_tool.h"

#include <gtest/gtest.h>

#include <string>

// Runs `<tool> out.tga <kind>` and loads out.tga.
struct tool_picture {
    tool_picture(const char *tool, const std::string &kind)
    {
        EXPECT_EQ(run_tool(tool, "out.tga " + kind), 0) << tool << " " << kind;
        EXPECT_EQ(tga_load("out.tga", 0, &pic), 0) << tool << " " << kind;
    }
    ~tool_picture() { picture_free(&pic); }
    tool_picture(const tool_picture &) = delete;
    tool_picture &operator=(const tool_picture &) = delete;
    // The pixel's colour as 0xRRGGBB.
    uint32_t rgb(int32_t x, int32_t y) const
    {
        return reinterpret_cast<const uint32_t *>(pic.pixels)[y * pic.width + x] & 0xFFFFFF;
    }
    picture pic{};
};
