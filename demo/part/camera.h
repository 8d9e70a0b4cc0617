// camera.h: a scene object that turns motion deltas into its transform.
//
// camera_update changes local_matrix by the camera's mode, then copies it into world_matrix:
//   0 direct: turns about x by -dx/8, about y by -dy/8, about z by dz/8 whole degrees
//     (integer quotients: deltas below 8 in size turn by nothing), then moves by (tx, ty, tz);
//   1 orbit: adds the same turns to the Euler angles (x and z held within +-1.5707965, y
//     wrapped into 0..6.283186), then rebuilds the rotation from them, keeping the translation:
//     turn y, move (tx, ty, tz), turn x, turn z;
//   2 rotate and dolly: turns by twice the mode-0 amounts, puts orbit_centre into the
//     translation, takes tz off the distance and moves back by the distance along z;
// any other mode changes nothing but the world matrix.
#pragma once

#include "demo/part/movable.h"

#include <cstdint>
#include <string>

struct camera : movable {
    // Distance 10, angles 0, mode 0.
    camera();
    // Also the name and the mode; writes the mode and a line end to the standard output.
    camera(std::string camera_name, int32_t camera_mode);

    float distance = 10.0f; // mode 2
    vec3 orbit_centre;      // mode 2's translation
    vec3 angles;            // mode 1, radians
    int32_t mode = 0;
};

void camera_update(camera *c, int32_t dx, int32_t dy, int32_t dz, float tx, float ty, float tz);

// Distance 10 and angles 0; everything else stays.
void camera_reset(camera *c);
