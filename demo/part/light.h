// light.h: a scene object that sets a fixed-function OpenGL light.
//
// The light sits at the translation of its local_matrix (w = 1). It keeps ambient, diffuse and
// specular colours and an attenuation by squared distance: full intensity up to the inner
// radius, falling linearly in the squared distance to 0 at the outer radius, 0 beyond; an
// outer radius of 0 turns attenuation off (factor 1). It makes OpenGL light calls only when
// gl_light is one of GL_LIGHT0 .. GL_LIGHT7; every call runs on the thread of the part's
// context.
#pragma once

#include "demo/part/movable.h"

#include <cstdint>

struct light : movable {
    // Stores the values (the radii squared) and the colours; with gl_light in range enables it
    // and sends its position and colours.
    light(int32_t light_tag, uint32_t gl_light_name, float outer_radius, float inner_radius,
          float light_intensity);
    // Disables gl_light.
    ~light() override;
    // Lighting on, the light enabled with its stored position and colours (in range), then
    // lighting off, inside a matrix push and pop.
    void draw() override;

    int32_t tag;
    float outer_radius_sq;
    float inner_radius_sq;
    float intensity;
    float ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    float diffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float specular[4] = {0.3f, 0.3f, 0.3f, 1.0f};
    uint32_t gl_light;
};

// The factor the colours get for a point at squared distance d2 from the light.
float light_attenuation(const light *l, float d2);

// Sends the light's position and its colours (red, green and blue times the attenuation for
// the point, alpha as stored) while the caller's modelview is current; lighting itself is
// not touched and the stored colours do not change.
void light_place(const light *l, vec3 point);
