// object_fixture.h: an obj3d built in memory from vertex positions and corner triples, with
// its normal records and work lists, for the object pipeline's tests.
#pragma once

#include "r3d/geometry.h"
#include "r3d/model3d.h"

#include <array>
#include <cstddef>

#include <vector>

// The vectors own the storage and obj holds raw pointers into them, as do the faces. They must not
// be resized after construction, and copying is deleted because a copy's pointers would lead into
// the source.
struct object_fixture {
    std::vector<obj3d_vertex> records;
    std::vector<obj3d_face> faces;
    std::vector<obj3d_vertex *> vertex_list, normal_list;
    std::vector<obj3d_face *> inside_list;
    obj3d obj{};

    // Corner values index points and must be below points.size(). Records hold the points first,
    // then one normal per triple, so with 8 points the normal of face 3 is record 11.
    object_fixture(const std::vector<std::array<float, 3>> &points, const std::vector<std::array<int, 3>> &corners)
        : records(points.size() + corners.size()), faces(corners.size()),
          vertex_list(obj3d_list_capacity), normal_list(obj3d_list_capacity), inside_list(obj3d_list_capacity)
    {
        for (size_t i = 0; i < points.size(); ++i) {
            records[i].x = points[i][0];
            records[i].y = points[i][1];
            records[i].z = points[i][2];
            records[i].index = static_cast<int32_t>(i);
        }
        for (size_t k = 0; k < corners.size(); ++k) {
            for (int c = 0; c < 3; ++c)
                faces[k].corner[c] = &records[static_cast<size_t>(corners[k][c])];
            faces[k].normal = &records[points.size() + k];
            faces[k].index = static_cast<int32_t>(k);
        }
        matrix_identity(obj.matrix);
        obj.record_count = static_cast<int32_t>(records.size());
        obj.face_count = static_cast<int32_t>(faces.size());
        obj.vertices = records.data();
        obj.faces = faces.data();
        obj.vertex_list = vertex_list.data();
        obj.normal_list = normal_list.data();
        obj.inside_face_list = inside_list.data();
        // Comes last because it needs the corner and normal pointers and the counts set above.
        obj3d_face_normals(&obj);
    }
    object_fixture(const object_fixture &) = delete;
    object_fixture &operator=(const object_fixture &) = delete;
};

// A cube of side 2*half centred at (cx, cy, cz): 8 vertices, 12 triangles.
inline std::vector<std::array<float, 3>> cube_points(float cx, float cy, float cz, float half)
{
    std::vector<std::array<float, 3>> p;
    // Bits 0, 1 and 2 of i choose the side in x, y and z: corner 5 is (+half, -half, +half).
    for (int i = 0; i < 8; ++i)
        p.push_back({cx + (i & 1 ? half : -half), cy + (i & 2 ? half : -half), cz + (i & 4 ? half : -half)});
    return p;
}

// Indexes follow the bit order of cube_points, two triangles per side: 0, 1, 2 and 3 lack bit 2
// and form the low z side. The winding is uniform: (b - a) x (c - a) points into the cube.
inline std::vector<std::array<int, 3>> cube_faces()
{
    return {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
            {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
}
