// The slider's pictures fitted to the frame width through the blocks it keeps between loads:
// slot after slot, of every size and kind, each record holds the bytes of a fresh load once
// its fit is done.
#include "gfx/picture_load.h"
#include "tests/sources/slider/slider_support.h"

#include <cstdlib>
#include <cstring>

namespace {

// A body of w x h pixels of bytes_per_pixel bytes, alpha too, differing from byte to byte.
std::vector<uint8_t> patterned(int w, int h, int bytes_per_pixel, int seed)
{
    std::vector<uint8_t> body(static_cast<size_t>(w) * h * bytes_per_pixel);
    for (size_t k = 0; k < body.size(); ++k)
        body[k] = static_cast<uint8_t>(k * 11 + k / 7 + seed);
    return body;
}

// The picture of table entry g as a fresh load makes it: loaded, widened, fitted.
picture fresh_fit(int32_t g)
{
    picture pic{};
    EXPECT_EQ(picture_load(slider_pictures.entries[g].path, &pic, -1, -1), 0);
    // A colour-mapped picture's palettes are never drawn from.
    std::free(pic.palette_planes);
    std::free(pic.palette_rgb);
    pic.palette_planes = pic.palette_rgb = nullptr;
    img_grey_to_rgba(&pic);
    img_fit_width(&pic);
    return pic;
}

constexpr int files_count = 9;

class SliderFit : public SliderDeck {
protected:
    void SetUp() override
    {
        SliderDeck::SetUp();
        // The frame is 8 x 6. Fitted sizes by slot: 8 x 12, 8 x 6 with bands, 8 x 12 from
        // 8 bits, 8 x 6 as it stands, 8 x 12, 8 x 6 with bands, 8 x 14 from a colour map,
        // 8 x 6 as it stands from 24 bits (alpha 255), 8 x 24 from one column (decoded
        // whole, as no sample has a right neighbour there). Two slots on, a picture of the same
        // fitted size takes the block of the one released, the frame-sized one's alpha
        // included; the decode blocks shrink and grow between them.
        struct file {
            uint8_t type, depth;
            uint16_t w, h;
        } const files[] = {{2, 32, 4, 6}, {2, 24, 16, 6}, {3, 8, 8, 12}, {2, 32, 8, 6},
                           {2, 24, 4, 6}, {2, 32, 16, 6}, {1, 8, 5, 9},  {2, 24, 8, 6}, {2, 24, 1, 3}};
        std::string list;
        for (int k = 0; k < files_count; ++k) {
            const file &f = files[k];
            const std::string name = "p" + std::to_string(k) + ".tga";
            std::vector<uint8_t> body = patterned(f.w, f.h, f.depth / 8, k);
            if (f.type == 1) {
                body = patterned(256, 1, 3, k + 50); // the colour map
                const std::vector<uint8_t> indices = patterned(f.w, f.h, 1, k);
                body.insert(body.end(), indices.begin(), indices.end());
            }
            tree.put("slider\\fit\\" + name, tga_file(f.type, f.depth, f.w, f.h, body));
            list += name + "\n";
        }
        tree.put("slider\\fit\\list.txt", list);
        tree.put("slider\\list.txt", "f fit 1000 1000\n");
        start();
    }
};

} // namespace

TEST_F(SliderFit, EverySlotHoldsTheBytesOfFreshLoads)
{
    const int32_t bank = slider_bank_of_key('F');
    deck.read_line("bank," + std::to_string(bank));
    const int32_t first = slider_banks[bank].first;
    // Two rounds of the bank, so that every picture is also loaded into reused blocks.
    for (int slot = 0; slot < 2 * files_count + 1; ++slot) {
        deck.read_line("time," + std::to_string(slot % files_count * 2000));
        step();
        // Before the cross time the next picture's fit waits for the following step (but
        // for the one-column picture, fitted at once).
        const bool one_column = (inst().next_index - first) % files_count == 8;
        ASSERT_EQ(inst().next.pixels == nullptr, !one_column);
        ASSERT_EQ(inst().next_unfitted.bytes != nullptr, !one_column);
        step();
        for (const picture *shown : {&inst().current, &inst().next}) {
            const int32_t g = shown == &inst().current ? inst().current_index : inst().next_index;
            SCOPED_TRACE(testing::Message() << "slot " << slot << " picture " << g - first);
            picture fresh = fresh_fit(g);
            ASSERT_NE(shown->pixels, nullptr);
            EXPECT_EQ(shown->type, 2);
            EXPECT_EQ(shown->width, fresh.width);
            ASSERT_EQ(shown->height, fresh.height);
            EXPECT_EQ(std::memcmp(shown->pixels, fresh.pixels, size_t{4} * fresh.width * fresh.height), 0);
            picture_free(&fresh);
        }
    }
}

