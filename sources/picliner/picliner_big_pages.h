// picliner_big_pages.h: the work buffers that grow with the line count, in big pages.
//
// The first frame after the line count grows writes its records (some 1-3 MB at 30000 to
// 100000 lines) to memory it has not touched before, page by page: each 4 KB page a fault,
// some 25-120 us on a virtual machine, which came to more than the frame's drawing. In big
// pages (2 MB, sys_big_pages_alloc) a buffer takes one fault for every 2 MB. Smaller buffers
// stay with the heap, whose memory is mostly touched already.
#pragma once

#include "platform/big_pages.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

template <typename T>
struct picliner_big_pages {
    using value_type = T;

    // The fewest bytes taken in big pages: 32 small pages, some 1-4 ms of faults.
    static constexpr size_t fewest_bytes = size_t{128} << 10;

    picliner_big_pages() = default;
    template <typename U>
    picliner_big_pages(const picliner_big_pages<U> &) noexcept
    {
    }

    T *allocate(size_t n)
    {
        if (n * sizeof(T) < fewest_bytes)
            return std::allocator<T>{}.allocate(n);
        void *memory = sys_big_pages_alloc(n * sizeof(T));
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T *>(memory);
    }

    void deallocate(T *memory, size_t n)
    {
        if (n * sizeof(T) < fewest_bytes)
            std::allocator<T>{}.deallocate(memory, n);
        else
            sys_big_pages_free(memory, n * sizeof(T));
    }

    template <typename U>
    bool operator==(const picliner_big_pages<U> &) const noexcept
    {
        return true;
    }
};

// A vector whose larger buffers lie in big pages.
template <typename T>
using picliner_big_vector = std::vector<T, picliner_big_pages<T>>;
