/*
 * Checks what mesh_model_load makes of small OBJ texts: the triangles and vertices it builds, and
 * the defaults and side effects of a load. Each test makes a temp_folder first, because load_obj
 * saves its text as m.obj in the current folder before it constructs and loads a model. Tests that
 * set fields before the load, choose a path or check the return value call mesh_model_construct
 * and then mesh_model_load themselves. Most tests are tables of cases run in a loop, where
 * SCOPED_TRACE tells which case failed.
 */
#include "demo/toolkit/mesh_model.h"
#include "platform/platform.h"
#include "tests/demo/toolkit/obj_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Counter-clockwise seen from +z, so "f 1 2 3" has the computed normal (0, 0, 1). The last line
// end lets a test append statements directly.
const char *const triangle_positions = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

// Compares without tolerance, so it suits only values that come out of the load unrounded. 0 and
// -0 pass as equal.
void expect_position(const float *p, float x, float y, float z)
{
    EXPECT_EQ(p[0], x);
    EXPECT_EQ(p[1], y);
    EXPECT_EQ(p[2], z);
}

std::string repeat(char c, size_t n)
{
    return std::string(n, c);
}

} // namespace

TEST(MeshLoad, PolygonsBecomeFansAroundTheirFirstCorner)
{
    temp_folder dir;
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    // A face of n corners gives n - 2 triangles, each made of corner 1 and two neighbouring later
    // corners: 1 2 3 4 5 becomes 1 2 3, 1 3 4 and 1 4 5.
    struct {
        std::string text;
        std::vector<uint32_t> faces;
    } cases[] = {
        {square + "f 1 2 3 4\n", {0, 1, 2, 0, 2, 3}},
        {square + "v 0.5 2 0\nf 1 2 3 4 5\n", {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {square + "f 1 2 3\n4\n", {0, 1, 2, 0, 2, 3}},   // corners go on over line ends
        {square + "f 4 3 2 1\n", {0, 1, 2, 0, 2, 3}},    // numbered in order of first use
        {square + "f 1/1 2/1 3/1 4/1\nvt 0 0\n", {0, 1, 2, 0, 2, 3}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        auto m = load_obj(c.text);
        EXPECT_EQ(m->faces, c.faces);
        EXPECT_EQ(m->triangle_count, static_cast<int32_t>(c.faces.size() / 3));
        EXPECT_EQ(m->face_materials.size(), c.faces.size() / 3);
    }
    // The index lists of "f 1 2 3 4" and "f 4 3 2 1" are equal, so only positions tell them apart.
    // The fan here is 4 3 2 and 4 2 1: vertex 0 is position 4, and corner 1 of the second triangle
    // is position 2.
    auto quad = load_obj(square + "f 4 3 2 1\n");
    expect_position(quad->vertices[0].position, 0, 1, 0);
    expect_position(position_of_corner(*quad, 1, 1), 1, 0, 0);
}

TEST(MeshLoad, NegativeReferencesCountBackFromTheLastElementRead)
{
    temp_folder dir;
    // Each x equals the position's number. The first face is read after three positions, so -3
    // names 1; the second after four, so -1 names 4 and -3 names 2. Counting back from the file's
    // total of 4 would start the first face at 2.
    auto m = load_obj(std::string("v 1 0 0\nv 2 0 0\nv 3 0 0\nf -3 -2 -1\nv 4 0 0\nf -1 -2 -3\n"));
    ASSERT_EQ(m->triangle_count, 2);
    EXPECT_EQ(position_of_corner(*m, 0, 0)[0], 1.0f);
    EXPECT_EQ(position_of_corner(*m, 0, 1)[0], 2.0f);
    EXPECT_EQ(position_of_corner(*m, 0, 2)[0], 3.0f);
    EXPECT_EQ(position_of_corner(*m, 1, 0)[0], 4.0f);
    EXPECT_EQ(position_of_corner(*m, 1, 1)[0], 3.0f);
    EXPECT_EQ(position_of_corner(*m, 1, 2)[0], 2.0f);
}

TEST(MeshLoad, EachFaceFormFillsItsOwnFields)
{
    temp_folder dir;
    // The file has normals, so none are computed: a form without normals leaves them 0.
    const std::string head = std::string(triangle_positions) + "vt 0.25 0.75\nvt 1 0\nvn 0 0 2\n";
    struct {
        const char *face;
        float u, v; // texcoord of the first corner (as read: no flip)
        float nz;   // normal z of the first corner (the file's, not made unit)
    } cases[] = {
        {"f 1 2 3\n", 0, 0, 0},
        {"f 1/1 2/2 3/2\n", 0.25f, 0.75f, 0},
        {"f 1/1/1 2/2/1 3/2/1\n", 0.25f, 0.75f, 2},
        {"f 1//1 2//1 3//1\n", 0, 0, 2},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.face);
        auto m = load_obj(head + c.face);
        ASSERT_EQ(m->triangle_count, 1);
        const mesh_vertex &v = m->vertices[m->faces[0]];
        EXPECT_EQ(v.texcoord[0], c.u);
        EXPECT_EQ(v.texcoord[1], c.v);
        EXPECT_EQ(v.normal[0], 0.0f);
        EXPECT_EQ(v.normal[2], c.nz);
        // The flags and counts describe the file, not the form of the face, so they hold even for
        // "f 1 2 3", which refers to no texture coordinate or normal.
        EXPECT_TRUE(m->has_positions && m->has_texcoords && m->has_normals);
        EXPECT_EQ(m->position_count, 3);
        EXPECT_EQ(m->texcoord_count, 2);
        EXPECT_EQ(m->normal_count, 1);
    }
}

TEST(MeshLoad, NormalsAreComputedWhenTheFileHasNoneOrWhenAsked)
{
    temp_folder dir;
    auto plain = load_obj(std::string(triangle_positions) + "f 1 2 3\n");
    EXPECT_TRUE(plain->has_normals);
    EXPECT_FALSE(plain->has_texcoords);
    for (const mesh_vertex &v : plain->vertices)
        expect_position(v.normal, 0, 0, 1);

    // The normal of length 2 shows where the result comes from: 2 is the file's own, 1 is a
    // computed unit normal.
    const std::string with_normals = std::string(triangle_positions) + "vn 0 0 2\nf 1//1 2//1 3//1\n";
    auto kept = load_obj(with_normals, false);
    EXPECT_EQ(kept->vertices[0].normal[2], 2.0f);
    auto remade = load_obj(with_normals, true);
    EXPECT_EQ(remade->vertices[0].normal[2], 1.0f);
    EXPECT_FALSE(remade->has_tangents); // no material asks for tangents
}

TEST(MeshLoad, VerticesAreSharedOnlyWhenTheirPositionIndexAndBytesMatch)
{
    temp_folder dir;
    // Both faces of a case have six corners together. In the first case position 1 occurs with two
    // normals, which makes two vertices, and positions 2 and 3 are shared, so 4 remain. -0 equals
    // 0 as a number but has another sign bit, so the bytes differ.
    struct {
        const char *name;
        std::string text;
        size_t vertices;
    } cases[] = {
        {"same position, other normal", std::string(triangle_positions) +
             "vn 0 0 1\nvn 1 0 0\nf 1//1 2//1 3//1\nf 1//2 2//1 3//1\n", 4},
        {"same corner twice", std::string(triangle_positions) + "f 1//1 2//1 3//1\nf 1//1 3//1 2//1\nvn 0 0 1\n", 3},
        {"equal coordinates at two indices", "v 0 0 0\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 3 4\nf 2 3 4\n", 4},
        {"0 and -0 differ", std::string(triangle_positions) + "vt 0 0\nvt -0 0\nf 1/1 2/1 3/1\nf 1/2 2/1 3/1\n", 4},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto m = load_obj(c.text);
        EXPECT_EQ(m->triangle_count, 2);
        EXPECT_EQ(m->vertices.size(), c.vertices);
    }
}

TEST(MeshLoad, GroupsStartAtObjectStatementsOnly)
{
    temp_folder dir;
    const std::string v = triangle_positions;
    const std::string f = "f 1 2 3\n";
    // group_starts has the first triangle of each group and then the triangle count, so group g
    // runs from entry g up to entry g + 1. For {1, 3} that is one group, triangles 1 and 2; {2}
    // alone means no group.
    struct {
        const char *name;
        std::string text;
        std::vector<int32_t> starts;
    } cases[] = {
        {"no o statement: no group", v + "g body\n" + f + f, {2}},
        {"triangles before the first o belong to none", v + f + "o a\n" + f + f, {1, 3}},
        {"two o statements in a row: an empty group", v + "o a\no b\n" + f, {0, 0, 1}},
        {"names of several words", v + "o my face\n" + f + "o f 1 2 3\n" + f + "o v 9 9 9\n", {0, 1, 2, 2}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto m = load_obj(c.text);
        EXPECT_EQ(m->group_starts, c.starts);
        EXPECT_EQ(m->triangle_count, c.starts.back());
        // Still 3 after "o v 9 9 9": the words of a name are not read as a statement.
        EXPECT_EQ(m->position_count, 3);
    }
}

TEST(MeshLoad, MaterialsDefaultOrZeroFilled)
{
    temp_folder dir;
    auto plain = load_obj(std::string(triangle_positions) + "usemtl default\nf 1 2 3\n");
    ASSERT_EQ(plain->materials.size(), 1u);
    // Without an mtllib line the load supplies one default material, which material_count leaves
    // out. Code that walks the materials must not take material_count for the size of the vector.
    EXPECT_EQ(plain->material_count, 0);
    const mesh_material &d = plain->materials[0];
    EXPECT_EQ(d.name, "default");
    EXPECT_EQ(d.ambient[0], 0.2f);
    EXPECT_EQ(d.ambient[3], 1.0f);
    EXPECT_EQ(d.diffuse[1], 0.8f);
    EXPECT_EQ(d.specular[2], 0.0f);
    EXPECT_EQ(d.specular[3], 1.0f);
    EXPECT_EQ(d.shininess, 0.0f);
    EXPECT_EQ(d.opacity, 1.0f);
    EXPECT_EQ(plain->material_index.at("default"), 0);
    EXPECT_EQ(plain->face_materials, std::vector<int32_t>{0});
    ASSERT_EQ(plain->run_count, 1);
    // A run points into the model's own materials vector, so anything that makes the vector
    // reallocate leaves the runs dangling.
    EXPECT_EQ(plain->runs[0].material, &plain->materials[0]);

    // The test writes neither library. Two zero-filled materials stand for them, no name is known,
    // and so both selections fall back to material 0.
    auto libs = load_obj(std::string(triangle_positions) +
                         "mtllib a.mtl\nmtllib b.mtl\nusemtl red\nf 1 2 3\nusemtl blue green\nf 1 2 3\n");
    EXPECT_EQ(libs->material_count, 2);
    ASSERT_EQ(libs->materials.size(), 2u);
    EXPECT_EQ(libs->materials[0].opacity, 0.0f);
    EXPECT_EQ(libs->materials[0].diffuse[3], 0.0f);
    EXPECT_TRUE(libs->materials[1].name.empty());
    EXPECT_TRUE(libs->material_index.empty());
    EXPECT_EQ(libs->face_materials, (std::vector<int32_t>{0, 0}));

    // Names known before the load (the part's material reader fills them): a selection of two
    // or more words selects by its second.
    temp_folder::write("named.obj", std::string(triangle_positions) + "usemtl red\nf 1 2 3\nusemtl red blue\nf 1 2 3\n" +
                                        "usemtl blue red green\nf 1 2 3\nusemtl green\nf 1 2 3\n");
    // load_obj would construct and load in one go; here the names must go in between the two
    // calls.
    mesh_model named;
    mesh_model_construct(&named);
    named.material_index = {{"red", 1}, {"blue", 2}, {"green", 3}};
    named.materials.resize(4);
    ASSERT_EQ(mesh_model_load(&named, "named.obj", false), 1);
    // "red blue" selects blue (2) and "blue red green" selects red (1), while a single word
    // selects itself.
    EXPECT_EQ(named.face_materials, (std::vector<int32_t>{1, 2, 1, 3}));
}

TEST(MeshLoad, OddStatementsAndLongLines)
{
    temp_folder dir;
    const std::string v = triangle_positions;
    // "vp": nothing read after it, so "0.5" is read as a keyword and the rest of its line skipped.
    auto vp = load_obj("vp 0.5 0.5\n" + v + "f 1 2 3\n");
    EXPECT_EQ(vp->position_count, 3);
    EXPECT_EQ(vp->triangle_count, 1);

    // A comment longer than 255 characters: the rest of it is read as statements.
    auto comment = load_obj(v + "f 1 2 3\n# " + repeat('x', 254) + " v 9 9 9\n");
    // After the "#", the space and the 254 x make up the 255 characters that are skipped, so "v 9
    // 9 9" becomes position 4. Its x is raw_positions[3 * 3].
    EXPECT_EQ(comment->position_count, 4);
    EXPECT_EQ(comment->raw_positions[9], 9.0f);
    EXPECT_EQ(comment->triangle_count, 1);

    // A word far longer than the keyword buffer is read 255 characters at a time.
    auto word = load_obj(repeat('q', 1000) + "\n" + v + repeat('#', 700) + "\nf 1 2 3\n");
    EXPECT_EQ(word->position_count, 3);
    EXPECT_EQ(word->triangle_count, 1);

    // A reference to a position the file defines later finds it not yet read: (0, 0, 0).
    auto later = load_obj("v 1 0 0\nv 0 1 0\nf 1 2 3\nv 5 5 5\n");
    // The face is kept because position 3 exists in the file as a whole, but its coordinates are
    // taken when the face is read, before "v 5 5 5".
    ASSERT_EQ(later->triangle_count, 1);
    expect_position(position_of_corner(*later, 0, 2), 0, 0, 0);
}

TEST(MeshLoad, TrianglesNamingMissingElementsAreLeftOut)
{
    temp_folder dir;
    const std::string v = triangle_positions;
    // One bad reference drops its whole triangle, and the load goes on. The large numbers are
    // chosen so that cutting them to 32 bits would give a valid reference: 4294967295 would become
    // -1, which is position 3, and the face would wrongly stay.
    struct {
        const char *name;
        std::string text;
        int32_t triangles;
    } cases[] = {
        {"position beyond the file", v + "f 1 2 4\n", 0},
        {"reference 0", v + "f 0 1 2\n", 0},
        {"negative before the first", v + "f 1 2 -4\n", 0},
        {"texture coordinate beyond", v + "vt 0 0\nf 1/2 2/1 3/1\n", 0},
        {"normal beyond", v + "vn 0 0 1\nf 1/1/2 2/1/1 3/1/1\nvt 0 0\n", 0},
        {"too few corners", v + "f 1 2\n", 0},
        {"nothing after f", v + "f", 0},
        {"p//n without normals in the file", v + "f 1//1 2//1 3//1\n", 1},
        {"p//n normal beyond", v + "vn 0 0 1\nf 1//5 2//1 3//1\n", 0},
        {"p//n below the first is raised to it", v + "vn 0 0 1\nf 1//-7 2//1 3//1\n", 1},
        {"one good, one bad, one good", v + "f 1 2 3\nf 1 2 9\nf 3 2 1\n", 2},
        // Numbers past the 32-bit range name nothing: 4294967295 is not -1, nor 4294967297 1.
        {"position 2^32 - 1", v + "f 1 2 4294967295\n", 0},
        {"first corner 2^32 + 1", v + "f 4294967297 2 3\n", 0},
        {"position -(2^32 + 1)", v + "f 1 2 -4294967297\n", 0},
        {"p/t texture coordinate 2^32", v + "vt 0 0\nf 1/1 2/1 3/4294967296\n", 0},
        {"p//n position 2^32 - 1", v + "vn 0 0 1\nf 1//1 2//1 4294967295//1\n", 0},
        {"p//n normal -(2^32 + 1)", v + "vn 0 0 1\nf 1//1 2//1 3//-4294967297\n", 0},
        {"a corner of 40 digits", v + "f 1 2 " + repeat('9', 40) + "\n", 0},
        {"largest 32-bit position", v + "f 1 2 2147483647\n", 0},
        // A first corner of 300 characters (corner 1, then 45 more characters that read as
        // corner 2) refuses the face, and its remaining corners with it.
        {"first corner of 300 characters", v + "f " + repeat('0', 254) + "1" + repeat('0', 44) + "2 3\nf 1 2 3\n", 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto m = load_obj(c.text);
        // A file whose triangles are all dropped still counts as built. The arrays must stay in
        // step: three faces entries and one face_materials entry per kept triangle, and a last
        // group entry that counts kept triangles only.
        EXPECT_TRUE(m->built);
        EXPECT_EQ(m->triangle_count, c.triangles);
        EXPECT_EQ(m->faces.size(), 3u * c.triangles);
        EXPECT_EQ(m->face_materials.size(), static_cast<size_t>(c.triangles));
        EXPECT_EQ(m->group_starts, std::vector<int32_t>{c.triangles});
        for (uint32_t i : m->faces)
            EXPECT_LT(i, m->vertices.size());
    }
    // Group bounds are counted after the bad triangle is dropped, so the group ends at 2, not 3,
    // and triangle 1 is "f 3 2 1", whose first corner is position 3.
    auto mixed = load_obj(v + "o g\nf 1 2 3\nf 1 2 9\nf 3 2 1\n");
    EXPECT_EQ(mixed->group_starts, (std::vector<int32_t>{0, 2}));
    expect_position(position_of_corner(*mixed, 1, 0), 0, 1, 0);
}

TEST(MeshLoad, DirectoryOfThePath)
{
    temp_folder dir;
    temp_folder::write("dat/newobjects/head.obj", "");
    temp_folder::write("models\\a.obj", ""); // a backslash is an ordinary character here
    temp_folder::write("a.obj", "");
    // The directory keeps the path as written, doubled slashes and last separator included, so a
    // file name can be appended as it is. Both kinds of slash end it, although on disk the
    // backslash belongs to the file's name.
    struct {
        const char *path;
        const char *directory;
    } cases[] = {
        {"dat//newobjects//head.obj", "dat//newobjects//"},
        {"models\\a.obj", "models\\"},
        {"a.obj", ""},
    };
    for (auto &c : cases) {
        mesh_model m;
        mesh_model_construct(&m);
        EXPECT_EQ(mesh_model_load(&m, c.path, false), 1);
        EXPECT_EQ(m.directory, c.directory);
    }
}

TEST(MeshLoad, MissingFileLeavesTheModelUnbuilt)
{
    temp_folder dir;
    mesh_model m;
    mesh_model_construct(&m);
    EXPECT_TRUE(m.scatter);
    // The path is printed even when the file cannot be opened. Reading the captured text also ends
    // the capture, so only the load's own output is compared.
    testing::internal::CaptureStdout();
    EXPECT_EQ(mesh_model_load(&m, "no-such.obj", false), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Obj Load: no-such.obj\n");
    EXPECT_FALSE(m.built);
    // Construction sets scatter, and even a failed load clears it.
    EXPECT_FALSE(m.scatter);
    EXPECT_TRUE(m.materials.empty());
    EXPECT_TRUE(m.group_starts.empty());
}

TEST(MeshLoad, BoundsOverTheVertices)
{
    temp_folder dir;
    // All x are negative, so a maximum that started from 0 would show: -3 to -1 gives centre -2
    // and extent 2.
    auto m = load_obj("v -3 0 1\nv -1 4 1\nv -2 2 3\nf 1 2 3\n");
    EXPECT_EQ(m->centre[0], -2.0f);
    EXPECT_EQ(m->centre[1], 2.0f);
    EXPECT_EQ(m->centre[2], 2.0f);
    EXPECT_EQ(m->extent[0], 2.0f);
    EXPECT_EQ(m->extent[1], 4.0f);
    EXPECT_EQ(m->extent[2], 2.0f);
    EXPECT_EQ(m->max_extent, 4.0f);

    auto empty = load_obj("# no vertices\n");
    EXPECT_TRUE(empty->built);
    EXPECT_EQ(empty->centre[0], 0.0f);
    // With no vertices the extents are minus infinity, not 0, so code that scales by max_extent
    // has to expect this.
    EXPECT_EQ(empty->extent[1], -INFINITY);
    EXPECT_EQ(empty->max_extent, -INFINITY);
    EXPECT_EQ(empty->run_count, 0);
    EXPECT_EQ(empty->group_starts, std::vector<int32_t>{0});
}

namespace {

int progress_calls = 0;
void count_progress(double step)
{
    // An exact comparison of doubles: a step that had passed through float would differ from 0.02.
    EXPECT_EQ(step, 0.02);
    ++progress_calls;
}

} // namespace

TEST(MeshLoad, ProgressHookEveryFewThousandStatements)
{
    temp_folder dir;
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "v 0 0 0\n";
    progress_calls = 0;
    // The hook outlives the model, so it is cleared right after the load; otherwise later loads
    // would go on calling count_progress.
    mesh_load_progress_hook = count_progress;
    auto m = load_obj(text);
    mesh_load_progress_hook = nullptr;
    EXPECT_EQ(m->position_count, 3000);
    EXPECT_EQ(progress_calls, 3); // 1500 and 3000 in the first pass, 2000 in the second
}

TEST(MeshLoad, ReseedsTheThreadsGeneratorAndScattersOnlyTheFixedFile)
{
    temp_folder dir;
    auto m = load_obj(std::string(triangle_positions) + "f 1 2 3\n");
    EXPECT_FALSE(m->scatter);
    EXPECT_EQ(sys_rand_state(), 123456u); // seeded, and nothing drawn

    // The fixed file keeps scatter: each position draws once and is negated on an even draw.
    temp_folder::write("neomeshes/wall2.objt", "v 1 2 3\nv 4 5 6\nv 7 8 9\nv 1 1 1\nf 1 2 3\n");
    // With use_fixed_file set, the path passed in only supplies the directory; no file of that
    // name is written here, and the load still succeeds.
    mesh_model fixed;
    mesh_model_construct(&fixed);
    fixed.use_fixed_file = true;
    EXPECT_EQ(mesh_model_load(&fixed, "elsewhere/ignored.obj", false), 1);
    EXPECT_EQ(fixed.directory, "elsewhere/");
    EXPECT_TRUE(fixed.scatter);
    // Repeats the generator from its seed, with unsigned arithmetic wrapping at 32 bits. The first
    // state is 653916163, whose draw is 9977: odd, so the first position keeps x = 1. There is one
    // draw per position, not per coordinate.
    uint32_t state = 123456;
    for (int i = 0; i < 4; ++i) {
        state = state * 214013u + 2531011u;
        bool even = ((state >> 16) & 32767) % 2 == 0;
        // The first three positions start with 1, 4 and 7; the fourth, (1, 1, 1), breaks the
        // pattern.
        float first = static_cast<float>(i < 3 ? 3 * i + 1 : 1);
        EXPECT_EQ(fixed.raw_positions[3 * i], even ? -first : first) << i;
    }
}
