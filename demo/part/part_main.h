// part_main.h: the demo's one OpenGL part, its frame, and what its six scenes share.
//
// init loads six GLSL program pairs into shader slots 1..6, builds the walk and the run
// figure from their BVH motions, makes the offscreen framebuffers and loads six OBJ meshes,
// all from files on disk relative to the current folder ("dat//shaders//...",
// "dat//newobjects//..."). A motion file that cannot be read leaves its figure out ("figure
// skipped: <path>" on the standard output); the scenes then draw without it.
//
// render binds the render framebuffer, pulses the beat (85 beats a minute of engine time),
// routes the scene number to its scene and reads the picture back. Scenes 0..5 are the
// entries of part_scenes (scenes.h); a number outside 0..5, or an entry left empty, draws
// nothing and the read-back still happens.
//
// Core thread only (the thread of the part's OpenGL context).
#pragma once

#include "demo/part/runtime.h"
#include "demo/toolkit/mesh_model.h"

#include <cstdint>

constexpr int part_mesh_slots = 11;
constexpr int part_scene_count = 6;

class Prototype_Part_main : public Prototype_Part {
public:
    Prototype_Part_main();
    void render(int32_t scene, float part_time, float engine_time, float slider0, float slider1,
                float slider2) override;
    void frame(double *dt, demo_runtime *rt) override;
    ~Prototype_Part_main() override;
    void init(demo_runtime *rt) override;

    // Slots 0 human4, 1 d0, 2 d1, 6 dfly, 7 head, 8 dintro2 are loaded; the others stay empty.
    mesh_model meshes[part_mesh_slots];
};

// The part's values that live across frames (zero at start).
extern float part_beat;            // grows in every render and frame; "beat2" of the scenes
extern float part_gait;            // render's slider2: below 0.5 the walk figure, else the run figure
extern float part_standalone_time; // the stand-alone frame's clock

// What a scene receives beside its four values. The frame record is filled only by the
// stand-alone frame; render passes a zero one.
struct part_frame_record {
    double dt;
    double mouse_y;
    double mouse_x;
    float time;
};

using part_scene_fn = void (*)(Prototype_Part_main *part, part_frame_record *frame,
                               demo_runtime *rt, float slider0, float slider1, float part_time,
                               float engine_time);

// Scene 0..5 by number; an empty entry is a scene not in this build.
extern part_scene_fn part_scenes[part_scene_count];

// Loads GLSL pair `index` (0..5) into shader slot index + 1; any other index loads nothing.
void part_load_shaders(Prototype_Part_main *part, int32_t index);

// Calls scene `scene` with the other arguments. A number outside 0..5 calls nothing; an
// empty entry calls nothing and says once on the standard output "scene %d is not built".
void part_route_scene(Prototype_Part_main *part, int32_t scene, part_frame_record *frame,
                      demo_runtime *rt, float slider0, float slider1, float part_time,
                      float engine_time);

// Adds the beat of one frame at `seconds`: sin(seconds * angular rate) clamped to 0..1, to
// the fifth power.
void part_beat_step(double seconds, double angular_rate);

// The figure a scene draws: the walk figure while part_gait is below 0.5, else (0.5, more, or
// NaN) the run figure.
body *part_figure(const Prototype_Part_main *part);

// The start of every scene: culling off, no program, the clear colour and a clear of colour
// and depth, projection := gluPerspective(fovy, 16/9, 0.1, 150), texture matrix (unit 0) and
// modelview := identity, modelview left current. The scene then sets its camera and calls
// part_scene_camera_set.
void part_scene_prologue(Prototype_Part_main *part, float red, float green, float blue,
                         float alpha, double fovy);
// After the camera: depth test on, culling off.
void part_scene_camera_set();
