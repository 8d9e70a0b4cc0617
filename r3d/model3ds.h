// model3ds.h: the 3D Studio (.3ds) model reader.
//
// A .3ds file is a tree of chunks, each a little-endian u16 id and u32 length (counted from
// the header's first byte, nested chunks included) followed by its data. Only the triangle
// meshes reach the model: each Vertex list (0x4110) starts a mesh; its Face list (0x4120)
// and Mappings list (0x4140) give its triangles and texture coordinates. The other known
// chunks (materials, lights, cameras, matrices, keyframer tracks...) are read through and
// dropped; unknown chunks are skipped by their length. The result fills the same model3d
// records as the .3d reader (r3d/model3d.h), so the object pipeline draws it alike.
//
// Loads run one at a time (a lock); only the last Face list's count carries from one load
// to the next (Smoothings chunks are sized by it).
#pragma once

#include "r3d/model3d.h"

// Loads the model of that name: the data pack's entry (unpacked like every entry) or, when
// the pack has none, "dat\" + name after logging "Datapack 3ds not found: %s". Copies the
// name into model->name first. Returns 0 after "3DS model fileread error %s" when the file
// cannot be read, else 1 — also when the data is malformed, which is only logged (see
// r3d/model3ds_read.h) and leaves the model's objects as they were. A successful load
// replaces object_count and objects (the previous objects are not released).
int model3ds_load(const char *name, model3d *model);
