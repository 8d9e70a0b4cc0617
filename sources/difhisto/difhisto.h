// difhisto.h: the difference histogram, an offline measure of a numbered PNG sequence.
//
// difhisto_run reads "difhisto\plover_exp_0000.png", "..._0001.png", ... (relative to the
// current folder, through stb_image) up to the first one missing or undecodable, at most
// frames 0..3582. For each frame after the first it takes the mean absolute difference of
// its red, green and blue bytes from the frame before and charts it into "difoutput.tga"
// (in the current folder): 3583 x 512 pixels, one column per frame; rows 0..255 hold three
// bars standing on row 255 (the red mean in red, the blue mean in green, the green mean in
// blue, mixing where they overlap), rows 256..511 a strip of the colour R = red mean,
// G = blue mean, B = green mean. Column 0 is always a full red bar above a red strip. The
// progress goes to the log.
//
// Frames of different sizes are compared over the smaller pixel count, so that no read
// leaves either frame.
//
// Nothing in the system calls it; it runs on the calling thread, keeps nothing between
// calls and takes no lock.
#pragma once

#include <cstdint>

constexpr int32_t difhisto_columns = 3583;
constexpr int32_t difhisto_height = 512;

void difhisto_run();
