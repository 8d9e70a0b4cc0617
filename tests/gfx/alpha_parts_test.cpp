// A picture drawn in many parts at one constant alpha, against drawing each part in turn.
#include "gfx/alpha.h"
#include "gfx/picture.h"
#include "gfx/tables.h"
#include "gfx/vector_lanes.h"
#include "tests/support/render_size_scope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

// Every row of the blend table different (T[r][x] = r * x mod 256), so that a pixel drawn
// through another row or value shows; coltab is restored afterwards.
class loaded_coltab {
public:
    loaded_coltab()
    {
        std::memcpy(saved_, coltab, sizeof coltab);
        for (int r = 0; r < 384; ++r)
            for (int x = 0; x < 256; ++x)
                coltab[r][x] = static_cast<uint8_t>(r * x);
    }
    ~loaded_coltab() { std::memcpy(coltab, saved_, sizeof coltab); }
    loaded_coltab(const loaded_coltab &) = delete;
    loaded_coltab &operator=(const loaded_coltab &) = delete;

private:
    uint8_t saved_[384][256];
};

// On a frame of 60 x 24 and a picture of 50 x 20: parts of every width up to 20 inside both,
// parts over each other (so that the order shows), parts past each edge of the frame and of
// the picture by one pixel and by many, empty ones, one of the picture's own size, and ones
// that miss the frame or the picture.
TEST(DrawAlphaParts, EachPartAsItsOwnCheckedDrawingInOrder)
{
    constexpr int fw = 60, fh = 24, pw = 50, ph = 20;
    render_size_scope size(fw, fh);
    struct restore_lanes {
        ~restore_lanes()
        {
            coltab_fill_default();
            vector_lanes::set_widest_lanes(vector_lanes::lanes::avx512);
        }
    } restore;
    picture pic{};
    img_alloc_rgba(&pic, pw, ph);
    auto *src = reinterpret_cast<uint32_t *>(pic.pixels);
    for (int i = 0; i < pw * ph; ++i)
        src[i] = uint32_t(i + 7) * 2654435761u;
    std::vector<alpha_part> parts;
    for (int n = 1; n <= 20; ++n)
        parts.push_back({(n * 7) % 40, n % 5, n, 1 + n % 4, (n * 3) % 30, n % 7});
    parts.push_back({10, 8, 12, 6, 4, 2});
    parts.push_back({14, 10, 12, 6, 20, 9}); // over the one before
    parts.push_back({51, 12, 10, 3, 0, 0});  // one column past the frame's right edge
    parts.push_back({-1, 3, 9, 2, 5, 5});    // one column left of the frame
    parts.push_back({30, 22, 9, 4, 1, 1});   // two rows below the frame
    parts.push_back({-20, -5, 30, 12, 0, 0}); // far over the top left
    parts.push_back({5, 15, 9, 3, 42, 3});   // one column past the picture's right edge
    parts.push_back({5, 1, 4, 4, -3, -2});   // from left of and above the picture
    parts.push_back({40, 4, 8, 4, 10, 18});  // two rows past the picture's bottom
    parts.push_back({3, 3, 0, 5, 0, 0});     // empty
    parts.push_back({3, 3, 5, -2, 0, 0});    // empty
    parts.push_back({2, 1, -1, -1, 0, 0});   // the picture's own size
    parts.push_back({fw, 0, 5, 5, 0, 0});    // beside the frame
    parts.push_back({0, 0, 5, 5, pw, 0});    // beside the picture
    parts.push_back({33, 17, 20, 7, 25, 11}); // to the frame's last pixel
    for (const bool loaded : {false, true}) {
        coltab_fill_default();
        std::optional<loaded_coltab> other;
        if (loaded)
            other.emplace();
        const alpha_table table = alpha_table_check();
        for (const vector_lanes::lanes most :
             {vector_lanes::lanes::avx512, vector_lanes::lanes::avx2, vector_lanes::lanes::sse2}) {
            vector_lanes::set_widest_lanes(most);
            for (const uint8_t alpha : {0, 3, 128, 254, 255}) {
                std::vector<uint32_t> start(fw * fh);
                for (int i = 0; i < fw * fh; ++i)
                    start[i] = uint32_t(i) * 40503u * 40503u + 12345u;
                std::vector<uint32_t> want = start, frame = start;
                for (const alpha_part &p : parts)
                    img_draw_alpha_checked(table, want.data(), p.x, p.y, p.w, p.h, &pic, p.sx, p.sy, 0, alpha);
                img_draw_alpha_parts(table, frame.data(), &pic, parts, alpha);
                for (int i = 0; i < fw * fh; ++i) {
                    ASSERT_EQ(frame[i], want[i]) << "pixel " << i % fw << "," << i / fw << ", alpha " << int(alpha)
                                                 << (loaded ? ", loaded table" : "") << ", lanes " << int(most);
                }
                if (alpha == 128) {
                    EXPECT_NE(frame, start); // the parts were drawn at all
                }
            }
        }
    }
    picture_free(&pic);
}

} // namespace
