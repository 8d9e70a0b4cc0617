// The vectvid source: indexing the vector videos, playing them, drawing their triangles and
// morphing them onto the lotus's faces, keys and "vid", the panel.
#include "tests/sources/vectvid/vectvid_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

using namespace vectvid_test;

// Plain tests call the index and value functions directly on byte strings and hand-built faces;
// the fixture's tests put files into a data tree, load a deck and watch it from outside. Two
// inputs drive a deck separately: time steps move the playing position and frame, while the
// environment's clock, measured from start_ms, sets the morph and the model's turn and depth.
// Files have to be in the tree before start(), and what was loaded sits in vectvid_data, which the
// decks share. Renders are checked through the triangle fills a draw_recorder collects. An indexed
// video points into the caller's bytes, so those must outlive it.
vectvid_video indexed(bytes &file)
{
    vectvid_video v{};
    v.bytes = file.data();
    v.size = static_cast<int32_t>(file.size());
    vectvid_index(v);
    return v;
}

// Records are 7 bytes long, so in R R E R E the first frame takes two records and its end record,
// 21 bytes, and the second starts at offset 21. Records after the last end record belong to no
// frame.
TEST(VectvidIndex, FramesAndRecordCountsFromEndRecords)
{
    const bytes R = rec(1, 2, 3, 4, 5, 6, 7), E = end_rec();
    struct row {
        const char *name;
        bytes file;
        std::vector<int32_t> counts; // records of each indexed frame
        std::vector<int32_t> starts; // byte offset of each frame's first record
    };
    const row rows[] = {
        {"R R E R E", join({R, R, E, R, E}), {2, 1}, {0, 21}},
        {"E E", join({E, E}), {0, 0}, {0, 7}},
        {"R E R R (trailing records)", join({R, E, R, R}), {1}, {0}},
        {"a record of six 0xFF and a value", join({rec(255, 255, 255, 255, 255, 255, 254), E}), {1}, {0}},
        {"an end record cut short", join({R, E, bytes(6, 0xFF)}), {1}, {0}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // A named copy, because the index holds pointers into these bytes and the loop below
        // compares them with file.data().
        bytes file = r.file;
        const vectvid_video v = indexed(file);
        ASSERT_EQ(v.frame_count, static_cast<int32_t>(r.counts.size()));
        for (size_t k = 0; k < r.counts.size(); ++k) {
            EXPECT_EQ(v.index[k].count, r.counts[k]);
            EXPECT_EQ(v.index[k].records, file.data() + r.starts[k]);
        }
    }
}

// The index has room for 512 frames; the other 88 of the 600 are left out without disturbing those
// before them.
TEST(VectvidIndex, StopsAt512FramesAndLogsAVideoWithoutFrames)
{
    log_capture log;
    bytes many = frames_of_one(600);
    const vectvid_video v = indexed(many);
    EXPECT_EQ(v.frame_count, 512);
    // Each frame is one triangle and one end record, 14 bytes, so the last indexed frame starts at
    // 511 * 14 = 7154.
    EXPECT_EQ(v.index[511].records, many.data() + 511 * 14);
    EXPECT_EQ(v.index[511].count, 1);
    EXPECT_FALSE(log.has("vectvid 0 frames - will crash on play"));

    // No bytes at all and a record without an end record both give zero frames, and both must be
    // logged.
    for (bytes file : {bytes{}, join({rec(1, 2, 3, 4, 5, 6, 7)})}) {
        log.clear();
        EXPECT_EQ(indexed(file).frame_count, 0);
        EXPECT_TRUE(log.has("vectvid 0 frames - will crash on play"));
    }
}

// Video 0 keeps its value as the grey. Video 1 brightens it to the root of 2.5 times its square,
// cut to a whole number: 80 gives sqrt(2.5 * 6400) = 126.49, so 126. From 162 upwards the result
// would pass 255 and is held there.
TEST(VectvidValues, GreyMorphAndModelDepth)
{
    EXPECT_EQ(vectvid_grey(0, 80), 80);
    EXPECT_EQ(vectvid_grey(1, 80), 126); // sqrt(16000) = 126.49
    EXPECT_EQ(vectvid_grey(1, 161), 254); // sqrt(64802.5) = 254.56
    EXPECT_EQ(vectvid_grey(1, 162), 255); // 256.1, held
    EXPECT_EQ(vectvid_grey(1, 255), 255);

    // The morph is (e - 5500) / 17500, held between 0 and 0.95: 14250 gives 8750 / 17500 = 0.5,
    // and 22125 is where it reaches 0.95.
    const std::pair<int32_t, float> morphs[] = {
        {-100, 0.0f}, {0, 0.0f}, {5500, 0.0f}, {14250, 0.5f}, {22125, 0.95f}, {23000, 0.95f}, {2000000000, 0.95f},
    };
    for (const auto &[e, f] : morphs)
        EXPECT_FLOAT_EQ(vectvid_morph(e), f) << e;
    // One millisecond past the start gives one step of the ramp, so the morph begins without a
    // jump.
    EXPECT_FLOAT_EQ(vectvid_morph(5501), 1.0f / 17500);

    // The depth stays at 10 until 7500, then is e / 500 + 10 in whole numbers: 7500 jumps to 15 +
    // 10 = 25, 7999 still divides to 15, and 8000 gives 26.
    const std::pair<int32_t, float> depths[] = {{-5, 10}, {0, 10}, {7499, 10}, {7500, 25}, {7999, 25}, {8000, 26}};
    for (const auto &[e, z] : depths)
        EXPECT_EQ(vectvid_model_z(e), z) << e;
}

// The search starts at value modulo face_count, 200 % 150 = 50, and steps forward past faces whose
// visibility is 0, wrapping at the end of the array.
TEST(VectvidValues, FaceIsValueModuloCountSkippingHiddenFaces)
{
    std::vector<obj3d_face> faces(150);
    for (obj3d_face &f : faces)
        f.visibility = 1;
    obj3d obj{};
    obj.faces = faces.data();
    obj.face_count = 150;
    EXPECT_EQ(vectvid_face_for(obj, 200), 50);
    faces[50].visibility = 0;
    faces[51].visibility = 0;
    EXPECT_EQ(vectvid_face_for(obj, 200), 52);
    faces[52].visibility = 2; // partly inside counts as visible
    EXPECT_EQ(vectvid_face_for(obj, 50), 52);
    faces[149].visibility = 0;
    EXPECT_EQ(vectvid_face_for(obj, 149), 0); // wraps to the first face
    for (obj3d_face &f : faces)
        f.visibility = 0;
    // The search must stop after one lap, or a model turned wholly out of view would hang the
    // render.
    EXPECT_EQ(vectvid_face_for(obj, 7), -1); // none visible: ends
    // A count of zero has to be caught before the modulo, which would divide by zero.
    obj.face_count = 0;
    EXPECT_EQ(vectvid_face_for(obj, 7), -1);
}

// The deck is built on env, so env is declared before it and destroyed after it.
class Vectvid : public ::testing::Test {
protected:
    source_env env{1280, 720};
    source_data_tree tree;
    source_deck deck{env, vectvid_proc, 0};

    // A reference to the deck's live state: tests also write through it to put the deck on a
    // frame, position or video without playing there.
    vectvid_state &st() { return deck.instance_as<vectvid_state>(); }
    // The clock is set before the reset, because the reset takes start_ms from it. Tests that pass
    // 0 can then read clock values as elapsed time.
    void start(int32_t now = 1000)
    {
        env.set_clock(now);
        deck.load("vectvid");
        deck.reset();
    }
};

TEST_F(Vectvid, ResetAnswersSixteenBytesAndStartsAtTheClock)
{
    tree.put(video0, frames_of_one(3));
    tree.put(video1, frames_of_one(3));
    tree.put(model, square_model());
    start(4321);
    EXPECT_EQ(deck.state_size(), 16);
    EXPECT_EQ(st().frame, 0);
    EXPECT_EQ(st().video, 0);
    EXPECT_EQ(st().position, 0.0f);
    EXPECT_EQ(st().start_ms, 4321);
    EXPECT_EQ(vectvid_data.videos[0].frame_count, 3);
    EXPECT_EQ(vectvid_data.faces, 2);
    // The camera stands 70 units back.
    EXPECT_EQ(vectvid_data.camera[14], -70.0f);
    EXPECT_EQ(vectvid_data.camera[0], 1.0f);
}

// Video 0 plays 50 frames per 1000 ms and video 1 plays 35, so a step of 100 adds 5 frames or 3.5.
// The position keeps the fraction and the frame is its whole part.
TEST_F(Vectvid, TimeStepsPlayAtEachVideosRateAndWrap)
{
    tree.put(video0, frames_of_one(60));
    tree.put(video1, frames_of_one(40));
    start();
    for (int k = 0; k < 10; ++k)
        deck.time_step(100);
    EXPECT_EQ(st().position, 50.0f); // steps of 5 frames add exactly
    EXPECT_EQ(st().frame, 50);
    // From 50 the steps reach 55, then 60, which is the video's length and so becomes 0, then 5,
    // 10 and 15.
    for (int k = 0; k < 5; ++k)
        deck.time_step(100);
    EXPECT_EQ(st().position, 15.0f); // 60 wraps to 0
    EXPECT_EQ(st().frame, 15);

    // Choosing a video restarts it, so the next ten steps count from 0.
    deck.read_line("vid,1");
    for (int k = 0; k < 10; ++k)
        deck.time_step(100);
    EXPECT_EQ(st().position, 35.0f);
    deck.time_step(200); // 42 wraps at 40
    EXPECT_EQ(st().position, 2.0f);
    EXPECT_EQ(st().frame, 2);
    deck.time_step(30); // 1.05 frames
    EXPECT_EQ(st().frame, 3);

    // A pasted state far off, or not a number, starts again inside the video.
    st().position = 1e30f;
    deck.time_step(0);
    EXPECT_LT(st().position, 40.0f);
    st().position = std::nanf("");
    // NaN compares false with the video's length, so a plain wrap test would keep it. The position
    // restarts at 0 and the step then adds 20 * 0.035 = 0.7.
    deck.time_step(20);
    EXPECT_EQ(st().position, 0.7f);
}

TEST_F(Vectvid, MissingVideosLogAndNeitherPlayNorDraw)
{
    log_capture log;
    // With the model in place, only the missing videos can be what keeps the render from drawing.
    tree.put(model, square_model());
    start();
    EXPECT_TRUE(log.has("error loading vector video"));
    EXPECT_TRUE(log.has("vectvid 0 frames - will crash on play"));
    draw_recorder rec(false);
    for (int video : {0, 1}) {
        deck.read_line("vid," + std::to_string(video));
        deck.time_step(255); // returns: nothing to wrap at
        EXPECT_EQ(st().position, 0.0f);
        EXPECT_EQ(st().frame, 0);
        deck.render();
    }
    EXPECT_TRUE(rec.of(draw_call::tri_fill).empty());
}

// Coordinates run from 0 to 255 across the whole frame, so 255 lands on 1280 and 720, one past the
// last pixel.
TEST_F(Vectvid, RecordsSpanTheFrameInTheirGreyBeforeTheMorph)
{
    const bytes r = rec(0, 0, 255, 0, 0, 255, 80);
    tree.put(video0, one_record(r));
    tree.put(video1, join({end_rec(), r, end_rec()})); // an empty frame, then the record
    tree.put(model, square_model());
    start(1000);
    draw_recorder rec;
    env.set_clock(6500); // 5.5 s after the start: the morph has not begun
    deck.render();
    ASSERT_EQ(rec.of(draw_call::tri_fill).size(), 1u);
    draw_call c = rec.of(draw_call::tri_fill)[0];
    const int32_t corners[3][2] = {{0, 0}, {1280, 0}, {0, 720}};
    EXPECT_EQ(std::memcmp(c.corners, corners, sizeof(corners)), 0);
    EXPECT_EQ(c.rgb[0], 80);
    EXPECT_EQ(c.rgb[1], 80);
    EXPECT_EQ(c.rgb[2], 80);
    EXPECT_EQ(c.channel, 0);
    EXPECT_EQ(deck.pixel(10, 10), 0x505050u);
    EXPECT_EQ(deck.pixel(1270, 700), 0u); // cleared, outside the triangle

    rec.clear();
    deck.read_line("vid,1");
    deck.render(); // frame 0 of video 1 has no records
    EXPECT_TRUE(rec.of(draw_call::tri_fill).empty());
    // Setting the frame by hand picks the second frame without a time step.
    st().frame = 1;
    deck.render();
    ASSERT_EQ(rec.of(draw_call::tri_fill).size(), 1u);
    EXPECT_EQ(rec.of(draw_call::tri_fill)[0].rgb[0], 126);
    // A frame index from a pasted state beyond the video draws nothing.
    rec.clear();
    // Video 1 has frames 0 and 1, so 2 is the first index past its end.
    st().frame = 2;
    deck.render();
    st().frame = -1;
    deck.render();
    EXPECT_TRUE(rec.of(draw_call::tri_fill).empty());
}

TEST_F(Vectvid, TrianglesMoveTowardsTheFacesOfTheTurningLotus)
{
    env.resize(320, 240);
    // Values 0 and 3 go to faces 0 and 1; value 3 then to face 1.
    const bytes a = rec(0, 0, 128, 0, 0, 128, 0), b = rec(255, 255, 128, 255, 255, 128, 3);
    tree.put(video0, join({a, b, end_rec()}));
    tree.put(video1, frames_of_one(1));
    tree.put(model, square_model());
    start(0);
    draw_recorder rec;
    // Late enough for the morph to be held at 0.95, so the triangles stop short of the faces and
    // their own corners still count.
    env.set_clock(23000);
    deck.render();
    const obj3d *obj = vectvid_object(0);
    ASSERT_NE(obj, nullptr);
    // Both faces must be visible, or the search would move on and aim the two triangles at other
    // faces than 0 and 1.
    ASSERT_EQ(obj->faces[0].visibility, 1);
    ASSERT_EQ(obj->faces[1].visibility, 1);
    // The model stands at z = 23000 / 500 + 10 = 56; its w of 1.25 carries the camera's 70
    // units as 87.5, so it lies 143.5 units deep, turned by 4.6 radians: its corners are
    // within sqrt(2) * 4096 / 143.5 = 40 pixels of the centre.
    for (int k = 0; k < 4; ++k) {
        const obj3d_vertex &v = obj->vertices[k];
        EXPECT_NEAR(v.cam_z, 143.5f, 0.01f);
        EXPECT_LE(std::abs(v.screen_x - 160), 41);
        EXPECT_LE(std::abs(v.screen_y - 120), 41);
    }
    const auto tris = rec.of(draw_call::tri_fill);
    ASSERT_EQ(tris.size(), 2u);
    // The records' own corners at this size: 128 gives 128 * 320 / 255 = 160.6, cut to 160, and
    // 128 * 240 / 255 = 120.5, cut to 120.
    const int32_t own[2][3][2] = {{{0, 0}, {160, 0}, {0, 120}}, {{320, 240}, {160, 240}, {320, 120}}};
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) {
            const obj3d_vertex &s = *obj->faces[t].corner[k];
            const float x = static_cast<float>(own[t][k][0]), y = static_cast<float>(own[t][k][1]);
            // Each corner goes 95 percent of the way to the matching corner of its face, then
            // loses its fraction: from 320 towards 120 it lands on 130. The sum is done in float
            // because the comparison is exact.
            EXPECT_EQ(tris[t].corners[k][0], static_cast<int32_t>(x + (static_cast<float>(s.screen_x) - x) * 0.95f));
            EXPECT_EQ(tris[t].corners[k][1], static_cast<int32_t>(y + (static_cast<float>(s.screen_y) - y) * 0.95f));
        }
}

