// fake_part: a part that records what the runtime asks of it, for the runtime and source tests.
#pragma once

#include "demo/part/runtime.h"

#include <cstdint>
#include <vector>

struct recording_part : Prototype_Part {
    struct render_call {
        int32_t scene;
        float part_time, engine_time, slider0, slider1, slider2;
    };
    void render(int32_t scene, float part_time, float engine_time, float slider0, float slider1,
                float slider2) override
    {
        renders.push_back({scene, part_time, engine_time, slider0, slider1, slider2});
    }
    void frame(double *, demo_runtime *) override {}
    void init(demo_runtime *rt) override { inits.push_back(rt); }

    std::vector<render_call> renders;
    std::vector<demo_runtime *> inits;
};

// Registers a part in the program's runtime for the life of the object, then puts back
// what was registered before.
class registered_part {
public:
    explicit registered_part(Prototype_Part *part)
        : saved_part_(demo_runtime_instance.part), saved_source_(demo_runtime_instance.pixel_source)
    {
        demo_runtime_instance.part = part;
        demo_runtime_instance.pixel_source = part;
    }
    ~registered_part()
    {
        demo_runtime_instance.part = saved_part_;
        demo_runtime_instance.pixel_source = saved_source_;
    }
    registered_part(const registered_part &) = delete;
    registered_part &operator=(const registered_part &) = delete;

private:
    Prototype_Part *saved_part_;
    Prototype_Part *saved_source_;
};
