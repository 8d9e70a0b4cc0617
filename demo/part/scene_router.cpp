// The scene table, the router, the prologue that every scene starts with and the steps the
// scenes share.
#include "demo/part/body.h"
#include "demo/part/scenes.h"

#include "platform/gl.h"

#include <cstdio>

// The position in this table is the scene number, so reordering entries renumbers the scenes. A
// null entry is allowed: part_route_scene reports it and draws nothing.
part_scene_fn part_scenes[part_scene_count] = {part_scene_all,   part_scene_all2, part_scene_all3,
                                                part_scene_intro, part_scene_fly,  part_scene_router};

namespace {

// One flag a scene, so a null entry that is routed every frame prints its message once and not
// once a frame.
bool absence_told[part_scene_count] = {};

} // namespace

void part_route_scene(Prototype_Part_main *part, int32_t scene, part_frame_record *frame,
                      demo_runtime *rt, float slider0, float slider1, float part_time,
                      float engine_time)
{
    // Tested first because scene indexes both arrays below; a number outside the table returns
    // silently.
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
    // Each texture unit has its own texture matrix, so unit 0 is made active before the matrix is
    // reset.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // Modelview is selected last and left at identity because the scenes apply gluLookAt and their
    // transforms straight onto the current matrix.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void part_scene_camera_set()
{
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void scene_uniform(Prototype_Part_main *part, int32_t slot, const char *name, float value)
{
    shader_table_set_uniform1f(&part->shaders, slot, name, value);
}

void scene_common_uniforms(Prototype_Part_main *part, int32_t slot, float engine_time, float slider0,
                           float slider1)
{
    scene_uniform(part, slot, "ttimebeat", engine_time);
    scene_uniform(part, slot, "Slider0", slider0);
    scene_uniform(part, slot, "Slider1", slider1);
}

void scene_set_figure_frame(Prototype_Part_main *part, float frame)
{
    // Both figures get the same frame, so the one that part_figure chooses is in step whichever it
    // is.
    for (body *figure : {part->walk_figure, part->run_figure})
        if (figure)
            figure->current_frame = frame;
}

void scene_draw_figure(Prototype_Part_main *part)
{
    if (body *figure = part_figure(part))
        body_draw(figure, &part->meshes[0]);
}

void scene_draw_mesh(Prototype_Part_main *part, int32_t slot, int32_t group)
{
    // Here slot indexes part->meshes and not the shader table, and it is not range-checked; the
    // router scene, for example, pairs program slot 6 with mesh 7.
    mesh_model_draw(&part->meshes[slot], group);
}

float scene_mouse(const demo_runtime *rt)
{
    return static_cast<float>(rt->mouse_x);
}
