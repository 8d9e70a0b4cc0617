// The kit's isometric boxes: corner points worked out by hand, face order and colours,
// wire boxes, template boxes and clipping.
#include "sources/kit/isometric.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct face_points {
    float p[4][2];
};

void expect_face(const point2f (&got)[4], const face_points &want, const char *what, const char *face)
{
    for (int n = 0; n < 4; ++n) {
        EXPECT_FLOAT_EQ(got[n].x, want.p[n][0]) << what << " " << face << " P" << n << ".x";
        EXPECT_FLOAT_EQ(got[n].y, want.p[n][1]) << what << " " << face << " P" << n << ".y";
    }
}

TEST(IsoBox, CornersFollowTheTruncatedAxes)
{
    // By hand, with c = 0.8660253965 and s = 0.5000000126: the side sizes are cut to whole
    // pixels, then c a, -s a, c b and s b (b = trunc(-left)) are cut again; the height is not.
    struct {
        const char *what;
        int32_t x, y;
        float right, left, height;
        face_points right_face, left_face, top_face;
    } cases[] = {
        // a = 20: r = 17, m = -10; b = -10: e = -8, i = -5; T = (100, 184.5).
        {"fractional sizes", 100, 200, 20.7f, 10.2f, 15.5f,
         {{{100, 184.5f}, {117, 174.5f}, {117, 190}, {100, 200}}},
         {{{100, 184.5f}, {92, 179.5f}, {92, 195}, {100, 200}}},
         {{{100, 184.5f}, {117, 174.5f}, {109, 169.5f}, {92, 179.5f}}}},
        // A right size below 1 collapses the right face onto the front edge;
        // b = -30: e = trunc(-25.98) = -25, i = trunc(-15.0000004) = -15.
        {"right side below one pixel", 50, 60, 0.9f, 30.0f, 10.0f,
         {{{50, 50}, {50, 50}, {50, 60}, {50, 60}}},
         {{{50, 50}, {25, 35}, {25, 45}, {50, 60}}},
         {{{50, 50}, {50, 50}, {25, 35}, {25, 35}}}},
        // Negative sizes mirror: a = -20 gives r = -17, m = 10; b = 10 gives e = 8, i = 5.
        {"negative sizes", 40, 40, -20.0f, -10.0f, 5.0f,
         {{{40, 35}, {23, 45}, {23, 50}, {40, 40}}},
         {{{40, 35}, {48, 40}, {48, 45}, {40, 40}}},
         {{{40, 35}, {23, 45}, {31, 50}, {48, 40}}}},
        // Height 0: flat sides on the anchor row, the top at the anchor; a = 4: r = 3, m = -2.
        {"height 0", 10, 20, 4.0f, 4.0f, 0.0f,
         {{{10, 20}, {13, 18}, {13, 18}, {10, 20}}},
         {{{10, 20}, {7, 18}, {7, 18}, {10, 20}}},
         {{{10, 20}, {13, 18}, {10, 16}, {7, 18}}}},
    };
    for (const auto &c : cases) {
        const iso_box box = iso_box_corners(c.x, c.y, c.right, c.left, c.height);
        expect_face(box.face[iso_face_right], c.right_face, c.what, "right");
        expect_face(box.face[iso_face_left], c.left_face, c.what, "left");
        expect_face(box.face[iso_face_top], c.top_face, c.what, "top");
    }
}

TEST(IsoBox, TheViewTakesThirtyDegreesAsASinglePrecisionAngle)
{
    // cos and sin of 0.52359879f (0.5235987901687622 exactly) from Python's math module.
    EXPECT_EQ(iso_cos30, 0.8660253964992068);
    EXPECT_EQ(iso_sin30, 0.5000000126183913);
    // A side of 15906 pixels is the first where c differs in the result from sqrt(3)/2:
    // c * 15906 = 13774.99996 (sqrt(3)/2 * 15906 = 13775.00007).
    const iso_box box = iso_box_corners(0, 0, 15906.0f, 15906.0f, 0.0f);
    EXPECT_FLOAT_EQ(box.face[iso_face_right][1].x, 13774.0f);
    EXPECT_FLOAT_EQ(box.face[iso_face_right][1].y, -7953.0f);
    EXPECT_FLOAT_EQ(box.face[iso_face_left][1].x, -13774.0f);
    EXPECT_FLOAT_EQ(box.face[iso_face_left][1].y, -7953.0f);
}

class IsoDraw : public ::testing::Test {
protected:
    static constexpr int32_t W = 120, H = 110;
    static constexpr uint32_t background = 0x00102030u;
    render_size_scope size{W, H};
    std::vector<uint32_t> frame = std::vector<uint32_t>(W * H, background);
    uint32_t at(int32_t x, int32_t y) const { return frame[static_cast<size_t>(y) * W + x]; }
};

