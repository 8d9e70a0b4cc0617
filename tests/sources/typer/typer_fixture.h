// The typer's tests: a deck in a data tree holding the default font, the TrueType layer
// started afresh, the module loaded.
#pragma once

#include "core/config.h"
#include "gfx/truetype.h"
#include "sources/module_procs.h"
#include "sources/typer/typer.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

inline std::vector<uint8_t> typer_test_font()
{
    // If the font is not installed the stream yields nothing and the vector is empty, which SetUp
    // turns into a failure with a hint.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class TyperTest : public ::testing::Test {
protected:
    static constexpr int32_t W = 640, H = 480;
    source_env env{W, H};
    source_data_tree tree;
    source_deck deck{env, typer_proc, 1};
    // Copied before the test body runs and put back in TearDown, so a typer_font line added by one
    // test does not reach the next.
    config_store saved_config = config_table;

    void SetUp() override
    {
        const std::vector<uint8_t> font = typer_test_font();
        ASSERT_FALSE(font.empty()) << "needs DejaVuSans.ttf (fonts-dejavu-core)";
        // The font has to be in the tree before the load and before any text is rendered.
        tree.put("typer\\default.ttf", font);
        font_truetype_release();
        font_truetype_init();
        typer_working = {}; // the centre switch survives resets: start every test without it
        ASSERT_TRUE(deck.load("typer"));
        deck.reset();
    }
    void TearDown() override
    {
        typer_release();
        config_table = saved_config;
        font_truetype_release();
        font_truetype_init();
    }
    void type(const char *line1, const char *line2)
    {
        // strncpy fills the rest with zeros, so nothing of a longer earlier text remains. It
        // leaves the last byte alone, which has to be zero already.
        std::strncpy(typer_lines[0], line1, typer_line_bytes - 1);
        std::strncpy(typer_lines[1], line2, typer_line_bytes - 1);
        typer_render_text();
    }
    typer_state &working() { return deck.working_as<typer_state>(); }
    typer_state &instance() { return deck.instance_as<typer_state>(); }
};
