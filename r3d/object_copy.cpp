// A loaded object copied into records of a source's own.
#include "r3d/object_copy.h"

#include <algorithm>
#include <cstddef>

namespace {

// The copy's record for src's record p, or null when p is not one of src's records.
obj3d_vertex *moved(const obj3d &src, obj3d_copy &out, const obj3d_vertex *p)
{
    if (!p || !src.vertices)
        return nullptr;
    // The offset from src.vertices is also the index in the copy, so out.records must be filled
    // before this runs: a pointer 5 records into src gives &out.records[5].
    const std::ptrdiff_t i = p - src.vertices;
    return i >= 0 && i < static_cast<std::ptrdiff_t>(out.records.size()) ? &out.records[static_cast<size_t>(i)]
                                                                          : nullptr;
}

} // namespace

bool obj3d_copy_make(obj3d_copy &out, const obj3d &src)
{
    // Drops what out held before src is read, so src must not be out.obj itself.
    out = obj3d_copy{};
    const size_t records = static_cast<size_t>(std::max(src.record_count, 0));
    const size_t faces = static_cast<size_t>(std::max(src.face_count, 0));
    if ((records && !src.vertices) || (faces && !src.faces))
        return false;
    out.records.assign(src.vertices, src.vertices + records);
    out.faces.assign(src.faces, src.faces + faces);
    // The copied pointers would still lead to src's face lists, so they are cleared along with
    // their counts.
    for (obj3d_vertex &v : out.records) {
        v.face_list = nullptr;
        v.face_list_count = 0;
    }
    for (size_t k = 0; k < faces; ++k) {
        obj3d_face &f = out.faces[k];
        for (int c = 0; c < 3; ++c)
            f.corner[c] = moved(src, out, src.faces[k].corner[c]);
        f.normal = moved(src, out, src.faces[k].normal);
        // One corner or normal that is null or outside src's records fails the whole copy, and out
        // is emptied rather than left half built.
        if (!f.corner[0] || !f.corner[1] || !f.corner[2] || !f.normal) {
            out = obj3d_copy{};
            return false;
        }
    }
    std::copy(src.matrix, src.matrix + 16, out.obj.matrix);
    out.obj.record_count = static_cast<int32_t>(records);
    out.obj.face_count = static_cast<int32_t>(faces);
    // The pointers are taken once both vectors have their final size, since growing them later
    // could move the memory. The room calls below are given out.obj, so its counts and arrays are
    // set first.
    out.obj.vertices = out.records.data();
    out.obj.faces = out.faces.data();
    out.vertex_list.resize(static_cast<size_t>(obj3d_vertex_list_room(&out.obj)));
    out.normal_list.resize(static_cast<size_t>(obj3d_face_list_room(&out.obj)));
    out.inside_face_list.resize(static_cast<size_t>(obj3d_face_list_room(&out.obj)));
    out.obj.vertex_list = out.vertex_list.data();
    out.obj.normal_list = out.normal_list.data();
    out.obj.inside_face_list = out.inside_face_list.data();
    return true;
}