// At 20000 the morph is already 14500 / 17500 = 0.83, so corners that stay put show that no face
// was found, not that the morph had yet to begin.
TEST_F(Vectvid, WithoutAVisibleFaceOrAModelTrianglesKeepTheirCorners)
{
    env.resize(320, 240);
    tree.put(video0, one_record(rec(0, 0, 128, 0, 0, 128, 9)));
    tree.put(video1, frames_of_one(1));
    const int32_t own[3][2] = {{0, 0}, {160, 0}, {0, 120}};
    struct row {
        const char *name;
        bytes model; // empty: no file
        int32_t at;
    };
    // In this order: the model file appears after the first row.
    const row rows[] = {
        {"missing model", {}, 20000},
        {"model without faces", model3d_bytes({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {}), 20000},
        {"beyond the far clip", square_model(), 600000}, // z = 1210
        {"behind the camera", square_model(), -1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        if (!r.model.empty())
            tree.put(model, r.model);
        // Each row starts the deck again, which is how a newly put model file gets picked up.
        start(0);
        if (r.at < 0) {
            // The camera moved past the model: nothing in front of it.
            vectvid_data.camera[14] = 5000.0f;
            env.set_clock(20000);
        } else {
            env.set_clock(r.at);
        }
        draw_recorder rec(false);
        deck.render();
        const auto tris = rec.of(draw_call::tri_fill);
        ASSERT_EQ(tris.size(), 1u);
        EXPECT_EQ(std::memcmp(tris[0].corners, own, sizeof(own)), 0);
        // Asked after the render, since the render is what sets the faces' visibility for this
        // pose.
        if (obj3d *obj = vectvid_object(0))
            EXPECT_EQ(vectvid_face_for(*obj, 9), -1);
        else
            EXPECT_EQ(vectvid_data.faces, 0);
    }
}

TEST_F(Vectvid, KeysAndVidChooseAndRestartTheVideo)
{
    tree.put(video0, frames_of_one(60));
    tree.put(video1, frames_of_one(60));
    start(1000);
    // Moves the position off 0 so that a restart shows. The longest run of rows without a restart
    // brings it to 40 of 60 frames, so it can't wrap back to 0 here.
    auto advance = [&] {
        deck.time_step(200);
        ASSERT_GT(st().position, 0.0f);
    };
    struct row {
        const char *name;
        std::function<void()> act;
        int32_t video;   // the video chosen, or -1 when nothing is restarted
    };
    const row rows[] = {
        {"key 2", [&] { deck.key_down('2'); }, 1},
        {"key 1", [&] { deck.key_down('1'); }, 0},
        {"ctrl 2", [&] { deck.key_down('2', source_deck::lctrl); }, -1},
        {"key 3", [&] { deck.key_down('3'); }, -1},
        {"key 2 released", [&] { deck.key_up('2'); }, -1},
        {"vid,1", [&] { deck.read_line("vid,1"); }, 1},
        {"vid,7 clamped", [&] { deck.read_line("vid,7"); }, 1},
        {"vid,-3 clamped", [&] { deck.read_line("vid,-3"); }, 0},
        {"vid,abc reads 0", [&] { deck.read_line("vid,abc"); }, 0},
        {"other key", [&] { deck.read_line("video,1"); }, -1},
    };
    int32_t clock = 2000;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        st().video = r.video == 0 ? 1 : 0; // the other one, to see the choice
        advance();
        const vectvid_state before = st();
        // Every row gets its own clock value, so start_ms shows that this very action restarted
        // the video.
        env.set_clock(++clock);
        r.act();
        if (r.video < 0) {
            // The whole state is compared, so an ignored key may not move start_ms either.
            EXPECT_EQ(std::memcmp(&st(), &before, sizeof(before)), 0);
        } else {
            EXPECT_EQ(st().video, r.video);
            EXPECT_EQ(st().frame, 0);
            EXPECT_EQ(st().position, 0.0f);
            EXPECT_EQ(st().start_ms, clock);
        }
    }
    // The working state is not touched by keys or lines, and no line is written.
    EXPECT_EQ(deck.working_as<vectvid_state>().video, 0);
    EXPECT_TRUE(deck.write_state().empty());
}

TEST_F(Vectvid, OnePanelWithTheHelpBox)
{
    start();
    const std::array<panel *, 2> panels = deck.build_panels();
    ASSERT_NE(panels[0], nullptr);
    EXPECT_STREQ(panels[0]->name, "VETVID");
    EXPECT_EQ(panels[1], nullptr);
    ASSERT_NE(panels[0]->first_item, nullptr);
    EXPECT_EQ(panels[0]->first_item->type, item_custom);
    EXPECT_EQ(panels[0]->first_item->next, nullptr);
    // Building again must hand back the same panel and not make a second one.
    EXPECT_EQ(deck.build_panels()[0], panels[0]);
}

TEST_F(Vectvid, EachRenderChannelMovesItsOwnLotus)
{
    env.resize(320, 240);
    tree.put(video0, one_record(rec(0, 0, 128, 0, 0, 128, 0)));
    tree.put(video1, frames_of_one(1));
    tree.put(model, square_model());
    start(0);
    // Only the first deck loads; the second is just reset and draws from the same loaded data.
    source_deck other(env, vectvid_proc, 1);
    other.reset();
    ASSERT_NE(vectvid_object(0), vectvid_object(1));
    // Separate objects aren't enough: if they shared one vertex array, one channel's render would
    // overwrite the other's projected corners.
    ASSERT_NE(vectvid_object(0)->vertices, vectvid_object(1)->vertices);
    env.set_clock(6000);
    deck.render();
    // Copied by value, because a reference would follow any change the second render made and the
    // comparison could not fail.
    const obj3d_vertex seen = vectvid_object(0)->vertices[0];
    env.set_clock(9000); // another turn and depth
    other.render();
    const obj3d_vertex &after = vectvid_object(0)->vertices[0];
    EXPECT_EQ(after.cam_z, seen.cam_z);
    EXPECT_EQ(after.screen_x, seen.screen_x);
    EXPECT_EQ(after.screen_y, seen.screen_y);
    // Shows that the second render did move a model, without which the equalities above would
    // prove nothing.
    EXPECT_NE(vectvid_object(1)->vertices[0].cam_z, seen.cam_z);
}

} // namespace
