// genetron's cell steps worked out by hand: the scatter with its OR of the blue distance and
// the green byte, the angles, the rotation and placement, the clipped box and the stamp
// chain with its wraps and its source position.
#include "tests/sources/genetron/genetron_fixture.h"

#include "r3d/geometry.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace {

using GenetronCells = GenetronTest;

TEST_F(GenetronCells, ScatterOrsTheBlueDistanceWithTheGreenByte)
{
    genetron_state st{};
    struct {
        int32_t x, y;
        float pos_x, pos_y;
        uint8_t b, g, r;
        int32_t sx, sy;
    } cases[] = {
        // Blue below 128: -28 | 1280 is -28 (the green byte is masked away); 5 - 128 = -123.
        {3, 0, 0, 0, 100, 5, 0, -25, -123 % 48},
        // Blue from 128: 72 | 1280 = 1352; 5 + 256 - 128 = 133.
        {3, 2, 1.5f, 0, 200, 5, 1, 1356 % 64, 135 % 48},
        // The offset's fraction is cut after the sum: 10 + 0.75 + 0 and 0 + 7.5 + 128.
        {10, 0, 0.75f, 7.5f, 128, 0, 1, 10, 135 % 48},
        // Blue 0, green 255: -128 | 65280 = -128.
        {0, 0, 0, 0, 0, 255, 0, -128 % 64, 127 % 48},
    };
    for (const auto &c : cases) {
        st.pos_x = c.pos_x;
        st.pos_y = c.pos_y;
        int32_t sx = 0, sy = 0;
        genetron_scatter(st, W, H, c.x, c.y, c.b, c.g, c.r, sx, sy);
        EXPECT_EQ(sx, c.sx) << int(c.b) << " " << int(c.g) << " " << int(c.r);
        EXPECT_EQ(sy, c.sy) << int(c.b) << " " << int(c.g) << " " << int(c.r);
    }
}

TEST_F(GenetronCells, AnglesSwingByTheAmplitudeWithTheByteShiftingThePhase)
{
    // 128 / 512 of a turn at the sine's peak: a quarter of 6.283185306.
    const float quarter = static_cast<float>(128 * 0.01227184630078125);
    EXPECT_FLOAT_EQ(genetron_angle(0, 1000, 128, 250), quarter);
    EXPECT_FLOAT_EQ(genetron_angle(250, 1000, 128, 0), quarter);     // the byte is ms of phase
    EXPECT_FLOAT_EQ(genetron_angle(200, 1000, -128, 1550), quarter); // (200 + 1550) mod 1000 = 750
    EXPECT_FLOAT_EQ(genetron_angle(0, 1000, 0, 250), 0.0f);
    EXPECT_NEAR(genetron_angle(0, 1000, 128, 0), 0.0f, 1e-7);
    // The byte added to a clock near its end does not wrap: (255 + 2147483600) mod 1000 = 855.
    EXPECT_FLOAT_EQ(genetron_angle(255, 1000, 128, 2147483600), genetron_angle(0, 1000, 128, 855));
}

TEST_F(GenetronCells, PlacementRotatesThenScalesAboutTheCentre)
{
    genetron_state st{};
    st.rot_time1 = st.rot_time2 = st.rot_time3 = 1000;
    st.rot_zpos = 99;
    struct {
        int32_t px, py, pz, ang1, ang3, scale;
        int32_t x0, y0;
    } cases[] = {
        // No rotation: the point scaled by scale / 256 about (32, 24), shifted arithmetically.
        {10, -6, 1, 0, 0, 256, 42, 18},
        {10, -6, 1, 0, 0, 512, 52, 12},
        {10, -6, 1, 0, 0, 0, 32, 24},
        {-7, 3, 1, 0, 0, 128, 28, 25}, // -896 >> 8 = -4
        // An eighth of a turn about z: (100 cos + 40 sin, 40 cos - 100 sin) = (98.99, -42.43).
        {100, 40, 1, 0, 64, 256, 32 + 98, 24 - 42},
        // An eighth of a turn about x moves the depth (1 + 99) into y: 100 sin = 70.71.
        {0, 0, 1, 64, 0, 256, 32, 24 + 70},
    };
    for (const auto &c : cases) {
        st.rot_ang1 = c.ang1;
        st.rot_ang3 = c.ang3;
        st.scale = c.scale;
        int32_t x0 = 0, y0 = 0;
        genetron_turns turns;
        genetron_turns_start(turns, st, 250);
        genetron_place(st, turns, W, H, c.px, c.py, c.pz, 0, 0, 0, x0, y0);
        EXPECT_EQ(x0, c.x0) << c.px << "," << c.py << " scale " << c.scale;
        EXPECT_EQ(y0, c.y0) << c.px << "," << c.py << " scale " << c.scale;
    }
}

