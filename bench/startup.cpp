// The graphics tables that engine start builds (gfxlib_init: blend table, weight tables,
// dot sprites), without a data pack, timed beside a memcpy of a 1280x720 frame (paired.h).
#include "bench/support/paired.h"
#include "core/log.h"
#include "gfx/tables.h"

namespace {

void quiet_log(const char *, void *) {}

void graphics_tables(benchmark::State &state)
{
    log_set_sink(quiet_log, nullptr);
    paired::run(state, [] { gfxlib_init(false); });
}
PAIRED_BENCHMARK(graphics_tables);

} // namespace
