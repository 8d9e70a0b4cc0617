// The part mesh holder (objloader) with its material reader, and the rigid part mesh.
#include "demo/part/file_not_found.h"
#include "demo/part/light.h"
#include "demo/part/objloader.h"
#include "demo/part/rigid.h"
#include "platform/gl.h"
#include "tests/demo/part/expect_vec.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Compares the four channels with EXPECT_FLOAT_EQ, which allows a few units in the last place, so
// expected values may be given as products such as 0.5f * factor. The text in what is added to a
// failure and tells the table rows apart.
void expect_rgba(const float *got, float r, float g, float b, float a, const std::string &what)
{
    EXPECT_FLOAT_EQ(got[0], r) << what;
    EXPECT_FLOAT_EQ(got[1], g) << what;
    EXPECT_FLOAT_EQ(got[2], b) << what;
    EXPECT_FLOAT_EQ(got[3], a) << what;
}

} // namespace

// The folder is the path up to and including its last '/', so a material file name can be put
// straight behind it. A backslash does not count as a separator, and a path without '/' gives an
// empty folder.
TEST(Objloader, KeepsTheFolderOfItsPathAndReadsNoGeometry)
{
    struct {
        const char *path, *directory;
    } cases[] = {
        {"Other/obj/head.obj", "Other/obj/"}, {"head.obj", ""},       {"Other/obj/", "Other/obj/"},
        {"Other\\obj\\head.obj", ""},          {"", ""},               {"/head.obj", "/"},
    };
    for (const auto &c : cases) {
        objloader o(c.path);
        EXPECT_EQ(o.directory, c.directory) << c.path;
        EXPECT_TRUE(o.vertices.empty() && o.normals.empty() && o.materials.empty()) << c.path;
        EXPECT_FALSE(o.translucent);
        expect_vec(o.pivot, 0, 0, 0, c.path);
        expect_vec(o.local_centre, 0, 0, 0, c.path); // no vertex: the box stays at the origin
        // Element 10 is the z scale of the column-major matrix, so a new holder starts mirrored in
        // z.
        EXPECT_EQ(o.local_matrix.m[10], -1.0f);
    }
}

// update_bbox() takes the smallest and largest coordinate on each axis and derives centre, half
// size and corners from them. In the "mixed signs" row x runs from -1 to 2, y from -3 to 4 and z
// from -6 to 1, which gives the centre (0.5, 0.5, -2.5) and the extent (1.5, 3.5, 3.5).
TEST(Objloader, TheLocalBoxHoldsEveryVertexTheFirstIncluded)
{
    // In the first row the first vertex alone holds the maximum: a scan that left it out would end
    // at (1, 2, 3) instead of (5, 5, 5). A single vertex gives a box of extent 0.
    struct {
        const char *what;
        std::vector<vec3> vertices;
        vec3 lo, hi;
    } cases[] = {
        {"first vertex outside the others", {{5, 5, 5}, {0, 0, 0}, {1, 2, 3}}, {0, 0, 0}, {5, 5, 5}},
        {"mixed signs", {{-1, 4, 0}, {2, -3, 1}, {0, 0, -6}}, {-1, -3, -6}, {2, 4, 1}},
        {"two vertices", {{1, 1, 1}, {3, -1, 2}}, {1, -1, 1}, {3, 1, 2}},
        {"one vertex", {{2, 3, 4}}, {2, 3, 4}, {2, 3, 4}},
    };
    for (const auto &c : cases) {
        objloader o("part.obj");
        o.vertices = c.vertices;
        o.update_bbox();
        const vec3 centre = {(c.lo.x + c.hi.x) / 2, (c.lo.y + c.hi.y) / 2, (c.lo.z + c.hi.z) / 2};
        expect_vec(o.local_centre, centre.x, centre.y, centre.z, c.what);
        expect_vec(o.local_extent, c.hi.x - centre.x, c.hi.y - centre.y, c.hi.z - centre.z, c.what);
        // The corner order is part of the contract: 0 is the minimum, 6 the maximum, 0 and 2 lie
        // on the low x side and 4, 6 and 7 on the high one. Code that picks corners by index
        // depends on it.
        expect_vec(o.local_corners[0], c.lo.x, c.lo.y, c.lo.z, c.what);
        expect_vec(o.local_corners[2], c.lo.x, c.hi.y, c.hi.z, c.what);
        expect_vec(o.local_corners[4], c.hi.x, c.lo.y, c.lo.z, c.what);
        expect_vec(o.local_corners[6], c.hi.x, c.hi.y, c.hi.z, c.what);
        expect_vec(o.local_corners[7], c.hi.x, c.hi.y, c.lo.z, c.what);
    }
}

