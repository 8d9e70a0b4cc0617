// vectvid.h: the vectvid source, a vector video of flat grey triangles over a turning lotus.
//
// Message 0 loads the two vector videos "demos\400pins\aviplay.vec" (video 0) and
// "demos\400pins\aviplay3.vec" (video 1), indexes their frames, and loads the model
// "demos\400pins\lotus.3d". A video file is a run of 7-byte records x0, y0, x1, y1, x2, y2,
// value (unsigned bytes); a record of seven 0xFF bytes ends a frame. Coordinates 0..255 span
// the frame (255 maps to the width or height); value is the grey level and picks the lotus
// face that the triangle moves to. Message 2 plays the video (50 frames a second for video
// 0, 35 for video 1, at deck speed 100, looping); message 4 turns the lotus through the
// software 3D engine and, from 5.5 s after the video was chosen, moves every triangle's
// corners towards the projected corners of a visible lotus face. Keys 1 and 2 and the state
// line "vid" choose the video and restart it.
//
// Limits: the index holds 512 frames; a longer video plays its first 512 (the rest is
// logged once and never drawn). A video without frames stays at position 0 and draws
// nothing. Only the model's first object is used; a model that is missing or has no face
// is skipped, and the triangles then keep their own corners, as they do while no face of the
// lotus is visible.
//
// Threads: every render channel (deck row) transforms its own copy of the lotus object, so
// decks that run the source render at once without sharing anything but the read-only
// videos.
//
// The procedure is vectvid_proc (sources/module_procs.h): 0 load, 1 reset, 2 time step,
// 3 keys, 4 render, 6 state line, 11 the panel "VETVID"; registry row "vectvid", enabled by
// "source_vectvid". It writes no state lines.
#pragma once

#include "core/modules.h"
#include "r3d/channel.h"
#include "r3d/model3d.h"
#include "r3d/object_copy.h"

#include <cstddef>
#include <cstdint>

// The deck's state.
struct vectvid_state {
    int32_t frame;    // index of the frame shown
    int32_t video;    // 0 aviplay.vec, 1 aviplay3.vec
    float position;   // play position in frames
    int32_t start_ms; // engine time of the reset or of the last choice of a video
};
static_assert(sizeof(vectvid_state) == 16);
static_assert(offsetof(vectvid_state, position) == 8);

extern vectvid_state vectvid_working;

// Bytes of one record, and the frames an index holds.
constexpr int32_t vectvid_record_size = 7;
constexpr int32_t vectvid_index_room = 512;

struct vectvid_frame_entry {
    const uint8_t *records; // the frame's first record
    int32_t count;          // its records, the end record not included
};

struct vectvid_video {
    uint8_t *bytes; // the file as loaded (freed with free()), or null
    int32_t size;   // its size in bytes
    int32_t frame_count;
    vectvid_frame_entry index[vectvid_index_room];
};

// Module-wide data, built at message 0.
struct vectvid_world {
    vectvid_video videos[2];
    model3d lotus;                           // as loaded
    obj3d_copy copies[r3d_channel_count];    // the lotus object each render channel moves
    int32_t faces;                           // face count of the lotus object, 0 when skipped
    float camera[16];                        // identity moved to z = -70
};
extern vectvid_world vectvid_data;

// Indexes the video's bytes (size bytes at v.bytes): frames and their records, at most
// vectvid_index_room frames. Logs "vectvid 0 frames - will crash on play" when it finds none.
void vectvid_index(vectvid_video &v);

// Message 0: loads and indexes both videos, loads the lotus and sets the camera. A second
// call releases what the first loaded.
void vectvid_load();
// Message 9: releases the videos and the lotus.
void vectvid_release();

// Message 2: advances the position by t ms at the video's rate and wraps it.
void vectvid_time_step(vectvid_state &st, uint8_t t);

// Keys 1, 2 and "vid": video v from its first frame, the morph timing restarted now.
void vectvid_choose(vectvid_state &st, int32_t video, int32_t now);

// Message 6: "vid" (0..1); other keys change nothing.
void vectvid_line_read(const char *line, vectvid_state &st, int32_t now);

// The grey of a record's value: value for video 0, trunc(sqrt(value * value * 2.5)) held to
// 255 for video 1.
uint8_t vectvid_grey(int32_t video, uint8_t value);

// The morph factor e ms after the start: 0 up to 5,500 ms, then (e - 5500) / 17500 held to
// 0.95.
float vectvid_morph(int32_t e);

// The lotus's z e ms after the start: 10 before 7,500 ms, then e / 500 + 10.
float vectvid_model_z(int32_t e);

// The face a record of that value moves to: value modulo the face count, or the next
// visible face after it (wrapping); -1 when the object has no face or no visible face.
int32_t vectvid_face_for(const obj3d &object, uint8_t value);

// The lotus object of render channel c, or null when the lotus is skipped or c has none.
obj3d *vectvid_object(int c);

// Message 4: the instance's frame of triangles over the lotus into frame, on render channel
// row.
void vectvid_render(const vectvid_state &st, uint32_t *frame, uint32_t row);

// Message 11: the panel "VETVID" (the help box only) in the first slot.
void vectvid_build_panel(module_msg *msg);
