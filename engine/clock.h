// clock.h: the engine clock and the frame step.
//
// One clock in milliseconds that every time-driven part reads. It runs on real time, or in
// fixed steps of 1000 / video_fps ms a frame while the "fps25" switch is on or an AVI file
// is being written, so that recorded video plays at its nominal speed. Each frame the core
// thread calls engine_clock_tick (clock and deck time), renders the decks, then calls
// engine_frame: MIDI, change recording, triggers, playback, the mixer, pending deck
// operations and pastes, PrintScreen requests, AVI writing, screenshots and snapshots.
// Everything here runs on the core thread.
#pragma once

#include <atomic>
#include <cstdint>

struct engine_clock_block {
    int32_t now_ms;        // the engine time of the current frame
    int32_t offset_ms;     // engine time at the moment base_ms was taken
    int32_t prev_frame_ms; // engine time of the previous frame step
    uint32_t base_ms;      // clock reading that corresponds to offset_ms; clock_base_unset = not taken
    double now_fixed;      // the engine time in fixed-step mode, with its fraction
    float fps_measured;    // frames per second over the last frame
    int32_t frame_delta;   // now_ms - prev_frame_ms, computed by the tick
};
constexpr uint32_t clock_base_unset = 0xFFFFFFFFu;
extern engine_clock_block engine_clock;

// The millisecond reading the real-time clock follows (sys_milliseconds; tests set their own).
extern uint32_t (*engine_clock_source)();

// Requests and pending work other parts leave for the frame step.
// PrintScreen: screenshot, AVI start or fixed-step toggle. Set by the keyboard hook on the
// main thread, taken by the frame step on the core thread, hence an atomic.
extern std::atomic<uint8_t> print_request;
extern uint8_t snap_request;        // save a screenshot this frame
extern uint8_t state_snap_request;  // save a state snapshot this frame ...
extern const char *state_snap_path; // ... to this file (null: a time-stamped name)
extern uint8_t source_snap_request; // save a source snapshot this frame
extern uint8_t auto_snap;           // a screenshot every snap_period seconds
extern int32_t snap_period;
extern int32_t last_snap_ms;
extern uint8_t paste_pending;       // run the clipboard paste this frame

enum : uint8_t { deck_op_none = 0, deck_op_copy = 1, deck_op_swap = 2, deck_op_rotate = 3 };
struct deck_op_slot {
    uint8_t operation;
    uint8_t with_pfx;
    uint8_t rotate_four;
    uint8_t src;
    uint8_t dst;
};
struct deck_op_slots {
    deck_op_slot slots[2];
    uint8_t slot; // the slot to run
};
extern deck_op_slots pending_deck_ops;

// Clears every request and pending operation above (engine_init).
void frame_requests_clear();

// The sound spectrum the audio-reactive effects read: 1024 band levels. Nothing fills it.
constexpr int sound_spectrum_bands = 1024;
float *sound_spectrum_get();
// Minimum and maximum over the first 256 bands, and their difference.
void sound_spectrum_range(float *minimum, float *maximum, float *range);

// The AVI writer and the free-space query the frame step records with: the shell's writer
// (app/avi_writer.h), which the shell installs here before its first frame (until then no
// AVI file opens and recording ends at once), and the free megabytes of the AVI folder's
// file system (-1 when they cannot be told). room_for_frame tells whether the open file
// takes another frame (null: always); when it does not, the recording goes on in a new file.
// Tests put recorders here.
struct avi_recorder {
    bool (*open)(const char *path, int32_t width, int32_t height, int32_t fps);
    void (*write_frame)(const uint8_t *pixels, int32_t row_stride);
    void (*close)();
    int32_t (*free_mb)();
    bool (*room_for_frame)();
};
extern avi_recorder engine_avi;

// Advances the clock, stores the frame's time step in the mixer state, steps the mixer's
// cross-fade generators and advances every deck's time.
void engine_clock_tick();

// Moves the clock to t ms; the next frame delta stays one frame's time, not the jump.
void engine_clock_set(int32_t t);

// The frame step.
void engine_frame();
