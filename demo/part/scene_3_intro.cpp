// Scene 3: a stack of eight layers of the intro mesh seen from above; each layer steps from
// group 2 to group 1 to group 0, layer i half a second after layer i - 1.
#include "demo/part/scenes.h"

namespace {

constexpr int32_t slot = 4;

// The group a layer shows at x = T - 0.5 i (NaN: group 2).
int32_t layer_group(float x)
{
    if (x > 6.25f)
        return 0;
    if (x > 2.25f)
        return 1;
    return 2;
}

} // namespace

void part_scene_intro(Prototype_Part_main *part, part_frame_record *, demo_runtime *rt, float slider0,
                      float slider1, float part_time, float engine_time)
{
    const float t = part_time;
    const float p = scene_mouse(rt);
    part_scene_prologue(part, 0.0f, 0.0f, 0.0f, 0.0f, 35.0);
    gluLookAt(0.0, 50.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    part_scene_camera_set();

    if (t < 1115.0f) {
        glScalef(-2.0f, 2.0f, 2.0f);
        for (int i = 0; i <= 7; ++i) {
            const float fi = static_cast<float>(i);
            const float s = 4.0f - 3.0f * fi * 0.125f;
            glPushMatrix();
            glTranslatef(0.0f, fi, 0.0f);
            glScalef(s, s, s);
            glScalef(1.1f, 1.1f, 1.1f);
            shader_table_bind(&part->shaders, slot);
            scene_common_uniforms(part, slot, engine_time, slider0, slider1);
            scene_uniform(part, slot, "ttime", t);
            scene_uniform(part, slot, "_dat_x", 0.0f);
            scene_uniform(part, slot, "PosY", p);
            scene_uniform(part, slot, "fog", fi);
            const int32_t group = layer_group(t - 0.5f * fi);
            glColor3f(0.0f, 0.0f, 0.0f);
            scene_draw_mesh(part, 8, group);
            glLineWidth(1.0f);
            scene_wireframe([&] {
                glColor3f(1.0f, 1.0f, 1.0f);
                scene_draw_mesh(part, 8, group);
                if (i == 7) { // the top layer's outline, over everything
                    glLineWidth(2.0f);
                    scene_uniform(part, slot, "fog", 8.0f);
                    glColor3f(1.0f, 1.0f, 1.0f);
                    glDisable(GL_DEPTH_TEST);
                    scene_draw_mesh(part, 8, group);
                    glEnable(GL_DEPTH_TEST);
                }
            });
            glPopMatrix();
        }
    }

    sys_srand(622);
    shader_table_unbind(&part->shaders);
}
