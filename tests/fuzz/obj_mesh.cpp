// Fuzz target: the OBJ mesh loader and the operations on what it built. Each input is
// written as "m.obj" in a private folder and loaded; whatever loads must index only its own
// vertices, and its groups and material runs must cover its triangles.
#include "demo/toolkit/mesh_model.h"
#include "tests/fuzz/private_folder.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = fuzz_private_folder::enter();
    if (!ready)
        return 0;
    fuzz_private_folder::write_input("m.obj", data, size);
    mesh_model m;
    mesh_model_construct(&m);
    if (!mesh_model_load(&m, "m.obj", size % 2 == 1))
        return 0;

    size_t triangles = static_cast<size_t>(m.triangle_count);
    if (m.faces.size() != 3 * triangles || m.face_materials.size() != triangles)
        __builtin_trap();
    for (uint32_t i : m.faces)
        if (i >= m.vertices.size())
            __builtin_trap();
    if (m.group_starts.empty() || m.group_starts.back() != m.triangle_count)
        __builtin_trap();
    for (size_t g = 1; g < m.group_starts.size(); ++g)
        if (m.group_starts[g] < m.group_starts[g - 1])
            __builtin_trap();
    int64_t covered = 0;
    for (const mesh_material_run &r : m.runs) {
        if (!r.material)
            __builtin_trap();
        covered += r.count;
    }
    if (covered != m.triangle_count || m.run_count != static_cast<int32_t>(m.runs.size()))
        __builtin_trap();

    for (int32_t g = -1; g < 66; ++g) // past the last group too
        mesh_model_group_centroid(&m, g);
    mesh_model_compute_tangents(&m);
    mesh_model_flip_faces(&m);
    mesh_model_fit_to_size(&m, 2.0f, true);
    return 0;
}
