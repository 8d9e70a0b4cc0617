// fake_mixer.h: a stand-in for the mixer in tests of the fader protocol and the fader types.
//
// While it lives it sets the render size to w x h and the built-in blend table, and owns:
//   - the engine frames the types touch: work_frame (where input A's picture lies, as the
//     mixer's deck 0 getter leaves it), output_frame and the scratch frame
//     channel_work_frames[0], plus input B's frame b, all owned_frames (spare rows marked);
//   - the mixer fields the faders read and write (texts and rings of the three faders, the
//     current fader's settings), bound with faders_bind_mixer;
//   - the input getters: get_a returns work_frame, get_b returns b, except while a render
//     runs at position 255, when get_b copies b into work_frame and returns work_frame as the
//     mixer's getters do (unless b_fills_work_at_end is cleared). Each call appends 'A' or
//     'B' to fetches;
//   - the recorder of changed parameters (events);
//   - the mouse marker switch (mouse_marker) and the deck 2 getter, which counts its calls in
//     deck2_calls and returns deck_image_buffers[2].
// Everything is put back when it goes out of scope. One harness at a time.
#pragma once

#include "core/frames.h"
#include "faders/faders.h"
#include "gfx/tables.h"
#include "tests/faders/owned_frames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

class fake_mixer : public owned_frames {
public:
    fake_mixer(int32_t width, int32_t height) : owned_frames(width, height)
    {
        saved_size_ = render_size;
        saved_work_ = work_frame;
        saved_output_ = output_frame;
        saved_scratch_ = channel_work_frames[0];
        saved_inputs_ = fader_inputs;
        saved_recorder_ = fader_param_recorder;
        render_size = {w, h};
        coltab_fill_default();
        work_frame = new_frame();
        output_frame = new_frame();
        channel_work_frames[0] = new_frame();
        b = new_frame();
        for (int f = 0; f < 3; ++f) {
            std::strcpy(texts[f].type_name, "cross");
            for (auto &step : texts[f].ring_types)
                std::strcpy(step, "cross");
        }
        bind();
        fader_inputs = {get_a, get_b};
        fader_param_recorder = record;
        current_ = this;
    }

    ~fake_mixer()
    {
        faders_bind_mixer({});
        fader_inputs = saved_inputs_;
        fader_param_recorder = saved_recorder_;
        channel_work_frames[0] = saved_scratch_;
        output_frame = saved_output_;
        work_frame = saved_work_;
        render_size = saved_size_;
        current_ = nullptr;
    }

    uint32_t *b;

    // One fader's fields in the fake mixer state.
    struct fader_texts {
        char type_name[30] = {};
        char param[30] = {};
        char ring_types[8][30] = {};
        char ring_params[8][30] = {};
        int32_t ring_write = 0;
    };
    fader_texts texts[3];

    // The current fader's settings.
    int32_t map = 0, map_3rd = 0, outline = 0, rotate_pos = 0, key_level = 0;
    uint8_t outline_rgb[3] = {};
    uint8_t deck_rendered[4] = {};
    uint8_t deck_uses[4][4] = {};
    uint8_t mouse_marker = 0;
    int deck2_calls = 0;

    bool b_fills_work_at_end = true;
    std::string fetches;                                    // 'A' and 'B' in call order
    std::vector<std::pair<std::string, std::string>> events; // (name, parameter) recorded

    // Sends message 0 to the named type as the mixer does (the type must be in the table).
    void render(const char *type, int32_t position, uint8_t slot = 1, const char *param = "")
    {
        const int row = fader_type_find(type);
        ASSERT_GE(row, 0) << type;
        fader_msg msg = {};
        msg.position = position;
        std::strncpy(msg.param, param, 29);
        msg.slot = slot;
        rendering_end_b_ = position >= 255 && b_fills_work_at_end;
        fader_types[row].proc(fader_render, &msg);
        rendering_end_b_ = false;
    }

    // Sends a message other than 0 to the named type; returns the parameter afterwards.
    std::string send(const char *type, uint8_t message, const char *param, const input_block *input = nullptr)
    {
        const int row = fader_type_find(type);
        EXPECT_GE(row, 0) << type;
        if (row < 0)
            return {};
        fader_msg msg = {};
        std::strncpy(msg.param, param, 29);
        msg.input = input;
        fader_types[row].proc(message, &msg);
        return msg.param;
    }

    void bind()
    {
        fader_mixer_fields fields = {};
        for (int f = 0; f < 3; ++f)
            fields.faders[f] = {texts[f].type_name, texts[f].param, texts[f].ring_types, texts[f].ring_params,
                                &texts[f].ring_write};
        fields.current = {&map, &map_3rd, &outline, outline_rgb, &rotate_pos, &key_level, deck_rendered, deck_uses};
        fields.mouse_marker = &mouse_marker;
        fields.deck2_image = get_deck2;
        faders_bind_mixer(fields);
    }

private:
    static uint32_t *get_a()
    {
        current_->fetches += 'A';
        return work_frame;
    }

    static uint32_t *get_b()
    {
        current_->fetches += 'B';
        if (!current_->rendering_end_b_)
            return current_->b;
        std::memcpy(work_frame, current_->b, size_t(current_->w) * current_->h * 4);
        return work_frame;
    }

    static uint32_t *get_deck2()
    {
        ++current_->deck2_calls;
        return deck_image_buffers[2];
    }

    static void record(const char *name, const char *param) { current_->events.emplace_back(name, param); }

    static inline fake_mixer *current_ = nullptr;
    bool rendering_end_b_ = false;
    frame_size saved_size_;
    uint32_t *saved_work_, *saved_output_, *saved_scratch_;
    fader_input_getters saved_inputs_;
    void (*saved_recorder_)(const char *, const char *);
};

// Replaces the function of a type table row while it lives (a spy in protocol tests, or
// null to take a type out of the table).
class fader_row_swap {
public:
    fader_row_swap(int row, fader_fn proc) : row_(row), saved_(fader_types[row].proc) { fader_types[row].proc = proc; }
    ~fader_row_swap() { fader_types[row_].proc = saved_; }
    fader_row_swap(const fader_row_swap &) = delete;
    fader_row_swap &operator=(const fader_row_swap &) = delete;

private:
    int row_;
    fader_fn saved_;
};

// A pixel from its bytes.
inline uint32_t bgra(int b, int g, int r, int a)
{
    return uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16 | uint32_t(a) << 24;
}

// A key-press event of the key's character (letters upper case).
inline input_block key_press(char key)
{
    input_block in = {};
    in.kind = 2;
    in.input_key = static_cast<uint8_t>(key);
    return in;
}

// The engine's random generator written out from its rule (state * 214013 + 2531011, draws
// (state >> 16) & 32767), to foresee the draws of the code under test after sys_srand.
struct reference_rand {
    uint32_t state;
    int next()
    {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 32767;
    }
};
