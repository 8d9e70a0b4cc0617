// scenes.h: the six scenes of the demo part and the steps they share.
//
// Each scene draws into the bound render framebuffer from the part time T (seconds), the
// engine time E, the two sliders, the runtime record's mouse value P (0 on the render path)
// and the part's beat and gait. It starts with part_scene_prologue, its camera and
// part_scene_camera_set, binds its own program slot before it sets that program's uniforms,
// and ends with no program bound. Scene n uses program slot n + 1.
//
//   0 part_scene_all     a row of walking figures before a backdrop band, a larger row behind
//   1 part_scene_all2    mesh sculptures seen from above in five time windows (up to T = 82)
//   2 part_scene_all3    five walking figures with flat shadows over floor bands
//   3 part_scene_intro   eight layers of the intro mesh, its group stepping with time
//   4 part_scene_fly     the fly-through tower, a figure moving through it after T = 16
//   5 part_scene_router  four heads in a line along z, coming toward the camera
//
// Scenes 1 and 3 reseed the calling thread's generator (sys_srand) with 622 every frame.
#pragma once

#include "demo/part/part_main.h"
#include "platform/gl.h"

void part_scene_all(Prototype_Part_main *part, part_frame_record *frame, demo_runtime *rt, float slider0,
                    float slider1, float part_time, float engine_time);
void part_scene_all2(Prototype_Part_main *part, part_frame_record *frame, demo_runtime *rt, float slider0,
                     float slider1, float part_time, float engine_time);
void part_scene_all3(Prototype_Part_main *part, part_frame_record *frame, demo_runtime *rt, float slider0,
                     float slider1, float part_time, float engine_time);
void part_scene_intro(Prototype_Part_main *part, part_frame_record *frame, demo_runtime *rt, float slider0,
                      float slider1, float part_time, float engine_time);
void part_scene_fly(Prototype_Part_main *part, part_frame_record *frame, demo_runtime *rt, float slider0,
                    float slider1, float part_time, float engine_time);
void part_scene_router(Prototype_Part_main *part, part_frame_record *frame, demo_runtime *rt, float slider0,
                       float slider1, float part_time, float engine_time);

// Sets a float uniform of the slot's program (bound by the caller).
void scene_uniform(Prototype_Part_main *part, int32_t slot, const char *name, float value);

// Sets "ttimebeat" = E, "Slider0" and "Slider1" of the slot's program: what every binding
// of a scene sets first.
void scene_common_uniforms(Prototype_Part_main *part, int32_t slot, float engine_time, float slider0,
                           float slider1);

// Sets current_frame of both figures (those that exist).
void scene_set_figure_frame(Prototype_Part_main *part, float frame);

// Draws the figure that the gait chooses (part_figure) at its current frame with mesh slot
// 0. A figure whose motion file could not be read is left out.
void scene_draw_figure(Prototype_Part_main *part);

// Draws group `group` of mesh slot `slot` (-1: every group).
void scene_draw_mesh(Prototype_Part_main *part, int32_t slot, int32_t group);

// Polygon mode lines for both faces, the draw, then filled again.
template <typename Draw>
void scene_wireframe(Draw draw)
{
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    draw();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// The mouse value of the runtime record, as the scenes pass it to "PosY" and "_dat_x".
float scene_mouse(const demo_runtime *rt);

