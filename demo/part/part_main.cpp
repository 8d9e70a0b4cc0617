/*
 * Runs the demo part: loads its shaders, figures and meshes, then draws one scene per call into an
 * offscreen buffer that is resolved for read-back. There are two ways in: render takes scene,
 * times and sliders from its caller, while frame derives them from its own counter, clock and the
 * mouse and also draws the result as a full-screen quad. Both advance part_beat and set part_gait
 * before routing the scene. init must come first, since it creates the buffers and fills the mesh
 * slots.
 */
#include "demo/part/part_main.h"

#include "demo/part/body.h"
#include "demo/part/file_not_found.h"
#include "demo/part/framebuffers.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>

float part_beat = 0.0f;
float part_gait = 0.0f;
float part_standalone_time = 0.0f;

namespace {

struct shader_pair {
    const char *vertex;
    const char *fragment;
};

// Indexed by scene number; the pair at index i is loaded under number i + 1.
const shader_pair shader_pairs[part_scene_count] = {
    {"dat//shaders//v_all.cpp", "dat//shaders//f_all.cpp"},
    {"dat//shaders//v_all2.cpp", "dat//shaders//f_all2.cpp"},
    {"dat//shaders//v_all3.cpp", "dat//shaders//f_all3.cpp"},
    {"dat//shaders//v_allintro.cpp", "dat//shaders//f_allintro.cpp"},
    {"dat//shaders//v_allfly.cpp", "dat//shaders//f_allfly.cpp"},
    {"dat//shaders//v_allrouter.cpp", "dat//shaders//f_allrouter.cpp"},
};

struct mesh_file {
    int slot;
    const char *path;
};

// In the order init loads them.
const mesh_file mesh_files[] = {
    {0, "dat//newobjects//human4.obj"}, {1, "dat//newobjects//d0.obj"},
    {2, "dat//newobjects//d1.obj"},     {8, "dat//newobjects//dintro2.obj"},
    {6, "dat//newobjects//dfly.obj"},   {7, "dat//newobjects//head.obj"},
};

// 2 pi * 85 beats a minute, per second.
constexpr double engine_beat_rate = 534.0703 / 60.0;
constexpr double standalone_beat_rate = 6.28318 * 85.0 / 60.0;

// A figure from its motion file, or null when the file cannot be read (the reader has said
// so) or memory runs out: the scenes then leave that figure out.
body *make_figure(const char *path)
{
    try {
        // Both handlers below are empty on purpose of control flow: either failure falls through
        // to the message and the null return.
        return new body(path);
    } catch (const fileNotFound &) {
    } catch (const std::bad_alloc &) {
    }
    std::cout << "figure skipped: " << path << "\n";
    return nullptr;
}

float clamp01(double v)
{
    return std::clamp(static_cast<float>(v), 0.0f, 1.0f);
}

} // namespace

Prototype_Part_main::Prototype_Part_main()
{
    for (mesh_model &m : meshes)
        mesh_model_construct(&m);
}

Prototype_Part_main::~Prototype_Part_main()
{
    // Slots are torn down in the reverse of the order in which the constructor set them up.
    for (int slot = part_mesh_slots - 1; slot >= 0; --slot)
        mesh_model_destroy(&meshes[slot]);
}

void part_load_shaders(Prototype_Part_main *part, int32_t index)
{
    // init asks for indices 0 to 9, so this check is what stops reads past the end of
    // shader_pairs.
    if (index < 0 || index >= part_scene_count)
        return;
    shader_table_load_pair(&part->shaders, shader_pairs[index].vertex, shader_pairs[index].fragment,
                           index + 1);
}

void Prototype_Part_main::init(demo_runtime *rt)
{
    for (int32_t index = 0; index < 10; ++index)
        part_load_shaders(this, index);
    walk_figure = make_figure("dat//newobjects//avatar_walk.bvh");
    run_figure = make_figure("dat//newobjects//avatar_run.bvh");
    width = rt->viewport_width;
    height = rt->viewport_height;
    part_create_fbos(this);
    frame_counter = 0;
    part_standalone_time = 0.0f;
    for (const mesh_file &f : mesh_files)
        mesh_model_load(&meshes[f.slot], f.path, false);
}

// Adds a pulse to part_beat, which can only grow or stand still. The negative half of the sine is
// clamped to 0 and adds nothing, and the fifth power narrows the rest to a short peak: a sine of
// 0.5 adds about 0.03, a sine of 1 adds 1. The amount is added per call, so the growth also
// depends on how often frames are drawn.
void part_beat_step(double seconds, double angular_rate)
{
    const float s = clamp01(std::sin(seconds * angular_rate));
    part_beat = part_beat + static_cast<float>(std::pow(static_cast<double>(s), 5.0));
}

void Prototype_Part_main::render(int32_t scene, float part_time, float engine_time, float slider0,
                                 float slider1, float slider2)
{
    part_bind_fbo(this);
    // Set before the scene is routed, so that part_figure chooses by this frame's slider.
    part_gait = slider2;
    // The scenes see a zero runtime record (mouse value 0) and a zero frame record.
    demo_runtime scene_rt;
    part_frame_record frame_record{};
    part_beat_step(engine_time, engine_beat_rate);
    part_route_scene(this, scene, &frame_record, &scene_rt, slider0, slider1, part_time, engine_time);
    shader_table_unbind(&shaders);
    part_resolve_readback(this, false);
}

void Prototype_Part_main::frame(double *dt, demo_runtime *rt)
{
    // A gait of 0 makes part_figure choose the walking figure.
    part_gait = 0.0f;
    ++frame_counter;
    if (rt->mouse_drives_time)
        part_standalone_time = std::max(0.0f, static_cast<float>(rt->mouse_x * 4.0));
    else
        part_standalone_time = static_cast<float>(part_standalone_time + *dt);
    rt->mouse_x = clamp01(rt->mouse_x * 0.1);
    rt->mouse_y = clamp01(rt->mouse_y * 0.1);

    part_bind_fbo(this);
    part_beat_step(part_standalone_time, standalone_beat_rate);
    // The scene changes every 20 frames and starts over after the last one. The counter is raised
    // before this point, so scene 0 has 19 frames in the first round.
    const int32_t scene = (frame_counter / 20) % part_scene_count;
    part_frame_record frame_record{*dt, rt->mouse_y, rt->mouse_x, part_standalone_time};
    part_route_scene(this, scene, &frame_record, rt, static_cast<float>(rt->mouse_x),
                     static_cast<float>(rt->mouse_y), part_standalone_time, part_standalone_time);
    shader_table_unbind(&shaders);
    part_resolve_readback(this, false);
    part_draw_fullscreen_quad(this, rt, false);
}

// Slider values from 0.5 up choose the running figure. The result is null when that figure's file
// could not be loaded, so callers have to check it.
body *part_figure(const Prototype_Part_main *part)
{
    return part_gait < 0.5f ? part->walk_figure : part->run_figure;
}
