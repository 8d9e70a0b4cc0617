// plasma_internal.h: what the plasma source's own files share beside its public header.
#pragma once

#include <shared_mutex>

// The lock of plasma_tables: a rebuild (or the load and release) holds it alone, a render
// shared.
std::shared_mutex &plasma_tables_lock();
