// Picblur decks rendering at once on two threads, as on the render workers: a picture loaded
// on first use is loaded once, and a browse step on the core thread never frees pixels
// that a render is reading.
#include "tests/sources/picblur/picblur_support.h"
#include "tests/support/deck_pair.h"
#include "tests/support/jpeg_fixture.h"

#include <atomic>
#include <string>
#include <thread>

namespace {

class PicblurThreads : public PicblurTest {};

int count_lines(const log_capture &log, const std::string &text)
{
    int n = 0;
    for (const std::string &line : log.lines())
        n += line == text;
    return n;
}

TEST_F(PicblurThreads, TwoDecksReachingAnOnDemandPictureAtOnceLoadItOnce)
{
    folder("t");
    tree.put("pictures\\t\\list.txt", "bank,0,sky,noload\n");
    tree.put("pictures\\t\\sky\\list.txt", "a a.tga\nb b.tga\n");
    tree.put("pictures\\t\\sky\\a.tga", picblur_flat_tga(64, 48, 0x303030));
    tree.put("pictures\\t\\sky\\b.tga", picblur_flat_tga(64, 48, 0x909090));
    source_deck other(env, picblur_proc, 1);
    start({&deck, &other});
    log_capture log;
    for (int round = 0; round < 40; ++round) {
        const bool on_b = round % 2 == 1;
        render_pair(deck, other, true);
        const picblur_entry &e = entry(on_b ? 1 : 0);
        ASSERT_EQ(e.ref_count.load(), 2) << round;
        ASSERT_NE(e.pic.pixels, nullptr) << round;
        const std::string loaded = std::string("Datapack picture not found: pictures\\t\\sky\\") + (on_b ? "b" : "a") + ".tga";
        ASSERT_EQ(count_lines(log, loaded), round / 2 + 1) << round;
        // Both decks move on: the last to leave frees the pixels, the next round loads the
        // other picture, again from two threads at once.
        for (source_deck *d : {&deck, &other})
            d->key_down(on_b ? 'Q' : 'W');
        ASSERT_EQ(e.ref_count.load(), 0) << round;
        ASSERT_EQ(e.pic.pixels, nullptr) << round;
    }
}

TEST_F(PicblurThreads, BrowseStepsWaitForTheRendersReadingThePicture)
{
    folder("t");
    tree.put("pictures\\t\\list.txt", "b <browse> shots\n");
    for (int i = 0; i < 3; ++i)
        tree.put("pictures\\t\\shots\\" + std::to_string(i) + ".jpg",
                 jpeg_encode(64, 48, JCS_GRAYSCALE, std::vector<uint8_t>(64 * 48, static_cast<uint8_t>(60 + 60 * i))));
    source_deck other(env, picblur_proc, 1);
    start({&deck, &other});
    for (source_deck *d : {&deck, &other})
        d->read_line("blur,0");
    std::atomic<bool> done{false};
    std::thread worker([&] {
        while (!done.load())
            other.render();
    });
    for (int i = 0; i < 60; ++i) {
        // The step of left Alt + W or Q, made on this thread while the worker renders.
        picblur_browse_step(0, i % 3 == 2 ? -1 : +1);
        deck.render();
    }
    done.store(true);
    worker.join();
    other.render();
    deck.render();
    // Both show the folder's current file, whichever thread loaded it.
    EXPECT_EQ(entry(0).ref_count.load(), 2);
    EXPECT_EQ(deck.pixel(3, 3) & 0xFF, other.pixel(3, 3) & 0xFF);
}

} // namespace
