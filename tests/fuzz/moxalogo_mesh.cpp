// Fuzz target: moxalogo's meshes. Each input is written as the logo mesh
// "moxalogo\moxalogo2.3ds" in the data folder of a private folder (the other two models and
// the pictures are missing) and the module loads: the 3DS reader, then the random walks
// over the first object's faces. The first object is then placed at two depths in front of
// the camera, culled, moved into camera space and projected on render channel 0, and its
// first walks are drawn as ribbons (at three scene times, so that the colour cut moves) and
// as wobbling lines into a frame of 64 x 48.
#include "core/frames.h"
#include "gfx/tables.h"
#include "r3d/geometry.h"
#include "r3d/pipeline.h"
#include "sources/kit/kit.h"
#include "sources/moxalogo/moxalogo.h"
#include "tests/fuzz/input_parts.h"
#include "tests/fuzz/private_folder.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

int32_t now_ms()
{
    return 123456;
}

bool enter()
{
    if (!fuzz_private_folder::enter())
        return false;
    coltab_fill_default();
    double f = 1.0;
    for (int n = 0; n <= 32; ++n) {
        if (n > 0)
            f *= n;
        factorial_table[n] = f;
    }
    source_links = {now_ms, nullptr, nullptr};
    render_size = {64, 48};
    r3d_set_near_clip(0, 1);
    r3d_set_far_clip(0, 100000);
    return true;
}

void draw_walks(obj3d &object, float depth, std::vector<uint32_t> &frame)
{
    float camera[16];
    matrix_identity(camera);
    matrix_identity(object.matrix);
    matrix_translate(object.matrix, 0.0f, 0.0f, depth);
    obj3d_cull_flags(0, &object, camera);
    obj3d_transform_deform(&object, camera, nullptr);
    obj3d_project_all(&object);
    const int32_t walks = std::min(moxalogo_walk_count, 6);
    for (int32_t w = 0; w < walks; ++w) {
        const int32_t *walk = moxalogo_walks + static_cast<size_t>(w) * moxalogo_walk_length;
        for (float scene : {0.0f, 1950.0f, 3000.0f}) {
            moxalogo_rows_data[0].scene_ms = scene;
            moxalogo_draw_walk(frame.data(), w, 0, &object, walk, moxalogo_walk_length, 40.0f * w, 0.25f, 8.0f);
        }
        moxalogo_draw_walk(frame.data(), w, 0, &object, walk, moxalogo_walk_length, 0.0f, 1.0f, 0.01f);
        moxalogo_draw_walk_lines(frame.data(), w, &object, walk, moxalogo_walk_length, 255);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = enter();
    if (!ready)
        return 0;
    fuzz_input_parts::write("dat/moxalogo/moxalogo2.3ds",
                            std::string_view(reinterpret_cast<const char *>(data), size));
    moxalogo_load();
    if (!moxalogo_walks || moxalogo_model_logo.object_count <= 0)
        return 0;
    std::vector<uint32_t> frame(static_cast<size_t>(64) * 49, 0);
    for (float depth : {800.0f, 6000.0f})
        draw_walks(moxalogo_model_logo.objects[0], depth, frame);
    return 0;
}
