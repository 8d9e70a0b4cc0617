// objloader.h: the holder of one body-part mesh and the reader of its material files.
//
// An objloader stands for a mesh file named by a path such as "Other/obj/head.obj". Making
// one reads no geometry: it keeps the folder part of the path (up to and including the last
// '/'; a backslash does not split) as the prefix of its material files, and its vertex,
// normal and material lists start empty. A rigid (rigid.h) copies these lists when it is
// built.
//
// Material files are a small subset of Wavefront .mtl, read as whitespace-separated tokens
// (lines mean nothing): "newmtl", "Ns", "d" and "illum" and the values after them are
// skipped; "Kd", "Ka" and "Ks" take the next three numbers (atof; a token without a number
// counts 0) as the diffuse, ambient and specular red, green and blue, alpha then 1. Only a
// token that begins with '#' is skipped as a comment, not the words after it. One file makes
// one material record named after the file; several "newmtl" sections end up in it with the
// colours given last.
//
// Progress and failures go to the standard output. No OpenGL call is made here.
#pragma once

#include "demo/part/movable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One triangle: the vertex numbers (from 1) of its corners; a number serves both the vertex
// and the normal list. The point and flag are kept for the record's layout and read by nobody.
struct objloader_face {
    int32_t vertex_index[3] = {};
    vec3 point;
    uint8_t flag = 0;
};

struct objloader_material {
    std::string name; // the material file's name as given to the reader
    std::vector<objloader_face> faces;
    float ambient[4] = {};
    float diffuse[4] = {};
    float specular[4] = {};
    float emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float alpha = 0.0f; // the translucent drawing's alpha; no reader sets it
};

// The token parser's modes: what the keyword just read makes of the values after it.
enum objloader_mtl_mode : int32_t {
    mtl_idle = 0,
    mtl_newmtl = 1,
    mtl_shininess = 2,
    mtl_dissolve = 3,
    mtl_illum = 4,
    mtl_diffuse = 5,
    mtl_ambient = 6,
    mtl_specular = 7,
};

struct objloader : movable {
    // Keeps the path's folder and computes the (empty) local box. Reads no file.
    explicit objloader(std::string path);

    // The local box over the vertices (see objloader_local_box).
    void update_bbox() override;

    std::string directory;
    std::vector<vec3> vertices; // vertex number i (from 1) is entry i - 1
    std::vector<vec3> normals;  // numbered like vertices
    // The records live as long as the longest of this objloader and the rigids that copied
    // them: they are shared.
    std::vector<std::shared_ptr<objloader_material>> materials;
    vec3 pivot;
    bool translucent = false;
    int32_t mtl_mode = mtl_idle;
    int32_t mtl_component = 0;
};

// Reads the material file directory + file_name into a new record appended to materials.
// When it cannot be opened, writes `file "<path>" not found` to the standard output and
// throws fileNotFound; nothing changes then.
void objloader_read_mtl(objloader *o, std::string file_name);

// One step of the material token parser on record m.
void objloader_parse_mtl(objloader *o, const std::string &token, objloader_material *m);

// True, with the first such record's index in *index, when a record has exactly this name;
// false, *index untouched, otherwise.
bool objloader_find_material(const objloader *o, int32_t *index, const std::string &name);

// The local box of m (centre, extent and corners) over every vertex of the list. With no
// vertex the box is the single point at the origin.
void objloader_local_box(movable *m, const std::vector<vec3> &vertices);