// A current picture taller than the frame is fitted in parts: the first step fits every row
// a render may show in either scroll mode, the next ones the rest, downwards first; the
// frames drawn meanwhile are those of the whole picture. At time 0 the rows are 0 .. 8 of
// 8 x 12 (centred it shows 3 .. 8); 900 ms into the slot of 2000, scrolled from row 2, they
// are 2 .. 8.
TEST_F(SliderFit, ATallCurrentPictureIsFittedInPartsTheShownRowsFirst)
{
    const int32_t bank = slider_bank_of_key('F');
    const int32_t first = slider_banks[bank].first;
    picture fresh = fresh_fit(first); // p0: 4 x 6, fitted to 8 x 12
    const auto *whole = reinterpret_cast<const uint32_t *>(fresh.pixels);
    struct {
        int32_t time, from, to, steps_left;
    } const cases[] = {{0, 0, 9, 1}, {900, 2, 9, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        deck.read_line("bank," + std::to_string(bank));
        deck.read_line("time," + std::to_string(c.time));
        step();
        ASSERT_EQ(inst().current_index, first);
        ASSERT_EQ(inst().current.height, fresh.height);
        EXPECT_EQ(inst().current_unfitted.rows_from, c.from);
        EXPECT_EQ(inst().current_unfitted.rows_to, c.to);
        const size_t row_bytes = size_t{4} * 8;
        EXPECT_EQ(std::memcmp(inst().current.pixels + row_bytes * c.from, fresh.pixels + row_bytes * c.from,
                              row_bytes * (c.to - c.from)),
                  0);
        for (const uint8_t scroll : {1, 0}) {
            inst().scroll = scroll; // as a key or the panel may set it after the step
            deck.render();
            const int32_t top = scroll ? c.from : 3;
            for (int32_t y = 0; y < 6; ++y)
                for (int32_t x = 0; x < 8; ++x)
                    ASSERT_EQ(deck.pixel(x, y), whole[(top + y) * 8 + x]) << int(scroll) << " " << x << "," << y;
        }
        inst().scroll = 1;
        for (int k = 0; k < c.steps_left; ++k) {
            EXPECT_NE(inst().current_unfitted.bytes, nullptr);
            step();
        }
        EXPECT_EQ(inst().current_unfitted.bytes, nullptr);
        EXPECT_EQ(std::memcmp(inst().current.pixels, fresh.pixels, size_t{4} * 8 * 12), 0);
    }
    picture_free(&fresh);
    // Started again, the bank's first picture is in parts once more when the deck closes,
    // which releases what the fit still held.
    deck.read_line("bank," + std::to_string(bank));
    step();
    EXPECT_NE(inst().current_unfitted.bytes, nullptr);
}

// Should the render size change while a picture is fitted in parts, its block is never
// written past: the picture is dropped, to be loaded again at the new size.
TEST_F(SliderFit, APictureInPartsIsDroppedWhenTheRenderSizeChanges)
{
    const int32_t bank = slider_bank_of_key('F');
    deck.read_line("bank," + std::to_string(bank));
    step();
    ASSERT_NE(inst().current_unfitted.bytes, nullptr);
    const frame_size kept = render_size;
    render_size = {16, 6};
    step();
    EXPECT_EQ(inst().current_index, -1);
    EXPECT_EQ(inst().current.pixels, nullptr);
    EXPECT_EQ(inst().current_unfitted.bytes, nullptr);
    render_size = kept;
}
