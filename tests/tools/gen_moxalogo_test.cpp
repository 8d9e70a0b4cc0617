// gen_moxalogo: the moxalogo source's pictures and models, read back as the source reads
// them, and the source loaded from them at the built-in render size.
#include "gfx/picture_load.h"
#include "gfx/tables.h"
#include "gfx/tga.h"
#include "r3d/model3d_read.h"
#include "r3d/model3ds_read.h"
#include "sources/module_procs.h"
#include "sources/moxalogo/moxalogo.h"
#include "tests/support/run_tool.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds one decoded TGA for as long as the object lives; the destructor frees the pixels, so
// leaving a block releases the pictures declared in it. A failed load is recorded but does not end
// the test, which is why the type is asserted before at() is used.
struct loaded {
    explicit loaded(const std::string &file) { EXPECT_EQ(tga_load(file.c_str(), 0, &pic), 0) << file; }
    ~loaded() { picture_free(&pic); }
    uint32_t at(int32_t x, int32_t y) const
    {
        // Takes four bytes as one pixel with alpha in the top byte and checks no bounds, so it
        // suits only the 32-bit pictures asserted as type 2. In a picture 1280 wide, at(3, 2)
        // reads word 2 * 1280 + 3 = 2563.
        return reinterpret_cast<const uint32_t *>(pic.pixels)[static_cast<size_t>(y) * pic.width + x];
    }
    picture pic{};
};

TEST(GenMoxalogo, WritesTheSourcesDataAndTheSourcePacksIt)
{
    source_env env(1280, 720);
    source_data_tree tree;
    const char *const files[][2] = {
        {"moxalogo_sm.tga", "logo"},   {"moxalogo_bw_sm.tga", "mask"},    {"colors.tga", "colors"},
        {"android.tga", "android"},    {"moxalogo2.3ds", "mesh"},         {"moxaneuron2.3ds", "neuron"},
        {"moxa_claim.3ds", "claim"},
    };
    std::filesystem::create_directories("dat/moxalogo");
    for (const auto &f : files)
        ASSERT_EQ(run_tool("gen_moxalogo", std::string("dat/moxalogo/") + f[0] + " " + f[1]), 0) << f[1];
    // An unknown kind must end with exit code 2.
    EXPECT_EQ(run_tool("gen_moxalogo", "x.tga nothing"), 2);

    {
        const loaded logo("dat/moxalogo/moxalogo_sm.tga"), mask("dat/moxalogo/moxalogo_bw_sm.tga"),
            colors("dat/moxalogo/colors.tga");
        ASSERT_EQ(logo.pic.type, 2);
        EXPECT_EQ(logo.pic.width, 1280);
        EXPECT_GE(logo.pic.height, 720);
        ASSERT_EQ(mask.pic.type, 2);
        EXPECT_EQ(mask.pic.width, 1280);
        EXPECT_GE(mask.pic.height, 720);
        EXPECT_EQ(colors.pic.width, 9);
        EXPECT_EQ(colors.pic.height, 11);
        // The same shapes: opaque black in the mask where the logo is opaque.
        int64_t inside = 0;
        for (int32_t y = 0; y < 720; ++y)
            for (int32_t x = 0; x < 1280; ++x) {
                // The mask pixel must match in all four bytes, while the logo is judged by alpha
                // alone. A logo pixel with alpha 254 therefore needs a mask pixel that is not
                // opaque black.
                const bool in_mask = mask.at(x, y) == 0xFF000000u;
                ASSERT_EQ(in_mask, (logo.at(x, y) >> 24) == 255) << x << "," << y;
                inside += in_mask;
            }
        // Two empty pictures would also agree pixel by pixel, so the shape has to cover between
        // 115200 and 460800 of the 921600 pixels.
        EXPECT_GT(inside, 1280 * 720 / 8);
        EXPECT_LT(inside, 1280 * 720 / 2);
    }
    {
        const std::vector<uint8_t> bytes = tree.get("moxalogo\\moxalogo2.3ds");
        model3d model{};
        ASSERT_EQ(model3ds_read(&model, bytes.data(), bytes.size()), 1);
        ASSERT_GE(model.object_count, 1);
        EXPECT_GE(model.objects[0].face_count, 4);
        model3d_release(&model);
    }

    factorial_table[0] = 1;
    // Entry n becomes n!, built from the entry before it, so entry 0 must be set first; entry 4 is
    // 6 * 4 = 24.
    for (int n = 1; n <= 32; ++n)
        factorial_table[n] = factorial_table[n - 1] * n;
    source_deck deck(env, moxalogo_proc, 0);
    ASSERT_TRUE(deck.load("moxalogo"));
    EXPECT_GT(moxalogo_circle_count, 1000);
    EXPECT_GT(moxalogo_walk_count, 0);
    deck.reset();
    // Moves on from the clock's present value, so the wait is 6000 whatever time the deck was
    // reset at.
    env.set_clock(env.clock() + 6000);
    deck.render();
    // The logo stands: the centre of circle 0 is white (up to the blend's rounding), the
    // frame's corner black.
    ASSERT_GT(moxalogo_circle_count, 0);
    const uint32_t centre = deck.pixel(moxalogo_circles[0].x, moxalogo_circles[0].y);
    // Shifts of 0, 8 and 16 pick the three colour bytes; the top byte is not looked at.
    for (int k = 0; k < 3; ++k)
        EXPECT_GE((centre >> (8 * k)) & 255, 240u) << k;
    EXPECT_EQ(deck.pixel(0, 0), 0u);
}

} // namespace
