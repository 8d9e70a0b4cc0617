// The scene table, the router and the prologue that every scene starts with.
#include "demo/part/part_main.h"

#include "platform/gl.h"

#include <cstdio>

// Scenes 0..5; an entry stays empty until its scene is part of the build.
part_scene_fn part_scenes[part_scene_count] = {};

namespace {

bool absence_told[part_scene_count] = {};

} // namespace

void part_route_scene(Prototype_Part_main *part, int32_t scene, part_frame_record *frame,
                      demo_runtime *rt, float slider0, float slider1, float part_time,
                      float engine_time)
{
    if (scene < 0 || scene >= part_scene_count)
        return;
    if (!part_scenes[scene]) {
        if (!absence_told[scene]) {
            absence_told[scene] = true;
            std::printf("scene %d is not built\n", scene);
        }
        return;
    }
    part_scenes[scene](part, frame, rt, slider0, slider1, part_time, engine_time);
}

void part_scene_prologue(Prototype_Part_main *part, float red, float green, float blue,
                         float alpha, double fovy)
{
    glDisable(GL_CULL_FACE);
    shader_table_unbind(&part->shaders);
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fovy, 16.0 / 9.0, 0.1, 150.0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void part_scene_camera_set()
{
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}
