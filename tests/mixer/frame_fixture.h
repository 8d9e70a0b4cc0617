// frame_fixture.h: the MixerFrame fixture of the mixer frame and stage tests.
//
// A 16 x 6 render size with every engine frame the mixer frame touches (each with a marked
// spare row), the four deck images, recording upcalls and fake modules, a recording
// scene-fade table and overlay table, and painting sources in registry rows 0..3 that fill
// their frame with their deck's colour. The defaults of the mixer state; render workers on
// (the work frame stands for deck 0 as the core thread rendered it).
#pragma once

#include "core/config.h"
#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/frames.h"
#include "core/input.h"
#include "faders/maps.h"
#include "faders/scene_fx.h"
#include "mixer/mixer.h"
#include "tests/mixer/upcall_fakes.h"
#include "tests/support/mixer_frames.h"
#include "tests/support/module_fakes.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

constexpr int32_t W = 16, H = 6;
constexpr size_t frame_pixels = size_t{W} * (H + 1); // with the spare row
constexpr uint32_t spare_mark = 0x5A5A5A5Au;

// The colour a painting module draws for deck row r.
uint32_t deck_colour(uint32_t row)
{
    return 0xFF102030u + row * 0x00010101u;
}

// A source that records its messages (as registry row N) and fills its frame with its deck's
// colour.
template <int N>
void painter(uint32_t code, module_msg *msg)
{
    fakes::proc<N>(code, msg);
    if (code == module_msg_render)
        for (int i = 0; i < W * H; ++i)
            (*msg->frame)[i] = deck_colour(msg->row);
}

// Recording scene fade and overlay rows.
struct fade_call {
    std::string what; // "prepare" or "effect"
    uint32_t *frame;  // prepare: the start frame; effect: the scratch frame
    int32_t elapsed, duration, parameter;
};
std::vector<fade_call> fade_calls;
constexpr uint32_t fade_colour = 0xFFABCDEFu;

void fade_prepare(uint32_t *start) { fade_calls.push_back({"prepare", start, 0, 0, 0}); }
void fade_effect(uint32_t *scratch, uint32_t *, uint32_t *, int32_t elapsed, int32_t duration, int32_t parameter)
{
    fade_calls.push_back({"effect", scratch, elapsed, duration, parameter});
    for (int i = 0; i < W * H; ++i)
        scratch[i] = fade_colour;
}
const fx_scene_fade_row test_fades[] = {
    {"capturing", fade_prepare, 0x101, fade_effect, nullptr},
    {"plain", nullptr, 0x100, fade_effect, nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr},
};

struct draw_call {
    int row;
    int32_t level;
    int32_t parameter;
};
std::vector<draw_call> draw_calls;
template <int Row>
void overlay_draw(uint32_t *, uint32_t *, int32_t level, int32_t parameter)
{
    draw_calls.push_back({Row, level, parameter});
}

class MixerFrame : public testing::Test {
protected:
    render_size_scope size{W, H};
    fake_modules modules;
    upcall_recorders recorders;
    config_store saved_config = config_table;
    std::array<std::vector<uint32_t>, mixer_frame_buffer_count> buffers;
    std::array<fx_overlay_row, 3> overlays{};
    const fx_scene_fade_row *saved_fades = fx_scene_fade_rows;
    fx_overlay_row *saved_overlays = fx_overlay_rows;

    void SetUp() override
    {
        for (auto &b : buffers)
            b.assign(frame_pixels, 0);
        mixer_frames_attach(buffers);
        for (auto &b : buffers)
            b[size_t{W} * H] = spare_mark;
        ASSERT_TRUE(mixer_init());
        config_table = config_store{};
        mixer_state_reset();
        engine_settings = {};
        // Render workers: the core thread has rendered deck 0 into the work frame before the
        // mixer frame, so the work frame's content is the mix of the default fader positions.
        engine_settings.render_cores = 4;
        input_state = {};
        monoscope_on = about_screen_on = 0;
        render_instance_count = render_store_point = frame_store_index = 0;
        frame_store_users_seen = 0;
        output_shader = {};
        fx_scene_fade_state = {};
        fx_scene_fade_rows = test_fades;
        overlays[0] = {"first", 0, overlay_draw<0>, nullptr, 0, 0, 0, nullptr, 0, -1, 0, 0, 0, 0, 0, 0};
        overlays[1] = {"second", 0, overlay_draw<1>, nullptr, 0, 0, 0, nullptr, 0, -1, 0, 0, 0, 0, 0, 0};
        overlays[2] = {};
        fx_overlay_rows = overlays.data();
        fade_calls.clear();
        draw_calls.clear();
        module_registry[0].proc = painter<0>;
        module_registry[1].proc = painter<1>;
        module_registry[2].proc = painter<2>;
        module_registry[3].proc = painter<3>;
    }
    void TearDown() override
    {
        mixer_frames_detach();
        config_table = saved_config;
        mixer_state = {};
        engine_settings = {};
        input_state = {};
        monoscope_on = about_screen_on = 0;
        render_instance_count = 0;
        frame_store_users_seen = 0;
        output_shader = {};
        fx_scene_fade_state = {};
        fx_scene_fade_rows = saved_fades;
        fx_overlay_rows = saved_overlays; // the rows above end with this fixture
    }

    static void fill(uint32_t *frame, uint32_t colour)
    {
        for (int i = 0; i < W * H; ++i)
            frame[i] = colour;
    }
    // Every pixel of the frame's picture has the colour.
    static bool all(const uint32_t *frame, uint32_t colour)
    {
        for (int i = 0; i < W * H; ++i)
            if (frame[i] != colour)
                return false;
        return true;
    }
    bool spare_rows_untouched() const
    {
        for (const auto &b : buffers)
            if (b[size_t{W} * H] != spare_mark)
                return false;
        return true;
    }
    // Deck k holds the painter (registry row k).
    static void put_deck(uint32_t k) { decks[k].module = static_cast<int32_t>(k); }
};

} // namespace
