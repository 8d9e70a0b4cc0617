// The mk-3d source, beside a memcpy of a 1280x720 frame (paired.h):
//   load:  message 0 with the project's model list from the data pack beside the program
//          (seven models, each read twelve times: three sets of four channel copies).
//   frame: one 1280x720 frame of a deck on row 1: the icosphere and the torus, both
//          texture-mapped with a 256x256 picture and outlined, turning; the clock moves
//          40 ms a frame.
#include "bench/support/data_pack.h"
#include "bench/support/paired.h"
#include "core/datapack.h"
#include "core/frames.h"
#include "core/log.h"
#include "gfx/imgcache.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "platform/platform.h"
#include "sources/kit/kit.h"
#include "sources/mk3d/mk3d.h"
#include "sources/module_procs.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// Opens the data pack beside the program; false when it holds no model list.
bool open_pack()
{
    return bench_data::open_pack("3dview\\list.txt");
}

void load(benchmark::State &state)
{
    if (!open_pack()) {
        state.SkipWithError("no wendarolith.dat with 3dview\\list.txt beside the program");
        return;
    }
    paired::run(state, [] {
        module_msg msg{};
        mk3d_proc(module_msg_load, &msg);
    });
    state.counters["models"] = mk3d_model_count;
}
PAIRED_BENCHMARK(load);

int32_t bench_clock = 0;

// The slot of the list whose name ends in the given file name, -1 none.
int32_t slot_of(const char *file)
{
    for (int32_t m = 0; m < mk3d_model_count; ++m) {
        const char *name = mk3d_model_name(m);
        const size_t n = std::strlen(name), f = std::strlen(file);
        if (n >= f && std::strcmp(name + n - f, file) == 0)
            return m;
    }
    return -1;
}

void frame(benchmark::State &state)
{
    if (!open_pack()) {
        state.SkipWithError("no wendarolith.dat with 3dview\\list.txt beside the program");
        return;
    }
    constexpr int W = paired::frame_width, H = paired::frame_height;
    static std::vector<uint32_t> out(static_cast<size_t>(W) * (H + 1)), work(static_cast<size_t>(W) * (H + 1));
    render_size = {W, H};
    coltab_fill_default();
    channel_work_frames[1] = work.data();
    source_links.now_ms = [] { return bench_clock; };

    // One 256x256 texture of coloured squares in the picture registry.
    static picture texture{};
    if (!texture.pixels) {
        img_alloc_rgba(&texture, 256, 256);
        auto *px = reinterpret_cast<uint32_t *>(texture.pixels);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                px[y * 256 + x] = ((x / 32 + y / 32) & 1) ? 0xFF3080E0u : 0xFFE0C040u;
        imgcache_register(&texture, "bench_texture.tga", "bench");
    }
    module_msg msg{};
    mk3d_proc(module_msg_load, &msg);
    mk3d_proc(module_msg_all_loaded, &msg);
    mk3d_proc(module_msg_reset, &msg);
    const int32_t one = slot_of("icosphere.3ds"), two = slot_of("torus.3d");
    if (one < 0 || two < 0 || source_picture_count(mk3d_textures) < 1) {
        state.SkipWithError("the list lacks icosphere.3ds or torus.3d, or no texture");
        return;
    }
    mk3d_state st = mk3d_working;
    st.look1.model = one;
    st.look2.model = two;
    st.look1.txt = st.look2.txt = 0;
    st.look1.tmap = st.look2.tmap = 1;
    st.look1.on = st.look2.on = 1;
    st.clear_bg = 1;
    st.place1.pos_z = 5000;
    st.place1.pos_x = -600;
    st.place2.pos_z = 5000;
    st.place2.pos_x = 600;
    st.place1.rot_yadd = st.place2.rot_xadd = 4000;
    paired::run(state, [&] {
        bench_clock += 40;
        mk3d_render(st, out.data(), 1);
    });
    // The share of the frame the two models cover, to show that they are drawn.
    size_t lit = 0;
    for (size_t i = 0; i < static_cast<size_t>(W) * H; ++i)
        lit += out[i] != 0;
    state.counters["covered"] = static_cast<double>(lit) / (static_cast<double>(W) * H);
    state.SetLabel("two textured, outlined models");
}
PAIRED_BENCHMARK(frame);

} // namespace
