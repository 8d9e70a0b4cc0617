// big_pages.h: memory in big pages, beside platform.h's list, for the few buffers that want it.
#pragma once

#include <cstddef>

// Memory of at least bytes bytes in whole big pages (2 MB, aligned to them), for a buffer that
// is written all over soon after it is taken: the kernel backs each big page at its first
// write, one fault where small pages take one every 4 KB (each some 25-120 us on a virtual
// machine). Where the kernel gives no big pages it is backed page by page as any memory.
// Null when the system has no memory to map. Thread-safe.
void *sys_big_pages_alloc(size_t bytes);
// Gives back memory of sys_big_pages_alloc, taken for the same bytes (null: nothing).
void sys_big_pages_free(void *memory, size_t bytes);
