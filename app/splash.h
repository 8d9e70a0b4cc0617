// splash.h: the splash picture shown while the engine loads, and the loader thread that
// paints it.
//
// A 384 x 256 splash, centred on the desktop in a borderless window above the others, is
// made from what lies under it (the desktop's picture, read once before the window appears;
// black where the window system does not give it), darkened through a mask picture, with
// the splash picture added on top. The loader thread paints it anew every 26 ms (by default)
// until the core thread stops it. With the configuration key "noloader" there is no splash
// and no loader thread.
//
// Pixel order: the background and the painted picture are 24-bit pixels (B, G, R), rows
// bottom-up, 1,152 bytes a row; pixel i lies in row i / 384 counted from the bottom. The
// splash and mask pictures meet them pixel for pixel in their own (top-down) order, so
// picture row r lands on row 255 - r of the splash counted from the top.
//
// Threads: the core thread starts, resets and stops; the loader thread paints; the keyboard
// hook's abort while loading (main thread) takes the splash down. The flags are single
// bytes with one writer each; whoever clears the shown flag frees what the splash holds.
#pragma once

#include "gfx/picture.h"
#include "platform/platform.h"

#include <atomic>
#include <cstdint>
#include <vector>

constexpr int32_t splash_width = 384;
constexpr int32_t splash_height = 256;
constexpr int32_t splash_pixel_count = splash_width * splash_height; // 98,304
constexpr int32_t splash_bytes = splash_pixel_count * 3;            // 294,912
constexpr int32_t splash_top_pixels = splash_width * 64;            // the first 64 rows

// A sum of two bytes folded back below 256: s up to 255 stays, 256..511 gives 511 - s.
constexpr int splash_fold(int s)
{
    return s <= 255 ? s : 511 - s;
}

// Copies the capture into the background, each byte darkened by the mask:
// c x mask[i] / 256, rounded down.
void splash_mask_background(uint8_t *background, const uint8_t *capture, const uint8_t *mask);

// One painted picture into dib: the background, plus the splash picture (B, G, R of its
// 32-bit pixels), folded; then its first 64 rows once more, weighted by the mask, folded.
// rows receives those 64 rows as 24-bit pixels.
void splash_compose(uint8_t *dib, const uint8_t *background, const uint8_t *splash_bgra,
                    const uint8_t *mask, uint8_t *rows);

// The loader's delay between paints in ms: 25 x "loader_priority" (held to 0..20) + 1, or
// 26 without the key.
uint32_t loader_frame_delay();

struct splash_block {
    picture splash;              // "wendarolith\splash.tga", 32-bit 384 x 256
    picture mask;                // "wendarolith\splash_mask.tga", 8-bit 384 x 256
    int32_t x, y;                // the splash's place on the desktop
    sys_window window;           // the borderless window it is painted into
    sys_screen screen;
    std::vector<uint8_t> dib;    // the picture painted, splash_bytes
    uint8_t *background;         // splash_bytes, counted
    uint8_t *rows;               // the splash's first 64 rows as 24-bit pixels, counted
    sys_thread loader;
    std::atomic<uint8_t> stop;             // set by the core thread
    std::atomic<uint8_t> done;             // set by the loader thread as its last act
    std::atomic<uint8_t> shown;            // the splash is up
    std::atomic<uint8_t> background_reset; // raised by the core, cleared by the loader
};
extern splash_block splash_state;

// Puts the splash up and starts the loader thread. Skipped (nothing shown, nothing kept)
// when a picture is missing or not 384 x 256 of its kind, or an allocation fails (which
// leaves the I/O error flag set). Core thread.
void splash_start();

// From the next paint on, the splash shows over black. Core thread.
void splash_background_reset();

// Stops the loader thread (returns after its last paint) and takes the splash down. Core
// thread (any thread serves); nothing when the splash was not put up.
void splash_stop();

// Esc while loading: stops the loader and takes the splash down before the process ends.
// Main thread.
void splash_abort_cleanup();

// The loader thread's procedure.
void loader_thread_proc();
