/*
 * Drives one module procedure with hand-built messages while the engine's globals are swapped for
 * test values. A source_env must exist first and outlive its decks: it saves the globals, puts
 * zeroed ones in their place and publishes its own work frames. Each source_deck message then goes
 * through call or render to the module, and keep_answer takes the state pointer and size from the
 * answer for the next message. Input helpers write the shared input_state, mouse layers or MIDI
 * blocks before sending, so what they leave there is seen by later messages and by other decks
 * too.
 */
#include "tests/support/source_harness.h"

#include "core/decks.h"
#include "platform/platform.h"
#include "records/records.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Kept at file level because harness_now_ms is handed over as a plain function pointer and can
// carry no object.
int32_t harness_clock = 0;

int32_t harness_now_ms()
{
    return harness_clock;
}

// Where message 5 puts its lines (the writer takes no context).
std::vector<std::string> *line_sink = nullptr;

// Copies the text into a string, so the module may reuse its line buffer for the next line. Lines
// arriving while no write_state is running are dropped.
void keep_line(const char *line)
{
    if (line_sink)
        line_sink->emplace_back(line);
}

// Writes every flag, set or clear, so a modifier held in an earlier event does not leak into this
// one. For example lctrl | shift (17) sets input_lctrl, input_ctrl and input_shift and clears the
// other four.
void set_modifiers(input_block &in, uint8_t modifiers)
{
    in.input_lctrl = (modifiers & source_deck::lctrl) ? 1 : 0;
    in.input_rctrl = (modifiers & source_deck::rctrl) ? 1 : 0;
    in.input_ctrl = (in.input_lctrl || in.input_rctrl) ? 1 : 0;
    in.input_lalt = (modifiers & source_deck::lalt) ? 1 : 0;
    in.input_ralt = (modifiers & source_deck::ralt) ? 1 : 0;
    in.input_alt = (in.input_lalt || in.input_ralt) ? 1 : 0;
    in.input_shift = (modifiers & source_deck::shift) ? 1 : 0;
}

// A frame of the render size with its spare row; one pixel at least, so that a deck of
// size 0 still holds a frame.
size_t frame_pixels_with_spare_row()
{
    // Negative sizes count as 0. A size of 64 x 48 gives 64 * 49 = 3136 pixels; 0 x 0 gives 0,
    // raised to 1.
    const int32_t w = std::max(render_size.width, 0), h = std::max(render_size.height, 0);
    return std::max<size_t>(static_cast<size_t>(w) * static_cast<size_t>(h + 1), 1);
}

} // namespace

// ---- source_env ---------------------------------------------------------------------------

source_env::source_env(int32_t width, int32_t height)
    : saved_size_(render_size), saved_links_(source_links), saved_input_(input_state), saved_focus_(focus_layer),
      saved_map_(midi_map, midi_map + midi_map_row_count + 1), saved_controls_(midi_controls),
      saved_touchpad_(midi_touchpad)
{
    // The old frame pointers must be saved before resize below overwrites them.
    for (int r = 0; r < 6; ++r)
        saved_work_[r] = channel_work_frames[r];
    std::copy(std::begin(mouse_layers), std::end(mouse_layers), saved_layers_.begin());
    std::copy(std::begin(midi_relative_banks), std::end(midi_relative_banks), saved_banks_.begin());

    // Only the clock link is filled; the other two stay null for the whole test.
    source_links = {harness_now_ms, nullptr, nullptr};
    harness_clock = 0;
    input_state = {};
    input_state.kind = -1;
    for (mouse_layer &layer : mouse_layers)
        layer = {};
    focus_layer = 0;
    midi_controls = {};
    midi_touchpad = {};
    // The zeroed block would mean page 0 is selected and held, so both are set to -1 for none.
    midi_touchpad.selected_page = -1;
    midi_touchpad.held_page = -1;
    source_bg_frames_free();
    resize(width, height);
}

