// source_deck.h: one deck holding the module of a row of the sources benchmark, sent the
// messages the engine sends it (bench/sources.cpp).
//
// A registry row goes through the engine's own deck calls (core/decks.h): loaded as
// modules_load loads a row (message 0 with the row's name, the answer's state into the
// registry row, message 13, instance buffers of the answered size), put into deck 0 (a tool
// into the tool deck, row 4) and reset there (message 1 and the copy into the instance);
// each frame then gets decks_time_advance's message 2 and the deck render's message 4
// without the posteffects channel (deck_render_source; the tool deck through deck_render,
// which gives it none). A module outside the registry (twister, mapping) gets the same
// messages in the same order by direct calls, with an instance buffer of the size it
// answered. State lines arrive as the executor's "state" command sends them (message 6),
// input events as the shell's one message 3 each.
#pragma once

#include "core/decks.h"
#include "core/input.h"
#include "core/modules.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class source_deck {
public:
    // A registry row (by its index), or a procedure called directly (registry_row -1).
    source_deck(int32_t registry_row, module_proc direct, bool tool)
        : registry_row_(registry_row), direct_(direct), row_(tool ? 4u : 0u)
    {
    }

    // Message 0 with the module's name, then message 13; false when the module answered
    // load_error.
    bool load(const char *name)
    {
        module_msg msg{};
        msg.name = name;
        call(module_msg_load, msg);
        if (msg.load_error)
            return false;
        if (registry_row_ >= 0) {
            module_entry &entry = module_registry[registry_row_];
            entry.load_state = 1;
            entry.state = msg.state;
            entry.state_size = msg.state_size;
            if (entry.kind & module_kind_tool)
                tools_loaded = 1;
            module_state_max = msg.state_size;
            decks_alloc_instances(msg.state_size);
        } else {
            state_ = msg.state;
            instance_.assign(static_cast<size_t>(msg.state_size > 0 ? msg.state_size : 0), 0);
        }
        module_msg all{};
        all.name = name;
        call(module_msg_all_loaded, all);
        return true;
    }

    // The module into the deck and message 1 with the copy of its working state.
    void reset()
    {
        if (registry_row_ >= 0) {
            decks[row_].module = registry_row_;
            deck_reset(row_);
            return;
        }
        module_msg msg{};
        send(module_msg_reset, msg);
        wants_steps_ = msg.wants_steps;
        if (state_ && !instance_.empty())
            std::memcpy(instance_.data(), state_, instance_.size());
    }

    // Any message about the deck.
    void send(uint32_t code, module_msg &msg)
    {
        if (registry_row_ >= 0) {
            deck_send(row_, code, &msg);
            return;
        }
        msg.close_request = 0;
        msg.changed = 0;
        msg.row = static_cast<uint8_t>(row_);
        msg.instance = instance_.empty() ? nullptr : instance_.data();
        mouse_layer_select(deck_mouse_layer(row_));
        direct_(code, &msg);
    }

    // One state line (message 6).
    void line(const std::string &text)
    {
        module_msg msg{};
        msg.line = text.c_str();
        send(module_msg_read_line, msg);
    }

    // Modifier keys held with a key.
    enum : uint8_t { left_ctrl = 1, left_alt = 2 };

    // A key pressed and released (virtual-key code, the modifiers held): two messages 3.
    void key(uint8_t vk, uint8_t modifiers = 0)
    {
        const uint8_t ctrl = (modifiers & left_ctrl) ? 1 : 0, alt = (modifiers & left_alt) ? 1 : 0;
        for (int32_t kind : {2, 1}) {
            input_state.kind = kind;
            input_state.input_key = vk;
            input_state.input_ctrl = input_state.input_lctrl = ctrl;
            input_state.input_alt = input_state.input_lalt = alt;
            event();
        }
        input_state.kind = -1;
        input_state.input_key = 0;
        input_state.input_ctrl = input_state.input_lctrl = 0;
        input_state.input_alt = input_state.input_lalt = 0;
    }

    // A mouse event at frame pixel (x, y) on the deck's mouse layer (message 3).
    void mouse(int32_t x, int32_t y, uint8_t button1 = 0)
    {
        mouse_layer &layer = mouse_layers[deck_mouse_layer(row_)];
        layer.x = input_state.mouse_x = x;
        layer.y = input_state.mouse_y = y;
        layer.button1 = input_state.button1 = button1;
        input_state.kind = 3;
        event();
        input_state.kind = -1;
    }

    // The frame's time step (message 2, ms of deck time).
    void time_step(int32_t ms)
    {
        if (registry_row_ >= 0) {
            decks_time_advance(ms);
            return;
        }
        step_rest_ += ms;
        const int32_t steps = step_rest_ / 20;
        step_rest_ -= steps * 20;
        module_msg msg{};
        msg.time = static_cast<uint8_t>(wants_steps_ ? steps : ms);
        msg.input = &input_state;
        send(module_msg_time, msg);
    }

    // The module's working state into the deck's instance, as the GUI stores it after a
    // panel edit (deck_state_store).
    void store_working()
    {
        if (registry_row_ >= 0)
            deck_state_store(row_);
        else if (state_ && !instance_.empty())
            std::memcpy(instance_.data(), state_, instance_.size());
    }

    // Message 4 into the frame the slot holds (the module may exchange it).
    void render(uint32_t **slot)
    {
        if (registry_row_ >= 0) {
            if (row_ == 4)
                deck_render(row_, slot);
            else
                deck_render_source(row_, slot);
            return;
        }
        input_render_copy own_input;
        mouse_layer_select(deck_mouse_layer(row_));
        int32_t layer = deck_layer(row_);
        module_msg msg{};
        msg.input = &layer;
        msg.speed = 100;
        msg.frame = slot;
        send(module_msg_render, msg);
    }

    // Message 7 to the deck, then message 9 to the module, as the program ends.
    void close()
    {
        module_msg msg{};
        if (registry_row_ >= 0) {
            deck_close(row_);
            module_entry &entry = module_registry[registry_row_];
            entry.proc(module_msg_shutdown, &msg);
            entry.load_state = 0;
            return;
        }
        send(module_msg_close, msg);
        module_msg end{};
        direct_(module_msg_shutdown, &end);
    }

    uint32_t row() const { return row_; }

private:
    void call(uint32_t code, module_msg &msg)
    {
        if (registry_row_ >= 0)
            module_registry[registry_row_].proc(code, &msg);
        else
            direct_(code, &msg);
    }

    void event()
    {
        module_msg msg{};
        msg.input = &input_state;
        send(module_msg_input, msg);
    }

    int32_t registry_row_;
    module_proc direct_;
    uint32_t row_;
    void *state_ = nullptr;
    std::vector<uint8_t> instance_;
    uint8_t wants_steps_ = 0;
    int32_t step_rest_ = 0;
};
