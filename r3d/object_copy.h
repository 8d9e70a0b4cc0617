// object_copy.h: an obj3d of a source's own, made from a loaded one.
//
// The object pipeline writes into the object it runs on (its matrix, the camera-space and
// screen positions of every vertex, the rotated normals, the work lists), so decks that
// draw one loaded model on several render threads at once each need an object of their
// own. An obj3d_copy holds such an object and owns its memory: the vertex and normal
// records, the faces (their corners and normals point into the copy's records) and the
// work lists, sized as the readers size them. The vertices' face lists are not copied.
#pragma once

#include "r3d/model3d.h"

#include <vector>

struct obj3d_copy {
    obj3d_copy() = default;
    // obj points into the vectors: a move keeps their memory, a copy would not.
    obj3d_copy(const obj3d_copy &) = delete;
    obj3d_copy &operator=(const obj3d_copy &) = delete;
    obj3d_copy(obj3d_copy &&) = default;
    obj3d_copy &operator=(obj3d_copy &&) = default;

    std::vector<obj3d_vertex> records;
    std::vector<obj3d_face> faces;
    std::vector<obj3d_vertex *> vertex_list, normal_list;
    std::vector<obj3d_face *> inside_face_list;
    obj3d obj{};
};

// Makes out a copy of src (whatever out held is dropped). False, with out empty, when a face
// of src points outside src's records.
bool obj3d_copy_make(obj3d_copy &out, const obj3d &src);
