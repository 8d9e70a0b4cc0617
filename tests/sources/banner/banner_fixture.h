// The banner source's tests: a data tree with a TrueType font "banner\sans.ttf", texts and a
// list written by each test, the TrueType layer started afresh.
#pragma once

#include "gfx/truetype.h"
#include "sources/banner/banner.h"
#include "sources/module_procs.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> banner_test_font()
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Frees a picture that a test drew itself.
struct picture_holder {
    picture pic;
    ~picture_holder() { std::free(pic.pixels); }
};

class BannerTest : public ::testing::Test {
protected:
    static constexpr int32_t W = 320, H = 240;
    source_env env{W, H};
    source_data_tree tree;
    source_deck deck{env, banner_proc, 1};

    // A 21-byte text, and the list line used by most tests.
    static constexpr const char *text21 = "Welcome, Quillevante!";

    void SetUp() override
    {
        const std::vector<uint8_t> font = banner_test_font();
        ASSERT_FALSE(font.empty()) << "needs DejaVuSans.ttf (fonts-dejavu-core)";
        tree.put("banner\\sans.ttf", font);
        tree.put("banner\\hello.txt", std::string(text21));
        tree.put("banner\\two.txt", std::string("AB\nCD"));
        font_truetype_release();
        font_truetype_init();
        banner_working = {};
    }
    void TearDown() override
    {
        banner_release_entries();
        banner_release_rows();
        font_truetype_release();
        font_truetype_init();
    }
    // Writes the list and loads the module; the deck reset.
    void load(const std::string &list)
    {
        tree.put("banner\\list.txt", list);
        ASSERT_TRUE(deck.load("banner"));
        deck.reset();
    }
    banner_state &instance() { return deck.instance_as<banner_state>(); }
    banner_state &working() { return deck.working_as<banner_state>(); }

    // The text's first n bytes set as the render sets them, straight from the TrueType layer.
    static picture expected_picture(const std::string &text, int32_t n, uint8_t size = 20)
    {
        picture pic{};
        EXPECT_EQ(text_truetype_draw(text.data(), 0, n, "banner\\sans.ttf", size, 1.1f, 1.6f, &pic, 0, 0, 0), 0);
        return pic;
    }
    // True when the frame holds exactly pic as grey (alpha 0) at (x, y) and black elsewhere.
    ::testing::AssertionResult frame_shows(const picture &pic, int32_t x, int32_t y)
    {
        for (int32_t fy = 0; fy < H; ++fy)
            for (int32_t fx = 0; fx < W; ++fx) {
                const int32_t px = fx - x, py = fy - y;
                uint32_t expect = 0;
                if (px >= 0 && py >= 0 && px < pic.width && py < pic.height)
                    expect = pic.pixels[py * pic.width + px] * 0x010101u;
                if (deck.pixel(fx, fy) != expect)
                    return ::testing::AssertionFailure() << "pixel " << fx << "," << fy << " is " << std::hex
                                                         << deck.pixel(fx, fy) << ", not " << expect;
            }
        return ::testing::AssertionSuccess();
    }
    // True when the frame shows the first bytes of text21 centred at the bottom.
    ::testing::AssertionResult typed_at_bottom(int32_t bytes)
    {
        picture_holder p{expected_picture(text21, bytes)};
        return frame_shows(p.pic, (W - p.pic.width) / 2, H - p.pic.height - 1);
    }
};

