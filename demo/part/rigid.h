// rigid.h: the mesh of one body part of a motion-captured figure.
//
// The motion reader makes a rigid for every joint named in its joint-part table, from a
// mesh path. The rigid builds an objloader for the path (objloader.h), keeps it, and copies
// its vertex and normal lists, its material records (shared with the objloader), its pivot
// and its translucency. It draws with immediate-mode triangles and per-material colours:
// for each material in order, its ambient, diffuse, specular and emission go to
// glMaterialfv(GL_FRONT, ...), then (translucent only) glColor4f(1, 1, 1, alpha), then each
// face's corners as glNormal3fv and glVertex3fv of entry vertex_index - 1 of the lists.
// Faces whose vertex numbers fall outside the lists are not sent.
//
// Every drawing call runs on the thread that holds the part's OpenGL context.
#pragma once

#include "demo/part/light.h"
#include "demo/part/movable.h"
#include "demo/part/objloader.h"

#include <memory>
#include <string>
#include <vector>

struct rigid : movable {
    // Builds the objloader for the path and copies its data; has_mesh is set. Whatever the
    // objloader throws passes to the caller.
    explicit rigid(std::string path);

    // Inside a matrix push and pop: the world box (with show_box), local_matrix, lighting on,
    // the material pass in one GL_TRIANGLES pair (with has_mesh), lighting off, then (with
    // show_box) the local box and a blue axis cross of half-length 0.5 about the pivot.
    void draw() override;
    // The local box over the rigid's own vertices (objloader_local_box).
    void update_bbox() override;

    std::unique_ptr<objloader> loader;
    std::vector<vec3> vertices;
    std::vector<vec3> normals;
    std::vector<std::shared_ptr<objloader_material>> materials;
    vec3 pivot;
    bool has_mesh = true;
    bool translucent = false;
};

// Draws face by face under local_matrix and a scale of (6.5, 7.5, 6.5); before each face
// every light of the list is placed (light_place) for the face's first corner taken through
// local_matrix with its diagonal scaled the same way.
void rigid_draw_lit(const rigid *r, const std::vector<const light *> &lights);

// The material pass alone in one GL_TRIANGLES pair: no matrix, lighting or box.
void rigid_draw_material(const rigid *r);
