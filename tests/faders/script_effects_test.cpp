// Scene fades and overlays started by a script that the engine plays headless: the output
// frame shows them over the mix of a painting source.
#include "core/frames.h"
#include "core/modules.h"
#include "faders/scene_fx.h"
#include "tests/support/headless_engine.h"
#include "tests/support/module_fakes.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t W = 64, H = 48;
constexpr uint32_t before_fade = 0x00604020, after_fade = 0x00A0C0E0;

// The source on deck 0 paints its frame in one colour.
uint32_t paint_colour = before_fade;
void painter(uint32_t code, module_msg *msg)
{
    fakes::proc<32>(code, msg);
    if (code == module_msg_render)
        for (int i = 0; i < W * H; ++i)
            (*msg->frame)[i] = paint_colour;
}

const char *const show = "00:00:00.000,source,down,plasma\r\n"
                         "00:00:00.100,fx_overlay,0-300-0,100-100,flash,0\r\n"
                         "00:00:00.200,fx_overlay,off,flash\r\n"
                         "00:00:00.280,fx_overlay,on,flash\r\n"
                         "00:00:00.600,fx_scene_fade,400,cross,0\r\n"
                         "00:00:01.200,fx_overlay,0-0-0,0-100,fade,0\r\n"
                         "EOF";

class ScriptEffects : public testing::Test {
protected:
    temp_folder folder;
    render_size_scope size{W, H};
    fake_modules fx;

    void SetUp() override
    {
        close_pack();
        temp_folder::write("dat/show.ctl", show);
        // No render workers: the mixer renders the decks itself.
        for (const char *line : {"replay=show.ctl", "norecord", "source_plasma", "render_cores=0"})
            fake_modules::config(line);
        ASSERT_STREQ(module_registry[32].name, "plasma");
        module_registry[32].proc = painter;
        paint_colour = before_fade;
        fx_scene_fade_state = {};
        for (const fx_overlay_row *row = fx_overlay_rows; row->name; ++row)
            idle_overlays.push_back(*row);
        headless_engine::start();
    }
    void TearDown() override
    {
        headless_engine::stop();
        fx_scene_fade_state = {};
        // The script's overlays leave their rows started; later tests find them idle again.
        std::copy(idle_overlays.begin(), idle_overlays.end(), fx_overlay_rows);
    }
    std::vector<fx_overlay_row> idle_overlays;

    // The output's colour (B, G, R) when every pixel has the same one, else -1.
    static int64_t output_colour()
    {
        const uint32_t c = output_frame[0] & 0xFFFFFF;
        for (int i = 0; i < W * H; ++i)
            if ((output_frame[i] & 0xFFFFFF) != c)
                return -1;
        return c;
    }
    static const fx_overlay_row &flash()
    {
        for (const fx_overlay_row *row = fx_overlay_rows; row->name; ++row)
            if (std::strcmp(row->name, "flash") == 0)
                return *row;
        return *fx_overlay_rows;
    }
};

TEST_F(ScriptEffects, FlashHiddenShownAndEnded)
{
    const struct {
        int32_t until;
        int64_t colour;
    } steps[] = {
        {80, before_fade}, {160, 0xFFFFFF},   // started at 120
        {240, before_fade},                   // "off" at 200: timed but not drawn
        {400, 0xFFFFFF},                      // "on" at 280, up to 300 ms after its start
        {480, before_fade},                   // run out
    };
    for (const auto &s : steps) {
        headless_engine::run_until(s.until);
        EXPECT_EQ(output_colour(), s.colour) << engine_clock.now_ms;
    }
    EXPECT_EQ(flash().enabled, 0);
    EXPECT_EQ(fx_scene_fade_state.overlay_count, 0);
}

TEST_F(ScriptEffects, CrossFadeFromTheSceneShownBefore)
{
    headless_engine::run_until(600);
    ASSERT_EQ(fx_scene_fade_state.active, 2);
    EXPECT_EQ(fx_scene_fade_state.start_time, 600);
    EXPECT_EQ(output_colour(), before_fade); // elapsed 0: the old scene
    paint_colour = after_fade;
    int frames = 0;
    while (fx_scene_fade_state.active == 2) {
        headless_engine::frame();
        if (fx_scene_fade_state.active != 2)
            break;
        const int32_t t = (engine_clock.now_ms - 600) * 255 / 400;
        uint32_t expected = 0;
        for (int c = 0; c < 3; ++c) {
            const int from = (before_fade >> (8 * c)) & 0xFF, to = (after_fade >> (8 * c)) & 0xFF;
            expected |= uint32_t(from + (to - from) * t / 256) << (8 * c); // rising: floor
        }
        EXPECT_EQ(output_colour(), expected) << engine_clock.now_ms;
        ++frames;
    }
    EXPECT_EQ(frames, 9); // 640 .. 960
    EXPECT_EQ(engine_clock.now_ms, 1000);
    EXPECT_EQ(output_colour(), after_fade);

    // An overlay with no time at all ends at its first frame without drawing.
    headless_engine::run_until(1240);
    EXPECT_EQ(output_colour(), after_fade);
    EXPECT_EQ(fx_scene_fade_state.overlay_count, 0);
}

} // namespace