// The place of a point turned by each byte's own angles, through rotate_3d_pivot as the
// angles give them: what the looked-up turns must match to the bit.
void place_by_angles(const genetron_state &st, int32_t px, int32_t py, int32_t pz, uint8_t b, uint8_t g, uint8_t r,
                     int32_t now, int32_t &x0, int32_t &y0)
{
    float xr = 0, yr = 0, zr = 0;
    rotate_3d_pivot(&xr, &yr, &zr, static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz), 0.0f, 0.0f,
                    static_cast<float>(st.rot_zpos), genetron_angle(b, st.rot_time1, st.rot_ang1, now),
                    genetron_angle(g, st.rot_time2, st.rot_ang2, now), genetron_angle(r, st.rot_time3, st.rot_ang3, now));
    x0 = (GenetronTest::W >> 1) + static_cast<int32_t>((static_cast<int64_t>(source_trunc(xr)) * st.scale) >> 8);
    y0 = (GenetronTest::H >> 1) + static_cast<int32_t>((static_cast<int64_t>(source_trunc(yr)) * st.scale) >> 8);
}

TEST_F(GenetronCells, PlacementTakesEachAxisTurnFromItsOwnByteAndTime)
{
    // Three axes of different periods and amplitudes, so that a byte or a setting taken for
    // another axis's moves the point; each frame's turns started anew at its own time, the
    // same bytes asked for again within a frame, and bytes at both ends.
    genetron_state st{};
    st.rot_time1 = 700;
    st.rot_time2 = 1300;
    st.rot_time3 = 2900;
    st.rot_ang1 = 90;
    st.rot_ang2 = -256;
    st.rot_ang3 = 170;
    st.rot_zpos = 128;
    st.scale = 256;
    const struct {
        int32_t px, py, pz;
        uint8_t b, g, r;
    } points[] = {
        {100, 40, 1, 0, 0, 0},      {-300, 200, 57, 255, 1, 128}, {100, 40, 1, 17, 200, 90},
        {-300, 200, 57, 0, 0, 0},   {640, -360, 256, 90, 17, 200}, {5, 7, 3, 200, 90, 17},
        {640, -360, 256, 17, 200, 90}, {-1, -1, 1, 255, 255, 255},
    };
    genetron_turns turns;
    for (const int32_t now : {0, 40, 1340, 99960}) {
        genetron_turns_start(turns, st, now);
        for (const auto &p : points) {
            int32_t x0 = 0, y0 = 0, want_x = 0, want_y = 0;
            genetron_place(st, turns, W, H, p.px, p.py, p.pz, p.b, p.g, p.r, x0, y0);
            place_by_angles(st, p.px, p.py, p.pz, p.b, p.g, p.r, now, want_x, want_y);
            EXPECT_EQ(x0, want_x) << now << " " << int(p.b) << " " << int(p.g) << " " << int(p.r);
            EXPECT_EQ(y0, want_y) << now << " " << int(p.b) << " " << int(p.g) << " " << int(p.r);
        }
    }
}

