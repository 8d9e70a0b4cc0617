// render_workers.h: the threads that render decks 0 to 3 beside the core thread.
//
// Decks 0 to 3 render independently of each other within a frame. With a render thread
// count of 2 (the dual configuration) one worker renders decks 1 and 3 while the core
// thread renders deck 0 and, when something shows it, deck 2; with 4 (the quad
// configuration) three workers render decks 1, 2 and 3, one each, while the core renders
// deck 0. With 0 there are no workers: the mixer renders each deck it needs on demand.
//
// Core and workers go in lock step once a frame: in the deck phase the core releases every
// worker, renders its own decks and waits until each worker has rendered; a worker renders
// exactly once per released frame and never while the core mixes, since the core mixes
// only after the wait and releases the next frame only after the mix. A worker that starts
// late renders the frame that is waiting for it. A worker ends by itself when it finds the
// run state 2 as it is released (the phase then goes on without it); the stop ends the
// waiting workers with the run state at 2 and joins them: no thread is ever killed.
#pragma once

#include <cstdint>

// Renders a deck row into the frame a slot holds (deck_render unless a test sets another).
extern void (*render_deck)(uint32_t row, uint32_t **slot);

// Starts the workers of a render thread count (0, 2 or 4). Core thread, once.
void render_workers_start(int32_t count);

// The deck phase of a frame: exchanges each deck's current and previous frames, renders
// the decks on the core thread and the workers, and returns when every worker is done.
// Core thread, only with a count other than 0.
void render_deck_phase();

// Ends the workers: with the run state at 2, releases them and waits for their end. Core
// thread, at shut-down.
void render_workers_stop();

// The render thread count in use (0 before the start and after the stop).
int32_t render_workers_count();

// The dual configuration's rule for deck 2, rendered by the core thread when another deck
// shows deck 2's previous frame, or the second cross-fade is strictly between 0 and 255,
// or it is 0 with mixer mode 3 or 7, or 255 with mixer mode 1, 3 or 7.
bool dual_deck2_wanted(bool shown_by_a_deck, int32_t cross_fade2, uint8_t mode);

// The render thread count of "auto" for a number of processors: 4 or more give 4, 2 or 3
// give 2, fewer give 0.
int32_t render_count_for_processors(int processors);

// The worker procedures: the dual worker (decks 1 and 3) and the three quad workers
// (deck k).
void render_worker_dual_proc();
void render_worker1_proc();
void render_worker2_proc();
void render_worker3_proc();
