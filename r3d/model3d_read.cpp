// The .3d parser and the face normals.
#include "r3d/model3d_read.h"

#include "core/memory.h"
#include "r3d/geometry.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Byte sizes of the file's entries: five float32 and four uint16. They are 64-bit so that products
// with a count are computed in 64 bits. An object of 3 vertices and 1 face takes 8 + 60 + 8 = 76
// bytes with its two counts.
constexpr int64_t vertex_entry_bytes = 20;
constexpr int64_t face_entry_bytes = 8;

int32_t read_i32(const uint8_t *p)
{
    // Each byte is widened to uint32_t before its shift, because a top byte of 0x80 or more
    // shifted by 24 would overflow int.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

float read_f32(const uint8_t *p)
{
    return std::bit_cast<float>(static_cast<uint32_t>(read_i32(p)));
}

uint16_t read_u16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// True when an allocation of count records of size bytes fits alloc_mem's int32 size.
bool fits_alloc(int64_t count, size_t size)
{
    return count >= 0 && count <= INT32_MAX / static_cast<int64_t>(size);
}

// Walks the whole image and checks every count and corner index against what is there.
bool image_is_sound(const uint8_t *data, size_t size)
{
    if (size < 4)
        return false;
    int32_t n = read_i32(data);
    if (n < 0 || !fits_alloc(n, sizeof(obj3d)))
        return false;
    size_t pos = 4;
    for (int32_t o = 0; o < n; ++o) {
        // pos never passes size, since each body is checked against the remaining bytes before it
        // is added, so this unsigned subtraction cannot wrap.
        if (size - pos < 8)
            return false;
        int64_t v = read_i32(data + pos);
        int64_t f = read_i32(data + pos + 4);
        pos += 8;
        if (v < 0 || f < 0 || !fits_alloc(v + f, sizeof(obj3d_vertex)) ||
            !fits_alloc(f, sizeof(obj3d_face)))
            return false;
        int64_t body = v * vertex_entry_bytes + f * face_entry_bytes;
        if (static_cast<uint64_t>(body) > size - pos)
            return false;
        const uint8_t *faces = data + pos + v * vertex_entry_bytes;
        // With v of 0 any face fails here, as every corner index is at least 0. Bytes left after
        // the last block are accepted.
        for (int64_t k = 0; k < f; ++k)
            for (int c = 0; c < 3; ++c)
                if (read_u16(faces + k * face_entry_bytes + 2 * c) >= v)
                    return false;
        pos += static_cast<size_t>(body);
    }
    return true;
}

template <typename T>
void release(T *&p, int64_t count)
{
    // Null is skipped so that a half-filled object can be released. count must be the one given to
    // allocate, because its bytes are taken off mem_usage.
    if (!p)
        return;
    std::free(p);
    mem_usage.fetch_sub(count * static_cast<int64_t>(sizeof(T)));
    p = nullptr;
}

template <typename T>
bool allocate(T *&p, int64_t count)
{
    // The narrowing holds because image_is_sound has bounded the object, vertex and face counts,
    // and the work lists are capped at obj3d_list_capacity.
    return alloc_mem(&p, static_cast<int32_t>(count * static_cast<int64_t>(sizeof(T))), 1) != 0;
}

// Fills one object from its checked block; false when memory ran out.
bool read_object(obj3d *obj, const uint8_t *block)
{
    int32_t v = read_i32(block);
    int32_t f = read_i32(block + 4);
    matrix_identity(obj->matrix);
    obj->record_count = v + f; // what the array holds, should a later step fail
    obj->face_count = f;
    if (!allocate(obj->vertices, int64_t{v} + f) || !allocate(obj->faces, f))
        return false;
    // From here record_count is the next free slot for a normal record. With v = 8 and f = 12 the
    // normals take slots 8 to 19 and the count ends at 20 again. No step in between may return
    // early, or release_objects would see a wrong count.
    obj->record_count = v;
    const uint8_t *p = block + 8;
    for (int32_t j = 0; j < v; ++j, p += vertex_entry_bytes) {
        obj3d_vertex &vx = obj->vertices[j];
        vx.index = j;
        vx.x = read_f32(p);
        vx.z = read_f32(p + 4);
        vx.y = read_f32(p + 8);
        vx.u = std::fabs(read_f32(p + 12));
        vx.v = std::fabs(read_f32(p + 16));
        vx.kind = 0;
    }
    for (int32_t k = 0; k < f; ++k, p += face_entry_bytes) {
        obj3d_face &face = obj->faces[k];
        face.index = k;
        for (int c = 0; c < 3; ++c)
            face.corner[c] = &obj->vertices[read_u16(p + 2 * c)];
        face.normal = &obj->vertices[obj->record_count];
        ++obj->record_count;
    }
    obj3d_face_normals(obj);
    // Both counts are final by now. release_objects works out the same rooms from them again, so
    // they must not change while the object lives.
    return allocate(obj->vertex_list, obj3d_vertex_list_room(obj)) &&
           allocate(obj->normal_list, obj3d_face_list_room(obj)) &&
           allocate(obj->inside_face_list, obj3d_face_list_room(obj));
}

// count covers the whole array, including objects that were never reached, so their pointers must
// be null.
void release_objects(obj3d *objects, int32_t count)
{
    if (!objects)
        return;
    for (int32_t i = 0; i < count; ++i) {
        obj3d &o = objects[i];
        release(o.vertices, o.record_count);
        release(o.faces, o.face_count);
        release(o.vertex_list, obj3d_vertex_list_room(&o));
        release(o.normal_list, obj3d_face_list_room(&o));
        release(o.inside_face_list, obj3d_face_list_room(&o));
    }
    // The array goes last, since the loop reads each object's pointers and counts from it.
    release(objects, count);
}

} // namespace

