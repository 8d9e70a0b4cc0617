// The .3ds chunk parser: chunk table, chunk readers and the building of the model.
#include "r3d/model3ds_read.h"

#include "core/log.h"
#include "core/memory.h"
#include "r3d/geometry.h"
#include "r3d/model3d_read.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct mesh {
    std::vector<float> vertices;  // x, y, z (as in the file), u, v per vertex
    std::vector<uint16_t> faces;  // a, b, c, flags per face
    int32_t vertex_count = 0;
    int32_t face_count = 0;
};

// The reading state of one load over the image.
struct reader_state {
    const uint8_t *data = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;
    std::vector<mesh> meshes;
    int32_t current = -1;      // index of the current mesh (may pass the kept ones)
    uint64_t headers_left = 0; // headers the image may still yield

    bool has(uint64_t n) const { return pos <= size && size - pos >= n; }
    bool skip(uint64_t n)
    {
        if (!has(n))
            return false;
        pos += n;
        return true;
    }
    bool u16(uint16_t &v)
    {
        if (!has(2))
            return false;
        v = static_cast<uint16_t>(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return true;
    }
    bool u32(uint32_t &v)
    {
        if (!has(4))
            return false;
        v = static_cast<uint32_t>(data[pos]) | static_cast<uint32_t>(data[pos + 1]) << 8 |
            static_cast<uint32_t>(data[pos + 2]) << 16 | static_cast<uint32_t>(data[pos + 3]) << 24;
        pos += 4;
        return true;
    }
    bool f32(float &v)
    {
        uint32_t bits;
        if (!u32(bits))
            return false;
        v = std::bit_cast<float>(bits);
        return true;
    }
    // A run of bytes up to and including a zero byte.
    bool text()
    {
        while (has(1))
            if (data[pos++] == 0)
                return true;
        return false;
    }
    mesh *current_mesh()
    {
        if (current < 0 || current >= static_cast<int32_t>(meshes.size()))
            return nullptr;
        return &meshes[static_cast<size_t>(current)];
    }
};

// The count of the most recent Face list; it sizes Smoothings chunks and carries over to
// the next load. Guarded by load_lock.
uint16_t last_face_count = 0;
std::mutex load_lock;

using chunk_reader = int (*)(reader_state &);

int result(bool ok)
{
    return ok ? 1 : -1;
}

template <int N>
int read_bytes(reader_state &s)
{
    return result(s.skip(N));
}

int read_text(reader_state &s)
{
    return result(s.text());
}

int read_six_texts(reader_state &s)
{
    for (int i = 0; i < 6; ++i)
        if (!s.text())
            return -1;
    return 1;
}

// u16 n, then n entries of size bytes.
template <int Size>
int read_counted(reader_state &s)
{
    uint16_t n;
    return result(s.u16(n) && s.skip(uint64_t{n} * Size));
}

int read_face_material(reader_state &s)
{
    return result(s.text() && read_counted<2>(s) == 1);
}

int read_smoothings(reader_state &s)
{
    return result(s.skip(uint64_t{last_face_count} * 4));
}

int read_track_name(reader_state &s)
{
    return result(s.text() && s.skip(6));
}

// A key track: a 14-byte header holding the key count at byte 10, then per key two u16, a
// u16 of spline flags, one f32 per set flag bit and the value.
template <int ValueBytes>
int read_key_track(reader_state &s)
{
    if (!s.has(14))
        return -1;
    const uint16_t keys = static_cast<uint16_t>(s.data[s.pos + 10] | s.data[s.pos + 11] << 8);
    s.pos += 14;
    for (uint32_t k = 0; k < keys; ++k) {
        uint16_t flags;
        if (!s.skip(4) || !s.u16(flags) || !s.skip(4u * static_cast<unsigned>(std::popcount(flags))))
            return -1;
        if (ValueBytes == 0 ? !s.text() : !s.skip(ValueBytes))
            return -1;
    }
    return 1;
}

int read_hide_track(reader_state &s)
{
    if (!s.has(14))
        return -1;
    const uint16_t keys = static_cast<uint16_t>(s.data[s.pos + 10] | s.data[s.pos + 11] << 8);
    s.pos += 14;
    return result(s.skip(uint64_t{keys} * 6));
}

int read_vertex_list(reader_state &s)
{
    uint16_t n;
    if (!s.u16(n) || !s.has(uint64_t{n} * 12))
        return -1;
    ++s.current;
    if (s.current >= model3ds_max_meshes) {
        s.pos += uint64_t{n} * 12; // beyond the mesh list: read and dropped
        return 1;
    }
    mesh &m = s.meshes.emplace_back();
    m.vertex_count = n;
    m.vertices.assign(size_t{n} * 5, 0.0f);
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < 3; ++c)
            s.f32(m.vertices[5 * i + c]);
    return 1;
}

int read_face_list(reader_state &s)
{
    uint16_t n;
    if (!s.u16(n) || !s.has(uint64_t{n} * 8))
        return -1;
    last_face_count = n;
    mesh *m = s.current_mesh();
    if (!m) {
        s.pos += uint64_t{n} * 8;
        return 1;
    }
    m->face_count = n;
    m->faces.assign(size_t{n} * 4, 0);
    for (auto &v : m->faces)
        s.u16(v);
    return 1;
}

