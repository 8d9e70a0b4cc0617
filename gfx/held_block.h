// held_block.h: memory blocks a caller keeps from one picture load to the next.
//
// A picture decoded afresh needs new blocks for its file's bytes and its pixels; large ones
// come straight from the system as untouched pages, and the first write to each page is a
// fault. A caller that loads picture after picture (a slide show) keeps these blocks
// instead: each grows to the largest size asked of it and is reused after that, so loads
// of like pictures touch only memory that is already mapped.
#pragma once

#include <cstdint>

struct held_block {
    uint8_t *p = nullptr;
    int64_t size = 0;

    held_block() = default;
    held_block(const held_block &) = delete;
    held_block &operator=(const held_block &) = delete;
    ~held_block();

    // A block of at least bytes bytes holding whatever was written last (a new one is
    // zeroed). Null, with the old block released, when bytes is negative or above
    // INT32_MAX, or when memory ran out (which alloc_mem logs, setting io_error_flag).
    uint8_t *at_least(int64_t bytes);

    // Hands the block over to the caller, who releases it with std::free; empty afterwards.
    uint8_t *take();

    // Takes over a block of size bytes from the std::malloc family, releasing the old one.
    void adopt(uint8_t *block, int64_t bytes);

    void release();
};

// The blocks of one picture decode: the stored (packed) bytes, the file's bytes as unpacked,
// and the decoded pixels.
struct decode_blocks {
    held_block packed;
    held_block file;
    held_block pixels;
};
