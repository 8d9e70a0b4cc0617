// The poemviz source's tests: a data tree with the font "fonts\sans.ttf", 16-bit texts and a
// list written by each test, the TrueType layer started afresh.
#pragma once

#include "gfx/truetype.h"
#include "sources/module_procs.h"
#include "sources/poemviz/poemviz.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// text as UTF-16 little-endian behind the byte-order mark (bytes above 0x7F stay one unit).
inline std::string poemviz_utf16(const std::string &text)
{
    std::string out = "\xFF\xFE";
    for (unsigned char c : text) {
        out += static_cast<char>(c);
        out += '\0';
    }
    return out;
}

inline std::vector<uint8_t> poemviz_test_font()
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The words of entry k as narrow strings, in order.
inline std::vector<std::string> poemviz_words(int k)
{
    std::vector<std::string> out;
    for (const poemviz_word *w = poemviz_entries[k].words; w; w = w->next) {
        std::string s;
        for (int32_t i = 0; i < w->length / 2; ++i)
            s += static_cast<char>(w->chars[i]);
        out.push_back(s);
    }
    return out;
}

class PoemvizTest : public ::testing::Test {
protected:
    static constexpr int32_t W = 320, H = 240;
    source_env env{W, H};
    source_data_tree tree;
    source_deck deck{env, poemviz_proc, 1};

    void SetUp() override
    {
        const std::vector<uint8_t> font = poemviz_test_font();
        ASSERT_FALSE(font.empty()) << "needs DejaVuSans.ttf (fonts-dejavu-core)";
        tree.put("fonts\\sans.ttf", font);
        tree.put("poemviz\\one.txt", poemviz_utf16("Hi"));
        font_truetype_release();
        font_truetype_init();
        poemviz_working = {};
    }
    void TearDown() override
    {
        poemviz_release();
        font_truetype_release();
        font_truetype_init();
    }
    // Writes the list and loads the module; the deck reset.
    void load(const std::string &list)
    {
        tree.put("poemviz\\list.txt", list);
        ASSERT_TRUE(deck.load("poemviz"));
        deck.reset();
    }
    poemviz_state &instance() { return deck.instance_as<poemviz_state>(); }
};
