// midi.h: MIDI and control input.
//
// The MIDI control map gives every MIDI-controllable function a fixed name
// ("midi_mixer_xfade", "midi_touchpad_x", ...) bound to a controller number by the
// configuration key of the same name. Controller events, from MIDI inputs through the
// MIDI-in ring or replayed by the executor's "midiOFF", go through midi_controller_event:
// it stores the value, turns controllers of the relative banks into steps for the decks,
// drives the MIDI touchpad, and lets the mixer, decks 0..3 and their posteffects channels
// read the named controls while that controller counts as changed. midi_frame, once per
// engine frame, handles the grid controller's waiting press (midi/launchpad.h) and drains
// the ring into recorded "midi" events. The joystick poll moves two cross-fades and fires
// the joystick triggers.
//
// Sections: control map and lookups; controller dispatch; MIDI-in ring and callback; frame
// step; devices; joystick; links to the layers above.
//
// Threads: everything runs on the core thread but midi_in_callback (the MIDI library's
// thread), which only writes the ring and the grid controller's waiting message.
#pragma once

#include <atomic>
#include <cstdint>

// ---- Control map ---------------------------------------------------------------------------

// One named control. The name is also the configuration key that binds it.
struct midi_map_row {
    const char *name;   // lower case; null in the end row
    uint8_t controller; // 0..255; 0 until bound
    uint8_t enabled;    // 1 when the key was present at set-up
};

// The 99 controls in their fixed order, then an end row whose name is null. Several rows
// may share a controller; a search by controller takes the first.
constexpr int midi_map_row_count = 99;
extern midi_map_row midi_map[midi_map_row_count + 1];

// The controller values: value[c] keeps the last value of controller c; changed[c] is 1
// only while controller c's own event is dispatched by midi_controller_event.
struct midi_controls_block {
    uint8_t last_controller; // the controller dispatched last
    uint8_t last_value;      // and its value
    uint8_t value[256];
    uint8_t changed[256];
};
extern midi_controls_block midi_controls;

// The MIDI touchpad: an X/Y pad with twelve buttons that choose what the axes move.
struct midi_touchpad_block {
    uint8_t enabled;       // the key "midi_touchpad_on" was present at set-up
    uint8_t on;            // switched by the "midi_touchpad_onoff" control
    uint8_t button;        // 1..12: a pressed button waiting for the next touchpad pass; 0 none
    uint8_t mode;          // 0..13, chosen by the buttons
    uint8_t x, y;          // the pad's position 0..127 while a page mode runs
    int32_t selected_page; // 0..3 chosen by a first press of buttons 9..12, -1 none
    int32_t held_page;     // 0..3 chosen by a second press of the same button, -1 none
};
extern midi_touchpad_block midi_touchpad;

// A relative bank: controllers base..base+7 send steps to the knobs of one deck.
struct midi_relative_bank {
    uint8_t base;
    uint8_t on;
};
// source1, source2, source3, master: the banks of decks 0..3.
extern midi_relative_bank midi_relative_banks[4];

// Engine start, core thread: logs "> midi_mapper < init", empties the MIDI-in ring, binds
// every row from the configuration, sets up the touchpad (with "midi_touchpad_on") and the
// four banks (all on; base 0 where the key is absent), opens the devices through
// midi_links.devices_open, and starts the grid controller when one was found. Installs
// the lookups, the dispatch and the input closing where the executor, the state
// snapshots, the posteffects and the mixer look for them.
//
// Binding a row: without its key the row stays disabled at controller 0. Else, when the
// key's value is itself a configuration key, that key's number binds it (one level only),
// otherwise the key's own number; the controller is the number's low byte (300 gives 44,
// -1 gives 255, an empty or non-numeric value 0) and the row is enabled.
void midi_mapper_init();

// Draws the map as lines "%s %d %d" (name, controller, enabled) with font 0 into a frame of
// the render size, row k at y = 8k.
void midi_map_draw(uint32_t *frame);

