// Shared by the geoplay tests: videos written byte by byte, a data folder holding them with
// their list, and a deck that loads them.
#pragma once

#include "core/config.h"
#include "sources/geoplay/geoplay.h"
#include "sources/module_procs.h"
#include "tests/sources/vecvideo/vecvideo_fixture.h"
#include "tests/support/source_harness.h"

#include <string>
#include <vector>

namespace geoplay_test {

using vec_test::bytes;

// A video of n frames, frame k holding one stroke of colour (k, 0, 0) from (k, 0) to (0, k)
// and a 30 x 17 grid shifted by k.
inline bytes video(int frames)
{
    bytes v;
    for (int k = 0; k < frames; ++k) {
        const auto b = static_cast<uint8_t>(k);
        vec_test::line_start(v, b, 0, 0, b, b, 0, 0);
        vec_test::frame_end(v, 30, 17, b);
    }
    return v;
}

// The list's text: one line a name.
inline std::string list_of(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &n : names)
        text += n + "\n";
    return text;
}

// A data folder with the list and the videos, a deck on row, the configuration emptied and
// put back afterwards.
class geoplay_world {
public:
    explicit geoplay_world(int32_t width = 64, int32_t height = 48) : env(width, height), saved_(config_table)
    {
        config_table = config_store{};
    }
    ~geoplay_world() { config_table = saved_; }

    void put(const std::string &name, const bytes &v) { tree.put("geoplay\\" + name, v); }
    void list(const std::vector<std::string> &names) { tree.put("geoplay\\list.txt", list_of(names)); }

    source_env env;
    source_data_tree tree;

private:
    config_store saved_;
};

} // namespace geoplay_test
