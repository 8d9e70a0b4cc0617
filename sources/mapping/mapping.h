// mapping.h: the mapping module, which draws up to 32 textured triangles of registered
// pictures into its deck's frame.
//
// Each triangle is one record: three corners with a position (x, y, z) and a texture
// coordinate (u, v, 0..1 across the picture), and the index of a picture in the module's
// list, the 32-bit pictures of the picture registry's first 256 entries collected when all
// modules have loaded. A render clears the frame and projects each corner with a focal
// length of 256 around the frame's centre (a z of exactly 0 counts as 0.0001), then fills
// the triangle with its picture, perspective-correct, on the deck row's rasteriser channel.
// The panel edits one record at a time: selecting a record copies it into the edit copy,
// and every time step writes the deck's edit copy back into its record.
//
// Limits: 32 records and 256 pictures. A record whose picture index lies outside the list
// (the panel offers -4 up to the last picture, and the list may be empty) draws nothing;
// "add" with 32 records in use, and record numbers or a record count outside 1..32 in a
// deck, are refused or cut to the 32 records. "del" and "cpy" do nothing. The module writes
// and reads no state lines and takes no keys.
//
// No registry row holds mapping_proc, so the engine never sends it a message; it answers
// messages all the same: 1 reset, 2 time step, 4 render, 11 the panel "MAPPING", 13 collect
// the pictures, and its working state after every message.
#pragma once

#include "core/modules.h"
#include "r3d/model3d.h"

#include <cstdint>

struct picture;

// One triangle. The corners' records hold pointers, so the record's size is this platform's.
struct mapping_record {
    obj3d_vertex corner[3]; // x, y, z, u, v set; a render fills cam_x/y/z and screen_x/y
    int32_t unused[3];      // 0, never read
    int32_t picture_index;  // into mapping_pictures
};

constexpr int mapping_record_count = 32;

struct mapping_state {
    int32_t edit_index;     // the record being edited, 1..32
    int32_t count;          // records in use, 1..32
    mapping_record edit;    // the copy the panel edits
    mapping_record records[mapping_record_count];
};

constexpr int mapping_picture_max = 256;

// The working state: 32 default records after message 1; the panel edits it.
extern mapping_state mapping_working;

// The picture list, written at message 13 only (never emptied: each message 13 appends).
extern picture *mapping_pictures[mapping_picture_max];
extern int32_t mapping_picture_count;

void mapping_proc(uint32_t code, module_msg *msg);

// Message 1: every record the default triangle, one in use, the first edited.
void mapping_defaults(mapping_state &st);

// Message 13: appends the 32-bit pictures of registry entries 0..255, in order, while the
// list has room.
void mapping_pictures_collect();

// Message 4: clears the frame and draws the deck's records 1..count. Nothing without a frame.
void mapping_render(mapping_state &inst, uint32_t *frame, uint32_t row);

// Message 11: the panel "MAPPING" in the answer's first slot.
void mapping_build_panel(module_msg *msg);

// The panel's callbacks, on the working state.
int32_t mapping_gui_get_record();
void mapping_gui_select_record(int32_t n);                       // records 1..32
const char *mapping_gui_count_label(int32_t arg, uint8_t *force); // "%03d#02#~169~count"
void mapping_gui_add_record(int32_t button);                     // 0 "add"; 1, 2 nothing