TEST_F(IsoDraw, ShadedBoxFillsAndOutlinesRightLeftTopInTheirColours)
{
    const uint8_t colours[3][3] = {{200, 10, 20}, {30, 190, 40}, {50, 60, 180}};
    draw_recorder rec;
    // The box of the first case above moved to (60, 100): T = (60, 84.5).
    iso_box_draw_shaded(frame.data(), 60, 100, 20.7f, 10.2f, 15.5f, colours);

    const auto calls = rec.calls();
    ASSERT_EQ(calls.size(), 15u);
    for (int f = 0; f < 3; ++f) {
        const draw_call &fill = calls[static_cast<size_t>(f) * 5];
        EXPECT_EQ(fill.kind, draw_call::polygon_fill) << f;
        EXPECT_EQ(fill.count, 4) << f;
        EXPECT_EQ(fill.alpha, 255) << f;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(fill.rgb[k], colours[f][k]) << f;
        for (int e = 0; e < 4; ++e) {
            const draw_call &line = calls[static_cast<size_t>(f) * 5 + 1 + e];
            EXPECT_EQ(line.kind, draw_call::line_aa) << f << " " << e;
            EXPECT_EQ(line.alpha, 255);
            EXPECT_EQ(line.skip_first, 0);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(line.rgb[k], colours[f][k]) << f;
            // Each edge runs from the face's point e to the next, truncated.
            EXPECT_EQ(line.x0, static_cast<int32_t>(fill.points[e][0]));
            EXPECT_EQ(line.y0, static_cast<int32_t>(fill.points[e][1]));
            EXPECT_EQ(line.x1, static_cast<int32_t>(fill.points[(e + 1) % 4][0]));
            EXPECT_EQ(line.y1, static_cast<int32_t>(fill.points[(e + 1) % 4][1]));
        }
    }
    // The right face's outline: (60, 84) - (77, 74) - (77, 90) - (60, 100) - (60, 84).
    EXPECT_EQ(calls[1].x0, 60);
    EXPECT_EQ(calls[1].y0, 84);
    EXPECT_EQ(calls[1].x1, 77);
    EXPECT_EQ(calls[1].y1, 74);
    EXPECT_EQ(calls[2].y1, 90);
    EXPECT_EQ(calls[3].y1, 100);
    // The top face's third point: T + (17, -10) + (-8, -5).
    EXPECT_FLOAT_EQ(calls[10].points[2][0], 69.0f);
    EXPECT_FLOAT_EQ(calls[10].points[2][1], 69.5f);

    // Inside each face, away from the rims, the face's colour; around the box, nothing.
    EXPECT_EQ(at(68, 88), 0x00C80A14u);  // right face
    EXPECT_EQ(at(56, 90), 0x001EBE28u);  // left face
    EXPECT_EQ(at(64, 77), 0x00323CB4u);  // top face
    EXPECT_EQ(at(80, 88), background);   // right of the box
    EXPECT_EQ(at(60, 103), background);  // below the anchor
    EXPECT_EQ(at(64, 66), background);   // above the top
    EXPECT_EQ(at(49, 88), background);   // left of the box
}

TEST_F(IsoDraw, WireBoxDrawsTheTwelveEdgesInOneColourWithoutFills)
{
    const uint8_t white[3] = {255, 255, 255};
    draw_recorder rec;
    iso_box_draw_wire(frame.data(), 60, 100, 20.7f, 10.2f, 15.5f, white);
    const auto lines = rec.of(draw_call::line_aa);
    EXPECT_TRUE(rec.of(draw_call::polygon_fill).empty());
    ASSERT_EQ(lines.size(), 12u);
    for (const draw_call &l : lines) {
        EXPECT_EQ(l.rgb[0], 255);
        EXPECT_EQ(l.alpha, 255);
        EXPECT_EQ(l.skip_first, 0);
    }
    // Left face second edge: (52, 79) down to (52, 95); top face's last: (52, 79) to (60, 84).
    EXPECT_EQ(lines[5].x0, 52);
    EXPECT_EQ(lines[5].y0, 79);
    EXPECT_EQ(lines[5].y1, 95);
    EXPECT_EQ(lines[11].x0, 52);
    EXPECT_EQ(lines[11].y1, 84);
    // Outlines only: the inside of the right face keeps the background.
    EXPECT_EQ(at(68, 88), background);
    EXPECT_NE(at(77, 82), background); // the right face's far edge
}

