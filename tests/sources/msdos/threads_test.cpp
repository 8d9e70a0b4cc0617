// Decks that show the ms-dos source render on several threads at once: they take turns on
// the one machine, and the keyboard's pushes wait for them.
#include "pc_fixture.h"

#include "tests/support/render_size_scope.h"

#include <thread>

using namespace msdos_test;

namespace {

class MsdosThreads : public pc_fixture {};

TEST_F(MsdosThreads, RendersOnTwoThreadsRunWholeSlicesInTurn)
{
    load({0x40, 0xEB, 0xFD}); // INC AX; JMP back: 32,768 increments a slice
    msdos_pc.counter = 0;
    render_size_scope size(320, 240);
    std::vector<uint32_t> first(320 * 241), second(320 * 241);
    std::thread a([&] { msdos_render(first.data()); });
    std::thread b([&] {
        msdos_render(second.data());
        msdos_render(second.data());
    });
    for (int i = 0; i < 100; ++i)
        msdos_key_push('a' + i % 26, 0, 0, 0);
    a.join();
    b.join();
    EXPECT_EQ(reg(msdos_ax), (3 * 32768) % 65536);
    EXPECT_EQ(msdos_pc.counter, 0);
    EXPECT_EQ(msdos_pc.key_char, 'a' + 99 % 26);
}

} // namespace
