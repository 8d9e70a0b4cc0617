// Render workers render different decks at the same time: nothing one deck's render writes
// may be written by another's. Run under ThreadSanitizer to see races.
#include "core/decks.h"
#include "core/input.h"
#include "core/modules.h"
#include "engine/module_start.h"
#include "tests/support/module_fakes.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int renders_per_thread = 300;

// Restores the mixer mode when a test ends.
struct mixer_mode_guard {
    uint8_t saved = mixer_mode;
    ~mixer_mode_guard() { mixer_mode = saved; }
};

// Fills the held frame with the row's colour and counts renders in the deck's instance.
void painting_proc(uint32_t code, module_msg *msg)
{
    if (code == module_msg_render) {
        const uint32_t colour = 0x01010101u * (msg->row + 1u);
        uint32_t *frame = *msg->frame;
        for (int i = 0; i < render_size.width * render_size.height; ++i)
            frame[i] = colour;
        ++*static_cast<int32_t *>(msg->instance);
        msg->changed = 1;
    }
    msg->state = nullptr;
    msg->state_size = 4;
}

// Answers 1 and links each channel to the next, so every render also touches another
// deck's answer flag.
void linking_pfx_proc(uint32_t code, module_msg *msg)
{
    if (code == module_msg_render && msg->extra_pfx_row == -1)
        msg->extra_pfx_row = (msg->row + 1) % 4;
    msg->result = 1;
    msg->state = nullptr;
    msg->state_size = 0;
}

// Renders decks 0 to 3 renders_per_thread times each, every deck on a thread of its own,
// all four starting together; returns the four 64 x 48 frames (and their spare rows).
std::vector<std::vector<uint32_t>> render_decks_on_four_threads()
{
    std::vector<std::vector<uint32_t>> frames(4, std::vector<uint32_t>(64 * 49));
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (uint32_t row = 0; row < 4; ++row) {
        workers.emplace_back([&, row] {
            ++ready;
            while (ready.load() < 4) {
            }
            uint32_t *target = frames[row].data();
            for (int i = 0; i < renders_per_thread; ++i)
                deck_render(row, &target);
        });
    }
    for (std::thread &t : workers)
        t.join();
    return frames;
}

TEST(DeckThreads, DecksRenderOnFourThreadsAtOnce)
{
    render_size_scope size(64, 48);
    fake_modules fx;
    fake_modules::config("source_black");
    fake_modules::config("source_starfield");
    fake_modules::config("source_rotozoom");
    fake_modules::load_quietly();
    engine_pfx_init();
    // The same module sits in decks 0 and 3: each deck keeps its own instance.
    const int32_t in_deck[4] = {0, 2, 3, 0};
    for (uint32_t row = 0; row < 4; ++row) {
        decks[row].module = in_deck[row];
        std::memset(decks[row].state, 0, static_cast<size_t>(module_state_max));
    }
    for (int m : {0, 2, 3})
        module_registry[m].proc = painting_proc;
    pfx_module_proc = linking_pfx_proc;

    const auto frames = render_decks_on_four_threads();

    for (uint32_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(*static_cast<int32_t *>(decks[row].state), renders_per_thread);
        EXPECT_EQ(frames[row][0], 0x01010101u * (row + 1));
        EXPECT_EQ(frames[row][64 * 48 - 1], 0x01010101u * (row + 1));
        EXPECT_EQ(decks[row].changed, 1);
        EXPECT_EQ(decks[row].fx_active, 1);
        EXPECT_EQ(decks[row].module, in_deck[row]);
    }
}

// What a render saw of the input state, counted in the deck's instance.
struct seen_input {
    int32_t renders;
    int32_t wrong; // renders that saw other keys or another deck's mouse
};

// True when the current input shows the frame's keys and the mouse layer of row.
bool sees_frame_keys_and_layer(uint32_t row)
{
    const input_block &in = input_current();
    const mouse_layer &own = mouse_layers[deck_mouse_layer(row)];
    return in.input_ctrl == 1 && in.input_shift == 1 && in.input_key == 'Q' && in.kind == 2 &&
           in.mouse_x == own.x && in.mouse_y == own.y && in.wheel == own.wheel && in.button1 == own.button1;
}

void input_reading_proc(uint32_t code, module_msg *msg)
{
    if (code == module_msg_render) {
        auto *seen = static_cast<seen_input *>(msg->instance);
        ++seen->renders;
        if (!sees_frame_keys_and_layer(msg->row))
            ++seen->wrong;
    }
    msg->state = nullptr;
    msg->state_size = sizeof(seen_input);
}

std::atomic<int> channel_renders_wrong{0};

