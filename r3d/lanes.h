// lanes.h: the widest vector bodies the software 3D engine's loops may run (the triangle
// scan's edges and tints, the walk curves' samples): r3d's one reading of the vector width,
// which each drawing call makes once and hands down to its loops.
#pragma once

#include "gfx/vector_lanes.h"

vector_lanes::lanes r3d_widest_lanes();
