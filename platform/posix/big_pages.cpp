// Memory mapped in whole big pages, which the kernel backs one big page at a time.
#include "platform/big_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

// The size of a big page (a transparent huge page on x86-64).
constexpr size_t big_page = size_t{2} << 20;

size_t in_big_pages(size_t bytes) { return (bytes + big_page - 1) / big_page * big_page; }

} // namespace

void *sys_big_pages_alloc(size_t bytes)
{
    const size_t size = in_big_pages(bytes);
    // The kernel places a big page only at an address aligned to one: a big page more is
    // mapped, and what lies before the first aligned address and after the size is given back.
    void *mapped = mmap(nullptr, size + big_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto from = reinterpret_cast<uintptr_t>(mapped), to = from + size + big_page;
    const uintptr_t at = (from + big_page - 1) & ~uintptr_t{big_page - 1};
    if (at > from)
        munmap(mapped, at - from);
    if (to > at + size)
        munmap(reinterpret_cast<void *>(at + size), to - (at + size));
    // Advice only: a kernel without big pages leaves the memory in small ones.
    madvise(reinterpret_cast<void *>(at), size, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(at);
}

void sys_big_pages_free(void *memory, size_t bytes)
{
    if (memory != nullptr)
        munmap(memory, in_big_pages(bytes));
}
