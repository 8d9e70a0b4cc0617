// The log list, its title animation and the line sink.
#include "engine/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The closing null lets append find the end by looking one entry ahead. Each text is three
// characters and a terminator, which fits the four bytes of a ring slot.
constexpr const char *title_texts[] = {"NUV", "WRL", "QUI", "LLE", "VAN", "TE.", nullptr};

// The list keeps the newest texts in a ring; old entries are overwritten, never freed
// under a reader, so walking it needs no allocation and cannot fail.
constexpr int list_capacity = 4096;

struct log_list_state {
    sys_lock lock;
    char texts[list_capacity][4] = {};
    int next = 0;
    int count = 0;
    unsigned title_index = 0;
    log_sink_fn sink = nullptr;
    void *sink_context = nullptr;
    log_title_fn title_target = nullptr;
};

// A function-local static is built on first use, so logging also works from static initializers
// that run before main.
log_list_state &state()
{
    static log_list_state s;
    return s;
}

void append(const char *line)
{
    log_list_state &s = state();
    sys_lock_guard guard(s.lock);
    const char *title = title_texts[s.title_index];
    // Steps to the next text and wraps at the null: after index 5, "TE.", the index returns to 0.
    s.title_index = title_texts[s.title_index + 1] ? s.title_index + 1 : 0;
    if (s.title_target)
        s.title_target(title);
    // The ring receives the title text, while the line itself goes to the sink or to stderr below.
    std::memcpy(s.texts[s.next], title, 4);
    s.next = (s.next + 1) % list_capacity;
    if (s.count < list_capacity)
        ++s.count;
    if (s.sink)
        s.sink(line, s.sink_context);
    else
        std::fprintf(stderr, "%s\n", line);
}

} // namespace

void log_printf(const char *format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    // A line longer than 1023 characters is cut and still terminated.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    append(line);
}

// The format is a run-time string that gets one text argument, so it may hold at most one %s and
// no other conversion. The result is cut at 127 characters.
void log_format(const char *format, const char *text)
{
    char line[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(line, sizeof line, format, text);
#pragma GCC diagnostic pop
    append(line);
}

void log_set_sink(log_sink_fn sink, void *context)
{
    log_list_state &s = state();
    sys_lock_guard guard(s.lock);
    s.sink = sink;
    s.sink_context = context;
}

void log_set_title_target(log_title_fn target)
{
    log_list_state &s = state();
    sys_lock_guard guard(s.lock);
    s.title_target = target;
}

sys_lock &log_lock()
{
    return state().lock;
}

int log_list_count()
{
    log_list_state &s = state();
    sys_lock_guard guard(s.lock);
    return s.count;
}

// Takes no lock itself: the caller holds log_lock() across the call and for as long as it uses the
// text, because a later append can overwrite the slot.
const char *log_list_text(int back)
{
    log_list_state &s = state();
    if (back < 0 || back >= s.count)
        return nullptr;
    // next is the slot to be written next, so the newest text lies one before it. Adding the
    // capacity keeps the index positive: with next 0 and back 0 it gives 4095.
    int index = (s.next - 1 - back + list_capacity) % list_capacity;
    return s.texts[index];
}