// Named lookups: the name is compared byte for byte (case-sensitive) with the rows, first
// match. The change condition: the row exists, is enabled, and its controller's changed
// flag is set. Out-values are left untouched whenever the condition fails.
int midi_control_changed(const char *name);           // 1 under the change condition, else 0
int32_t midi_control_value(const char *name);         // the controller's value under it, else -1
int midi_control_enabled(const char *name);           // 1 for an enabled row, else 0
int32_t midi_control_number(const char *name);        // the row's controller, -1 for no row
void midi_control_read(const char *name, int32_t *out);
void midi_control_read_u8(const char *name, uint8_t *out);
// The value as a byte 0..255: 127 gives 255, any other value twice itself.
void midi_control_read_byte(const char *name, int32_t *out);
void midi_control_read_byte_u8(const char *name, uint8_t *out);
// Flips bit 0 of the flag on every event of the controller, whatever its value.
void midi_control_toggle_int(const char *name, int32_t *flag);
void midi_control_toggle_byte(const char *name, uint8_t *flag);
// lo + (hi - lo) * value / 127, truncated toward zero; lo may exceed hi.
void midi_control_read_range(const char *name, int32_t *out, int32_t lo, int32_t hi);
void midi_control_read_range_u8(const char *name, uint8_t *out, int32_t lo, int32_t hi);

// 1 when the touchpad is on and page is its selected page, else 0.
int midi_touchpad_page_selected(int32_t page);

// For the parameter source codes 'L' (76, the pad's x) and 'M' (77, its y): 1, and while
// the touchpad is on and page is its held page, *out = lo + (hi - lo) * x (or y) / 127.
// Any other code: 0, *out untouched.
int midi_touchpad_param(int32_t page, int32_t *out, int32_t code, int32_t lo, int32_t hi);

// ---- Controller dispatch ---------------------------------------------------------------------

// Takes one controller value into the engine (core thread): the controller's low byte, the
// value's low byte held to 0..127. Clears the relative-knob flags, stores the value as the
// last event (input kind 4) with the controller's changed flag; a controller in a bank that
// is on (source1 first) gives its knob a step (65..127 give +1..+63, 0..64 give -64..-1 with
// 64 giving -64) and skips the touchpad; otherwise the touchpad runs when enabled. Then the
// mixer's MIDI step, message 3 to the modules of decks 0..3 and to their posteffects
// channels, and the changed flag goes back to 0.
void midi_controller_event(int32_t controller, int32_t value);

// ---- MIDI-in ring and callback ----------------------------------------------------------------
//
// The ring carries controller events from the MIDI input's thread (one producer) to the
// frame step (one consumer) without a lock: the producer fills a slot and then publishes
// the write index; the consumer takes a slot and then publishes the read index. The
// producer may still rewrite the value of the newest entry while it is unread: the consumer
// takes a value by exchanging it for a "taken" mark, so a rewrite either lands before it is
// taken or finds the mark and adds an entry instead. At most 1023 entries wait; a message
// that finds the ring full is dropped (the waiting ones are kept).

constexpr int32_t midi_ring_size = 1024;

struct midi_in_ring_block {
    uint32_t time[midi_ring_size];       // engine ms when the entry was written
    uint8_t controller[midi_ring_size];
    std::atomic<uint8_t> value[midi_ring_size]; // 0..127, or midi_ring_taken once consumed
    uint8_t device[midi_ring_size];      // low byte of the input's device index
    std::atomic<int32_t> read_index;     // slot taken last
    std::atomic<int32_t> write_index;    // slot written last; equal indexes: empty
};
constexpr uint8_t midi_ring_taken = 0x80;
extern midi_in_ring_block midi_in_ring;

// Empties the ring. Only while no input is open (engine start, tests).
void midi_in_ring_clear();

// The consumer (the frame step): takes the oldest waiting entry; false when none waits.
// device and time_ms, when given, receive the entry's device and time.
bool midi_in_ring_take(uint8_t *controller, uint8_t *value, uint8_t *device = nullptr, uint32_t *time_ms = nullptr);

