// Fuzz target: control-point files through the spline path. Each input is written as
// "path.txt" in a private folder and loaded; the path is then evaluated, measured,
// resampled, smoothed, saved and loaded again.
#include "demo/toolkit/spline_path.h"
#include "tests/fuzz/private_folder.h"

#include <cmath>
#include <cstdint>

namespace {

void check(const spline_path &p)
{
    if (p.point_count < 0 || p.point_count > spline_path_max_points ||
        static_cast<size_t>(p.point_count) != p.points.size())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = fuzz_private_folder::enter();
    if (!ready)
        return 0;
    fuzz_private_folder::write_input("path.txt", data, size);
    spline_path p;
    spline_path_construct(&p);
    spline_path_load(&p, "path.txt");
    check(p);

    const float params[] = {-1e30f, -3.5f, -0.5f, 0.0f, 0.25f, 1.0f, 2.5f, 7.75f, 1e9f, NAN, INFINITY};
    for (bool looped : {true, false}) {
        p.looped = looped;
        for (float t : params) {
            vec4f out{1, 0, 0, 0};
            spline_path_eval(&p, t, &out);
        }
    }
    p.radii.assign(p.points.size(), {1, 1, 0.5f, 0});
    p.extras.assign(p.points.size(), {1, 0, 0, 0});
    for (float t : params) {
        vec4f pos{}, rad{}, ext{};
        spline_path_eval_tracks(&p, t, &pos, &rad, &ext);
    }
    spline_path_length(&p);
    spline_path_smooth(&p);
    if (p.point_count <= 2000) {
        spline_path_resample(&p, 16, 1 + static_cast<int32_t>(size % 3));
        check(p);
    }
    spline_path_save(&p, "out.txt");
    spline_path back;
    spline_path_load(&back, "out.txt");
    check(back);
    if (back.point_count != p.point_count)
        __builtin_trap();
    return 0;
}
