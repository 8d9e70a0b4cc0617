// Crypto decks rendering on two threads at once, both asked for the SVG drawing: each draws
// its own chain and writes a file of its own.
#include "tests/sources/crypto/crypto_fixture.h"
#include "tests/support/deck_pair.h"

namespace {

class CryptoThreads : public CryptoTest {};

TEST_F(CryptoThreads, TwoDecksDrawAndSnapAtOnce)
{
    source_deck other(env, crypto_proc, 2);
    other.reset();
    deck.mouse(200, 200);
    other.mouse(400, 300);
    render_pair(deck, other, false);
    const auto serial = frames_of(deck, other, size_t{W} * H);

    instance().svg_request = 1;
    other.instance_as<crypto_state>().svg_request = 1;
    render_pair(deck, other, true);
    EXPECT_EQ(frames_of(deck, other, size_t{W} * H), serial);
    const std::string a = file("puzzle.svg"), b = file("puzzle001.svg");
    const std::string mine = instance().svg_text, theirs = other.instance_as<crypto_state>().svg_text;
    EXPECT_NE(mine, theirs);
    EXPECT_TRUE((a == mine && b == theirs) || (a == theirs && b == mine));
}

} // namespace