// The parser gets one token per call, so its state between calls lives in the loader and not in
// the material. The third value of a colour also sets its alpha to 1, which is why the cut-short
// "Kd 0.5" ends as (0.5, 0, 0, 0).
TEST(Objloader, MaterialTokensFillTheColoursTheyName)
{
    // A colour given as {} must keep its start value, which is 0 in all four channels, alpha
    // included.
    struct {
        const char *what;
        std::vector<std::string> tokens;
        float diffuse[4], specular[4], ambient[4];
    } cases[] = {
        {"three values and alpha", {"Kd", "1", "0.5", "0.25"}, {1, 0.5f, 0.25f, 1}, {}, {}},
        {"a fourth value is ignored", {"Kd", "1", "0.5", "0.25", "0.75"}, {1, 0.5f, 0.25f, 1}, {}, {}},
        {"a keyword restarts the components", {"Kd", "0.5", "Ks", "1", "1", "1"}, {0.5f, 0, 0, 0}, {1, 1, 1, 1}, {}},
        {"only the # token is a comment", {"#", "Kd", "1", "1", "1"}, {1, 1, 1, 1}, {}, {}},
        {"a #word is skipped whole", {"#Kd", "1", "1", "1"}, {}, {}, {}},
        {"a name equal to a keyword acts as one", {"newmtl", "Ka", "0.1", "0.2", "0.3"}, {}, {}, {0.1f, 0.2f, 0.3f, 1}},
        {"values after Ns, d and illum are dropped", {"Ns", "9", "d", "0.5", "illum", "2"}, {}, {}, {}},
        {"the last section wins", {"newmtl", "a", "Kd", "1", "0", "0", "newmtl", "b", "Kd", "0", "1", "0"},
         {0, 1, 0, 1}, {}, {}},
        {"words count 0 and atof reads a prefix", {"Ka", "x", "2.5e-1y", "-3"}, {}, {}, {0, 0.25f, -3, 1}},
        {"keywords are case-sensitive", {"kd", "1", "1", "1"}, {}, {}, {}},
    };
    for (const auto &c : cases) {
        objloader o("m/part.obj");
        objloader_material m;
        // The tokens bypass objloader_read_mtl here, so the test sets the start mode itself. One
        // material takes all tokens of a row, hence a second newmtl section overwrites the colours
        // of the first.
        o.mtl_mode = 0;
        for (const std::string &t : c.tokens)
            objloader_parse_mtl(&o, t, &m);
        expect_rgba(m.diffuse, c.diffuse[0], c.diffuse[1], c.diffuse[2], c.diffuse[3], c.what);
        expect_rgba(m.specular, c.specular[0], c.specular[1], c.specular[2], c.specular[3], c.what);
        expect_rgba(m.ambient, c.ambient[0], c.ambient[1], c.ambient[2], c.ambient[3], c.what);
    }
}

// Each read appends one material per file, named after the file and not after its newmtl line. The
// loader's own folder, "parts/", is put in front of the name to open it.
TEST(Objloader, ReadsMaterialFilesFromItsFolderAndFindsThemByName)
{
    temp_folder folder;
    temp_folder::write("parts/skin.mtl", "# skin\nnewmtl skin\nNs 10\nKa 0.1 0.2 0.3\nKd 0.9 0.8 0.7\nKs 1 1 1\n");
    // A tab and a line break separate tokens just as a space does, so the three values on two
    // lines still make one complete colour.
    temp_folder::write("parts/cloth.mtl", "Kd\t0.5 0.5\n0.5\n");
    objloader o("parts/body.obj");
    // 7 is a marker: a lookup that fails must leave the caller's index as it was.
    int32_t index = 7;
    EXPECT_FALSE(objloader_find_material(&o, &index, "skin.mtl"));
    EXPECT_EQ(index, 7);

    objloader_read_mtl(&o, "skin.mtl");
    objloader_read_mtl(&o, "cloth.mtl");
    // Reading a file again is not recognised as a repeat. It adds a third entry, and lookups by
    // that name go on returning the earlier one.
    objloader_read_mtl(&o, "skin.mtl");
    ASSERT_EQ(o.materials.size(), 3u);
    EXPECT_EQ(o.materials[0]->name, "skin.mtl");
    EXPECT_EQ(o.materials[1]->name, "cloth.mtl");
    expect_rgba(o.materials[0]->ambient, 0.1f, 0.2f, 0.3f, 1, "skin ambient");
    expect_rgba(o.materials[0]->diffuse, 0.9f, 0.8f, 0.7f, 1, "skin diffuse");
    expect_rgba(o.materials[0]->specular, 1, 1, 1, 1, "skin specular");
    // No line of the file sets the emission, so this is what a material holds without one: black
    // with alpha 1, unlike diffuse, specular and ambient, whose alpha is 0 until three values have
    // come.
    expect_rgba(o.materials[0]->emission, 0, 0, 0, 1, "emission");
    expect_rgba(o.materials[1]->diffuse, 0.5f, 0.5f, 0.5f, 1, "lines mean nothing");
    EXPECT_TRUE(o.materials[1]->faces.empty());

    EXPECT_TRUE(objloader_find_material(&o, &index, "cloth.mtl"));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(objloader_find_material(&o, &index, "skin.mtl"));
    EXPECT_EQ(index, 0); // the first of two
    // A lookup needs the whole file name. The newmtl name inside the file, "skin", finds nothing,
    // and the index keeps the value of the last success.
    EXPECT_FALSE(objloader_find_material(&o, &index, "skin"));
    EXPECT_EQ(index, 0);
}

