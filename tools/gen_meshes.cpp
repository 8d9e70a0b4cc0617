// gen_meshes: writes the demo's six OBJ meshes into a folder.
//
// Usage: gen_meshes FOLDER
//
// The demo part reads them from disk as dat/newobjects/<name>.obj below its working folder.
// Every mesh starts with an "o" statement, so that each triangle belongs to a group, and
// gives positions, texture coordinates and outward normals ("f p/t/n", counter-clockwise
// seen from outside).
//
//   human4.obj   the figures' body parts, one group per part in the order the figure draws
//                them by number: 0 rFoot, 1 lFoot, 2 hip, 3 shin, 4 rThigh, 5 lThigh,
//                6 abdomen, 7 pelvis, 8 rHand, 9 lHand, 10 rForeArm, 11 lForeArm, 12 lShldr,
//                13 rShldr, 14 rCollar, 15 lCollar, 16 chest, 17 neck, 18 head (groups 2 and
//                7 are drawn by no joint). Each part is modelled about its joint in the
//                figure's part frame: +y runs down the body toward the feet (the figure flips
//                y when it draws), +x to the figure's left, +z forward. Thighs and shins hang
//                from their joint along +y; feet, arms, hands and the trunk are centred on the
//                joint, and the figure moves them along the bone. One unit is 44.16 motion
//                units (the figure's scale): a thigh is 0.44 long, a whole figure about 1.6.
//   d0.obj       scene 1's sculpture seen from above: a faceted core, eight petals, a ring.
//   d1.obj       scene 1's star: a hub with twelve spikes in the horizontal plane.
//   dintro2.obj  the intro's layer in three stages, flat in the horizontal plane: group 0 the
//                full flower, group 1 half of its petals, group 2 the bare outline.
//   dfly.obj     the fly-through tower, 19.5 units tall around the y axis (its copy stacks
//                19.5 above it): four twisted pillars and rings between them.
//   head.obj     a head about 4 units tall facing +z: skull, nose, eyes, ears, neck.
#include "tools/text_output.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

struct v3 {
    double x, y, z;
};

