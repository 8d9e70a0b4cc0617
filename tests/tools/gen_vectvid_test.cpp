// gen_vectvid: the vectvid source's two videos and lotus, read back by the source itself.
#include "sources/module_procs.h"
#include "sources/vectvid/vectvid.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/run_tool.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The check is an EXPECT because gtest's fatal assertions work only in functions that return void.
// After a failed run the caller still gets whatever the file holds, or an empty vector.
std::vector<uint8_t> generated(const std::string &kind)
{
    const std::string file = std::filesystem::current_path() / (kind + ".out");
    EXPECT_EQ(run_tool("gen_vectvid", file + " " + kind), 0) << kind;
    std::ifstream f(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(GenVectvid, VideosAndLotusPlayInTheSource)
{
    source_env env(1280, 720);
    source_data_tree tree;
    EXPECT_EQ(run_tool("gen_vectvid", "x.vec teapot"), 2);
    const std::vector<uint8_t> ring = generated("aviplay"), cloth = generated("aviplay3"), lotus = generated("lotus");
    tree.put("demos\\400pins\\aviplay.vec", ring);
    tree.put("demos\\400pins\\aviplay3.vec", cloth);
    tree.put("demos\\400pins\\lotus.3d", lotus);
    // Whole records, and no record but the frame ends of seven 0xFF bytes.
    for (const auto *video : {&ring, &cloth}) {
        ASSERT_EQ(video->size() % 7, 0u);
        // Records are seven bytes long and have no header between them, so the walk goes in steps
        // of seven from the start. The size check above keeps the last step inside the data. A
        // single 0xFF in an ordinary record already fails, as the marker must stay unmistakable.
        for (size_t at = 0; at < video->size(); at += 7) {
            const bool end = std::all_of(video->begin() + at, video->begin() + at + 7, [](uint8_t b) { return b == 0xFF; });
            EXPECT_TRUE(end || std::none_of(video->begin() + at, video->begin() + at + 7,
                                            [](uint8_t b) { return b == 0xFF; }));
        }
    }

    source_deck deck(env, vectvid_proc, 0);
    env.set_clock(0);
    ASSERT_TRUE(deck.load("vectvid"));
    deck.reset();
    // The first number is the index into vectvid_data.videos. The frame count is asserted, since
    // the loop over the index relies on it.
    const struct {
        int video;
        int32_t frames, records;
    } videos[] = {{0, 320, 40}, {1, 256, 80}};
    for (const auto &v : videos) {
        const vectvid_video &vid = vectvid_data.videos[v.video];
        ASSERT_EQ(vid.frame_count, v.frames);
        for (int32_t k = 0; k < vid.frame_count; ++k)
            EXPECT_EQ(vid.index[k].count, v.records);
    }
    ASSERT_EQ(vectvid_data.faces, 384);

    // The lotus stands whole in the frame from the start until well after the morph began,
    // so every triangle finds a face.
    draw_recorder rec(false);
    // The times 7499 and 7500 lie either side of a one-millisecond step, and the later ones reach
    // well beyond it. At each of them all 384 faces must be visible.
    for (int32_t t : {0, 7499, 7500, 23000, 40000}) {
        env.set_clock(t);
        deck.render();
        const obj3d *obj = vectvid_object(0);
        ASSERT_NE(obj, nullptr);
        int visible = 0;
        for (int32_t f = 0; f < obj->face_count; ++f)
            visible += obj->faces[f].visibility != 0;
        EXPECT_EQ(visible, 384) << t;
    }
    // The recorder was made before the loop, so it holds the calls of all five renders: 40 filled
    // triangles each, 200 together, as many as the first video has records in a frame.
    EXPECT_EQ(rec.of(draw_call::tri_fill).size(), 5u * 40);
}

} // namespace
