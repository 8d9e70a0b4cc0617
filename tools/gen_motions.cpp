// gen_motions: writes the demo figures' two BVH motions into a folder.
//
// Usage: gen_motions FOLDER      (writes avatar_walk.bvh and avatar_run.bvh)
//
// The skeleton carries the joint names of the figure's part table, so that every joint but
// the root draws a group of human4.obj (tools/gen_meshes.cpp): hip (the root) with abdomen,
// chest, neck and head up the spine, lCollar, lShldr, lForeArm, lHand and the right-hand
// joints along the arms, lThigh, lShin, lFoot and the right-hand ones down the legs; hands,
// feet and the head end in an End Site so that they are drawn too. Joint positions are
// those of the mesh's part frame times 44.16 (one mesh unit in motion units): y up, the
// figure facing +z with its left side toward +x, the feet on y = 0, the arms along x as at
// rest. The root has six channels (position, then Z, X and Y rotation), every other joint
// with children three rotations.
//
// Both motions step in place (the scenes move the figures): the root only bobs, lowered as a
// whole so that the loop's lowest ankle stands at its rest height. Each is one loop, the last
// frame leading back to the first. The walk has 24 frames, the run 16, at 30 frames a
// second as written (the scenes set the frame from their own clock).
#include "tools/text_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double mesh_unit = 44.16; // motion units per mesh unit

struct joint {
    const char *name;
    int parent; // index into the skeleton, -1 for the root
    double x, y, z; // offset from the parent in mesh units
    double end_x, end_y, end_z; // the End Site's offset; all 0: no End Site
};

// In pre-order: the order of the motion columns.
const joint skeleton[] = {
    {"hip", -1, 0, 0.99, 0, 0, 0, 0},
    {"abdomen", 0, 0, 0.06, 0, 0, 0, 0},
    {"chest", 1, 0, 0.04, 0, 0, 0, 0},
    {"neck", 2, 0, 0.40, 0, 0, 0, 0},
    {"head", 3, 0, 0.07, 0, 0, 0.2, 0},
    {"lCollar", 2, 0.03, 0.34, 0, 0, 0, 0},
    {"lShldr", 5, 0.15, 0, 0, 0, 0, 0},
    {"lForeArm", 6, 0.27, 0, 0, 0, 0, 0},
    {"lHand", 7, 0.25, 0, 0, 0.2, 0, 0},
    {"rCollar", 2, -0.03, 0.34, 0, 0, 0, 0},
    {"rShldr", 9, -0.15, 0, 0, 0, 0, 0},
    {"rForeArm", 10, -0.24, 0, 0, 0, 0, 0},
    {"rHand", 11, -0.21, 0, 0, -0.2, 0, 0},
    {"lThigh", 0, 0.07, -0.05, 0, 0, 0, 0},
    {"lShin", 13, 0, -0.44, 0, 0, 0, 0},
    {"lFoot", 14, 0, -0.42, 0, 0, -0.03, 0.12},
    {"rThigh", 0, -0.07, -0.05, 0, 0, 0, 0},
    {"rShin", 16, 0, -0.44, 0, 0, 0, 0},
    {"rFoot", 17, 0, -0.42, 0, 0, -0.03, 0.12},
};
constexpr int joint_count = sizeof skeleton / sizeof skeleton[0];

// One joint's rotation in degrees, about z, x and y (the order of its channels).
struct turn {
    double z = 0, x = 0, y = 0;
};

// One frame: the root's height above its rest height and every joint's rotation.
struct pose {
    double lift = 0;
    turn joints[joint_count];
};

// How a gait moves, all angles in degrees.
struct gait {
    int frames;
    double thigh_swing;  // thighs forward and back
    double knee_bend;    // the knee's bend at its deepest, in the swing
    double knee_rest;    // the knee's bend on the ground
    double arm_hang;     // the upper arms from the horizontal down toward the body
    double arm_swing;    // the upper arms forward and back
    double elbow_bend;   // the forearms, forward
    double lean;         // the trunk forward
    double bob;          // the root up and down, twice a loop, in motion units
    double twist;        // the chest against the hips
};

const gait walk = {24, 24, 55, 6, 72, 22, 18, 3, 1.2, 6};
const gait run = {16, 38, 95, 18, 68, 40, 85, 12, 3.0, 10};

int index_of(const char *name)
{
    for (int i = 0; i < joint_count; ++i)
        if (std::string(skeleton[i].name) == name)
            return i;
    return -1;
}

// The pose at phase a (radians, one loop per 2 pi). The left leg leads while sin a > 0; the
// arms swing against the legs.
pose pose_at(const gait &g, double a)
{
    pose p;
    auto set = [&](const char *name, double z, double x, double y) { p.joints[index_of(name)] = {z, x, y}; };
    const double s = std::sin(a);
    // Each knee bends most early in its leg's swing forward and least while it carries.
    auto knee = [&](double phase) {
        const double c = std::max(0.0, std::cos(phase + pi / 4));
        return g.knee_rest + (g.knee_bend - g.knee_rest) * c * c;
    };
    p.lift = g.bob * std::fabs(std::cos(a));
    set("hip", 0, g.lean * 0.3, -g.twist * 0.5 * s);
    set("abdomen", 0, g.lean * 0.4, 0);
    set("chest", 0, g.lean * 0.3, g.twist * s);
    set("neck", 0, -g.lean * 0.5, 0);
    set("head", 0, -g.lean * 0.3, -g.twist * 0.5 * s);
    // Thighs: a negative x rotation swings a hanging leg forward; the shins bend back.
    set("lThigh", 0, -g.thigh_swing * s, 0);
    set("rThigh", 0, g.thigh_swing * s, 0);
    set("lShin", 0, knee(a), 0);
    set("rShin", 0, knee(a + pi), 0);
    set("lFoot", 0, -8 * s - 4, 0);
    set("rFoot", 0, 8 * s - 4, 0);
    // Arms: z lowers them from the horizontal, y then swings them forward (+z) and back.
    set("lCollar", -4, 0, 0);
    set("rCollar", 4, 0, 0);
    set("lShldr", -g.arm_hang, 0, g.arm_swing * s);
    set("rShldr", g.arm_hang, 0, g.arm_swing * s);
    set("lForeArm", 0, 0, -g.elbow_bend - 8 * std::max(0.0, -s));
    set("rForeArm", 0, 0, g.elbow_bend + 8 * std::max(0.0, s));
    set("lHand", 0, 0, -6);
    set("rHand", 0, 0, 6);
    return p;
}

