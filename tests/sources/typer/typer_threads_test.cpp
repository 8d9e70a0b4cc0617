// Typer decks rendering on two threads while the panel sets a new text: every render sees
// a whole picture, the old or the new.
#include "tests/sources/typer/typer_fixture.h"
#include "tests/support/deck_pair.h"

#include <atomic>
#include <thread>

namespace {

class TyperThreads : public TyperTest {};

TEST_F(TyperThreads, DecksRenderWhileThePanelRebuilds)
{
    source_deck other(env, typer_proc, 2);
    other.reset();
    instance().center = 1;
    type("one", "");
    std::atomic<bool> done{false};
    std::thread panel([&] {
        for (int k = 0; k < 20; ++k)
            type(k % 2 ? "one" : "three^lines^here", "");
        done = true;
    });
    while (!done)
        render_pair(deck, other, true);
    panel.join();
    type("one", "");
    render_pair(deck, other, true);
    const auto frames = frames_of(deck, other, size_t{W} * H);
    render_pair(deck, other, false);
    EXPECT_EQ(frames, frames_of(deck, other, size_t{W} * H));
}

} // namespace
