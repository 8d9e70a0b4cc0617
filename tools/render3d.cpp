// render3d: renders a generated model through the software 3D engine into a TGA picture.
//
//   render3d <picture.tga> [model.3ds]
//
// Builds a torus as a .3ds file image, reads it back with the 3DS reader, and draws it
// twice on one 640x480 frame: a large copy that crosses the near plane and the screen
// edges through the clipping pipeline (shaded faces with antialiased outlines), and a
// small copy through the flag pipeline. A white walk path across the small copy shows the
// face walks. With a second argument the .3ds image is also written to that file.
#include "core/log.h"
#include "gfx/line.h"
#include "gfx/picture.h"
#include "gfx/tga.h"
#include "tools/tga_output.h"
#include "platform/platform.h"
#include "r3d/face_draw.h"
#include "r3d/face_walk.h"
#include "r3d/geometry.h"
#include "r3d/model3d_read.h"
#include "r3d/model3ds_read.h"
#include "r3d/pipeline.h"
#include "r3d/tri_outline.h"
#include "r3d/triangle.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Little-endian writer of one chunk: its header is patched when the chunk is closed.
struct chunk_writer {
    std::vector<uint8_t> bytes;
    std::vector<size_t> open;

    void u16(uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
    void begin(uint16_t id)
    {
        open.push_back(bytes.size());
        u16(id);
        u32(0);
    }
    void end()
    {
        const size_t at = open.back();
        open.pop_back();
        const uint32_t length = static_cast<uint32_t>(bytes.size() - at);
        for (int i = 0; i < 4; ++i)
            bytes[at + 2 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    }
};

// A torus of rings x sides quads (two triangles each) with texture coordinates.
std::vector<uint8_t> torus_3ds(int rings, int sides, float major, float minor)
{
    chunk_writer w;
    w.begin(0x4D4D);
    w.begin(0x3D3D);
    w.begin(0x4000);
    w.bytes.insert(w.bytes.end(), {'t', 'o', 'r', 'u', 's', 0});
    w.begin(0x4100);
    w.begin(0x4110);
    w.u16(static_cast<uint16_t>(rings * sides));
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sides; ++s) {
            const float a = 6.2831853f * static_cast<float>(r) / static_cast<float>(rings);
            const float b = 6.2831853f * static_cast<float>(s) / static_cast<float>(sides);
            const float d = major + minor * std::cos(b);
            w.f32(d * std::cos(a));
            w.f32(d * std::sin(a));
            w.f32(minor * std::sin(b));
        }
    w.end();
    w.begin(0x4120);
    w.u16(static_cast<uint16_t>(2 * rings * sides));
    auto at = [&](int r, int s) { return static_cast<uint16_t>((r % rings) * sides + s % sides); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sides; ++s) {
            w.u16(at(r, s));
            w.u16(at(r + 1, s));
            w.u16(at(r + 1, s + 1));
            w.u16(0);
            w.u16(at(r, s));
            w.u16(at(r + 1, s + 1));
            w.u16(at(r, s + 1));
            w.u16(0);
        }
    w.end();
    w.begin(0x4140);
    w.u16(static_cast<uint16_t>(rings * sides));
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sides; ++s) {
            w.f32(static_cast<float>(r) / static_cast<float>(rings));
            w.f32(static_cast<float>(s) / static_cast<float>(sides));
        }
    w.end();
    w.end();
    w.end();
    w.end();
    w.end();
    return w.bytes;
}

// Shades a face by how squarely its turned normal faces the camera, tinted by the channel's
// colour in the user pointer's frame.
void shaded_face(void *user, int channel, obj3d_face *face)
{
    auto *frame = static_cast<uint32_t *>(user);
    const float facing = std::min(1.0f, std::fabs(face->normal->cam_z));
    const float base[2][3] = {{0.35f, 0.65f, 1.0f}, {1.0f, 0.6f, 0.25f}};
    const float *tint = base[channel & 1];
    uint8_t rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = static_cast<uint8_t>(20.0f + 215.0f * facing * tint[i]);
    tri_fill(frame, channel, face, rgb);
    const uint8_t edge[3] = {10, 10, 30};
    tri_outline_alpha(frame, face, edge, 90);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: render3d <picture.tga> [model.3ds]\n");
        return 2;
    }
    const std::vector<uint8_t> file = torus_3ds(24, 12, 100.0f, 35.0f);
    if (argc > 2) {
        std::FILE *out = std::fopen(argv[2], "wb");
        if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size()) {
            std::fprintf(stderr, "render3d: cannot write %s\n", argv[2]);
            return 1;
        }
        std::fclose(out);
    }

    model3d near_model{}, far_model{};
    if (model3ds_read(&near_model, file.data(), file.size()) != 1 || near_model.object_count != 1 ||
        model3ds_read(&far_model, file.data(), file.size()) != 1 || far_model.object_count != 1) {
        std::fprintf(stderr, "render3d: the generated model did not load\n");
        return 1;
    }
    render_size = {640, 480};
    std::vector<uint32_t> frame(640 * 480);
    for (int y = 0; y < 480; ++y)
        std::fill_n(&frame[static_cast<size_t>(y) * 640], 640, 0x00101820u + static_cast<uint32_t>(y / 8));

    float camera[16];
    matrix_identity(camera);

    // The clipping pipeline on channel 0: a large torus leaning into the camera.
    obj3d &big = near_model.objects[0];
    matrix_translate(big.matrix, -110, -50, 420);
    matrix_rotate_x(big.matrix, 1.1f);
    matrix_rotate_z(big.matrix, 0.4f);
    r3d_set_near_clip(0, 100);
    r3d_set_far_clip(0, 1000);
    obj3d_cull(0, &big, camera);
    obj3d_transform_lists(&big, camera);
    obj3d_project_lists(&big);
    r3d_set_face_renderer(0, shaded_face);
    obj3d_draw_clipped(frame.data(), 0, &big, 0, 0);
    obj3d_print_stats(&big);

    // The flag pipeline on channel 1: a small torus wholly in view.
    obj3d &small = far_model.objects[0];
    matrix_translate(small.matrix, 190, 110, 4000);
    matrix_rotate_y(small.matrix, 0.7f);
    matrix_rotate_x(small.matrix, -0.5f);
    r3d_set_near_clip(1, 100);
    r3d_set_far_clip(1, 5000);
    obj3d_cull_flags(1, &small, camera);
    obj3d_transform_deform(&small, camera, nullptr);
    obj3d_project_all(&small);
    r3d_set_face_renderer(1, shaded_face);
    obj3d_draw_sorted(frame.data(), 1, &small);

    // A walk across the small torus, drawn as a path.
    std::vector<int32_t> walks(static_cast<size_t>(3 * small.face_count * 40));
    sys_srand(622);
    obj3d_face_walks(walks.data(), &small, 40);
    for (int walk = 0; walk < 6; ++walk)
        obj3d_walk_path_draw(frame.data(), &small, &walks[static_cast<size_t>(walk * 97 * 40)], 40, 511, 0.0f, 20);

    const int saved = tga_save_at(argv[1], reinterpret_cast<const uint8_t *>(frame.data()), 640, 480, 2);
    model3d_release(&near_model);
    model3d_release(&far_model);
    return saved == 0 ? 0 : 1;
}
