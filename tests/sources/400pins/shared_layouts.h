// The 400pins layouts are built once for the whole test program (they are large), by
// message 0 over a checkerboard test picture. Every test file that renders or checks them
// includes this header; the inline registration makes one environment however many files
// include it, and a program of the threaded tests alone gets it too.
#pragma once

#include "sources/400pins/pins400.h"
#include "sources/module_procs.h"
#include "tests/support/source_harness.h"
#include "tests/support/tga_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The checkerboard: 64-pixel squares, black (0) where the square's column and row add up
// even, else grey 1 (the smallest level that is not black).
inline bool checker_black(int px, int py)
{
    return (px / 64 + py / 64) % 2 == 0;
}

inline std::vector<uint8_t> checker_tga()
{
    std::vector<uint8_t> body(1920 * 1080);
    for (int py = 0; py < 1080; ++py) // rows stored bottom up
        for (int px = 0; px < 1920; ++px)
            body[static_cast<size_t>(1079 - py) * 1920 + px] = checker_black(px, py) ? 0 : 1;
    return tga_file(3, 8, 1920, 1080, body);
}

class SharedPins400Layouts : public ::testing::Environment {
public:
    void SetUp() override
    {
        source_env env(64, 48);
        source_data_tree tree;
        tree.put("demos\\400pins\\test_2.tga", checker_tga());
        source_deck deck(env, pins400_proc, 1);
        ASSERT_TRUE(deck.load("400pins"));
    }
};

inline ::testing::Environment *const shared_pins400_layouts =
    ::testing::AddGlobalTestEnvironment(new SharedPins400Layouts);