source_env::~source_env()
{
    render_size = saved_size_;
    // The pointers go back here, before the members are destroyed and work_ frees the buffers they
    // point to.
    for (int r = 0; r < 6; ++r)
        channel_work_frames[r] = saved_work_[r];
    source_links = saved_links_;
    input_state = saved_input_;
    std::copy(saved_layers_.begin(), saved_layers_.end(), std::begin(mouse_layers));
    focus_layer = saved_focus_;
    std::copy(saved_map_.begin(), saved_map_.end(), midi_map);
    midi_controls = saved_controls_;
    midi_touchpad = saved_touchpad_;
    std::copy(saved_banks_.begin(), saved_banks_.end(), std::begin(midi_relative_banks));
    source_bg_frames_free();
}

// Assigning may move a buffer, so each pointer is published again. A pointer taken from work_frame
// before a resize must not be used after it.
void source_env::resize(int32_t width, int32_t height)
{
    render_size = {width, height};
    for (int r = 0; r < 6; ++r) {
        work_[r].assign(frame_pixels_with_spare_row(), 0);
        channel_work_frames[r] = work_[r].data();
    }
}

void source_env::set_clock(int32_t ms)
{
    harness_clock = ms;
}

int32_t source_env::clock() const
{
    return harness_clock;
}

uint32_t *source_env::work_frame(uint32_t row)
{
    // Reads the global table, not work_, so a frame pointer replaced there by a module is the one
    // returned. Rows past 5 give null.
    return row < 6 ? channel_work_frames[row] : nullptr;
}

void source_env::set_focus(int32_t layer)
{
    focus_layer = layer;
}

// ---- source_deck --------------------------------------------------------------------------

source_deck::source_deck(source_env &env, module_proc proc, uint8_t row) : env_(env), proc_(proc), row_(row)
{
    // own_frame_ is still empty and the wanted size is at least 1, so this always allocates and
    // points holder_ at the new buffer.
    fit_frame();
}

// Works on a copy of the caller's block and returns that copy as the module changed it. The
// instance pointer is null until some answer has given a state size.
module_msg source_deck::call(uint32_t code, module_msg msg)
{
    msg.close_request = 0;
    msg.changed = 0;
    msg.row = row_;
    msg.instance = instance_.empty() ? nullptr : instance_.data();
    mouse_layer_select(deck_mouse_layer(row_));
    proc_(code, &msg);
    keep_answer(msg);
    return msg;
}

// working_ stays the module's own pointer; nothing is copied here. Growing instance_ keeps its
// bytes, zeroes the added ones and may move the buffer, so call and render take its address afresh
// for each message.
void source_deck::keep_answer(const module_msg &msg)
{
    last_ = msg;
    working_ = msg.state;
    state_size_ = msg.state_size;
    // The deck's buffer holds the largest state answered so far, as the engine sizes its
    // buffers by the largest answer of message 0.
    if (msg.state_size > 0 && static_cast<size_t>(msg.state_size) > instance_.size())
        instance_.resize(static_cast<size_t>(msg.state_size), 0);
}

bool source_deck::load(const char *name)
{
    module_msg msg{};
    msg.name = name;
    msg.load_error = 0;
    msg.tool_flag = 0;
    return call(module_msg_load, msg).load_error == 0;
}

// Works without a load before it, since the answer to message 1 also sizes the instance before
// store_working fills it.
module_msg source_deck::reset()
{
    module_msg msg{};
    msg.wants_steps = 0;
    msg = call(module_msg_reset, msg);
    store_working();
    return msg;
}

module_msg source_deck::send(uint32_t code, module_msg preset)
{
    // Only the low byte picks the case, while the full code reaches the module: 0x0103 is treated
    // as message 3 and passed on as 0x0103. For message 4 both the preset and the upper bits are
    // dropped.
    switch (code & 0xFF) {
    case module_msg_time:
    case module_msg_input:
        preset.input = &input_state;
        return call(code, preset);
    case module_msg_render:
        return render();
    default:
        return call(code, preset);
    }
}

module_msg source_deck::time_step(uint8_t ms)
{
    module_msg msg{};
    msg.time = ms;
    return send(module_msg_time, msg);
}