// The failure must come before anything is changed: no half-made material is appended and the
// parser state stays. The values 5 and 2 are markers that a reset on the way would wipe out.
TEST(Objloader, AMissingMaterialFileSaysSoAndThrows)
{
    temp_folder folder;
    objloader o("parts/body.obj");
    o.mtl_mode = 5;
    o.mtl_component = 2;
    testing::internal::CaptureStdout();
    EXPECT_THROW(objloader_read_mtl(&o, "none.mtl"), fileNotFound);
    // The message names the path with the loader's folder in front, not the bare name that was
    // passed in.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "file \"parts/none.mtl\" not found\n");
    EXPECT_TRUE(o.materials.empty());
    EXPECT_EQ(o.mtl_mode, 5);
    EXPECT_EQ(o.mtl_component, 2);
}

TEST(Rigid, CopiesItsLoadersDataAndSharesItsMaterials)
{
    temp_folder folder;
    temp_folder::write("obj/a.mtl", "Kd 1 0 0\n");
    objloader source("obj/x.obj");
    objloader_read_mtl(&source, "a.mtl");

    // The rigid makes its own loader from the path, so the folder for later material files comes
    // from here too.
    rigid r("Other/obj/leftthigh.obj");
    ASSERT_NE(r.loader, nullptr);
    EXPECT_EQ(r.loader->directory, "Other/obj/");
    EXPECT_TRUE(r.vertices.empty() && r.normals.empty() && r.materials.empty());
    // The flag is true although the lists are empty, so it must not be read as a sign that there
    // is geometry to draw.
    EXPECT_TRUE(r.has_mesh);
    EXPECT_FALSE(r.translucent);
    EXPECT_EQ(r.local_matrix.m[10], -1.0f);

    // The box over the rigid's own vertices, the first included.
    r.vertices = {{4, 0, 0}, {0, 1, 0}, {1, 0, -2}};
    // Assigning vertices does not refresh the box, so this call has to follow. The first vertex
    // alone reaches x = 4; without it the maximum would be (1, 1, 0).
    r.update_bbox();
    expect_vec(r.local_corners[0], 0, 0, -2, "minimum");
    expect_vec(r.local_corners[6], 4, 1, 0, "maximum");
}

namespace {

// Draws into a 32 x 32 target and judges the result by its middle pixel. A test fills a rigid with
// one_face(), calls clear() to get a known state before drawing, and reads centre() afterwards.
class RigidDrawing : public gl_test {
protected:
    // A rigid with one triangle over the middle of the target, in one material.
    void one_face(rigid &r, bool translucent)
    {
        // The coordinates are target coordinates from -1 to 1. The middle pixel (16, 16) has its
        // centre at 16.5 / 16 - 1 = 0.03125 on both axes, which lies inside this triangle.
        r.vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}};
        r.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        auto m = std::make_shared<objloader_material>();
        const float diffuse[4] = {0.25f, 0.5f, 0.75f, 1};
        std::copy(diffuse, diffuse + 4, m->diffuse);
        std::fill(m->ambient, m->ambient + 4, 1.0f); // lit by the scene's ambient light alone
        // This value is separate from the diffuse alpha, which stays 1. A translucent rigid takes
        // its current colour's alpha from here.
        m->alpha = 0.5f;
        objloader_face f;
        // Face indices count from 1: index n names vertices[n - 1], so 1 to 3 are valid for these
        // three vertices.
        f.vertex_index[0] = 1;
        f.vertex_index[1] = 2;
        f.vertex_index[2] = 3;
        m->faces.push_back(f);
        r.materials.push_back(m);
        r.translucent = translucent;
        // Takes the mirror out of the matrix, so the normals along +z are not turned to point the
        // other way.
        r.local_matrix.m[10] = 1.0f;
    }
    // The top byte is dropped, so black reads as 0 whatever its alpha.
    uint32_t centre() const { return target.pixel(16, 16) & 0xFFFFFF; }
    // Resets the state that drawing changes as well as the pixels. With black as the current
    // colour, an opaque draw that forgot to turn lighting on would leave the middle at 0.
    void clear()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glColor4f(0, 0, 0, 1);
    }

    gl_test_target target{32, 32};
};

} // namespace

