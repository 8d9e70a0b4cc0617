// Slider decks rendering at the same time on two threads, as on the render workers: each
// blends through its own row's luma-key tables and fills its own row's preview.
#include "core/decks.h"
#include "tests/sources/slider/slider_support.h"
#include "tests/support/deck_pair.h"

#include <vector>

namespace {

class SliderThreads : public SliderDeck {
protected:
    std::vector<std::vector<uint32_t>> run(bool threaded)
    {
        put_bank("luma", 3);
        put_bank("cross", 2, 5);
        tree.put("slider\\list.txt", "1 luma 200 400\n2 cross 300 300\n");
        engine_settings.gui_shown = 1;
        gui_source_panel_rows[0] = 0;
        gui_source_panel_rows[1] = 1;
        start();
        deck.build_panels();
        deck1.reset();
        slider_banks[1].transition = 2;
        slider_banks[2].transition = 1;
        deck.read_line("bank,1");
        deck1.read_line("bank,2");
        std::vector<std::vector<uint32_t>> frames;
        for (int i = 0; i < 30; ++i) {
            deck.time_step(37);
            deck1.time_step(41);
            render_pair(deck, deck1, threaded);
            for (auto &f : frames_of(deck, deck1, 8 * 6))
                frames.push_back(f);
        }
        gui_source_panel_rows[0] = gui_source_panel_rows[1] = -1;
        return frames;
    }
};

TEST_F(SliderThreads, TwoDecksRenderAtOnceAsOneAfterTheOther)
{
    const auto serial = run(false);
    deck.send(module_msg_close);
    deck1.send(module_msg_close);
    const auto parallel = run(true);
    EXPECT_EQ(parallel, serial);
    EXPECT_NE(serial.front(), serial.back()); // the shows moved and blended
    EXPECT_EQ(slider_preview_ready[0].load(), 1);
    EXPECT_EQ(slider_preview_ready[1].load(), 1);
}

} // namespace
