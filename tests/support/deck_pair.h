// deck_pair.h: two decks rendered as the engine's render workers render them.
#pragma once

#include "tests/support/source_harness.h"

#include <cstdint>
#include <thread>
#include <vector>

// Message 4 to decks a and b: b on a thread of its own while a renders on this one, or one
// after the other.
inline void render_pair(source_deck &a, source_deck &b, bool threaded)
{
    if (!threaded) {
        a.render();
        b.render();
        return;
    }
    std::thread worker([&] { b.render(); });
    a.render();
    worker.join();
}

// The first n pixels of each deck's frame.
inline std::vector<std::vector<uint32_t>> frames_of(source_deck &a, source_deck &b, size_t n)
{
    return {std::vector<uint32_t>(a.frame(), a.frame() + n), std::vector<uint32_t>(b.frame(), b.frame() + n)};
}
