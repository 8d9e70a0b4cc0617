// Scene 4: the fly-through tower drawn filled and as a thick wireframe, with a second storey
// and the figure moving up through it after T = 16.
#include "demo/part/scenes.h"

#include <cmath>

namespace {

constexpr int32_t slot = 5;

// The up vector points along -y, so the picture is turned over. Before 16 the eye circles the
// origin at radius 10; afterwards it circles at radius 15 and half the rate, looking at a point
// that climbs 1.2 units a second from y = -2, so at t = 26 that point is at y = 10.
void camera(float t)
{
    if (t < 16.0f)
        gluLookAt(10.0f * std::sin(0.1f * t), 2.0, 10.0f * std::cos(0.1f * t), 0.0, 0.0, 0.0, 0.0, -1.0, 0.0);
    else if (t > 16.0f)
        gluLookAt(15.0f * std::sin(0.1f - 0.05f * t), 10.0, 15.0f * std::cos(0.1f - 0.05f * t), 0.0,
                  1.2f * (t - 16.0f) - 2.0f, 0.0, 0.0, -1.0, 0.0);
}

// Binds the program with its uniforms and draws the tower filled and as lines of width 5.
void tower(Prototype_Part_main *part, float engine_time, float slider0, float slider1, float ttime, float p)
{
    shader_table_bind(&part->shaders, slot);
    scene_common_uniforms(part, slot, engine_time, slider0, slider1);
    scene_uniform(part, slot, "ttime", ttime);
    scene_uniform(part, slot, "_dat_x", 0.0f);
    scene_uniform(part, slot, "PosY", p);
    scene_uniform(part, slot, "fog", 0.0f);
    scene_uniform(part, slot, "beat2", part_beat);
    glColor3f(0.0f, 0.0f, 0.0f);
    scene_draw_mesh(part, 6, -1);
    // The filled pass has already written its depth, so lines behind the black faces stay hidden.
    glLineWidth(5.0f);
    scene_wireframe([&] {
        glColor3f(1.0f, 1.0f, 1.0f);
        scene_draw_mesh(part, 6, -1);
    });
}

} // namespace

void part_scene_fly(Prototype_Part_main *part, part_frame_record *, demo_runtime *rt, float slider0,
                    float slider1, float part_time, float engine_time)
{
    const float t = part_time;
    const float p = scene_mouse(rt);
    // Must come before gluLookAt, which multiplies onto the identity modelview matrix that the
    // prologue loads.
    part_scene_prologue(part, 0.0f, 0.0f, 0.0f, 0.0f, 65.0);
    camera(t);
    part_scene_camera_set();

    glPushMatrix();
    tower(part, engine_time, slider0, slider1, t, p);
    glPopMatrix();
    if (t > 16.0f) {
        glPushMatrix();
        glTranslatef(0.0f, 19.5f, 0.0f);
        // The upper storey runs 0.3 behind the lower: at t = 20 its ttime is 19.7.
        tower(part, engine_time, slider0, slider1, t - 0.3f, p);
        glPopMatrix();
    }

    scene_uniform(part, slot, "_dat_x", 1.0f);
    glScalef(0.155f, 0.155f, 0.155f);
    // The scale also shrinks this shift, so the figure's height is 0.775 * (t - 27): -8.525 at t =
    // 16 and zero at t = 27.
    glTranslatef(0.0f, 5.0f * (t - 27.0f), 0.0f);
    glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
    scene_set_figure_frame(part, 7.0f * t * 85.0f / 60.0f);
    if (t > 16.0f) {
        glColor3f(0.0f, 0.0f, 0.0f);
        scene_draw_figure(part);
        scene_wireframe([&] {
            glColor3f(1.0f, 1.0f, 1.0f);
            scene_draw_figure(part);
        });
    }

    shader_table_unbind(&part->shaders);
}
