// The figures at any render size: nothing drawn outside the frame, no division by a size
// that rounds to 0.
#include "sources/q42/q42_figures.h"
#include "tests/sources/q42/q42_support.h"

#include "platform/platform.h"

namespace {

// Plays eleven figure keys in overlapping rhythms on decks from 1x1 to 1280x720, and after each
// render checks that a run of guard words behind the frame still holds its pattern.
TEST(Q42Sizes, FiguresDrawOnlyInsideTheFrameAtEverySize)
{
    const q42_size sizes[] = {{1, 1}, {2, 1}, {4, 3}, {7, 7}, {8, 8}, {16, 12}, {33, 20},
                              {100, 30}, {320, 240}, {640, 480}, {1280, 720}};
    const uint8_t keys[] = {'B', 'D', 'F', 'G', 'J', 'N', 'K', 'I', 'C', 'H', 'M'};
    constexpr uint32_t guard = 0xDEADBEEFu;
    for (const q42_size &size : sizes) {
        source_env env(size.width, size.height);
        source_data_tree tree;
        tree.put("demos\\q42\\inst.dat", q42_score_bytes_of({}));
        source_deck deck(env, q42_proc, 0);
        ASSERT_TRUE(deck.load("q42"));
        deck.reset();
        const size_t pixels = static_cast<size_t>(size.width) * size.height;
        // The 4,096 words after the last pixel catch writes past the frame's end; at 1x1 the frame
        // itself is only word 0.
        std::vector<uint32_t> frame(pixels + 4096, guard);
        deck.hold_frame(frame.data());
        sys_srand(17);
        const int renders = size.width >= 640 ? 60 : 300;
        for (int k = 0; k < renders; ++k) {
            // Key i goes down every i + 2 renders; at k = 2 the condition holds for each i, so all
            // eleven figures are triggered in one render.
            for (int i = 0; i < 11; ++i)
                if ((k + i) % (i + 2) == 0)
                    deck.key_down(keys[i]);
            deck.time_step(static_cast<uint8_t>(k % 4));
            deck.render();
            for (size_t p = pixels; p < frame.size(); ++p)
                ASSERT_EQ(frame[p], guard) << size.width << "x" << size.height << " render " << k << " pixel " << p;
        }
    }
}

} // namespace