// The engine time the producer stamps entries with, published by each frame step.
extern std::atomic<int32_t> midi_in_clock_ms;

// The receiver of every MIDI input (the MIDI library's thread): message packed as status |
// data1 << 8 | data2 << 16, instance = the input's device index. Works while its latch is
// set: the first call without the configuration key "interactive" clears it for good. A
// message of the grid controller's input goes to launchpad_midi_in. Any other is taken as a
// controller change (controller = data1, value = data2 & 0x7F): when the newest entry is
// unread and has the same controller, a message in the same 20 ms step of the engine time
// replaces its value and one with the same value in a later step is dropped; otherwise it
// takes a new slot, or is dropped when the ring is full.
void midi_in_callback(uint32_t message, uint32_t instance);

// The callback's latch: 1 at program start.
extern std::atomic<uint8_t> midi_in_enabled;

// ---- Frame step --------------------------------------------------------------------------------

// Once per engine frame, first in the frame step (core thread): handles the grid
// controller's waiting message, then takes every waiting ring entry, oldest first: adds its
// line to the MIDI monitor, records it as a fired "midi" event and dispatches it through
// midi_controller_event.
void midi_frame();

// The value of the "midi" event of controller c with value v: the name of the first map row
// bound to c (enabled or not; else c in decimal), a comma, the held modifiers "lctrl",
// "rctrl", "lalt", "ralt", "shift" in that order without separators and "-" when any is held,
// then v. Returns the length written into dest (dest_size bytes; 96 hold every text).
int midi_event_text(char *dest, int dest_size, uint8_t c, uint8_t v);

// ---- Devices -----------------------------------------------------------------------------------

// Engine start (midi_links.devices_open): looks up the grid controller by the name
// "launchpad" among the MIDI inputs and outputs (both needed; its input then feeds the grid
// controller, its output takes the lights), opens every MIDI input with midi_in_callback
// (instance = its port number) and the first joystick. Logs what it opened and what it did
// not find.
void control_devices_open();

// The first input (output) port whose name holds name, compared without regard to case;
// -1 when none. Over the ports listed by control_devices_open.
int32_t midi_in_device_find(const char *name);
int32_t midi_out_device_find(const char *name);

// Closes every open MIDI input; the input count and midi_in_active become 0.
void midi_in_close_all();

// The number of open MIDI inputs.
extern int32_t midi_in_count;

// ---- Joystick ----------------------------------------------------------------------------------

struct joystick_reading {
    int32_t x, y;     // 0..65535, centre 32767
    uint32_t buttons; // bit n for button n + 1
};

// Reads the joystick: false when there is none. The platform's joystick by default; tests
// put a fake here.
extern bool (*joystick_reader)(joystick_reading *reading);

struct joystick_state_block {
    uint32_t buttons;  // button word of the latest poll
    uint32_t previous; // button word of the poll before
};
extern joystick_state_block joystick_state;

// One poll (core thread): nothing without a joystick. The y axis lowers cross_fade by
// (y - 32767) / 2048 and the x axis raises cross_fade2 by (x - 32767) / 2048, each held to
// 0..255. When the buttons changed: joystick_button_states become 1 for a press and 2 for
// a release (0 otherwise), and the joy_button_down triggers fire when a button went down,
// then the joy_button_up triggers when one went up.
void joystick_poll();

// ---- Links to the layers above -----------------------------------------------------------------
//
// What the MIDI input calls beyond its own code: the mixer's MIDI step (mixer_midi_apply
// from the start; tests put a spy here) and what it cannot include. The others stay null
// until their owner installs them; a null entry is not called.
struct midi_links_block {
    // The mixer's MIDI step: applies the named controls of the event being dispatched.
    void (*mixer_midi_apply)();
    // Opens the devices at set-up (control_devices_open in the program; tests leave it null).
    void (*devices_open)();
    // The presets window: appends the launcher preset of that name to the timeline list.
    void (*timeline_add_preset)(const char *name);
};
extern midi_links_block midi_links;