module_msg source_deck::render()
{
    fit_frame();
    // As a deck render: a copy of the input state with the deck's mouse layer in it.
    input_render_copy copy;
    mouse_layer_select(deck_mouse_layer(row_));
    int32_t layer = deck_layer(row_);
    module_msg msg{};
    // Message 4 carries the layer number here, where messages 2 and 3 carry input_state. It is a
    // local, so the pointer is good only while proc_ runs.
    msg.input = &layer;
    msg.focus = deck_has_focus(row_);
    msg.speed = 100;
    // The module gets the address of holder_, so a frame it swaps in stays for later renders and
    // for pixel, until hold_frame or a change of frame size.
    msg.frame = &holder_;
    msg.close_request = 0;
    msg.changed = 0;
    msg.row = row_;
    msg.instance = instance_.empty() ? nullptr : instance_.data();
    proc_(module_msg_render, &msg);
    keep_answer(msg);
    return msg;
}

std::vector<std::string> source_deck::write_state()
{
    std::vector<std::string> lines;
    line_sink = &lines;
    module_msg msg{};
    msg.line_writer = keep_line;
    call(module_msg_write_state, msg);
    // Cleared because lines is a local that leaves with this call.
    line_sink = nullptr;
    return lines;
}

void source_deck::read_line(const std::string &line)
{
    module_msg msg{};
    msg.line = line.c_str();
    call(module_msg_read_line, msg);
}

void source_deck::read_lines(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        read_line(line);
}

std::array<panel *, 2> source_deck::build_panels()
{
    const module_msg msg = call(module_msg_build_panels, module_msg{});
    return {msg.panels[0], msg.panels[1]};
}

// The key, kind and modifiers stay in input_state after the message; Enter stays down until key_up
// or frame_end.
module_msg source_deck::key_down(uint8_t vk, uint8_t modifiers)
{
    set_modifiers(input_state, modifiers);
    input_state.kind = 2;
    input_state.input_key = vk;
    if (vk == 13)
        input_state.input_enter = 1;
    return send(module_msg_input);
}

module_msg source_deck::key_up(uint8_t vk, uint8_t modifiers)
{
    set_modifiers(input_state, modifiers);
    input_state.kind = 1;
    input_state.input_key = vk;
    // Cleared before the message, so the module already sees Enter as up when the release arrives.
    if (vk == 13)
        input_state.input_enter = 0;
    return send(module_msg_input);
}

module_msg source_deck::mouse(int32_t x, int32_t y, uint8_t button1, uint8_t button2, int32_t wheel)
{
    // Replaces the whole layer, so a button or wheel step left out of this event reads as 0. It is
    // written before send, which selects the layer.
    mouse_layers[deck_mouse_layer(row_)] = {x, y, wheel, button1, button2, 0};
    input_state.kind = 3;
    return send(module_msg_input);
}

module_msg source_deck::knob(int knob, int8_t step, uint8_t modifiers)
{
    return knob_in_bank(row_, knob, step, modifiers);
}

module_msg source_deck::knob_in_bank(int bank, int knob, int8_t step, uint8_t modifiers)
{
    input_relative_reset(input_state);
    set_modifiers(input_state, modifiers);
    input_state.kind = 4;
    // Slots run bank by bank, eight each: bank 2, knob 3 is slot 19. An index out of range still
    // sends the event, with no knob marked as changed.
    if (bank >= 0 && bank < 4 && knob >= 0 && knob < 8) {
        input_state.relative_delta[bank * 8 + knob] = step;
        input_state.relative_changed[bank * 8 + knob] = 1;
    }
    return send(module_msg_input);
}

