// model3d_read.h: the .3d parser over a file image, inside the model reader.
//
// model3d_load reads the file and hands its bytes here; tests and the fuzz target call
// these directly.
#pragma once

#include "r3d/model3d.h"

#include <cstddef>
#include <cstdint>

// Builds model's objects from a .3d file image of size bytes (name untouched). The whole
// image is checked before anything is allocated: a negative count, a block running past
// the end, or a corner index of V or more fails it. Returns 1 when read; 0 when the image
// is malformed or memory ran out, with model unchanged and nothing left allocated.
int model3d_read(model3d *model, const uint8_t *data, size_t size);

// Frees what model3d_read allocated for model and clears its object list. The engine keeps
// its models for the whole run; this is for tests and tools.
void model3d_release(model3d *model);