// Lighting is off after clear(), so finding it on after draw() means that the box drawing switched
// it on. The modelview matrix must come back unchanged, or each drawn object would shift the ones
// after it.
TEST_F(RigidDrawing, AnEmptyRigidDrawsNothingAndLeavesLightingByItsBoxFlag)
{
    for (bool show_box : {false, true}) {
        rigid r("Other/obj/head.obj");
        r.local_matrix.m[10] = 1.0f;
        r.show_box = show_box;
        clear();
        float before[16], after[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        r.draw();
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(glIsEnabled(GL_LIGHTING), show_box ? GL_TRUE : GL_FALSE);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(before[i], after[i]);
        // Off again, so that the last check of the loop speaks about the two calls below and not
        // about draw().
        glDisable(GL_LIGHTING);
        // The box of an empty rigid is a point at the origin and may land on the middle pixel, so
        // black is required without the box only.
        if (!show_box) {
            EXPECT_EQ(centre(), 0u);
        }
        rigid_draw_material(&r);
        rigid_draw_lit(&r, {});
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    }
}

TEST_F(RigidDrawing, FacesDrawWithTheirMaterialAndTheTranslucentColour)
{
    for (bool translucent : {false, true}) {
        rigid r("p.obj");
        one_face(r, translucent);
        clear();
        r.draw();
        EXPECT_NE(centre(), 0u) << translucent;
        float diffuse[4], colour[4];
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        expect_rgba(diffuse, 0.25f, 0.5f, 0.75f, 1, "material");
        // An opaque draw must leave the colour set by clear() alone. A translucent one leaves
        // white behind with the material's alpha, 0.5, so whatever is drawn next without setting a
        // colour inherits it.
        glGetFloatv(GL_CURRENT_COLOR, colour);
        if (translucent)
            expect_rgba(colour, 1, 1, 1, 0.5f, "translucent colour");
        else
            expect_rgba(colour, 0, 0, 0, 1, "colour untouched");

        clear();
        glColor3f(1, 1, 1); // unlit: the current colour shows
        rigid_draw_material(&r);
        EXPECT_NE(centre(), 0u);
    }
}

// One bad corner drops the whole face, since using it would read outside the vertex list. With
// three vertices 0 and 4 are the nearest values out of range, and a negative index is not counted
// from the end of the list.
TEST_F(RigidDrawing, FacesNamingNoVertexAreLeftOut)
{
    rigid r("p.obj");
    one_face(r, false);
    for (int32_t bad : {0, 4, -1}) {
        r.materials[0]->faces[0].vertex_index[1] = bad;
        clear();
        r.draw();
        rigid_draw_material(&r);
        rigid_draw_lit(&r, {});
        EXPECT_EQ(centre(), 0u) << bad;
    }
}

// The light is placed for the face's first corner, taken after the scale, so the whole triangle
// shares the attenuation found there.
TEST_F(RigidDrawing, LitFacesPlaceEachLightForTheirFirstCorner)
{
    rigid r("p.obj");
    one_face(r, false);
    // Corner 0 (-0.5, -0.5, 0) through the diagonal scale (6.5, 7.5, 6.5) lies at
    // (-3.25, -3.75, 0); the light at (0, -3.75, 0) is 3.25 from it: squared 10.5625.
    light lamp(1, GL_LIGHT0, 5.0f, 1.0f, 1.0f);
    // The light stands at the translation of its local matrix, elements 12 to 14. Element 14 stays
    // 0, which keeps the light in the plane of the triangle.
    lamp.local_matrix.m[12] = 0.0f;
    lamp.local_matrix.m[13] = -3.75f;
    // The radii 5 and 1 enter as squares: 14.4375 / 24 = 0.6015625, so a diffuse of 0.5 becomes
    // about 0.3008.
    const float factor = (25.0f - 10.5625f) / (25.0f - 1.0f);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Makes room for the scaled triangle, which reaches 3.25 to each side and 3.75 up and down. A
    // pixel is now half a unit wide and the middle one has its centre at (0.25, 0.25). Unscaled,
    // the triangle would be only 0.125 wide to each side at that height and miss it.
    glOrtho(-8, 8, -8, 8, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    clear();
    rigid_draw_lit(&r, {&lamp});
    // Each matrix mode has its own stack, so the pop needs the projection mode current again.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    float diffuse[4];
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    expect_rgba(diffuse, 0.5f * factor, 0.5f * factor, 0.5f * factor, 1, "attenuated diffuse");
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    // The triangle is drawn 6.5 x 7.5 times as large: it covers the middle.
    EXPECT_NE(centre(), 0u);
}