// A rigid transform: rotation r (row-major) and translation t.
struct frame3 {
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};
};

frame3 compose(const frame3 &a, const frame3 &b)
{
    frame3 c;
    for (int i = 0; i < 3; ++i) {
        c.t[i] = a.t[i];
        for (int j = 0; j < 3; ++j) {
            c.r[i][j] = 0;
            for (int k = 0; k < 3; ++k)
                c.r[i][j] += a.r[i][k] * b.r[k][j];
            c.t[i] += a.r[i][j] * b.t[j];
        }
    }
    return c;
}

// The right-handed rotation by degrees about axis 0 (x), 1 (y) or 2 (z).
frame3 rotation(int axis, double degrees)
{
    frame3 f;
    const double a = degrees * pi / 180, c = std::cos(a), s = std::sin(a);
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    f.r[u][u] = c;
    f.r[u][v] = -s;
    f.r[v][u] = s;
    f.r[v][v] = c;
    return f;
}

// Where a joint's origin lies in a pose, the root's position aside: offsets and turns
// (Rz Rx Ry) from the root down, as the figure composes them.
double joint_height(const pose &p, int j)
{
    frame3 f;
    std::vector<int> chain;
    for (int k = j; k >= 0; k = skeleton[k].parent)
        chain.insert(chain.begin(), k);
    for (int k : chain) {
        frame3 offset;
        offset.t[0] = skeleton[k].x * mesh_unit;
        offset.t[1] = skeleton[k].y * mesh_unit;
        offset.t[2] = skeleton[k].z * mesh_unit;
        const turn &t = p.joints[k];
        f = compose(compose(compose(compose(f, offset), rotation(2, t.z)), rotation(0, t.x)), rotation(1, t.y));
    }
    return f.t[1];
}

void number(std::string &out, double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
    out += text;
}

void offset_line(std::string &out, const std::string &indent, double x, double y, double z)
{
    out += indent + "OFFSET ";
    number(out, x * mesh_unit);
    out += " ";
    number(out, y * mesh_unit);
    out += " ";
    number(out, z * mesh_unit);
    out += "\n";
}

void hierarchy(std::string &out, int j, int depth)
{
    const joint &k = skeleton[j];
    const std::string indent(2 * depth, ' ');
    out += indent + (k.parent < 0 ? "ROOT " : "JOINT ") + k.name + "\n" + indent + "{\n";
    offset_line(out, indent + "  ", k.x, k.y, k.z);
    out += indent + (k.parent < 0 ? "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
                                  : "  CHANNELS 3 Zrotation Xrotation Yrotation\n");
    for (int c = 0; c < joint_count; ++c)
        if (skeleton[c].parent == j)
            hierarchy(out, c, depth + 1);
    if (k.end_x != 0 || k.end_y != 0 || k.end_z != 0) {
        out += indent + "  End Site\n" + indent + "  {\n";
        offset_line(out, indent + "    ", k.end_x, k.end_y, k.end_z);
        out += indent + "  }\n";
    }
    out += indent + "}\n";
}

std::string motion(const gait &g)
{
    std::string out = "HIERARCHY\n";
    hierarchy(out, 0, 0);
    out += "MOTION\nFrames: " + std::to_string(g.frames) + "\nFrame Time: 0.033333\n";
    // The whole loop moves down until its lowest ankle stands where the rest pose has it.
    std::vector<pose> poses;
    double lowest = 1e9;
    for (int f = 0; f < g.frames; ++f) {
        poses.push_back(pose_at(g, 2 * pi * f / g.frames));
        for (const char *foot : {"lFoot", "rFoot"})
            lowest = std::min(lowest, poses.back().lift + joint_height(poses.back(), index_of(foot)));
    }
    const double drop = lowest - joint_height(pose{}, index_of("lFoot"));
    for (pose &p : poses)
        p.lift -= drop;
    for (const pose &p : poses) {
        std::string line;
        // The root's position adds to its offset: in place, only the bob.
        line += "0.0000 ";
        number(line, p.lift);
        line += " 0.0000";
        for (const turn &t : p.joints) {
            for (double v : {t.z, t.x, t.y}) {
                line += " ";
                number(line, v);
            }
        }
        out += line + "\n";
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char *name;
        const gait &g;
    } files[] = {{"avatar_walk.bvh", walk}, {"avatar_run.bvh", run}};
    for (const auto &file : files) {
        const std::string path = folder + "/" + file.name;
        if (!write_text_file(path, motion(file.g))) {
            std::fprintf(stderr, "gen_motions: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
