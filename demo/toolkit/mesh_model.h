// mesh_model.h: the triangle meshes of the demo's scenes, read from Wavefront OBJ files.
//
// The OBJ text as the loader reads it: whitespace-separated statements whose keyword is
// looked at by its first character ("v" exactly, "vn", "vt", "f", "o", "u..." for usemtl,
// "m..." for mtllib; anything else is skipped with the rest of its line, at most 255
// characters of it). Face corners come in one of four forms, decided on the first corner:
// "p", "p/t", "p/t/n" or "p//n". References count from 1; a negative one counts back from
// the last element of its kind read so far (-1 is the last). A polygon of n corners becomes
// the fan of n - 2 triangles around its first corner. Every "o" statement starts a group
// (triangles before the first "o" belong to none). Vertices are de-duplicated: corners with
// the same position index and the same 60 bytes share one vertex.
//
// The file is read in two passes: the first counts statements and sizes the lists, the
// second fills them by index. The second never writes past what the first counted, an "o"
// name of several words is skipped whole in both passes, and a triangle naming a position,
// texture coordinate or normal that the file does not hold is left out (the mesh then has
// fewer triangles than the first pass counted); so is one with a reference outside the
// 32-bit range, which is never wrapped into another element's number, and every triangle of
// a face whose first corner is written in more than 255 characters. Keywords are read 255
// characters at a time.
//
// The loader reads plain files relative to the current folder (not the data pack) and writes
// "Obj Load: <path>" to the standard output. It runs on one thread and reseeds that thread's
// generator (sys_srand 123456). mesh_model_draw hands a loaded model to OpenGL; the first
// draw copies its vertices and faces into buffer objects of the drawing thread's context,
// which keep them for every later draw.
#pragma once

#include "demo/toolkit/euler.h"
#include "demo/toolkit/vec_math.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The interleaved vertex handed to OpenGL with a stride of 60 bytes. Two vertices are the
// same only when all 60 bytes are (so 0.0 and -0.0 differ).
struct mesh_vertex {
    float position[3];
    float texcoord[2];
    float normal[3];
    float tangent[3];
    float handedness; // +1 or -1 once the tangent pass has run
    float bitangent[3];
};
static_assert(sizeof(mesh_vertex) == 60);
static_assert(offsetof(mesh_vertex, texcoord) == 12);
static_assert(offsetof(mesh_vertex, normal) == 20);
static_assert(offsetof(mesh_vertex, tangent) == 32);
static_assert(offsetof(mesh_vertex, handedness) == 44);
static_assert(offsetof(mesh_vertex, bitangent) == 48);

// One triangle: three indices into mesh_model::vertices. Stored flat in mesh_model::faces.
struct mesh_face {
    uint32_t index[3];
};
static_assert(sizeof(mesh_face) == 12);

struct mesh_material {
    float ambient[4] = {};
    float diffuse[4] = {};
    float specular[4] = {};
    float shininess = 0.0f;
    float opacity = 0.0f; // the material runs are sorted by it, most opaque first
    std::string name;
    std::string texture_name;
    std::string bump_name; // non-empty: the loader builds tangents
};

// A stretch of consecutive triangles on one material.
struct mesh_material_run {
    int32_t first_index = 0;                // 3 x the run's first triangle
    int32_t count = 0;                      // triangles in the run
    const mesh_material *material = nullptr; // an element of mesh_model::materials
};

using mesh_corner_quad = std::array<int32_t, 4>;

struct mesh_model {
    std::vector<int32_t> group_starts;          // first triangle of each group, then the total
    std::vector<mesh_corner_quad> corner_quads; // "p//n" faces: first three and last positions
    std::vector<mesh_corner_quad> spare_quads;  // emptied by each load, never filled
    std::vector<vec4f> normal_corners;          // corners the normal pass went through
    bool built = false;                         // a file was opened; drawing needs it
    bool scatter = true;                        // negate about half of the positions at random
    bool use_fixed_file = false;                // read "neomeshes//wall2.objt" instead
    bool has_positions = false;
    bool has_texcoords = false;
    bool has_normals = false; // from the file, or computed
    bool has_tangents = false;
    int32_t position_count = 0; // statements counted by the first pass
    int32_t texcoord_count = 0;
    int32_t normal_count = 0;
    int32_t triangle_count = 0; // triangles in faces
    int32_t material_count = 0; // material-library statements; 0 with the "default" material
    int32_t run_count = 0;
    float centre[3] = {};
    float extent[3] = {};
    float max_extent = 0.0f;
    std::string directory; // folder part of the loaded path, with its separator
    std::vector<mesh_material_run> runs;
    std::vector<mesh_material> materials;
    std::vector<mesh_vertex> vertices; // de-duplicated, in order of first use
    std::vector<uint32_t> faces;       // three vertex indices per triangle
    std::vector<int32_t> face_materials;
    std::vector<float> raw_positions; // three floats per position statement
    std::vector<float> raw_texcoords; // two per texture-coordinate statement
    std::vector<float> raw_normals;   // three per normal statement
    std::map<std::string, int32_t> material_index;
    std::map<int32_t, std::vector<uint32_t>> vertex_lookup; // position index -> its vertices
    // vertices and faces in buffer objects of the OpenGL context that draws the model, made
    // by its first draw (0: not yet); buffered tells that they hold the lists as they are
    // (the loader and every function below that changes the lists clear it, and the next
    // draw copies them anew).
    mutable uint32_t vertex_buffer = 0;
    mutable uint32_t index_buffer = 0;
    mutable bool buffered = false;
};

