// source_harness.h: one source or tool module run outside the engine, as the engine runs it.
//
// source_env stands for the engine around the decks, for one test: the render size, the six
// channel work frames, the clock that modules read (source_now_ms), the input state with
// the mouse layers, the keyboard focus and the MIDI controls and touchpad. Everything it
// changes is put back when it ends; the sources' background frames (source_bg_frame) are
// released when it starts and when it ends.
//
// source_deck is one deck row holding a module. It sends messages as the engine's decks do
// (core/decks.cpp): close_request and changed cleared before each call, row and instance
// set, the row's mouse layer selected; message 1 is followed by the copy of the working
// state into the instance, message 4 runs on a copy of the input state and draws into the
// deck's frame (render size plus a spare row) through a frame holder the module may swap.
// Each injected input event is one message 3, as the engine sends one per event; frame_end
// clears what the engine clears after a frame (the knob slots among it). The instance
// buffer is exactly as large as the state the module answered, so that an address
// sanitizer reports any access past it.
//
// source_data_tree makes a fresh current folder for a test, with the data folder "dat/"
// below it, and writes the files a module reads there under their engine names.
//
//     source_env env(64, 48);
//     source_deck deck(env, black_proc, 1);
//     deck.load();
//     deck.reset();
//     deck.key_down('T');
//     deck.store_working();
//     deck.render();
//     EXPECT_EQ(deck.pixel(0, 0), 0x00FF0000u);
#pragma once

#include "core/frames.h"
#include "core/input.h"
#include "core/modules.h"
#include "midi/midi.h"
#include "sources/kit/kit.h"
#include "tests/support/temp_folder.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

class source_env {
public:
    explicit source_env(int32_t width = 64, int32_t height = 48);
    ~source_env();
    source_env(const source_env &) = delete;
    source_env &operator=(const source_env &) = delete;

    // A new render size; the work frames are made again, zeroed. Decks take the new size at
    // their next render.
    void resize(int32_t width, int32_t height);

    // The engine time that source_now_ms reads.
    void set_clock(int32_t ms);
    int32_t clock() const;

    // Channel work frame of row 0..5 (also channel_work_frames[row]).
    uint32_t *work_frame(uint32_t row);

    // The layer with the keyboard focus (core/decks.h): 0..3 a deck, 4 decks 0 and 1, 8 the
    // tool deck.
    void set_focus(int32_t layer);

private:
    std::array<std::vector<uint32_t>, 6> work_;
    frame_size saved_size_;
    std::array<uint32_t *, 6> saved_work_{};
    source_engine_links saved_links_;
    input_block saved_input_;
    std::array<mouse_layer, 8> saved_layers_{};
    int32_t saved_focus_;
    std::vector<midi_map_row> saved_map_;
    midi_controls_block saved_controls_;
    midi_touchpad_block saved_touchpad_;
    std::array<midi_relative_bank, 4> saved_banks_{};
};

class source_deck {
public:
    // Modifier keys held with an input event.
    enum : uint8_t { lctrl = 1, rctrl = 2, lalt = 4, ralt = 8, shift = 16 };

    source_deck(source_env &env, module_proc proc, uint8_t row = 0);
    source_deck(const source_deck &) = delete;
    source_deck &operator=(const source_deck &) = delete;

    // ---- Messages ---------------------------------------------------------------------
    // Message 0 with the row's name; true unless the module answered load_error.
    bool load(const char *name = "");
    // Message 1, then the working state copied into the instance.
    module_msg reset();
    // Any message about the deck, with the fields of preset that the test fills (the other
    // row of message 10, the picture of message 14, ...). Messages 2 and 3 carry the input
    // state, message 4 renders as render() does. Returns the block as the module left it.
    module_msg send(uint32_t code, module_msg preset = {});
    // Message 2 with the deck's elapsed time.
    module_msg time_step(uint8_t ms);
    // Message 4 into the deck's frame.
    module_msg render();
    // Message 5: the lines the module wrote, in order.
    std::vector<std::string> write_state();
    // Message 6, once per line.
    void read_line(const std::string &line);
    void read_lines(const std::vector<std::string> &lines);
    // Message 11: the two panel slots of the answer.
    std::array<panel *, 2> build_panels();