int read_mappings(reader_state &s)
{
    uint16_t n;
    if (!s.u16(n) || !s.has(uint64_t{n} * 8))
        return -1;
    mesh *m = s.current_mesh();
    int32_t next = 0;
    for (uint32_t i = 0; i < n; ++i) {
        float u = 0.0f, v = 0.0f; // the size was checked above: both reads succeed
        s.f32(u);
        s.f32(v);
        constexpr float limit = 1048576.0f;
        const bool kept = u > -limit && u < limit && v > -limit && v < limit;
        if (!m || !kept || next >= m->vertex_count)
            continue;
        m->vertices[5 * static_cast<size_t>(next) + 3] = u;
        m->vertices[5 * static_cast<size_t>(next) + 4] = v;
        ++next;
    }
    return 1;
}

struct chunk_row {
    uint32_t id;
    bool container;
    chunk_reader reader;
};

constexpr chunk_row chunk_table[] = {
    {0x0002, false, read_bytes<2>},      // Version
    {0x0010, false, read_bytes<12>},     // RGB float
    {0x0011, false, read_bytes<3>},      // RGB byte
    {0x0012, false, read_bytes<3>},      // RGB byte 2
    {0x0030, false, read_bytes<2>},      // Amount
    {0x0100, false, read_bytes<4>},      // Master scale
    {0xC23D, true, nullptr},             // Project
    {0x3DAA, true, nullptr},             // Material Library
    {0x3D3E, false, read_bytes<2>},      // Mesh version
    {0x4D4D, true, nullptr},             // Main
    {0x3D3D, true, nullptr},             // Object Mesh
    {0x1200, true, nullptr},             // Background color
    {0x2100, true, nullptr},             // Ambient color
    {0x4000, true, read_text},           // Object Block (its name)
    {0x4100, true, nullptr},             // Tri-Mesh
    {0x4110, false, read_vertex_list},   // Vertex list
    {0x4111, false, read_counted<2>},    // Vertex flags
    {0x4120, true, read_face_list},      // Face list
    {0x4130, false, read_face_material}, // Face material
    {0x4140, false, read_mappings},      // Mappings list
    {0x4150, false, read_smoothings},    // Smoothings
    {0x4160, false, read_bytes<48>},     // Matrix
    {0x4165, false, nullptr},            // Mesh Color
    {0x4170, false, nullptr},            // TxtInfo
    {0x4190, false, read_six_texts},     // BoxMap
    {0x4600, true, read_bytes<12>},      // Light
    {0x4610, false, read_bytes<20>},     // Spotlight
    {0x4700, false, read_bytes<32>},     // Camera
    {0x4F00, true, nullptr},             // Hierarchy
    {0x7001, false, nullptr},            // Viewport info
    {0xAFFF, true, nullptr},             // Material
    {0xA000, false, read_text},          // Material name
    {0xA010, true, nullptr},             // Ambient color
    {0xA020, true, nullptr},             // Diffuse color
    {0xA030, true, nullptr},             // Specular color
    {0xA040, true, nullptr},             // Shiness
    {0xA041, true, nullptr},             // Shiness strength
    {0xA050, true, nullptr},             // Transparency
    {0xA052, true, nullptr},             // Falloff
    {0xA053, true, nullptr},             // Reflection blur
    {0xA084, true, nullptr},             // Self illumination
    {0xA081, false, nullptr},            // Twosided
    {0xA083, false, nullptr},            // TransAdd
    {0xA085, false, nullptr},            // Wire On
    {0xA087, false, read_bytes<4>},      // Wire Size
    {0xA08C, false, nullptr},            // Soften
    {0xA100, false, read_bytes<2>},      // Shading
    {0xA200, true, nullptr},             // Texture map
    {0xA220, true, nullptr},             // Reflection map
    {0xA230, true, nullptr},             // Bump map
    {0xA252, false, read_bytes<2>},      // Bump amount
    {0xA300, false, read_text},          // Map filename
    {0xA351, false, read_bytes<2>},      // Map flags
    {0xA353, false, read_bytes<4>},      // Map blurring
    {0xA354, false, read_bytes<4>},      // Map U scale
    {0xA356, false, read_bytes<4>},      // Map V scale
    {0xA358, false, read_bytes<4>},      // Map U offset
    {0xA35A, false, read_bytes<4>},      // Map V offset
    {0xA35C, false, read_bytes<4>},      // Map rot angle
    {0xB000, true, nullptr},             // Keyframer data
    {0xB001, true, nullptr},             // Ambient key
    {0xB002, true, nullptr},             // Track info
    {0xB008, false, read_bytes<8>},      // Frames
    {0xB010, false, read_track_name},    // Track obj. name
    {0xB011, false, read_text},          // Dummy name
    {0xB013, false, read_bytes<12>},     // Pivot point
    {0xB020, false, read_key_track<12>}, // Position keys
    {0xB025, false, read_key_track<12>}, // Color track
    {0xB021, false, read_key_track<16>}, // Rotation keys
    {0xB022, false, read_key_track<12>}, // Scale keys
    {0xB026, false, read_key_track<0>},  // Morph track (value: a text)
    {0xB029, false, read_hide_track},    // Hide track
    {0xB030, false, read_bytes<2>},      // Object number
    {0xB003, true, nullptr},             // Camera track
    {0xB004, true, nullptr},             // Camera target track
    {0xB005, true, nullptr},             // Pointlight track
    {0xB006, true, nullptr},             // Pointlight target track
    {0xB007, true, nullptr},             // Spotlight track
    {0xB023, false, read_key_track<4>},  // FOV track
    {0xB024, false, read_key_track<4>},  // Roll track
};
static_assert(std::size(chunk_table) == 80);

