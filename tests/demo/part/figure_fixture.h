// figure_fixture.h: small motion files and meshes for the figure and scene tests, and a
// count of the primitives that OpenGL draws (a query, so the draws themselves are counted,
// whatever the pixels show).
#pragma once

#include "platform/gl.h"
#include "tests/support/temp_folder.h"

#include <cstdint>
#include <string>

// A BVH file: ROOT "hip" with one position channel (Xposition), its joints given as `joints`
// (their text from JOINT on), then the motion section with `frames` lines of `values`.
inline std::string bvh_text(const std::string &joints, int frames, const std::string &values)
{
    std::string text = "HIERARCHY\nROOT hip\n{\n  OFFSET 0 0 0\n  CHANNELS 1 Xposition\n" + joints +
                       "}\nMOTION\nFrames: " + std::to_string(frames) + "\nFrame Time: 0.1\n";
    for (int f = 0; f < frames; ++f)
        text += values + "\n";
    return text;
}

// A joint with three rotation channels and `ends` End Sites (nothing else below it).
inline std::string bvh_leaf_joint(const std::string &name, int ends)
{
    std::string text = "JOINT " + name + "\n{\n  OFFSET 0 1 0\n  CHANNELS 3 Zrotation Xrotation Yrotation\n";
    for (int e = 0; e < ends; ++e)
        text += "  End Site\n  {\n    OFFSET 0 1 0\n  }\n";
    return text + "}\n";
}

// An OBJ mesh of `groups` groups in which group g holds g + 1 triangles (so group 16 draws
// 17 primitives), all small and in front of the origin.
inline std::string counted_groups_obj(int groups)
{
    std::string text = "v 0 0 0\nv 0.01 0 0\nv 0 0.01 0\nvn 0 0 1\n";
    for (int g = 0; g < groups; ++g) {
        text += "o g" + std::to_string(g) + "\n";
        for (int t = 0; t <= g; ++t)
            text += "f 1//1 2//1 3//1\n";
    }
    return text;
}

// An OBJ mesh of one group of n triangles.
inline std::string triangles_obj(int n)
{
    std::string text = "v -1 -1 0\nv 1 -1 0\nv 0 1 0\nvn 0 0 1\no all\n";
    for (int t = 0; t < n; ++t)
        text += "f 1//1 2//1 3//1\n";
    return text;
}

// Counts the primitives OpenGL assembles between construction and count().
class primitive_counter {
public:
    primitive_counter()
    {
        glGenQueries(1, &query_);
        glBeginQuery(GL_PRIMITIVES_GENERATED, query_);
    }
    ~primitive_counter() { glDeleteQueries(1, &query_); }
    uint32_t count()
    {
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint n = 0;
        glGetQueryObjectuiv(query_, GL_QUERY_RESULT, &n);
        return n;
    }

private:
    GLuint query_ = 0;
};
