// model3d.h: the 3D model records and the .3d model reader.
//
// A model3d is one loaded model file: a list of obj3d mesh objects. An obj3d holds its
// object matrix (row-vector convention of r3d/geometry.h), its vertex records (the file's
// vertices, then one normal record per face), its triangle faces and three per-frame work
// lists that the object pipeline fills. The records hold pointers, so they are plain
// memory records, never file images. Loaded models are never freed by the engine.
//
// The .3d file (little endian, no padding): int32 object count N, then N blocks of
// int32 V, int32 F, V vertices of five float32 (x, second, third, u, v) and F faces of
// four uint16 (corners a, b, c, one ignored value). The file's second coordinate becomes
// z and the third y; u and v are stored as absolute values.
#pragma once

#include <cstdint>

struct picture;
struct obj3d_face;

// One node of a vertex's list of faces (built by the face utilities).
struct obj3d_face_node {
    obj3d_face *face;
    obj3d_face_node *next;
};

struct obj3d_vertex {
    float x, y, z;              // model position (for a normal record: the unit normal)
    float cam_x, cam_y, cam_z;  // camera space; cam_z is the depth
    int32_t screen_x, screen_y; // projected pixel position
    float u, v;                 // texture coordinates, 0..1 across the picture
    uint8_t kind;               // 0 vertex, 1 normal record
    uint8_t clipped;            // 1 when outside the render channel's frustum
    obj3d_face_node *face_list;
    int32_t face_list_count;
    int32_t index;              // index in the file (0 in normal records)
};

struct obj3d_face {
    obj3d_vertex *corner[3];
    obj3d_vertex *normal;
    float depth;                // sort key: the largest cam_z of the corners
    uint8_t colour[3];          // R, G, B
    int32_t value;
    picture *texture;           // 32-bit picture or null
    uint8_t visibility;         // 0 hidden, 1 inside the frustum, 2 partly inside
    int32_t index;              // index in the file
};

// Most entries a per-frame work list takes.
constexpr int obj3d_list_capacity = 32768;

struct obj3d {
    float matrix[16];
    int32_t record_count;       // file vertices + one normal record per face
    int32_t face_count;
    obj3d_vertex *vertices;
    obj3d_face *faces;
    int32_t listed_vertex_count;
    int32_t listed_normal_count;
    int32_t inside_face_count;
    obj3d_vertex **vertex_list;      // obj3d_vertex_list_room entries
    obj3d_vertex **normal_list;      // obj3d_face_list_room entries
    obj3d_face **inside_face_list;   // obj3d_face_list_room entries
};

// The entries an object's work lists can ever receive, and the room the readers give them:
// the vertex list takes each file vertex and the corners of partly inside faces (three a
// face), the normal and face lists one entry a face; none more than obj3d_list_capacity.
// So what a model file can make the readers allocate follows from what the file holds.
int32_t obj3d_vertex_list_room(const obj3d *object);
int32_t obj3d_face_list_room(const obj3d *object);

struct model3d {
    int32_t object_count;
    obj3d *objects;
    char name[128];             // the name passed to the loader (cut to 127 characters)
};

// Loads the .3d file of that name from the data pack into model. The name is copied
// first. Returns 1 when read; when the file cannot be read, or is shorter than its counts
// or names a corner beyond its vertices, logs "3D model fileread error %s" with the name,
// keeps object_count and objects as they were and returns 0.
int model3d_load(const char *name, model3d *model);

// Recomputes every face's normal record (unit normal of its corners' model positions,
// kind 1). A face of zero area gets the normal (0, 0, 0).
void obj3d_face_normals(obj3d *object);
