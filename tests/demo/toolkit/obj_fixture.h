// obj_fixture.h: loads OBJ text written by a test into a mesh_model. Use inside a temp_folder.
#pragma once

#include "demo/toolkit/mesh_model.h"
#include "tests/support/temp_folder.h"

#include <memory>
#include <string>

// The model loaded from text saved as "m.obj" in the current folder.
inline std::unique_ptr<mesh_model> load_obj(const std::string &text, bool recompute_normals = false)
{
    temp_folder::write("m.obj", text);
    auto m = std::make_unique<mesh_model>();
    mesh_model_construct(m.get());
    mesh_model_load(m.get(), "m.obj", recompute_normals);
    return m;
}

inline const float *position_of_corner(const mesh_model &m, size_t triangle, int corner)
{
    return m.vertices[m.faces[3 * triangle + corner]].position;
}
