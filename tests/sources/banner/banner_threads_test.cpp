// Banner decks typing the same banner on two threads at once: each row types into a picture
// of its own.
#include "tests/sources/banner/banner_fixture.h"
#include "tests/support/deck_pair.h"

namespace {

class BannerThreads : public BannerTest {};

TEST_F(BannerThreads, TwoDecksTypeTheSameBannerAtOnce)
{
    load("1 hello.txt name=hi font=sans.ttf size=20\n");
    source_deck other(env, banner_proc, 2);
    other.reset();
    for (source_deck *d : {&deck, &other}) {
        d->read_line("banner,hi");
        d->read_line("show");
    }
    other.read_line("pos_x,3");
    other.read_line("pos_y,4");
    for (int32_t clock : {500, 1500, 2500, 3500, 4500, 5500}) {
        env.set_clock(clock);
        render_pair(deck, other, false);
        const auto serial = frames_of(deck, other, size_t{W} * H);
        for (int k = 0; k < 3; ++k) {
            render_pair(deck, other, true);
            ASSERT_EQ(frames_of(deck, other, size_t{W} * H), serial) << clock;
        }
    }
}

} // namespace