TEST_F(GenetronCells, BoxesAreClippedToTheFrameBeforeTheyAreFilled)
{
    picture *p = world.add(nullptr, "browser", W, H, 0xFF000000u);
    const genetron_frame f = frame_over(p, p);
    struct {
        genetron_box in, out;
        int32_t filled; // pixels
    } cases[] = {
        {{-5, 3, 10, 4}, {0, 3, 5, 4}, 6 * 5},
        {{60, 45, 10, 10}, {60, 45, 3, 2}, 4 * 3},
        {{-20, 0, 10, 4}, {0, 0, -10, 4}, 0}, // the chain starts at -10
        {{70, 0, 10, 4}, {70, 0, -7, 4}, 0},
        {{5, 5, 0, 3}, {5, 5, 0, 3}, 0},
    };
    for (const auto &c : cases) {
        std::fill(canvas.begin(), canvas.end(), 0u);
        genetron_box box = c.in;
        clip_fill_reference(f, box, 1, 2, 3);
        EXPECT_EQ(box.x0, c.out.x0);
        EXPECT_EQ(box.y0, c.out.y0);
        EXPECT_EQ(box.w, c.out.w);
        EXPECT_EQ(box.h, c.out.h);
        EXPECT_EQ(canvas_count(0x00010203u), c.filled) << c.in.x0 << "," << c.in.y0;
        if (c.filled) {
            EXPECT_EQ(canvas[static_cast<size_t>(c.out.y0) * W + c.out.x0], 0x00010203u);
        }
    }
}

class GenetronChain : public GenetronTest {
protected:
    // A white second picture (every chain byte 255, so its source wander stands still at
    // cross2 255) and a chain of row_len, row_wid.
    picture *q = nullptr;
    genetron_state st{};
    void SetUp() override
    {
        GenetronTest::SetUp();
        q = world.add(nullptr, "browser", W, H, 0x40FFFFFFu);
        st.cross2_x = st.cross2_y = 255;
        st.alfa = 255;
    }
    // The pixels drawn (not black) are exactly the rectangles given (x, y, w, h).
    void expect_drawn(std::initializer_list<std::array<int32_t, 4>> rects)
    {
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                bool inside = false;
                for (const auto &r : rects)
                    inside |= x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3];
                ASSERT_EQ(canvas[static_cast<size_t>(y) * W + x] != 0, inside) << x << "," << y;
            }
    }
};

TEST_F(GenetronChain, ARightWrapMovesTheChainOneExtraStepDown)
{
    st.row_len = 3; // 765 x 3 / 768: two stamps
    st.row_wid = 8; // 7 pixels
    st.cross3_x = 512;
    st.cross3_y = 512;
    genetron_stamp_chain(st, frame_over(q, q), 50, 10, 0);
    // (57, 17), then 64 wraps to 0 and v takes 24 + 7.
    expect_drawn({{57, 17, 7, 7}, {0, 31, 7, 7}});
}

TEST_F(GenetronChain, StampsBelowTheFrameWithoutAWrapAreClippedAway)
{
    st.row_len = 3;
    st.row_wid = 8;
    st.cross3_x = 0;
    st.cross3_y = 512;
    genetron_stamp_chain(st, frame_over(q, q), 0, 40, 0);
    expect_drawn({{0, 47, 7, 1}}); // the second at row 54 is not drawn
}

TEST_F(GenetronChain, TheSourcePositionStaysInsideThePicture)
{
    // A chain from far left of the frame: one 40-pixel stamp at -100 + 40 + 64 = 4. Its
    // source column is -100 mod 64 = 28 (not -36), so its 36 picture columns land at 4..39.
    st.row_len = 2;  // one stamp
    st.row_wid = 41; // 40 pixels
    st.cross3_x = 512;
    st.cross3_y = 0;
    genetron_stamp_chain(st, frame_over(q, q), -100, 5, 0);
    expect_drawn({{4, 5, 36, 40}});
}

