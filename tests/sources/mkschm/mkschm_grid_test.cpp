// The tile grid against the grid drawn the plain way, tile after tile scaled into the work
// frame with libm's sine and copied opaque into the frame: the frame and the whole work
// frame must come out the same, over grids finer and coarser than the frame, pictures whose
// tiles are one pixel wide, high or both, pulses from none to twice a cell, and phases from
// none to beyond the quick sine's reach.
#include "tests/sources/mkschm/mkschm_fixture.h"

#include "core/frames.h"
#include "gfx/blit.h"
#include "gfx/picture.h"
#include "gfx/vector_lanes.h"
#include "sources/kit/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The grid as drawn before it was made faster.
void plain_grid(const mkscheme_state &st, uint32_t *frame, uint32_t *work, const picture &d, int32_t now)
{
    const int32_t fw = render_size.width, fh = render_size.height;
    if (st.v2 <= 0 || st.v3 <= 0)
        return;
    const int32_t columns = std::min(st.v2, fw), rows = std::min(st.v3, fh);
    const int32_t cw = fw / columns, ch = fh / rows;
    const int32_t tw = d.width / columns, th = d.height / rows;
    if (tw < 1 || th < 1)
        return;
    const int32_t period = st.v6 == 0 ? 1 : st.v6;
    const int32_t amp = std::clamp(st.v1, 0, 512) / 2;
    const int64_t phase = now % period;
    const auto *pixels = reinterpret_cast<const uint32_t *>(d.pixels);
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < columns; ++i) {
            const int64_t k = static_cast<int64_t>(i) * j * st.v7;
            const double a =
                static_cast<double>(static_cast<float>(phase + k)) * 6.283185306 / period + static_cast<double>(k);
            const int32_t m = std::max(0, source_trunc(amp + std::sin(a) * amp));
            const int32_t dw = std::min(((cw * m) >> 8) + 1, fw);
            const int32_t dh = std::min(((ch * m) >> 8) + 1, fh);
            resample_bilinear32(work, dw, dh, pixels + static_cast<size_t>(j * th) * static_cast<size_t>(d.width) + i * tw,
                                tw, th, d.width);
            picture scaled{};
            scaled.type = 2;
            scaled.width = dw;
            scaled.height = dh;
            scaled.pixels = reinterpret_cast<uint8_t *>(work);
            img_blit(frame, i * cw - (dw >> 1) + cw / 2, j * ch - (dh >> 1) + ch / 2, -1, -1, &scaled, 0, 0);
        }
}

class MkschmGrid : public MkschmTest {
protected:
    // Renders the deck's instance at now over a patterned frame and work frame, and the plain
    // grid over the same; true when both frames match.
    ::testing::AssertionResult matches_plain(const picture &d, int32_t now, const std::string &what)
    {
        uint32_t *work = env.work_frame(1);
        const size_t frame_size = static_cast<size_t>(W) * H, work_size = frame_size + W;
        for (size_t p = 0; p < work_size; ++p)
            work[p] = 0x01000193u * static_cast<uint32_t>(p + 7);
        for (size_t p = 0; p < frame_size; ++p)
            deck.frame()[p] = 0x9E3779B9u * static_cast<uint32_t>(p + 1);
        std::vector<uint32_t> frame(deck.frame(), deck.frame() + frame_size), scratch(work, work + work_size);
        plain_grid(inst(), frame.data(), scratch.data(), d, now);
        env.set_clock(now);
        deck.render();
        for (size_t p = 0; p < frame_size; ++p)
            if (deck.frame()[p] != frame[p])
                return ::testing::AssertionFailure() << what << ": frame pixel " << p % W << "," << p / W;
        for (size_t p = 0; p < work_size; ++p)
            if (work[p] != scratch[p])
                return ::testing::AssertionFailure() << what << ": work frame pixel " << p;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(MkschmGrid, DrawsAsEveryTileScaledInTurnWithLibmsSine)
{
    struct {
        int32_t pw, ph; // tiles of 1 x 1 .. 3 x 3 pixels at the finest grid
    } pictures[] = {{64, 48}, {200, 150}, {64, 150}, {200, 48}, {37, 23}};
    struct {
        int32_t columns, rows;
    } grids[] = {{64, 48}, {100000, 100000}, {32, 24}, {13, 7}, {4, 3}, {1, 1}, {50, 5}};
    int32_t drawn = 0;
    for (const auto &pic : pictures) {
        mkscheme_pictures.count = 0;
        const picture *d = start(pic.pw, pic.ph);
        const int32_t scheme = source_picture_count(mkscheme_pictures) - 1; // the picture just added
        for (const auto &grid : grids)
            for (int32_t v1 : {0, 10, 256, 300, 512, 100000})
                for (int32_t v7 : {0, 1, 2000, 100000}) {
                    mkscheme_state &s = inst();
                    s.scheme = scheme;
                    s.type = 6;
                    s.v1 = v1;
                    s.v2 = grid.columns;
                    s.v3 = grid.rows;
                    s.v6 = v7 == 1 ? 0 : 1300;
                    s.v7 = v7;
                    for (int32_t now : {0, 40, 325, 12345}) {
                        const std::string what = std::to_string(pic.pw) + "x" + std::to_string(pic.ph) + " grid " +
                                                 std::to_string(grid.columns) + "x" + std::to_string(grid.rows) +
                                                 " v1 " + std::to_string(v1) + " v7 " + std::to_string(v7) +
                                                 " now " + std::to_string(now);
                        ASSERT_TRUE(matches_plain(*d, now, what));
                        ++drawn;
                    }
                }
    }
    EXPECT_GT(drawn, 0);
}

TEST_F(MkschmGrid, PhasesBeyondTheStateLinesRangeAndEitherBody)
{
    // v7 and v6 set past the state line's clamp: phases of trillions of radians (past the
    // quick sine's reach), negative ones, and a negative period; with either vector body.
    const picture *d = start(64, 48);
    struct {
        int32_t v1, v6, v7, now;
    } cases[] = {
        {512, 1000, 2147483647, 40}, {512, 1000, -2000, 250}, {300, -7, 3, 1000},
        {512, 4, 0, 1}, // one phase for all tiles, its sine 1 to the last bit
        {512, 1, 0, 0}, // the sine of 0: every tile at the pulse's middle
    };
    for (auto width : {vector_lanes::lanes::sse2, vector_lanes::lanes::avx2})
        for (const auto &c : cases) {
            vector_lanes::set_widest_lanes(width);
            mkscheme_state &s = inst();
            s.type = 6;
            s.v1 = c.v1;
            s.v2 = 64;
            s.v3 = 48;
            s.v6 = c.v6;
            s.v7 = c.v7;
            EXPECT_TRUE(matches_plain(*d, c.now, "v7 " + std::to_string(c.v7) + " v6 " + std::to_string(c.v6)));
        }
    vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
}

} // namespace
