// Scene 1: mesh sculptures seen from above in five time windows. The windows are open
// intervals: at T = 15, 35, 44, 53 and from T = 82 on only the cleared frame is seen.
#include "demo/part/scenes.h"

#include <cmath>

namespace {

constexpr int32_t slot = 2;

// What every draw of the windows binds and sets before its passes.
void bind_for_draw(Prototype_Part_main *part, float engine_time, float slider0, float slider1, float t,
                   float dat_x, float p)
{
    shader_table_bind(&part->shaders, slot);
    scene_common_uniforms(part, slot, engine_time, slider0, slider1);
    scene_uniform(part, slot, "ttime", t);
    scene_uniform(part, slot, "_dat_x", dat_x);
    scene_uniform(part, slot, "PosY", p);
}

// The filled, coloured and wireframe passes of mesh slot 8, group `group`, in windows 3 to 5.
void layer_passes(Prototype_Part_main *part, int32_t group)
{
    // This first pass runs with the _dat_x given to bind_for_draw, which is the layer number; the
    // other two use 1. Without a bind_for_draw before each call, the first pass would inherit the
    // 1 of the previous layer.
    glColor3f(0.0f, 0.0f, 0.0f);
    scene_draw_mesh(part, 8, group);
    scene_uniform(part, slot, "_dat_x", 1.0f);
    glColor3f(1.0f, 0.1f, 0.3f);
    scene_draw_mesh(part, 8, group);
    glLineWidth(4.0f);
    scene_wireframe([&] {
        glColor3f(1.0f, 1.0f, 1.0f);
        scene_draw_mesh(part, 8, group);
    });
}

} // namespace

