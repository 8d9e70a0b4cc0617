/*
 * Defines the shared frame pointers, 27 in all; each is null until code elsewhere assigns it a
 * frame.
 */
#include "engine/frames.h"

uint32_t *work_frame = nullptr;
uint32_t *output_frame = nullptr;
uint32_t *scene_fade_frame = nullptr;
uint32_t *channel_work_frames[6] = {};
uint32_t *channel_work_frames_b[4] = {};
uint32_t *channel_work_frames_c[4] = {};
uint32_t *scene_fade_start_frame = nullptr;
uint32_t *work_frame_copy = nullptr;
uint32_t *frame_store[8] = {};
