// Scene 5: four copies of the head mesh in a line along z, coming toward the camera; the
// camera looks from the side until T = 20, then along the line.
#include "demo/part/scenes.h"

namespace {

constexpr int32_t slot = 6;

} // namespace

void part_scene_router(Prototype_Part_main *part, part_frame_record *, demo_runtime *rt, float slider0,
                       float slider1, float part_time, float engine_time)
{
    const float t = part_time;
    part_scene_prologue(part, 0.0f, 0.0f, 0.0f, 0.0f, 45.0);
    if (t < 20.0f)
        gluLookAt(15.0, 0.0, 4.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0);
    else
        gluLookAt(1.25, 1.5, 44.0, 1.25, 1.5, 0.0, 0.0, -1.0, 0.0);
    part_scene_camera_set();

    shader_table_bind(&part->shaders, slot);
    scene_common_uniforms(part, slot, engine_time, slider0, slider1);
    scene_uniform(part, slot, "ttime", t);
    scene_uniform(part, slot, "_dat_x", scene_mouse(rt));
    // The row moves one unit a second, so copy i stands at z = 14 * i + t - 10: at t = 20 the four
    // are at -18, -4, 10 and 24, and the front one reaches the second camera's z of 44 at t = 40.
    glTranslatef(0.0f, -3.0f, t - 10.0f);

    for (int i = -2; i <= 1; ++i) {
        glPushMatrix();
        glTranslatef(0.0f, 0.0f, 14.0f * static_cast<float>(i));
        shader_table_bind(&part->shaders, slot);
        scene_common_uniforms(part, slot, engine_time, slider0, slider1);
        glColor3f(0.0f, 0.0f, 0.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        // A uniform keeps its value between draws, so the filled pass needs its own 0 here; the
        // line pass of the copy before left fog at that copy's i.
        scene_uniform(part, slot, "fog", 0.0f);
        scene_draw_mesh(part, 7, -1);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        scene_uniform(part, slot, "fog", static_cast<float>(i));
        glLineWidth(3.0f);
        glColor3f(1.0f, 1.0f, 1.0f);
        scene_draw_mesh(part, 7, -1);
        // Polygon mode is context state: left on lines, it would carry over into whatever is drawn
        // next.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glPopMatrix();
    }

    shader_table_unbind(&part->shaders);
}
