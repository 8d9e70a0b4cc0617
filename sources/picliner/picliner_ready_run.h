// picliner_ready_run.h: a column run made ready once a frame for all the bands of its block,
// where the block's runs read the photo turned on its side.
#pragma once

#include <cstdint>

// What count blends of opaque photo pixels at one alpha do: the A rise of them all, capped at
// 255, and the table row and multipliers of picliner_suffix::opaque_blends.
struct picliner_blend_constants {
    int32_t rise;
    int16_t of_photo, of_frame;
    uint8_t row;
};

// A run's pixels in the photo turned on its side: at, the index of the turned pixel of frame
// row 0 (photo row sy - y of its column), to which a band adds its first row; in_window, the
// index of its band pixels in its block's window (picliner_photo_window::px, the same in every
// band that has the window); and its blend's constants. A band then takes a load and the blend
// alone.
struct picliner_ready_run {
    int64_t at;
    int32_t in_window;
    picliner_blend_constants blend;
};
