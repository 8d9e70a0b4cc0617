// demo_part.h: the engine's three entry points into the demo's OpenGL part.
//
// demo_part_create makes the part once, on the core thread: it opens the shell's hidden
// OpenGL window, whose context becomes current on that thread, and loads the part's
// programs, framebuffers and meshes. demo_part_frame renders one frame of the part into its
// offscreen framebuffer and reads it back; it must run on the same thread. demo_part_pixels
// gives the read-back: demo_part_width x demo_part_height pixels of four signed bytes
// R, G, B, A (channels 0..127), the picture's bottom row first.
#pragma once

#include <cstdint>

constexpr int32_t demo_part_width = 1280;
constexpr int32_t demo_part_height = 720;

// 1 once the part is made and registered. When the OpenGL window cannot be made, writes
// "demo part: no OpenGL context" to the standard output, registers no part and returns 0:
// frames then do nothing and demo_part_pixels stays null.
int32_t demo_part_create();

// One runtime frame with the part's render of `scene` (unknown numbers draw nothing); times
// in seconds, sliders as given. Core thread.
void demo_part_frame(int32_t scene, float part_time, float engine_time, float slider0,
                     float slider1, float slider2);

// The registered part's read-back buffer (the same address every frame); null while no part
// is registered.
uint8_t *demo_part_pixels();