// The search ends at the first row without a name. An unknown name records a test failure and
// returns the previous answer without sending anything.
module_msg source_deck::control(const char *name, uint8_t value)
{
    int index = -1;
    for (int i = 0; i < midi_map_row_count && midi_map[i].name; ++i)
        if (std::strcmp(midi_map[i].name, name) == 0) {
            index = i;
            break;
        }
    if (index < 0) {
        ADD_FAILURE() << "no MIDI control named " << name;
        return last_;
    }
    // Derived from the row so that no two named controls share a controller: row 5 gets 133. It
    // fits the byte for rows 0 to 127. The binding lasts until source_env restores the map.
    const auto controller = static_cast<uint8_t>(128 + index);
    midi_map[index].controller = controller;
    midi_map[index].enabled = 1;
    input_relative_reset(input_state);
    input_state.kind = 4;
    midi_controls.last_controller = controller;
    midi_controls.last_value = value;
    midi_controls.value[controller] = value;
    midi_controls.changed[controller] = 1;
    const module_msg msg = send(module_msg_input);
    midi_controls.changed[controller] = 0;
    return msg;
}

// Sends no message; the module sees the new touchpad state at its next one.
void source_deck::touchpad(uint8_t on, int32_t selected_page, int32_t held_page, uint8_t x, uint8_t y)
{
    midi_touchpad.enabled = 1;
    midi_touchpad.on = on;
    midi_touchpad.selected_page = selected_page;
    midi_touchpad.held_page = held_page;
    midi_touchpad.x = x;
    midi_touchpad.y = y;
}

void source_deck::frame_end()
{
    input_frame_reset();
}

// The buffer may be larger than the latest answer, so the smaller size bounds the copy: with a
// 64-byte buffer and an answer of 40, 40 bytes are copied and the rest kept.
void source_deck::store_working()
{
    if (working_ && state_size_ > 0 && !instance_.empty())
        std::memcpy(instance_.data(), working_, std::min(instance_.size(), static_cast<size_t>(state_size_)));
}

void source_deck::load_working()
{
    if (working_ && state_size_ > 0 && !instance_.empty())
        std::memcpy(working_, instance_.data(), std::min(instance_.size(), static_cast<size_t>(state_size_)));
}

// These checks record a failure but do not stop the caller, which goes on to form its reference.
void source_deck::check_size(size_t size) const
{
    EXPECT_EQ(static_cast<size_t>(state_size_), size) << "the module answered another state size";
    EXPECT_GE(instance_.size(), size);
}

void source_deck::fit_frame()
{
    // A new render size gives the deck a new frame, held again unless the test holds its own.
    const size_t n = frame_pixels_with_spare_row();
    // Compares pixel counts, not shapes: 64 x 48 and 49 x 63 both need 3136, so such a change
    // keeps the buffer and its old pixels.
    if (own_frame_.size() != n) {
        own_frame_.assign(n, 0);
        if (own_holder_)
            holder_ = own_frame_.data();
    }
}

uint32_t *source_deck::frame()
{
    return holder_;
}

uint32_t source_deck::pixel(int32_t x, int32_t y)
{
    // Uses the current render width: at width 64, pixel (3, 2) is index 131. The caller keeps x
    // and y inside the held frame.
    return holder_[static_cast<size_t>(y) * static_cast<size_t>(render_size.width) + static_cast<size_t>(x)];
}

void source_deck::fill(uint32_t value)
{
    fit_frame();
    std::fill(own_frame_.begin(), own_frame_.end(), value);
}

// Null returns the deck to its own buffer. Any other frame stays the caller's, must hold the spare
// row too, and is not replaced when the render size changes.
void source_deck::hold_frame(uint32_t *frame)
{
    holder_ = frame;
    own_holder_ = frame == nullptr;
    if (own_holder_)
        holder_ = own_frame_.data();
}

// ---- source_data_tree -----------------------------------------------------------------------

source_data_tree::source_data_tree()
{
    // The folder_ member is built before this body runs, so the data folder is made below the
    // temporary folder.
    std::filesystem::create_directories(std::string(sys_data_folder()));
}

void source_data_tree::put(const std::string &name, const std::string &text)
{
    temp_folder::write(sys_data_file_path(name), text);
}

void source_data_tree::put(const std::string &name, const std::vector<uint8_t> &bytes)
{
    temp_folder::write(sys_data_file_path(name), bytes);
}

std::vector<uint8_t> source_data_tree::get(const std::string &name) const
{
    return temp_folder::read(sys_data_file_path(name));
}