TEST_F(GenetronChain, StampsBlendByAlfaAsIfThePictureWereOpaque)
{
    // The picture's own alpha (0x40) is not used: alfa 255 blends at coltab row 127 and
    // alfa 128 at row (128 x 255) >> 9 = 63, as an opaque picture would.
    st.row_len = 2;
    st.row_wid = 8;
    st.cross3_x = 512;
    const uint32_t before = reinterpret_cast<const uint32_t *>(q->pixels)[0];
    for (const auto &[alfa, row] : {std::pair{255, 127}, std::pair{128, 63}}) {
        std::fill(canvas.begin(), canvas.end(), 0u);
        st.alfa = alfa;
        genetron_stamp_chain(st, frame_over(q, q), 10, 10, 0);
        const uint32_t expected = coltab[row][255] + coltab[127 - row][0];
        EXPECT_EQ(canvas[10 * W + 17] & 0xFF, expected) << alfa;
    }
    EXPECT_EQ(reinterpret_cast<const uint32_t *>(q->pixels)[0], before);
}

TEST_F(GenetronChain, LengthAndStampSizeComeFromTheSecondPicture)
{
    picture *dark = world.add(nullptr, "browser", W, H, 0xFF000000u);
    st.row_len = 256;
    st.row_wid = 64;
    genetron_stamp_chain(st, frame_over(dark, dark), 10, 10, 0); // length 0: no chain
    EXPECT_EQ(canvas_count(0), W * H);
    // An offset past the picture's bytes is taken modulo them: nothing is read beyond it.
    st.row_len = 2;
    st.row_wid = 8;
    st.cross3_x = 512;
    genetron_stamp_chain(st, frame_over(q, q), 10, 10, int64_t{W} * H * 4 * 3 + 8);
    expect_drawn({{17, 10, 7, 7}});
}

TEST_F(GenetronChain, StampsAndBoxesLeaveOutWhatLaterBoxesCoverWithTheSameBytes)
{
    // A patterned second picture, so that every stamp pixel shows where it was read from;
    // its first two pixels white (chains of 5 stamps of 16 pixels from offset 0) and the
    // third black (no chain from offset 8).
    auto *px = reinterpret_cast<uint32_t *>(q->pixels);
    for (uint32_t i = 0; i < uint32_t{W} * H; ++i)
        px[i] = 0xFF000000u | ((i * 2654435761u) >> 8);
    px[0] = px[1] = 0xFFFFFFFFu;
    px[2] = 0xFF000000u;
    st.row_len = 6;
    st.row_wid = 17;
    st.cross3_x = -512; // each stamp 16 pixels left of the one before: 44, 28, 12, 60, 44
    st.alfa = 128;
    const genetron_cell cells[] = {
        // Its own box lies under its third stamp (at 12), which is drawn after it and shows.
        {{10, 4, 20, 20}, 1, 2, 3, 60, 8, 0},
        // Covers the middle of the stamps at 44 (44..59 by 8..23): they keep two columns to
        // the left, four to the right and the rows below.
        {{46, 8, 9, 8}, 4, 5, 6, 0, 0, 8},
        // Covers the stamp at 28 whole.
        {{26, 6, 20, 20}, 7, 8, 9, 0, 0, 8},
        // Covers the middle of the box before it, which keeps its edges around it.
        {{30, 14, 12, 14}, 10, 11, 12, 0, 0, 8},
    };
    const genetron_frame f = frame_over(q, q);
    genetron_draw_cells(st, f, cells);
    const std::vector<uint32_t> covered = canvas;

    std::fill(canvas.begin(), canvas.end(), 0u);
    draw_each_cell_in_turn(st, f, cells);
    for (size_t i = 0; i < canvas.size(); ++i)
        ASSERT_EQ(covered[i], canvas[i]) << i % W << "," << i / W;
    EXPECT_NE(canvas[10 * W + 20], 0x00010203u); // the third stamp over its own box
}

} // namespace
