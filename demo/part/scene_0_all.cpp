// Scene 0: a row of walking figures before a backdrop band, and a second, larger row behind.
#include "demo/part/scenes.h"

namespace {

constexpr int32_t slot = 1;

} // namespace

// The camera slides towards -x with t and the first row is shifted by the same -t, so that row
// keeps its place in the view. The second row is fixed in x and so drifts to the right past the
// camera.
void part_scene_all(Prototype_Part_main *part, part_frame_record *, demo_runtime *rt, float slider0,
                    float slider1, float part_time, float engine_time)
{
    const float t = part_time;
    const float p = scene_mouse(rt);
    part_scene_prologue(part, 0.2f, 0.0f, 0.2f, 0.0f, 15.0);
    gluLookAt(-t, -2.0, 36.0, -t, -2.0, 0.0, 0.0, 1.0, 0.0);
    part_scene_camera_set();

    shader_table_bind(&part->shaders, slot);
    scene_common_uniforms(part, slot, engine_time, slider0, slider1);
    scene_uniform(part, slot, "ttime", t);
    scene_uniform(part, slot, "_dat_x", p);
    glLineWidth(2.0f);
    glEnable(GL_DEPTH_TEST);
    scene_uniform(part, slot, "Active", 0.0f);

    glColor3f(0.4f, 0.0f, 0.2f);
    glBegin(GL_QUADS);
    // The top edge lies at the camera's own height, y = -2, so the band fills the view from the
    // middle down. At z = -1 it stays just behind the first row.
    glVertex3f(-100.0f, -2.0f, -1.0f);
    glVertex3f(100.0f, -2.0f, -1.0f);
    glVertex3f(100.0f, -20.0f, -1.0f);
    glVertex3f(-100.0f, -20.0f, -1.0f);
    glEnd();

    scene_uniform(part, slot, "Active", 1.0f);
    shader_table_bind(&part->shaders, slot);
    scene_common_uniforms(part, slot, engine_time, slider0, slider1);

    for (int i = -3; i <= 2; ++i) {
        const float fi = static_cast<float>(i);
        glPushMatrix();
        glTranslatef(2.0f * fi - t, 0.0f, 0.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        scene_uniform(part, slot, "_fft", 0.0f);
        // The wireframe pass of the figure before leaves _dat_x at 1, so each turn sets it back
        // for the filled pass.
        scene_uniform(part, slot, "_dat_x", 0.0f);
        scene_uniform(part, slot, "PosY", p);
        scene_uniform(part, slot, "ttime", 0.4f * fi + t);
        // The pose advances 7 frames a beat at 85 beats a minute, about 9.9 a second. Neighbours
        // are 10.1 frames apart, so they walk out of step; at t = 0 the figure i = -3 is at 69.7.
        scene_set_figure_frame(part, 10.1f * fi + (7.0f * t * 85.0f / 60.0f + 100.0f));
        // The negative factor mirrors the figure in y, which also reverses the winding of its
        // faces; this relies on culling being off.
        glScalef(0.04f, -0.04f, 0.04f);
        glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
        glColor3f(0.0f, 0.0f, 1.0f);
        scene_draw_figure(part);
        scene_wireframe([&] {
            scene_uniform(part, slot, "_dat_x", 1.0f);
            glColor3f(0.0f, 1.0f, 0.0f);
            scene_draw_figure(part);
        });
        glPopMatrix();
    }

    for (int i = -10; i <= 1; ++i) {
        const float fi = static_cast<float>(i);
        glPushMatrix();
        glTranslatef(2.0f * fi, 3.0f, 20.0f);
        scene_uniform(part, slot, "_fft", 1.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        scene_uniform(part, slot, "_dat_x", 0.0f);
        scene_uniform(part, slot, "PosY", p);
        scene_uniform(part, slot, "ttime", 0.4f * fi + t);
        // The frame does not depend on t or i: this row holds one pose, and only ttime differs
        // between its figures.
        scene_set_figure_frame(part, 6.4f);
        glScalef(0.08f, -0.08f, 0.08f);
        glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
        glColor3f(0.0f, 0.0f, 0.0f);
        scene_draw_figure(part);
        glPopMatrix();
    }

    glDisable(GL_BLEND);
    shader_table_unbind(&part->shaders);
}
