// model3ds_read.h: the .3ds chunk parser over a file image, inside the 3DS model reader.
//
// model3ds_load reads the file and hands its bytes here; tests and the fuzz target call
// this directly.
#pragma once

#include "r3d/model3d.h"

#include <cstddef>
#include <cstdint>

// Parses a .3ds image of size bytes into model's objects (name untouched) and returns 1
// when the image was read through. Failures log their cause and leave object_count and
// objects as they were:
// - a header that cannot be read: "3DS ChunkReader error 1" (also for chunks nested more
//   than model3ds_max_depth containers deep, and once the image has yielded more headers
//   than it has room for, which only overlapping chunk lengths can cause);
// - a header of length 0: "234234";
// - a chunk whose data runs past the image: "3DS ChunkReader error 2";
// then "3DS ChunkReader error 3" for each enclosing container and "error loading 3ds";
// a face naming a corner beyond its mesh's vertices: "error loading 3ds";
// no mesh at all: "0 error loading 3ds".
// More than model3ds_max_meshes Vertex lists: the meshes beyond it are read and dropped.
// The result is 0 only when memory for the model ran out.
int model3ds_read(model3d *model, const uint8_t *data, size_t size);

constexpr int model3ds_max_meshes = 100;
constexpr int model3ds_max_depth = 64;