TEST_F(IsoDraw, TemplateBoxClearsRedThenBlueOfTheCallersColour)
{
    uint8_t colour[3] = {200, 100, 50};
    draw_recorder rec;
    // k = 0.5: face 1 (50, 100), (93, 75), (93, 25), (50, 50) and so on.
    iso_box_draw_template(iso_box_template_100, frame.data(), 50.0f, 100.0f, 50.0f, colour);
    EXPECT_EQ(colour[0], 0);
    EXPECT_EQ(colour[1], 100);
    EXPECT_EQ(colour[2], 0);

    const auto fills = rec.of(draw_call::polygon_fill);
    EXPECT_TRUE(rec.of(draw_call::line_aa).empty());
    ASSERT_EQ(fills.size(), 3u);
    const uint8_t want[3][3] = {{200, 100, 50}, {0, 100, 50}, {0, 100, 0}};
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(fills[static_cast<size_t>(f)].rgb[k], want[f][k]) << f;
    EXPECT_FLOAT_EQ(fills[0].points[1][0], 93.0f);
    EXPECT_FLOAT_EQ(fills[0].points[1][1], 75.0f);
    EXPECT_FLOAT_EQ(fills[2].points[2][0], 50.0f);
    EXPECT_FLOAT_EQ(fills[2].points[2][1], 0.0f);

    EXPECT_EQ(at(70, 60), 0x00C86432u); // face 1
    EXPECT_EQ(at(30, 60), 0x00006432u); // face 2
    EXPECT_EQ(at(50, 25), 0x00006400u); // face 3
    EXPECT_EQ(at(100, 60), background);
}

TEST(IsoClip, BoxesAtAndBeyondTheEdgesStayInsideTheFrame)
{
    constexpr int32_t W = 40, H = 30;
    render_size_scope size(W, H);
    constexpr uint32_t guard = 0xDEADBEEFu;
    const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    struct {
        const char *what;
        int32_t x, y;
        float right, left, height;
        bool draws;
    } cases[] = {
        {"over the top-left corner", 3, 4, 30.0f, 30.0f, 20.0f, true},
        {"over the bottom-right corner", 38, 40, 60.0f, 10.0f, 25.0f, true},
        {"far larger than the frame", 20, 15, 1.0e6f, 1.0e6f, 1.0e6f, true},
        {"wholly left of the frame", -200, 15, 20.0f, 20.0f, 20.0f, false},
        {"wholly below the frame", 20, 500, 20.0f, 20.0f, 20.0f, false},
        {"sizes beyond any pixel", 20, 15, 3.0e38f, -3.0e38f, 3.0e38f, true},
    };
    for (const auto &c : cases) {
        // A guard row before and after the frame.
        std::vector<uint32_t> buffer(static_cast<size_t>(W) * (H + 2), guard);
        uint32_t *frame = buffer.data() + W;
        std::fill(frame, frame + W * H, 0u);
        iso_box_draw_shaded(frame, c.x, c.y, c.right, c.left, c.height, colours);
        for (int32_t k = 0; k < W; ++k) {
            EXPECT_EQ(buffer[static_cast<size_t>(k)], guard) << c.what;
            EXPECT_EQ(buffer[static_cast<size_t>(W) * (H + 1) + k], guard) << c.what;
        }
        bool drawn = false;
        for (int32_t k = 0; k < W * H; ++k)
            drawn = drawn || frame[k] != 0;
        EXPECT_EQ(drawn, c.draws) << c.what;
    }
}

TEST(IsoClip, ABoxIsOutsideOnlyWhenDrawingItWouldChangeNoPixel)
{
    // A box of sizes 10, 10, 10 at anchor (x, y) has its corners in x - 8 .. x + 8 and
    // y - 20 .. y (r = 8, m = -5, e = -8, i = -5). It counts as outside once all of them lie
    // 2 pixels or more beyond one edge of the 64 x 48 frame; drawn, such a box changes no
    // pixel, while one whose corners reach the frame's edge pixels does.
    constexpr int32_t W = 64, H = 48;
    render_size_scope size(W, H);
    const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    struct {
        int32_t x, y;
        bool outside;
    } cases[] = {
        {-10, 20, true}, {-8, 20, false}, // left: x + 8 <= -2; column 0 reached
        {74, 20, true},  {71, 20, false}, // right: x - 8 >= 66; column 63 reached
        {30, -2, true},  {30, 0, false},  // above: y <= -2; row 0 reached
        {30, 70, true},  {30, 67, false}, // below: y - 20 >= 50; row 47 reached
        {-10, 70, true}, {30, 20, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(iso_box_outside_frame(c.x, c.y, 10.0f, 10.0f, 10.0f), c.outside) << c.x << "," << c.y;
        std::vector<uint32_t> frame(static_cast<size_t>(W) * H, 0u);
        iso_box_draw_shaded(frame.data(), c.x, c.y, 10.0f, 10.0f, 10.0f, colours);
        const bool changed = std::any_of(frame.begin(), frame.end(), [](uint32_t p) { return p != 0; });
        EXPECT_EQ(changed, !c.outside) << c.x << "," << c.y;
    }
    // NaN corners never count as outside.
    EXPECT_FALSE(iso_box_outside_frame(30, -200, 10.0f, 10.0f, NAN));
}

} // namespace
