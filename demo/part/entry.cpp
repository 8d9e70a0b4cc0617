/*
 * Connects the engine to the one global runtime: creation registers a part there, and the frame
 * and pixel calls then work through that runtime.
 */
#include "demo/part/demo_part.h"

#include "core/shell_gl.h"
#include "demo/part/part_main.h"

#include <cstdio>

int32_t demo_part_create()
{
    demo_runtime &rt = demo_runtime_instance;
    auto *part = new Prototype_Part_main();
    rt.part = part;
    rt.pixel_source = part;
    // Without a context every OpenGL call of init would fail: no part then.
    if (!window_init()) {
        // Both pointers are cleared before the delete, so the runtime keeps no pointer to the
        // freed part.
        rt.part = nullptr;
        rt.pixel_source = nullptr;
        delete part;
        std::puts("demo part: no OpenGL context");
        return 0;
    }
    // The size goes first because init makes the framebuffers at the part's size.
    demo_runtime_set_size(&rt, demo_part_width, demo_part_height);
    demo_runtime_init(&rt);
    return 1;
}

void demo_part_frame(int32_t scene, float part_time, float engine_time, float slider0,
                     float slider1, float slider2)
{
    demo_runtime_frame(&demo_runtime_instance, scene, part_time, engine_time, slider0, slider1,
                       slider2);
}

uint8_t *demo_part_pixels()
{
    Prototype_Part *part = demo_runtime_instance.pixel_source;
    if (!part || part->readback[0].empty())
        return nullptr;
    return part->readback[0].data();
}
