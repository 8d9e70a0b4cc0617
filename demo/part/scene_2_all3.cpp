// Scene 2: five walking figures with flattened shadows over striped floor bands, seen by a
// camera in three stages (circling until T = 20, from the side until 35, then from the front).
#include "demo/part/scenes.h"

#include <cmath>

namespace {

constexpr int32_t slot = 3;

// Each stage aims at x = -t, the x of the leading figure, so the view travels with the group. The
// first circles at radius 15 and 0.2 radians a second, about 4 radians by T = 20. The second
// starts 12 units away on the -x side and draws back 0.4 a second, to nearly 18 at T = 35.
void camera(float t)
{
    if (t < 20.0f)
        gluLookAt(15.0f * std::cos(0.2f * t) - t, -1.0, 15.0f * std::sin(0.2f * t), -t, -1.0, 0.0, 0.0, 1.0, 0.0);
    else if (t > 20.0f && t < 35.0f)
        gluLookAt(-t - 12.0f - 0.4f * (t - 20.0f), 0.0, 0.0, -t, -1.7, 0.0, 0.0, 1.0, 0.0);
    else if (t > 35.0f)
        gluLookAt(-t, 0.0, 19.8, -t, -1.7, 0.0, 0.0, 1.0, 0.0);
}

// A band of the floor plane y = 0 from x = -1000 to 1000 between z0 and z1.
void band(float z0, float z1)
{
    glVertex3f(-1000.0f, 0.0f, z0);
    glVertex3f(1000.0f, 0.0f, z0);
    glVertex3f(1000.0f, 0.0f, z1);
    glVertex3f(-1000.0f, 0.0f, z1);
}

} // namespace

void part_scene_all3(Prototype_Part_main *part, part_frame_record *, demo_runtime *rt, float slider0,
                     float slider1, float part_time, float engine_time)
{
    const float t = part_time;
    const float p = scene_mouse(rt);
    part_scene_prologue(part, 0.0f, 0.0f, 0.0f, 0.0f, 15.0);
    camera(t);
    part_scene_camera_set();

    shader_table_bind(&part->shaders, slot);
    scene_uniform(part, slot, "ttimebeat", engine_time);
    scene_uniform(part, slot, "ttime", t);
    scene_uniform(part, slot, "_dat_x", p);
    scene_uniform(part, slot, "Slider0", slider0);
    scene_uniform(part, slot, "Slider1", slider1);
    glLineWidth(2.0f);
    glEnable(GL_DEPTH_TEST);
    scene_uniform(part, slot, "Active", 0.0f);

    for (int i = 0; i <= 4; ++i) {
        const float fi = static_cast<float>(i);
        // The stripes darken outwards: k is 1 for i = 0 and 0.2 for i = 4, which gives a red of
        // 0.08.
        const float k = 1.0f - fi / 5.0f;
        glPushMatrix();
        glTranslatef(0.0f, 0.25f, 0.0f);
        glColor3f(0.4f * k, 0.0f, 0.2f * k);
        glBegin(GL_QUADS);
        // Pairs lie mirrored about z = 0 with gaps half a unit wide: i = 1 covers -1.5 to -1 and 1
        // to 1.5. For i = 0 the two meet in one stripe from -0.5 to 0.5.
        band(-fi, -(fi + 0.5f));
        band(fi, fi + 0.5f);
        glEnd();
        glPopMatrix();
    }

    scene_uniform(part, slot, "Active", 1.0f);
    shader_table_bind(&part->shaders, slot);
    scene_common_uniforms(part, slot, engine_time, slider0, slider1);

    for (int i = -2; i <= 2; ++i) {
        const float fi = static_cast<float>(i);
        const float away = std::fabs(fi);
        glColor3f(0.0f, 0.0f, 0.0f);
        glPushMatrix();
        // The middle figure leads towards -x; its neighbours follow 2 units behind and the outer
        // pair 4, with rows 2 apart in z.
        glTranslatef(2.0f * away - t, 0.0f, 2.0f * fi);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        scene_uniform(part, slot, "_dat_x", 0.0f);
        scene_uniform(part, slot, "PosY", p);
        scene_uniform(part, slot, "ttime", t - 0.05f * away);
        // The pose runs at 6 frames a second; the constant 100 keeps the lowest start, i = -2, at
        // 79.8.
        scene_set_figure_frame(part, 10.1f * fi + 6.0f * t + 100.0f);
        glScalef(0.04f, -0.04f, 0.04f);
        glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
        glColor3f(1.0f, 1.0f, 1.0f);
        scene_draw_figure(part);
        glPushMatrix(); // the shadow: the figure flattened onto the floor
        // Under the y scale of -0.04 this shift becomes +0.22, just short of the floor at 0.25.
        // The camera's y is -1 or 0, so the shadow lies on its side of the floor; past 0.25 the
        // stripes would cover it.
        glTranslatef(0.0f, -5.5f, 0.0f);
        glScalef(1.0f, 0.0f, 1.0f);
        glColor3f(0.0f, 0.0f, 0.0f);
        scene_draw_figure(part);
        // The flattening has to end here, or the wireframe would outline the shadow and not the
        // upright figure.
        glPopMatrix();
        scene_wireframe([&] {
            scene_uniform(part, slot, "_dat_x", 1.0f);
            glColor3f(0.5f, 1.0f, 1.0f);
            scene_draw_figure(part);
        });
        glPopMatrix();
    }

    glDisable(GL_BLEND);
    shader_table_unbind(&part->shaders);
}
