// The slider's render: the transitions and the rows shown of tall pictures.
#include "core/frames.h"
#include "tests/sources/slider/slider_support.h"

#include <cstring>

namespace {

// A state showing two pictures the test made, as a time step leaves them: bank 0 with still
// 4000 and cross 1000.
class SliderRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_size = render_size;
        saved_bank = slider_banks[0];
        slider_banks[0] = {};
        slider_banks[0].key = '0';
        st = {};
        st.bank = 0;
        st.still_ms = 4000;
        st.cross_ms = 1000;
        st.scroll = 0;
    }
    void TearDown() override
    {
        picture_free(&st.current);
        picture_free(&st.next);
        slider_banks[0] = saved_bank;
        render_size = saved_size;
    }
    // w x h, every pixel fill, or with rows each row's index in its low byte (blue) and its
    // high bits in green.
    static picture make(int32_t w, int32_t h, uint32_t fill, bool rows = false)
    {
        picture pic{};
        img_alloc_rgba(&pic, w, h);
        auto *px = reinterpret_cast<uint32_t *>(pic.pixels);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                px[y * w + x] = rows ? 0xFF000000u | static_cast<uint32_t>(y) : fill;
        return pic;
    }
    void show(picture current, picture next)
    {
        st.current = current;
        st.current_index = 0;
        st.next = next;
        st.next_index = 1;
    }
    uint32_t render_at(int32_t phase, int32_t x = 3, int32_t y = 2)
    {
        st.phase = phase;
        frame.assign(static_cast<size_t>(render_size.width) * (render_size.height + 1), 0xDEADBEEF);
        slider_render(st, frame.data(), 0);
        return frame[static_cast<size_t>(y) * render_size.width + x];
    }

    frame_size saved_size{};
    slider_bank saved_bank{};
    slider_state st{};
    std::vector<uint32_t> frame;
};

TEST_F(SliderRender, TransitionsBlendTheNextPictureByTheCrossTime)
{
    render_size = {8, 6};
    show(make(8, 6, 0x10101010), make(8, 6, 0xF0F0F0F0));
    struct {
        uint8_t transition;
        int32_t phase;
        uint32_t pixel;
    } const cases[] = {
        {0, 3999, 0x10101010}, // still: the current picture alone
        {0, 4000, 0x10101010}, // L 0
        // L = 500 x 255 / 1000 = 127: 16 + floor(224 x 127 / 256) = 127
        {0, 4500, 0x7F7F7F7F},
        // L = 254: 16 + floor(224 x 254 / 256) = 238
        {0, 4999, 0xEEEEEEEE},
        // additive, L 127 below 128: min(255, 16 + floor(240 x 127 / 128)) = 254
        {1, 4500, 0xFEFEFEFE},
        // L = 900 x 255 / 1000 = 229: min(255, floor(16 x 26 / 128) + 240) = 243
        {1, 4900, 0xF3F3F3F3},
        // luma key at L 0: every pixel keeps the current picture
        {2, 4000, 0x10101010},
    };
    for (const auto &c : cases) {
        slider_banks[0].transition = c.transition;
        EXPECT_EQ(render_at(c.phase), c.pixel) << int(c.transition) << " " << c.phase;
    }
    // Luma key near the end: the bright next picture has taken over (its weight 255 of 256).
    slider_banks[0].transition = 2;
    EXPECT_GE(render_at(4999) & 0xFF, 0xEFu);
    // Nothing is written below the frame.
    EXPECT_EQ(frame[8 * 6], 0xDEADBEEFu);
}

TEST_F(SliderRender, TallPicturesAreCentredOrScrolled)
{
    render_size = {640, 480};
    show(make(640, 960, 0, true), make(640, 960, 0, true));
    // Centred: rows 240 .. 719 of both pictures, also during the cross time.
    EXPECT_EQ(render_at(1000, 5, 0) & 0xFFFF, 240u);
    EXPECT_EQ(render_at(1000, 5, 479) & 0xFFFF, 719u);
    // Scrolled: the current picture from row 480 x phase / 5000, the next one from row 0.
    st.scroll = 1;
    st.still_ms = 5000; // a slot without cross time: the current picture alone
    st.cross_ms = 0;
    struct {
        int32_t phase, first_row;
    } const cases[] = {{0, 0}, {2500, 240}, {4999, 479}};
    for (const auto &c : cases)
        EXPECT_EQ(render_at(c.phase, 5, 0) & 0xFFFF, static_cast<uint32_t>(c.first_row)) << c.phase;
    // During the cross time both blend, L 254: row 479 (blue 223, green 1) fades into the next
    // picture's row 0: blue 223 + floor(-223 x 254 / 256) = 1, green 1 + floor(-254 / 256) = 0.
    st.still_ms = 4000;
    st.cross_ms = 1000;
    EXPECT_EQ(render_at(4999, 5, 0) & 0xFFFF, 1u);
}

TEST_F(SliderRender, WithoutBankTheFrameIsClearedAndWithoutPicturesKept)
{
    render_size = {8, 6};
    st.bank = -1;
    EXPECT_EQ(render_at(0), 0u);
    st.bank = 0;
    EXPECT_EQ(render_at(0), 0xDEADBEEFu); // no pictures loaded: nothing drawn
    // Pictures of another size (the render size changed under them) are never read.
    show(make(4, 6, 0x10101010), make(4, 6, 0x10101010));
    EXPECT_EQ(render_at(0), 0xDEADBEEFu);
}

} // namespace
