// Runs of consecutive triangles that share a material, sorted most opaque first.
#include "demo/toolkit/mesh_model.h"

#include <algorithm>

void mesh_model_sort_by_material(mesh_model *m)
{
    int32_t runs = 0;
    int32_t previous = -1; // no material index takes it
    for (int32_t material : m->face_materials)
        if (material != previous) {
            ++runs;
            previous = material;
        }
    m->run_count = runs;
    m->runs.assign(static_cast<size_t>(runs), mesh_material_run{});

    int32_t run = -1;
    previous = -1;
    for (size_t t = 0; t < m->face_materials.size(); ++t) {
        int32_t material = m->face_materials[t];
        if (material != previous) {
            ++run;
            previous = material;
            mesh_material_run &r = m->runs[run];
            r.first_index = static_cast<int32_t>(3 * t);
            r.material = material >= 0 && static_cast<size_t>(material) < m->materials.size()
                             ? &m->materials[material]
                             : nullptr;
        }
        ++m->runs[run].count;
    }

    // Stable, so that runs of equal opacity keep their face order from one load to the next.
    auto opacity = [](const mesh_material_run &r) { return r.material ? r.material->opacity : 0.0f; };
    std::stable_sort(m->runs.begin(), m->runs.end(),
                     [&](const mesh_material_run &x, const mesh_material_run &y) {
                         return opacity(x) > opacity(y);
                     });
}