const chunk_row *find_row(uint16_t id)
{
    for (const chunk_row &row : chunk_table)
        if ((row.id & 0xFFFF) == id)
            return &row;
    return nullptr;
}

// Reads consecutive chunks while the position is below end; 1, or -1 after logging.
int read_chunks(reader_state &s, uint64_t end, int depth)
{
    while (s.pos < end) {
        const uint64_t p = s.pos;
        uint16_t id = 0;
        uint32_t length = 0;
        if (depth > model3ds_max_depth || s.headers_left == 0 || !s.u16(id) || !s.u32(length)) {
            log_printf("3DS ChunkReader error 1");
            return -1;
        }
        --s.headers_left;
        if (length == 0) {
            log_printf("234234");
            return -1;
        }
        if (const chunk_row *row = find_row(id)) {
            if (row->reader && row->reader(s) != 1) {
                log_printf("3DS ChunkReader error 2");
                return -1;
            }
            if (row->container && read_chunks(s, p + length, depth + 1) != 1) {
                log_printf("3DS ChunkReader error 3");
                return -1;
            }
        }
        s.pos = p + length;
    }
    return 1;
}

bool corners_sound(const mesh &m)
{
    for (int32_t j = 0; j < m.face_count; ++j)
        for (int c = 0; c < 3; ++c)
            if (m.faces[4 * static_cast<size_t>(j) + c] >= m.vertex_count)
                return false;
    return true;
}

template <typename T>
bool allocate(T *&p, int64_t count)
{
    return alloc_mem(&p, static_cast<int32_t>(count * static_cast<int64_t>(sizeof(T))), 1) != 0;
}

// Fills one object from a mesh; false when memory ran out.
bool build_object(obj3d &obj, const mesh &m)
{
    const int32_t nv = m.vertex_count, nf = m.face_count;
    matrix_identity(obj.matrix);
    obj.face_count = nf;
    obj.record_count = nv + nf;
    if (!allocate(obj.vertices, int64_t{nv} + nf) || !allocate(obj.faces, nf))
        return false;
    for (int32_t i = 0; i < nv; ++i) {
        const float *src = &m.vertices[5 * static_cast<size_t>(i)];
        obj3d_vertex &v = obj.vertices[i];
        v.x = src[0];
        v.y = src[2];
        v.z = src[1];
        v.u = std::fabs(src[3]);
        v.v = std::fabs(src[4]);
        v.kind = 0;
        v.index = i;
    }
    for (int32_t j = 0; j < nf; ++j) {
        obj3d_face &f = obj.faces[j];
        for (int c = 0; c < 3; ++c)
            f.corner[c] = &obj.vertices[m.faces[4 * static_cast<size_t>(j) + c]];
        f.normal = &obj.vertices[nv + j];
        f.index = j;
    }
    obj3d_face_normals(&obj);
    return allocate(obj.vertex_list, obj3d_vertex_list_room(&obj)) &&
           allocate(obj.normal_list, obj3d_face_list_room(&obj)) &&
           allocate(obj.inside_face_list, obj3d_face_list_room(&obj));
}

} // namespace

int model3ds_read(model3d *model, const uint8_t *data, size_t size)
{
    std::lock_guard<std::mutex> hold(load_lock);
    reader_state s;
    s.data = data;
    s.size = data ? size : 0;
    // Chunks that lie one after the other or inside each other yield at most one header per
    // six bytes; only overlapping lengths ask for more, and they could ask for very many.
    s.headers_left = s.size / 6 + 1;
    if (read_chunks(s, s.size, 0) != 1) {
        log_printf("error loading 3ds");
        return 1;
    }
    if (s.meshes.empty()) {
        log_printf("0 error loading 3ds");
        return 1;
    }
    for (const mesh &m : s.meshes)
        if (!corners_sound(m)) {
            log_printf("error loading 3ds");
            return 1;
        }
    model3d built{};
    built.object_count = static_cast<int32_t>(s.meshes.size());
    if (!allocate(built.objects, built.object_count))
        return 0;
    for (size_t i = 0; i < s.meshes.size(); ++i)
        if (!build_object(built.objects[i], s.meshes[i])) {
            model3d_release(&built);
            return 0;
        }
    model->object_count = built.object_count;
    model->objects = built.objects;
    return 1;
}
