// modules.h: the module registry and the message block every module receives.
//
// Every visual source and tool is a module: one procedure taking a message code and a
// message block. The engine knows its modules only through module_registry, a fixed table;
// a module's number is its row in that table, and that number is what a deck holds. The
// registry's rows, which name every module's procedure, are the engine's
// (engine/module_start.h): it installs them here when the program loads. The
// engine sends messages; modules never call each other. Each module owns one working state
// (its own memory, reported in its answers); each deck holding the module owns an instance
// buffer that every message about that deck carries.
//
// Message codes (module_msg_*): 0 load, 1 reset, 2 time step, 3 input event, 4 render,
// 5 write state lines, 6 read one state line, 7 close, 8 state copied, 9 shut down,
// 10 decks swapped, 11 build GUI panels, 12 module-specific, 13 all modules loaded,
// 14 picture news, 15 decks rotated, 16 pasted into this deck. A module ignores the codes it
// does not handle and answers every message with its working state and its size.
//
// Threads: the registry walks (load, shutdown, picture news) run on the core thread; render
// messages reach modules from the render workers too, each worker on its own deck.
#pragma once

#include <cstdint>

struct picture;
struct panel;
struct module_msg;

// A module's message handler; only the low byte of the code is significant.
using module_proc = void (*)(uint32_t code, module_msg *msg);

// Receives one state line of a module answering message 5.
using module_line_writer = void (*)(const char *line);

enum : uint32_t {
    module_msg_load = 0,
    module_msg_reset = 1,
    module_msg_time = 2,
    module_msg_input = 3,
    module_msg_render = 4,
    module_msg_write_state = 5,
    module_msg_read_line = 6,
    module_msg_close = 7,
    module_msg_copied = 8,
    module_msg_shutdown = 9,
    module_msg_swapped = 10,
    module_msg_build_panels = 11,
    module_msg_special = 12,
    module_msg_all_loaded = 13,
    module_msg_picture_news = 14,
    module_msg_rotated = 15,
    module_msg_pasted = 16,
};

// The message block. The sender owns it (a local) and fills the fields its message lists; a
// module reads only the fields of the message it handles and writes only answer fields.
// It holds pointers, so its size is whatever this platform makes of it.
struct module_msg {
    uint8_t time;          // message 2: elapsed ms scaled by the deck's speed, or 20-ms steps (low 8 bits)
    void *input;           // messages 2, 3: the current input_state; message 4: int holding the deck's layer
                           // (a render reads keys and mouse through input_current(), core/input.h)
    uint8_t focus;         // message 4: 1 when the deck has the keyboard focus
    uint8_t row;           // the deck row or posteffects channel concerned
    uint8_t result;        // answer of the posteffects module; kept in the deck's fx_active
    uint8_t close_request; // answer: take the module out of its deck
    uint8_t changed;       // answer: the output changed in a way the mixer must notice
    uint8_t load_error;    // answer to message 0: the module cannot work
    uint8_t wants_steps;   // answer to message 1: time wanted as a count of 20-ms steps
    uint8_t tool_flag;     // answer of a tool to message 0: kind gains the flag 8
    uint8_t other_row;     // message 8 to the posteffects: the channel whose state was copied
    uint8_t rotate_four;   // message 15: 0 when decks 0..2 rotated, 1 when decks 0..3 rotated
    uint8_t rows[2];       // message 10: the two deck rows (posteffects: channels) swapped
    uint8_t panel_flag_a;  // message 4: GUI panel flags
    uint8_t panel_flag_b;
    int32_t speed;         // message 4: the deck's speed in percent
    int32_t extra_pfx_row; // message 4 to the posteffects: -1, or a channel to run on the same frame
    const char *name;      // messages 0, 13, 14: the row's name
    module_line_writer line_writer; // message 5
    const char *line;      // message 6: one state line "key,value"
    int32_t state_size;    // answer to every message: size of the working state in bytes
    panel *panels[2];      // answer to message 11
    void *state;           // answer to every message: the working state
    void *instance;        // the deck's instance buffer, or the posteffects channel's state
    uint32_t **frame;      // message 4: holder of the frame to render into
    uint8_t pic_kind;      // message 14: 0 = a picture was added to the picture registry
    picture *pic;          // message 14: the picture concerned
};

// Kind flags of a registry row.
enum : uint8_t {
    module_kind_source = 1,
    module_kind_tool = 2,
    module_kind_tool_answer = 8, // added at load when a tool answers message 0 with tool_flag
};

// One registry row.
struct module_entry {
    module_proc proc;        // null ends the registry
    const char *name;        // the word in "source_%s", "tool_%s", "source_%s_overcontrol"
    const char *short_name;  // at most 7 characters
    uint8_t kind;            // module_kind_* flags
    uint8_t load_state;      // 0 not loaded, 1 loaded; 4 in the table: loaded whatever the configuration
    panel *panels[2];        // stored by the GUI from the answer to message 11
    void *state;             // the working state, from the answer to message 0
    int32_t state_size;      // its size in bytes
};

// The registry rows (module_count of them) followed by an end row whose proc is null. All
// rows are empty (the end row first) until the engine installs its table.
constexpr int module_count = 54;
extern module_entry module_registry[module_count + 1];

// The largest state_size any module answered to message 0; every deck instance buffer has
// this size.
extern int32_t module_state_max;

// Number of tool rows that loaded without error.
extern uint8_t tools_loaded;

// The row of the overcontrol module (0 = none): it receives every frame's time and every
// key event directly, outside any deck.
extern int32_t overcontrol_module;

// The first registry row, before the end row, that is loaded (load_state 1) and is named
// exactly name; -1 when none is.
int32_t module_loaded_row(const char *name);

// Message 9 to every loaded row (which then counts as not loaded, its state forgotten), then
// to the posteffects module. Last step of engine_stop.
void modules_shutdown();

// Message 14 with the kind and the picture to every loaded row. A module that added a
// picture to the picture registry calls it (kind 0).
void modules_notify_picture(uint8_t kind, picture *pic);

// The answer of a module that cannot work: load_error on message 0, no working state. A
// module that cannot work (e.g. missing hardware) may answer with it.
void module_cannot_work(uint32_t code, module_msg *msg);