v3 operator+(v3 a, v3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

v3 operator-(v3 a, v3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

v3 operator*(v3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}

v3 cross(v3 a, v3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(v3 a, v3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

v3 unit(v3 a)
{
    double l = std::sqrt(dot(a, a));
    return l > 0 ? a * (1.0 / l) : v3{0, 1, 0};
}

// Turns a point about the y axis by a radians (x toward -z).
v3 turn_y(v3 p, double a)
{
    double c = std::cos(a), s = std::sin(a);
    return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}

// Builds the OBJ text: each vertex writes one position, texture coordinate and normal, so the
// three share one index.
class obj_text {
public:
    void object(const std::string &name) { text_ += "o " + name + "\n"; }

    int vertex(v3 p, double u, double v, v3 n)
    {
        n = unit(n);
        char line[256];
        std::snprintf(line, sizeof line, "v %.6g %.6g %.6g\nvt %.6g %.6g\nvn %.6g %.6g %.6g\n",
                      clean(p.x), clean(p.y), clean(p.z), clean(u), clean(v), clean(n.x),
                      clean(n.y), clean(n.z));
        text_ += line;
        points_.push_back(p);
        normals_.push_back(n);
        return static_cast<int>(points_.size()); // references count from 1
    }

    // A polygon, turned if need be so that it runs counter-clockwise seen from the side its
    // vertex normals face. Corners that repeat one index (a pole) are dropped.
    void face(std::vector<int> corners)
    {
        std::vector<int> kept;
        for (int c : corners)
            if (kept.empty() || (c != kept.back() && c != kept.front()))
                kept.push_back(c);
        if (kept.size() < 3)
            return;
        v3 geometric{0, 0, 0}, shading{0, 0, 0};
        for (size_t i = 1; i + 1 < kept.size(); ++i)
            geometric = geometric + cross(at(kept[i]) - at(kept[0]), at(kept[i + 1]) - at(kept[0]));
        for (int c : kept)
            shading = shading + normals_[c - 1];
        if (dot(geometric, shading) < 0)
            std::vector<int>(kept.rbegin(), kept.rend()).swap(kept);
        text_ += "f";
        for (int c : kept)
            text_ += " " + std::to_string(c) + "/" + std::to_string(c) + "/" + std::to_string(c);
        text_ += "\n";
    }

    const std::string &text() const { return text_; }

private:
    static double clean(double x) { return std::fabs(x) < 5e-7 ? 0.0 : x; }
    v3 at(int index) const { return points_[index - 1]; }

    std::string text_;
    std::vector<v3> points_;
    std::vector<v3> normals_;
};

// An ellipsoid of the radii about centre, turned by yaw about y; slices around, stacks from
// top to bottom.
void ellipsoid(obj_text &o, v3 centre, v3 radii, int slices = 16, int stacks = 10, double yaw = 0)
{
    std::vector<std::vector<int>> grid(stacks + 1);
    for (int i = 0; i <= stacks; ++i) {
        double phi = pi * i / stacks;
        for (int j = 0; j <= slices; ++j) {
            double theta = 2 * pi * j / slices;
            v3 dir{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            v3 p{dir.x * radii.x, dir.y * radii.y, dir.z * radii.z};
            v3 n{dir.x / radii.x, dir.y / radii.y, dir.z / radii.z};
            bool pole = i == 0 || i == stacks;
            if (pole && j > 0) { // one vertex per pole
                grid[i].push_back(grid[i][0]);
                continue;
            }
            grid[i].push_back(o.vertex(centre + turn_y(p, yaw), static_cast<double>(j) / slices,
                                       static_cast<double>(i) / stacks, turn_y(n, yaw)));
        }
    }
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j)
            o.face({grid[i][j], grid[i][j + 1], grid[i + 1][j + 1], grid[i + 1][j]});
}

// A box of the half sizes about centre, turned by yaw about y.
void box(obj_text &o, v3 centre, v3 half, double yaw = 0)
{
    const v3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (int side = -1; side <= 1; side += 2) {
            v3 n = axes[a] * side;
            v3 u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            int corner[4];
            const double su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                v3 p = n + u * su[k] + v * sv[k];
                p = {p.x * half.x, p.y * half.y, p.z * half.z};
                corner[k] = o.vertex(centre + turn_y(p, yaw), su[k] > 0 ? 1.0 : 0.0, sv[k] > 0 ? 1.0 : 0.0,
                                    turn_y(n, yaw));
            }
            o.face({corner[0], corner[1], corner[2], corner[3]});
        }
}

// A torus about the y axis through centre: ring radius big, tube radius small.
void torus(obj_text &o, v3 centre, double big, double small, int around = 32, int tube = 8)
{
    std::vector<std::vector<int>> grid(around + 1);
    for (int i = 0; i <= around; ++i) {
        double a = 2 * pi * i / around;
        for (int j = 0; j <= tube; ++j) {
            double b = 2 * pi * j / tube;
            v3 n{std::cos(b) * std::cos(a), std::sin(b), std::cos(b) * std::sin(a)};
            v3 p{(big + small * std::cos(b)) * std::cos(a), small * std::sin(b),
                 (big + small * std::cos(b)) * std::sin(a)};
            grid[i].push_back(o.vertex(centre + p, static_cast<double>(i) / around,
                                       static_cast<double>(j) / tube, n));
        }
    }
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j)
            o.face({grid[i][j], grid[i + 1][j], grid[i + 1][j + 1], grid[i][j + 1]});
}

// A cone from a round base about base (radius r, in the plane across dir) to its tip.
void cone(obj_text &o, v3 base, v3 tip, double r, int sides = 8)
{
    v3 axis = unit(tip - base);
    v3 side = unit(cross(axis, std::fabs(axis.y) < 0.9 ? v3{0, 1, 0} : v3{1, 0, 0}));
    v3 other = cross(axis, side);
    double slope = r / std::sqrt(dot(tip - base, tip - base));
    std::vector<int> rim, bottom;
    for (int k = 0; k < sides; ++k) {
        double a = 2 * pi * k / sides;
        v3 out = side * std::cos(a) + other * std::sin(a);
        v3 p = base + out * r;
        int apex = o.vertex(tip, static_cast<double>(k) / sides, 1, out + axis * slope);
        int at_rim = o.vertex(p, static_cast<double>(k) / sides, 0, out + axis * slope);
        rim.push_back(apex);
        rim.push_back(at_rim);
        bottom.push_back(o.vertex(p, 0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a), axis * -1));
    }
    for (int k = 0; k < sides; ++k) {
        int next = (k + 1) % sides;
        o.face({rim[2 * k], rim[2 * k + 1], rim[2 * next + 1]});
    }
    o.face(bottom);
}

std::string human4()
{
    obj_text o;
    struct part {
        const char *name;
        v3 centre, radii;
    };
    // Centres and radii in the part frame described at the top of this file.
    const part parts[19] = {
        {"rFoot", {0, 0, 0}, {0.045, 0.03, 0.095}},
        {"lFoot", {0, 0, 0}, {0.045, 0.03, 0.095}},
        {"hip", {0, 0, 0}, {0.15, 0.07, 0.09}},
        {"shin", {0, 0.2, 0}, {0.055, 0.21, 0.055}},
        {"rThigh", {0, 0.22, 0}, {0.075, 0.23, 0.08}},
        {"lThigh", {0, 0.22, 0}, {0.075, 0.23, 0.08}},
        {"abdomen", {0, 0, 0}, {0.14, 0.1, 0.09}},
        {"pelvis", {0, 0, 0}, {0.12, 0.06, 0.08}},
        {"rHand", {0, 0, 0}, {0.075, 0.025, 0.045}},
        {"lHand", {0, 0, 0}, {0.075, 0.025, 0.045}},
        {"rForeArm", {0, 0, 0}, {0.12, 0.04, 0.04}},
        {"lForeArm", {0, 0, 0}, {0.12, 0.04, 0.04}},
        {"lShldr", {0, 0, 0}, {0.13, 0.05, 0.05}},
        {"rShldr", {0, 0, 0}, {0.13, 0.05, 0.05}},
        {"rCollar", {0, 0, 0}, {0.075, 0.035, 0.045}},
        {"lCollar", {0, 0, 0}, {0.075, 0.035, 0.045}},
        {"chest", {0, 0, 0}, {0.17, 0.18, 0.1}},
        {"neck", {0, 0, 0}, {0.045, 0.07, 0.045}},
        {"head", {0, 0, 0}, {0.085, 0.11, 0.095}},
    };
    for (const part &p : parts) {
        o.object(p.name);
        ellipsoid(o, p.centre, p.radii);
        if (std::string(p.name) == "head") // a nose, forward and a little down the face
            ellipsoid(o, {0, 0.01, 0.09}, {0.015, 0.025, 0.02}, 8, 6);
    }
    return o.text();
}

std::string d0()
{
    obj_text o;
    o.object("core");
    ellipsoid(o, {0, 0, 0}, {0.35, 0.5, 0.35}, 8, 6);
    o.object("petals");
    for (int k = 0; k < 8; ++k) {
        double a = 2 * pi * k / 8;
        box(o, turn_y({0.75, 0, 0}, a), {0.3, 0.06, 0.09}, a);
    }
    o.object("ring");
    torus(o, {0, 0, 0}, 1.15, 0.06);
    return o.text();
}

std::string d1()
{
    obj_text o;
    o.object("hub");
    ellipsoid(o, {0, 0, 0}, {0.22, 0.22, 0.22}, 12, 8);
    o.object("spikes");
    for (int k = 0; k < 12; ++k) {
        double a = 2 * pi * k / 12;
        double reach = k % 2 ? 0.55 : 0.8;
        cone(o, turn_y({0.15, 0, 0}, a), turn_y({reach, 0, 0}, a), 0.07);
    }
    return o.text();
}

std::string dintro2()
{
    obj_text o;
    auto petals = [&](int count, double length) {
        for (int k = 0; k < count; ++k) {
            double a = 2 * pi * k / count;
            box(o, turn_y({0.25 + length, 0, 0}, a), {length, 0.02, 0.05}, a);
        }
    };
    o.object("full");
    torus(o, {0, 0, 0}, 1.0, 0.04);
    torus(o, {0, 0, 0}, 0.2, 0.04, 16, 6);
    petals(16, 0.35);
    o.object("half");
    torus(o, {0, 0, 0}, 1.0, 0.04);
    petals(8, 0.3);
    o.object("outline");
    torus(o, {0, 0, 0}, 1.0, 0.04);
    for (int k = 0; k < 4; ++k)
        box(o, turn_y({1.0, 0, 0}, pi / 2 * k), {0.07, 0.07, 0.07}, pi / 2 * k);
    return o.text();
}

std::string dfly()
{
    obj_text o;
    const double half_height = 9.75;
    o.object("pillars");
    for (int p = 0; p < 4; ++p)
        for (int k = 0; k < 24; ++k) {
            double y = -half_height + (k + 0.5) * (2 * half_height / 24);
            double a = pi / 2 * p + 0.1 * k;
            box(o, turn_y({2.5, y, 0}, a), {0.22, 2 * half_height / 48, 0.22}, a);
        }
    o.object("rings");
    for (int k = 0; k < 12; ++k)
        torus(o, {0, -half_height + (k + 0.5) * (2 * half_height / 12), 0}, 3.0, 0.08, 24, 6);
    return o.text();
}

std::string head()
{
    obj_text o;
    o.object("skull");
    ellipsoid(o, {0, 0, 0}, {1.5, 2.0, 1.7}, 24, 16);
    o.object("nose");
    ellipsoid(o, {0, -0.1, 1.7}, {0.25, 0.45, 0.35}, 12, 8);
    o.object("eyes");
    ellipsoid(o, {0.55, 0.4, 1.45}, {0.25, 0.25, 0.25}, 12, 8);
    ellipsoid(o, {-0.55, 0.4, 1.45}, {0.25, 0.25, 0.25}, 12, 8);
    o.object("ears");
    ellipsoid(o, {1.5, 0.1, 0}, {0.2, 0.45, 0.3}, 12, 8);
    ellipsoid(o, {-1.5, 0.1, 0}, {0.2, 0.45, 0.3}, 12, 8);
    o.object("neck");
    ellipsoid(o, {0, -2.3, -0.2}, {0.7, 0.8, 0.7}, 16, 8);
    return o.text();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    struct mesh {
        const char *name;
        std::string (*make)();
    };
    const mesh meshes[] = {{"human4.obj", human4}, {"d0.obj", d0},           {"d1.obj", d1},
                           {"dintro2.obj", dintro2}, {"dfly.obj", dfly}, {"head.obj", head}};
    for (const mesh &m : meshes) {
        std::string path = folder + "/" + m.name;
        if (!write_text_file(path, m.make())) {
            std::fprintf(stderr, "gen_meshes: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
