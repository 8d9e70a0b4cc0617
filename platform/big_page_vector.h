// big_page_vector.h: a vector whose larger buffers lie in big pages.
//
// A work buffer that is first written when a frame's records first grow (some megabytes of
// them) takes a page fault for every 4 KB it touches, some 10-120 us each on a virtual machine:
// on such a frame the faults can cost more than its drawing. In big pages (sys_big_pages_alloc)
// a buffer takes one fault for every 2 MB. Smaller buffers stay with the heap, whose memory is
// mostly touched already.
#pragma once

#include "platform/big_pages.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

template <typename T>
struct big_page_allocator {
    using value_type = T;

    // The fewest bytes taken in big pages: 32 small pages, some 1-4 ms of faults.
    static constexpr size_t fewest_bytes = size_t{128} << 10;

    big_page_allocator() = default;
    template <typename U>
    big_page_allocator(const big_page_allocator<U> &) noexcept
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
    bool operator==(const big_page_allocator<U> &) const noexcept
    {
        return true;
    }
};

template <typename T>
using big_page_vector = std::vector<T, big_page_allocator<T>>;
