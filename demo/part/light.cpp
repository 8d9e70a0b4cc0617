/*
 * Feeds one fixed-function OpenGL light from a light object and works out how strongly it reaches
 * a point. The constructor, draw and light_place all end in send, guarded by in_range; light_place
 * first scales copies of the colours by light_attenuation. OpenGL transforms a light position by
 * the modelview matrix current at the call, so the caller's matrix must be loaded beforehand, and
 * a context must be current even for construction.
 */
#include "demo/part/light.h"

#include "platform/gl.h"

namespace {

bool in_range(uint32_t gl_light)
{
    return gl_light >= GL_LIGHT0 && gl_light <= GL_LIGHT7;
}

void send(const light *l, const float *ambient, const float *diffuse, const float *specular)
{
    // Elements 12 to 14 are the translation column; w = 1 makes this a positional light, where 0
    // would make it directional.
    const float position[4] = {l->local_matrix.m[12], l->local_matrix.m[13], l->local_matrix.m[14], 1.0f};
    glEnable(l->gl_light);
    glLightfv(l->gl_light, GL_POSITION, position);
    glLightfv(l->gl_light, GL_AMBIENT, ambient);
    glLightfv(l->gl_light, GL_DIFFUSE, diffuse);
    glLightfv(l->gl_light, GL_SPECULAR, specular);
}

} // namespace

light::light(int32_t light_tag, uint32_t gl_light_name, float outer_radius, float inner_radius,
             float light_intensity)
    : tag(light_tag), outer_radius_sq(outer_radius * outer_radius),
      inner_radius_sq(inner_radius * inner_radius), intensity(light_intensity), gl_light(gl_light_name)
{
    if (in_range(gl_light))
        send(this, ambient, diffuse, specular);
}

light::~light()
{
    glDisable(gl_light);
}

void light::draw()
{
    glPushMatrix();
    glEnable(GL_LIGHTING);
    if (in_range(gl_light))
        send(this, ambient, diffuse, specular);
    glDisable(GL_LIGHTING);
    glPopMatrix();
}

float light_attenuation(const light *l, float d2)
{
    // Tested first, since with an outer radius of 0 the tests below would give 0 for a distant
    // point.
    if (l->outer_radius_sq == 0.0f)
        return 1.0f;
    // On the inner radius itself the light still has its full intensity, which is also where
    // the fall-off starts.
    if (d2 <= l->inner_radius_sq)
        return l->intensity;
    // Getting here means inner < d2 < outer, so the divisor is positive. With squared radii 25 and
    // 100, intensity 1 and d2 = 50 the factor is 50 / 75, about 0.67.
    if (d2 < l->outer_radius_sq)
        return (l->outer_radius_sq - d2) * l->intensity / (l->outer_radius_sq - l->inner_radius_sq);
    return 0.0f;
}

void light_place(const light *l, vec3 point)
{
    glPushMatrix();
    const vec3 position = {l->local_matrix.m[12], l->local_matrix.m[13], l->local_matrix.m[14]};
    const float f = light_attenuation(l, vec3_length_squared(vec3_sub(position, point)));
    float scaled[3][4];
    const float *stored[3] = {l->ambient, l->diffuse, l->specular};
    for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 3; ++k)
            scaled[c][k] = stored[c][k] * f;
        scaled[c][3] = stored[c][3];
    }
    if (in_range(l->gl_light))
        send(l, scaled[0], scaled[1], scaled[2]);
    glPopMatrix();
}
