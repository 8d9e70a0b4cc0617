// core_thread.h: the core thread's parts and the state it keeps of its own.
//
// In run mode every frame is made on the core thread (core_thread_proc, app/shell.h). In a
// fixed order it puts up the splash, initialises the engine, opens the music, creates the
// output window, loads the modules and the posteffects, makes the windowed GUI when asked,
// takes the splash down, sets up the displays, creates the demo part, starts the render
// workers and the timeline, and runs the frame loop until the run state is 2; then it shuts
// down in order. Windows it makes are made on the main thread (the platform hands the work
// over); it reads the window-message queue that the main thread's pump fills.
#pragma once

#include <cstdint>

struct core_loop_block {
    float fps_sum;            // the engine's measured frame rate, summed once a frame
    int32_t frame_count;
    uint32_t limiter_mark;    // the limiter's last reading of the millisecond timer
    int32_t last_recreate_ms; // engine time of the last output re-creation, -1 none
    uint32_t start_pause_ms;  // the pause before the timeline starts (2000)
    uint32_t (*clock)();      // the millisecond timer the limiter reads
};
extern core_loop_block core_loop;

// Puts core_loop back to its values at start.
void core_loop_reset();

// Sets up the displays by their roles: the list enumerated, each display in use given its
// mode and callback and created on the output window, three attempts in all (the second
// at output height 800, the third at 1440 x 900); a display that cannot be made gets the
// role none. Sets the displays-ready flag unless the enumeration failed.
void displays_setup();

// One pass of the frame loop: window messages, keys, mouse, clock, deck phase, frame step,
// presentation and the frame-rate limiter.
void frame_loop_pass();

// Presents the output frame on each display by its role (secondary first), re-creating
// output displays that failed at most once every 250 ms of engine time.
void frame_present();

// Waits until 1000 / fps_max ms have passed since the last frame's wait ended (busy, on
// core_loop.clock); nothing with "fps25", "fps_nolimit" or the fixed-step flag.
void frame_limiter_wait();
