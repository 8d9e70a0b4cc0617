// Poemviz decks rendering the same text on two threads at once: each row keeps its own
// projected positions and scratch picture.
#include "tests/sources/poemviz/poemviz_fixture.h"
#include "tests/support/deck_pair.h"

namespace {

class PoemvizThreads : public PoemvizTest {};

TEST_F(PoemvizThreads, TwoDecksRenderTheSameTextAtOnce)
{
    tree.put("poemviz\\many.txt", poemviz_utf16("one two three. four five six seven"));
    load("a many.txt name=many font=sans.ttf size=24\n");
    source_deck other(env, poemviz_proc, 2);
    other.reset();
    for (source_deck *d : {&deck, &other}) {
        d->read_line("banner,many");
        d->read_line("line,1");
        d->read_line("circ,1");
        d->read_line("pos_z,5000");
    }
    other.read_line("rot_yadd,3000");
    other.read_line("mid_x,100");
    for (int32_t clock : {0, 700, 1900}) {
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
