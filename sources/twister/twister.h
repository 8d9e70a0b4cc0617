// twister.h: the twister source, a 1024 x 1024 picture wrapped around a wandering centre.
//
// Every output pixel looks up, from tables built once at load, the direction from a centre
// (the picture row) and a shaded distance from it (the picture column); the centre moves on
// a circle by a phase shared by all decks plus a value taken from the previous pixel, so the
// mapping twists. An optional offset from the sound spectrum shifts the picture columns.
//
// Pictures: "twister\list.txt" names pictures in "twister\" (each must be 32-bit 1024 x
// 1024; others are refused and logged), then the registered 32-bit 1024 x 1024 pictures of
// other owners (message 13); at most 64. The shading "twister\d.tga" must hold at least
// 1536 x 1536 bytes of pixels: without it message 0 answers load_error and every render is
// black. The mapping is 1280 x 720 pixels about (640, 360): in a frame of another size it is
// clipped to the frame and the rest of the frame is black.
//
// No registry row brings this source into the engine; it is complete and called directly:
// twister_proc, 0 load, 1 reset, 2 time step, 3 keys, 4 render, 5 and 6 the "pic" line,
// 11 one panel "BLACK", 13 the registered pictures.
#pragma once

#include "core/modules.h"
#include "sources/kit/picture_choice.h"

#include <atomic>
#include <cstdint>

struct input_block;

struct twister_state {
    int32_t pic;      // the list entry drawn
    int32_t fft_gain; // multiplier of the spectrum sum
    uint8_t fft;      // the spectrum offset is applied
};
static_assert(sizeof(twister_state) == 12);

void twister_proc(uint32_t code, module_msg *msg);

extern twister_state twister_working;
extern source_picture_list twister_pictures; // cap 64

// The shared phase 0 .. 1023; its integer part is the circle position of a frame's start.
extern std::atomic<float> twister_phase;

// The tables of message 0.
extern int32_t twister_centre_x[2048], twister_centre_y[2048], twister_depth[2048], twister_step[2048];
extern int32_t twister_radius_map[1536][1536];
extern int32_t twister_angle_map[1536][1536];
// The render's map, built with the tables above and indexed by the cell at row 768 + dy,
// column 768 + dx, where (dx, dy) is a pixel's offset from its centre, so that a centre is one
// offset in the map. Each entry holds in one word all that a pixel reads there, so that the
// chain from pixel to pixel takes one look-up of it:
// - bits 0..19 the texel: twister_angle_map there (the picture row) x 1024 + twister_depth of
//   the radius (the picture column before the spectrum offset);
// - bits 20..30 the step the pixel passes to the next, twister_step[twister_radius_map[|dy|][|dx|]]
//   (below 1152).
extern uint32_t twister_map[1536][1536];
constexpr uint32_t twister_map_texel(uint32_t entry) { return entry & 0xFFFFFu; }
constexpr uint32_t twister_map_step(uint32_t entry) { return entry >> 20; }
// True once message 0 found the shading picture and built the tables.
extern bool twister_ready;

// Message 0: the list's pictures, the shading and the tables. False when the shading is
// missing or too small (the source then cannot draw).
bool twister_load(const char *own_name);

// Builds the tables over a shading of 1536 x 1536 bytes (message 0 passes the pixels of
// "twister\d.tga") and marks them ready.
void twister_tables_build(const uint8_t *shade);

// Forgets the list and frees the pictures message 0 loaded (tests).
void twister_forget_pictures();

// Message 2: the shared phase advanced by ms milliseconds.
void twister_time_step(int32_t ms);

void twister_input(const input_block &in);
void twister_render(const twister_state &st, uint32_t *frame);
void twister_lines_write(const module_msg *msg, const twister_state &st);
void twister_line_read(const char *line, twister_state &st);
void twister_build_panel(module_msg *msg);