// Called with 0.02 at every 1500th statement of the first pass and every 2000th of the second
// while set. Null at start; nothing in the program sets it.
extern void (*mesh_load_progress_hook)(double);

// Makes m empty and not built, with scatter set and every other flag clear.
void mesh_model_construct(mesh_model *m);
// Releases every list, both maps and the material strings.
void mesh_model_destroy(mesh_model *m);

// Loads an OBJ file into a freshly constructed model (a model is loaded once): both passes,
// the material runs, the bounds, the normals when recompute_normals is set or the file has
// none, and the tangents when a material has a bump map. Returns 1 when the file was opened
// and read, 0 when it did not open (the model then stays unbuilt).
int mesh_model_load(mesh_model *m, const std::string &path, bool recompute_normals);

// The loader's two passes over an open stream.
void mesh_model_count_pass(mesh_model *m, FILE *stream);
void mesh_model_parse_pass(mesh_model *m, FILE *stream);

// The index of a vertex equal to v made earlier from the same position index, or of v
// appended to vertices.
uint32_t mesh_model_add_vertex(mesh_model *m, int32_t position_index, const mesh_vertex &v);

// Triangle t with material: fills face_materials[t] and faces[3t..3t+2] from resolved
// (0-based) references. The _vn form first raises references below 0 to 0 and reads normals
// only when the file has some. Returns false, and adds nothing, when t lies beyond the
// counted triangles or a reference it would read names no element of the file.
bool mesh_model_add_triangle(mesh_model *m, int32_t t, int32_t material, const int32_t p[3]);
bool mesh_model_add_triangle_vt(mesh_model *m, int32_t t, int32_t material, const int32_t p[3],
                                const int32_t uv[3]);
bool mesh_model_add_triangle_vn(mesh_model *m, int32_t t, int32_t material, const int32_t p[3],
                                const int32_t n[3]);
bool mesh_model_add_triangle_vtn(mesh_model *m, int32_t t, int32_t material, const int32_t p[3],
                                 const int32_t uv[3], const int32_t n[3]);

// Normal pass: every vertex normal becomes the unit sum of the (area-weighted) normals of
// the triangles that use it; a vertex whose sum is zero keeps the zero vector. Appends the
// corners to normal_corners and sets has_normals.
void mesh_model_compute_normals(mesh_model *m);
// Tangent pass: tangent, handedness and bitangent of every vertex from the texture mapping
// and the normals; sets has_tangents. A tangent that vanishes once made perpendicular to the
// normal stays zero (and so does the bitangent).
void mesh_model_compute_tangents(mesh_model *m);

// Builds runs and run_count from face_materials and sorts the runs by opacity, highest first.
void mesh_model_sort_by_material(mesh_model *m);

// Measures the box of the current positions into the five outputs (not the stored bounds);
// returns the centre. No vertices: centre (0, 0, 0), extents of negative infinity.
vec3 mesh_model_measure_bounds(const mesh_model *m, vec3 *centre, float *extent_x,
                               float *extent_y, float *extent_z, float *largest);
// Scales the mesh so that its largest extent becomes size (first moving the box centre to the
// origin when centre is set), then stores the new bounds. A mesh without extent (all
// vertices on one point) is only moved.
void mesh_model_fit_to_size(mesh_model *m, float size, bool centre);
// Every position p becomes (p + offset)*scale; the stored bounds stay.
void mesh_model_translate_scale(mesh_model *m, float scale, const vec3 *offset);
// Reverses the winding of every triangle and negates every normal and tangent.
void mesh_model_flip_faces(mesh_model *m);
// The mean of the centres ((a + b) + c)*0.33333 of the group's triangles, flag 1. An unbuilt
// model, an empty group or a group that does not exist gives (1, 0, 0, 0).
vec4f mesh_model_group_centroid(const mesh_model *m, int32_t group);

// Draws group `group` of a built model, or every group in order when group is negative, as
// indexed triangles from the model's buffer objects (copied from vertices and faces on the
// first draw, and after a change by the utilities above): around each group's draw the
// vertex, texture-coordinate and normal arrays that the model has are enabled and pointed at
// vertices (stride 60), then disabled; an array the model lacks keeps the caller's state.
// The texture coordinates go to the current client texture unit. The draw ends with no buffer
// bound to the array and element-array targets (the caller's arrays are in client memory).
// An unbuilt model, or a group of n or more with n groups, draws nothing and makes no OpenGL
// call. Thread of the OpenGL context, the same for every draw of a model.
void mesh_model_draw(const mesh_model *m, int32_t group);