// Each window builds its picture by multiplying onto the modelview. All but the second do so
// without an outer push, which works because the windows never overlap and the prologue loads the
// identity again on the next call. Windows made to overlap would inherit each other's transforms.
void part_scene_all2(Prototype_Part_main *part, part_frame_record *, demo_runtime *rt, float slider0,
                     float slider1, float part_time, float engine_time)
{
    const float t = part_time;
    const float p = scene_mouse(rt);
    part_scene_prologue(part, 0.0f, 0.0f, 0.0f, 0.0f, 35.0);
    // The view is straight down the y axis, so the up vector cannot be y; the x axis takes its
    // place.
    gluLookAt(0.0, 15.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    part_scene_camera_set();
    // Window 1 turns 10 degrees a second, on top of the fixed 45 below: at t = 4.5 the mesh stands
    // at 90 degrees.
    if (t < 15.0f)
        glRotatef(10.0f * t, 0.0f, 1.0f, 0.0f);

    shader_table_bind(&part->shaders, slot);
    scene_uniform(part, slot, "beat2", part_beat);
    scene_common_uniforms(part, slot, engine_time, slider0, slider1);

    if (t < 15.0f) {
        glScalef(2.0f, 2.0f, 2.0f);
        glScalef(1.1f, 1.1f, 1.1f);
        glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
        bind_for_draw(part, engine_time, slider0, slider1, t, 0.0f, p);
        scene_uniform(part, slot, "beat2", part_beat);
        scene_uniform(part, slot, "fog", 0.0f);
        glColor3f(0.0f, 0.0f, 0.0f);
        scene_draw_mesh(part, 1, -1);
        scene_uniform(part, slot, "_dat_x", 1.0f);
        glColor3f(1.0f, 0.1f, 0.3f);
        scene_draw_mesh(part, 1, -1);
        // Only the wireframe gets this factor: it is drawn at 2 x 1.1 x 1.2 = 2.64, around the
        // filled passes at 2.2.
        glScalef(1.2f, 1.2f, 1.2f);
        glLineWidth(2.0f);
        scene_wireframe([&] {
            glColor3f(1.0f, 1.0f, 1.0f);
            scene_draw_mesh(part, 1, -1);
        });
    }

    if (t > 15.0f && t < 35.0f) {
        glPushMatrix();
        glScalef(2.0f, 2.0f, 2.0f);
        for (int i = 0; i <= 4; ++i) {
            // There is no push inside the loop, so scale, shift and turn pile up from copy to
            // copy. The scale is 2.2 for i = 0 and about 3.22 for i = 4, and each shift acts in
            // the already turned space of the copy before.
            glScalef(1.1f, 1.1f, 1.1f);
            glTranslatef(0.3f * std::sin(0.6f * t), 0.0f, 0.3f * std::cos(0.78f * t));
            glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
            bind_for_draw(part, engine_time, slider0, slider1, t, 0.0f, p);
            scene_uniform(part, slot, "fog", static_cast<float>(i));
            glColor3f(0.0f, 0.0f, 0.0f);
            scene_draw_mesh(part, 1, -1);
            scene_uniform(part, slot, "_dat_x", 1.0f);
            glColor3f(1.0f, 1.0f, 1.0f);
            if (i == 4) {
                // This scale stays in force for the wireframe below, so the last outline of mesh
                // slot 1 is also doubled, to about 6.44.
                glScalef(2.0f, 2.0f, 2.0f);
                scene_draw_mesh(part, 2, -1);
            }
            glLineWidth(2.0f);
            scene_wireframe([&] {
                glColor3f(1.0f, 1.0f, 1.0f);
                scene_draw_mesh(part, 1, -1);
            });
        }
        glPopMatrix();
    }

    // Windows 3 and 4: a column of 22 turning layers of group 2 rising from T = 35 and again
    // from T = 44.
    const bool window3 = t > 35.0f && t < 44.0f;
    const bool window4 = t > 44.0f && t < 53.0f;
    if (window3 || window4) {
        // The height restarts from 0 in window 4. It stays below 11.7, and with the scaled 0.5 of
        // the layers below 12.7, so the layer origins remain under the camera at y = 15.
        glTranslatef(0.0f, 1.3f * (t - (window3 ? 35.0f : 44.0f)), 0.0f);
        glScalef(2.0f, 2.0f, 2.0f);
        for (int i = 0; i <= 21; ++i) {
            const float fi = static_cast<float>(i);
            glPushMatrix();
            glTranslatef(0.0f, 0.5f, 0.0f);
            glRotatef(45.0f * fi + 20.0f * t, 0.0f, 1.0f, 0.0f);
            // The shift of 0.5 is the same for each layer, so the layers differ by turn and size:
            // the scale goes from 1.0 for i = 0 to 5.2 for i = 21.
            glScalef(1.0f + 0.2f * fi, 1.0f + 0.2f * fi, 1.0f + 0.2f * fi);
            glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
            bind_for_draw(part, engine_time, slider0, slider1, t, fi, p);
            scene_uniform(part, slot, "fog", fi);
            layer_passes(part, 2);
            glPopMatrix();
        }
    }

    // Window 5: a descending spiral of group 0.
    if (t > 53.0f && t < 82.0f) {
        // The spiral climbs one unit a second from y = 5. Layer i hangs 2i lower, so layer 0
        // reaches the camera's height of 15 at t = 63 and layer 5 at t = 73.
        glTranslatef(0.0f, (t - 53.0f) + 5.0f, 0.0f);
        for (int i = 0; i <= 21; ++i) {
            const float fi = static_cast<float>(i);
            glPushMatrix();
            // Turning before the shift carries the one-unit offset around the axis, 45 degrees
            // further for each layer. In the other order each layer would spin in place at x = 1.
            glRotatef(45.0f * fi - 30.0f * t, 0.0f, 1.0f, 0.0f);
            glTranslatef(1.0f, -2.0f * fi, 0.0f);
            glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
            bind_for_draw(part, engine_time, slider0, slider1, t, fi, p);
            scene_uniform(part, slot, "fog", fi);
            layer_passes(part, 0);
            glPopMatrix();
        }
    }

    sys_srand(622);
    shader_table_unbind(&part->shaders);
}