// Links each channel to the next, as above, and checks that every channel run sees its own
// deck's mouse layer.
void input_reading_pfx_proc(uint32_t code, module_msg *msg)
{
    if (code == module_msg_render) {
        if (!sees_frame_keys_and_layer(msg->row))
            ++channel_renders_wrong;
        if (msg->extra_pfx_row == -1)
            msg->extra_pfx_row = (msg->row + 1) % 4;
    }
    msg->result = 1;
    msg->state = nullptr;
    msg->state_size = 0;
}

TEST(DeckThreads, RendersOnEveryThreadSeeTheFramesInputWithTheirOwnMouseLayer)
{
    render_size_scope size(64, 48);
    fake_modules fx;
    fake_modules::config("source_black");
    module_registry[0].proc = input_reading_proc;
    fake_modules::load_quietly();
    engine_pfx_init();
    pfx_module_proc = input_reading_pfx_proc;
    for (uint32_t row = 0; row < 4; ++row) {
        decks[row].module = 0;
        std::memset(decks[row].state, 0, sizeof(seen_input));
    }
    // The frame thread's input: a key held with Ctrl and Shift, the mouse somewhere else
    // than on any deck's layer, which each hold a position, wheel and button of their own.
    const input_block saved_input = input_state;
    const mixer_mode_guard mode;
    input_state = {};
    input_state.kind = 2;
    input_state.input_key = 'Q';
    input_state.input_ctrl = 1;
    input_state.input_shift = 1;
    input_state.mouse_x = 7;
    input_state.mouse_y = 9;
    for (int32_t layer = 0; layer < 8; ++layer)
        mouse_layers[layer] = {10 * layer, 20 * layer, layer, static_cast<uint8_t>(layer & 1), 0, 0};
    channel_renders_wrong = 0;

    const auto frames = render_decks_on_four_threads();

    for (uint32_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const auto *seen = static_cast<const seen_input *>(decks[row].state);
        EXPECT_EQ(seen->renders, renders_per_thread);
        EXPECT_EQ(seen->wrong, 0);
    }
    EXPECT_EQ(channel_renders_wrong.load(), 0);
    // The renders selected their layers into copies: the frame thread's mouse is as it was.
    EXPECT_EQ(input_state.mouse_x, 7);
    EXPECT_EQ(input_state.mouse_y, 9);
    EXPECT_EQ(input_state.wheel, 0);
    input_state = saved_input;
    for (mouse_layer &layer : mouse_layers)
        layer = {};
}

TEST(InputState, MouseLayerSelectionLoadsTheSavedMouseOnly)
{
    const input_block saved_input = input_state;
    const mixer_mode_guard mode;
    input_state = {};
    input_state.kind = 3;
    input_state.input_ctrl = 1;
    mouse_layers[3] = {100, 50, 2, 1, 0, 1};
    mouse_layer_select(3);
    EXPECT_EQ(input_state.mouse_x, 100);
    EXPECT_EQ(input_state.mouse_y, 50);
    EXPECT_EQ(input_state.wheel, 2);
    EXPECT_EQ(input_state.button1, 1);
    EXPECT_EQ(input_state.wheel_button, 1);
    EXPECT_EQ(input_state.kind, 3);
    EXPECT_EQ(input_state.input_ctrl, 1);
    EXPECT_EQ(mouse_layers[3].x, 100) << "the layer is not written";

    // -1 takes the layer of the mixer mode; mode 7 has none and loads nothing.
    const struct {
        uint8_t mode;
        int32_t layer; // -1: nothing loaded
    } modes[] = {{0, 0}, {1, 3}, {4, 6}, {5, 1}, {6, 2}, {7, -1}, {8, 7}, {9, 1}, {200, 1}};
    for (int32_t layer = 0; layer < 8; ++layer)
        mouse_layers[layer] = {layer + 1, 0, 0, 0, 0, 0};
    for (const auto &m : modes) {
        SCOPED_TRACE(static_cast<int>(m.mode));
        mixer_mode = m.mode;
        input_state.mouse_x = -5;
        mouse_layer_select(-1);
        EXPECT_EQ(input_state.mouse_x, m.layer < 0 ? -5 : m.layer + 1);
    }
    input_state.mouse_x = -5;
    mouse_layer_select(8);
    mouse_layer_select(-2);
    EXPECT_EQ(input_state.mouse_x, -5) << "no such layer";

    // Inside a render copy the selection reaches the copy, not the frame thread's state.
    {
        input_render_copy render;
        mouse_layer_select(4);
        EXPECT_EQ(input_current().mouse_x, 5);
        EXPECT_EQ(input_current().kind, 3);
        EXPECT_EQ(input_state.mouse_x, -5);
    }
    EXPECT_EQ(&input_current(), &input_state);
    input_state = saved_input;
    for (mouse_layer &layer : mouse_layers)
        layer = {};
}

} // namespace