    // ---- Input events (one message 3 each) -----------------------------------------------
    // A key pressed (kind 2) or released (kind 1) by its virtual-key code, with the modifier
    // keys held (lctrl | shift, ...).
    module_msg key_down(uint8_t vk, uint8_t modifiers = 0);
    module_msg key_up(uint8_t vk, uint8_t modifiers = 0);
    // A mouse event (kind 3) at frame pixel (x, y) on the deck's mouse layer.
    module_msg mouse(int32_t x, int32_t y, uint8_t button1 = 0, uint8_t button2 = 0, int32_t wheel = 0);
    // A relative knob of the deck's own bank (or of bank 0..3) turned by step (kind 4): the
    // knob slots are cleared first, as every controller event clears them.
    module_msg knob(int knob, int8_t step, uint8_t modifiers = 0);
    module_msg knob_in_bank(int bank, int knob, int8_t step, uint8_t modifiers = 0);
    // A named MIDI control ("midi_touchpad_x", ...) changed to value (kind 4): the map row is
    // bound to a controller of its own and enabled, and its changed flag is set during the
    // message only.
    module_msg control(const char *name, uint8_t value);
    // The touchpad as the MIDI controls left it: on, the selected and held pages (-1 none)
    // and the pad's position 0..127.
    static void touchpad(uint8_t on, int32_t selected_page, int32_t held_page, uint8_t x, uint8_t y);
    // What the engine clears after every frame: kind -1, key, wheel, Enter and the knob slots.
    static void frame_end();

    // ---- States -------------------------------------------------------------------------
    // The working state and size of the latest answer.
    void *working() const { return working_; }
    int32_t state_size() const { return state_size_; }
    // The deck's instance buffer.
    std::vector<uint8_t> &instance() { return instance_; }
    // The working state or the instance as the module's state record (checked against the
    // answered size).
    template <typename State>
    State &working_as()
    {
        check_size(sizeof(State));
        return *static_cast<State *>(working_);
    }
    template <typename State>
    State &instance_as()
    {
        check_size(sizeof(State));
        return *reinterpret_cast<State *>(instance_.data());
    }
    // The GUI's pair around a panel pass: the working state into the instance (store) or the
    // instance into the working state (load).
    void store_working();
    void load_working();

    // ---- The frame ------------------------------------------------------------------------
    // The frame the deck holds: its own buffer, or whatever frame the module left in the
    // holder at its last render.
    uint32_t *frame();
    uint32_t pixel(int32_t x, int32_t y);
    // Every pixel of the deck's own buffer (spare row included) set to value.
    void fill(uint32_t value);
    // A frame pointer of the test's choosing for the next renders (an unaligned one, ...).
    void hold_frame(uint32_t *frame);

    uint8_t row() const { return row_; }
    // The block of the latest message as the module left it.
    const module_msg &last() const { return last_; }

private:
    module_msg call(uint32_t code, module_msg msg);
    void keep_answer(const module_msg &msg);
    void check_size(size_t size) const;
    void fit_frame();

    source_env &env_;
    module_proc proc_;
    uint8_t row_;
    std::vector<uint8_t> instance_;
    void *working_ = nullptr;
    int32_t state_size_ = 0;
    std::vector<uint32_t> own_frame_;
    uint32_t *holder_ = nullptr;
    bool own_holder_ = true;
    module_msg last_{};
};

class source_data_tree {
public:
    source_data_tree();

    // Writes a file of the data folder under its engine name ("banner\list.txt" becomes
    // dat/banner/list.txt), making the folders it needs.
    void put(const std::string &name, const std::string &text);
    void put(const std::string &name, const std::vector<uint8_t> &bytes);
    // A file of the data folder by its engine name (empty when missing).
    std::vector<uint8_t> get(const std::string &name) const;

    // The temporary folder, the current folder while the tree lives.
    const std::filesystem::path &path() const { return folder_.path(); }

private:
    temp_folder folder_;
};
