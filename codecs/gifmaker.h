// gifmaker.h: records 32-bit frames into a looping animated GIF.
//
// One GIF at a time, in process-wide state (call from one thread): gifmaker_begin starts it
// with the frame size and a loop count (a NETSCAPE2.0 application block), each
// gifmaker_add_frame appends a graphic-control block with the frame's delay and the frame
// itself, quantized to its own 256-colour local table, and gifmaker_save writes the GIF.
// The GIF stays in progress after a save: later frames extend it, a later save rewrites it.
#pragma once

#include <cstdint>

// Starts a new GIF of width x height frames looping loop_count times (0 = for ever),
// releasing any GIF in progress. When no tree can be made no GIF is in progress.
void gifmaker_begin(int32_t width, int32_t height, int32_t loop_count);
// Appends one frame: width x height pixels B, G, R, A, rows packed, top row first; delay in
// hundredths of a second (low 16 bits kept). Does nothing while no GIF is in progress.
void gifmaker_add_frame(const uint8_t *pixels, int32_t delay);
// Writes the GIF in progress to path (a name that stays inside the current folder, as
// gif_write_file takes it), or an empty file while no GIF is in progress. 1 when the whole
// file was written, 0 when it could not be.
int gifmaker_save(const char *path);
// The same into a folder that the operator chose, full paths included (gif_write_file_in).
int gifmaker_save_in(const char *folder, const char *name);
// Rebuilds the default palette (256 entries: red (k & 7) << 5, green ((k >> 3) & 7) << 5,
// blue k & 0xC0) that the logical screen of later frames carries.
void gifmaker_reset_palette();