int model3d_read(model3d *model, const uint8_t *data, size_t size)
{
    if (!data || !image_is_sound(data, size))
        return 0;
    int32_t n = read_i32(data);
    obj3d *objects = nullptr;
    if (!allocate(objects, n))
        return 0;
    size_t pos = 4;
    for (int32_t o = 0; o < n; ++o) {
        if (!read_object(&objects[o], data + pos)) {
            release_objects(objects, n);
            return 0;
        }
        int64_t v = read_i32(data + pos);
        int64_t f = read_i32(data + pos + 4);
        pos += static_cast<size_t>(8 + v * vertex_entry_bytes + f * face_entry_bytes);
    }
    // The model is written only once every object is built, which keeps it unchanged on failure.
    // Objects it held before are not released here.
    model->object_count = n;
    model->objects = objects;
    return 1;
}

void model3d_release(model3d *model)
{
    release_objects(model->objects, model->object_count);
    model->objects = nullptr;
    model->object_count = 0;
}

int32_t obj3d_vertex_list_room(const obj3d *object)
{
    // Counts back from the records to the file's vertices, so the normal records must already be
    // included. For 20 records and 12 faces that is 8 vertices, giving room for 8 + 36 = 44
    // entries.
    const int64_t file_vertices = int64_t(object->record_count) - object->face_count;
    return static_cast<int32_t>(std::clamp<int64_t>(file_vertices + 3 * int64_t(object->face_count), 0,
                                                    obj3d_list_capacity));
}

int32_t obj3d_face_list_room(const obj3d *object)
{
    return std::clamp<int32_t>(object->face_count, 0, obj3d_list_capacity);
}

void obj3d_face_normals(obj3d *object)
{
    for (int32_t k = 0; k < object->face_count; ++k) {
        obj3d_face &face = object->faces[k];
        const obj3d_vertex &p0 = *face.corner[0];
        const obj3d_vertex &p1 = *face.corner[1];
        const obj3d_vertex &p2 = *face.corner[2];
        // The normal has its own record behind the file's vertices, so writing it never moves a
        // corner that a later face reads.
        obj3d_vertex &n = *face.normal;
        triangle_normal(&n.x, &n.y, &n.z, p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z);
        n.kind = 1;
    }
}
