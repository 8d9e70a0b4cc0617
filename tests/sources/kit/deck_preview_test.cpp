// The deck previews: a render fills the preview of a row the GUI's source panels edit; a
// panel takes a filled preview without rendering the deck again.
#include "core/decks.h"
#include "core/engine_settings.h"
#include "gfx/picture.h"
#include "sources/kit/deck_preview.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class DeckPreview : public ::testing::Test {
protected:
    DeckPreview() : saved_gui_(engine_settings.gui_shown), saved_rows_{gui_source_panel_rows[0], gui_source_panel_rows[1]}
    {
        engine_settings.gui_shown = 1;
        gui_source_panel_rows[0] = 2;
        gui_source_panel_rows[1] = -1;
        img_alloc_rgba(&preview, 80, 60);
        for (size_t k = 0; k < frame.size(); ++k)
            frame[k] = uint32_t(k);
    }
    ~DeckPreview() override
    {
        picture_free(&preview);
        engine_settings.gui_shown = saved_gui_;
        gui_source_panel_rows[0] = saved_rows_[0];
        gui_source_panel_rows[1] = saved_rows_[1];
    }
    uint32_t preview_pixel(int x, int y) const { return reinterpret_cast<const uint32_t *>(preview.pixels)[y * 80 + x]; }

    source_env env{160, 120};
    uint8_t saved_gui_;
    int32_t saved_rows_[2];
    picture preview{};
    std::atomic<uint8_t> filled{0};
    std::vector<uint32_t> frame = std::vector<uint32_t>(160 * 121);
};

TEST_F(DeckPreview, OnlyAnEditedRowWithTheGuiShownFillsItsPreview)
{
    std::fill_n(reinterpret_cast<uint32_t *>(preview.pixels), 80 * 60, 7u);
    source_preview_fill(preview, filled, frame.data(), 1); // no panel edits row 1
    EXPECT_EQ(filled.load(), 0);
    EXPECT_EQ(preview_pixel(5, 5), 7u);
    engine_settings.gui_shown = 0;
    source_preview_fill(preview, filled, frame.data(), 2);
    EXPECT_EQ(filled.load(), 0);
    EXPECT_EQ(preview_pixel(5, 5), 7u);

    engine_settings.gui_shown = 1;
    source_preview_fill(preview, filled, frame.data(), 2);
    EXPECT_EQ(filled.load(), 1);
    // Every second pixel of every second row of the 160 x 120 frame.
    EXPECT_EQ(preview_pixel(0, 0), 0u);
    EXPECT_EQ(preview_pixel(5, 3), uint32_t(6 * 160 + 10));
    EXPECT_EQ(preview_pixel(79, 59), uint32_t(118 * 160 + 158));

    picture empty{};
    std::atomic<uint8_t> empty_filled{0};
    source_preview_fill(empty, empty_filled, frame.data(), 2); // a preview without pixels
    EXPECT_EQ(empty_filled.load(), 0);
}

TEST_F(DeckPreview, AFilledPreviewIsTakenWithoutARender)
{
    filled = 1;
    std::vector<uint32_t> own;
    source_preview_take(preview, filled, 2, own, nullptr);
    EXPECT_EQ(filled.load(), 0);
    EXPECT_TRUE(own.empty()); // the panel's frame was not needed
}

} // namespace
