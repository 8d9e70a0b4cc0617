/*
 * Holds the lists of one mesh, fits its local box and reads material files into records.
 * objloader_read_mtl splits a file into tokens and hands them one by one to objloader_parse_mtl,
 * which remembers between calls, in mtl_mode and mtl_component, what the next token means. Tokens
 * must therefore arrive in file order. The box does not follow the vertex list by itself:
 * update_bbox has to run after vertices change.
 */
#include "demo/part/objloader.h"

#include "demo/part/file_not_found.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

objloader::objloader(std::string path)
{
    const size_t slash = path.rfind('/');
    // Without a slash the directory stays empty and material names are used as they are.
    if (slash != std::string::npos)
        directory = path.substr(0, slash + 1);
    // Inside a constructor this virtual call runs objloader's own version, not an override in a
    // derived class.
    update_bbox();
}

void objloader::update_bbox()
{
    objloader_local_box(this, vertices);
}

void objloader_local_box(movable *m, const std::vector<vec3> &vertices)
{
    if (vertices.empty())
        return; // no vertex yet: the box stays where it is (the origin on a new object)
    vec3 lo = vertices[0];
    vec3 hi = vertices[0];
    for (const vec3 &v : vertices)
        box_include(&lo, &hi, v);
    m->local_centre = vec3_div_scalar(vec3_add(lo, hi), 2.0f);
    m->local_extent = vec3_sub(hi, m->local_centre);
    box_corners(m->local_corners, lo, hi);
}

void objloader_read_mtl(objloader *o, std::string file_name)
{
    const std::string path = o->directory + file_name;
    std::ifstream in(path);
    if (!in.is_open() || !in.good()) {
        std::cout << "file \"" << path << "\" not found\n";
        throw fileNotFound();
    }
    std::vector<std::string> tokens;
    std::string token;
    while (in >> token)
        tokens.push_back(token);
    // The mode lives in the objloader, so a file that ended in the middle of a colour would
    // otherwise pass its state on to this one.
    o->mtl_mode = mtl_idle;
    auto record = std::make_shared<objloader_material>();
    record->name = file_name;
    for (const std::string &t : tokens)
        objloader_parse_mtl(o, t, record.get());
    o->materials.push_back(std::move(record));
}

void objloader_parse_mtl(objloader *o, const std::string &token, objloader_material *m)
{
    if (token.empty() || token[0] == '#')
        return;
    struct keyword {
        const char *word;
        int32_t mode;
    };
    static const keyword keywords[] = {
        {"newmtl", mtl_newmtl}, {"Ns", mtl_shininess}, {"d", mtl_dissolve}, {"illum", mtl_illum},
        {"Kd", mtl_diffuse},    {"Ka", mtl_ambient},   {"Ks", mtl_specular},
    };
    for (const keyword &k : keywords)
        if (token == k.word) {
            o->mtl_mode = k.mode;
            // The three colour modes have the highest numbers, so this comparison picks them out.
            // Each colour keyword starts again at red, even if the previous colour was incomplete.
            if (k.mode >= mtl_diffuse)
                o->mtl_component = 0;
            return;
        }
    float *colour = nullptr;
    if (o->mtl_mode == mtl_diffuse)
        colour = m->diffuse;
    else if (o->mtl_mode == mtl_ambient)
        colour = m->ambient;
    else if (o->mtl_mode == mtl_specular)
        colour = m->specular;
    if (!colour)
        return;
    colour[o->mtl_component] = static_cast<float>(std::atof(token.c_str()));
    // For "Kd 0.2 0.4 0.6" the numbers go to entries 0, 1 and 2; the third sets alpha and returns
    // to idle, so a fourth number is ignored and the index stays below 3.
    if (++o->mtl_component == 3) {
        colour[3] = 1.0f;
        o->mtl_mode = mtl_idle;
    }
}

bool objloader_find_material(const objloader *o, int32_t *index, const std::string &name)
{
    for (size_t i = 0; i < o->materials.size(); ++i)
        if (o->materials[i]->name == name) {
            *index = static_cast<int32_t>(i);
            return true;
        }
    return false;
}
