// The log list, its title animation and the line sink.
#include "core/log.h"

#include "core/config.h"
#include "core/fields.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Three characters and a terminator fill the four bytes of a list entry exactly; the null at the
// end tells append where to wrap.
constexpr const char *title_texts[] = {"NUV", "WRL", "QUI", "LLE", "VAN", "TE.", nullptr};

// The list keeps the newest texts in a ring; old entries are overwritten, never freed
// under a reader, so walking it needs no allocation and cannot fail.
constexpr int list_capacity = 4096;

struct log_list_state {
    sys_lock lock;
    char texts[list_capacity][4] = {};
    // The slot the next text goes into; once the ring is full it is also the oldest entry.
    int next = 0;
    int count = 0;
    unsigned title_index = 0;
    log_sink_fn sink = nullptr;
    void *sink_context = nullptr;
    log_title_fn title_target = nullptr;
};

log_list_state &state()
{
    // Built on the first call, so code that logs during static initialisation still finds a
    // constructed lock and list.
    static log_list_state s;
    return s;
}

void append(const char *line)
{
    // One lock covers the title step, the list entry and the output, so concurrent calls cannot
    // interleave them or change the sink halfway.
    log_list_state &s = state();
    sys_lock_guard guard(s.lock);
    const char *title = title_texts[s.title_index];
    // Looks one entry ahead: at index 5 the next entry is null, so the index returns to 0.
    s.title_index = title_texts[s.title_index + 1] ? s.title_index + 1 : 0;
    if (s.title_target)
        s.title_target(title);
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
    // Formatting happens before append takes the lock; a line beyond 1023 characters is cut.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    append(line);
}

void log_format(const char *format, const char *text)
{
    char line[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // A failed format logs an empty line, so the title and the list still advance.
    if (str_format(line, format, text) < 0)
        line[0] = '\0';
#pragma GCC diagnostic pop
    append(line);
}

namespace {

constexpr char banner_rule[] = "************************************************";
constexpr char banner_name[] = "*                 WENDAROLITH                  *";
constexpr char banner_maker[] = "*       by the Wendarolith engine makers       *";
static_assert(sizeof banner_rule == 49 && sizeof banner_name == 49 && sizeof banner_maker == 49);

constexpr char build_version[] = "0.79.0.0 beta";

// Spaces that pad a text of the given length to width (none when it is as long already).
const char *padding(size_t length, size_t width)
{
    static constexpr char spaces[] = "                                              ";
    static_assert(sizeof spaces > 34);
    if (length >= width)
        return "";
    // Points into the tail of the spaces: the 13-character build text in a width of 34 gets the
    // last 21.
    return spaces + (sizeof spaces - 1) - (width - length);
}

} // namespace

void log_start_banner()
{
    log_printf("%s", banner_rule);
    log_printf("%s", banner_name);
    log_printf("%s", banner_maker);
    log_printf("*     build: %s%s*", build_version, padding(sizeof build_version - 1, 34));
    const char *config_name = config_table.file_name;
    // The length is bounded by the array and printed with a precision, so a name without a
    // terminator is not read past its end.
    size_t config_length = strnlen(config_name, sizeof config_table.file_name);
    log_printf("*    config: %.*s%s *", static_cast<int>(config_length), config_name,
               padding(config_length, 33));
    sys_local_time t = sys_local_time_now();
    // Two digits per value keep the box's columns aligned: 2031 prints as 31.
    auto two = [](int v) { return static_cast<unsigned>(v) % 100u; };
    log_printf("* execution: %02u/%02u/%02u * %02u:%02u:%02u               *", two(t.month),
               two(t.day), two(t.year), two(t.hour), two(t.minute), two(t.second));
    log_printf("%s", banner_rule);
}

void log_set_sink(log_sink_fn sink, void *context)
{
    log_list_state &s = state();
    // Sink and context change under the lock together, so append never passes one sink the other's
    // context.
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

const char *log_list_text(int back)
{
    log_list_state &s = state();
    // Refuses slots that have not been written yet as well as negative steps.
    if (back < 0 || back >= s.count)
        return nullptr;
    // Adding the capacity keeps the dividend from going negative: with next and back both 0 the
    // index is 4095. The returned text may be overwritten once the lock is released.
    int index = (s.next - 1 - back + list_capacity) % list_capacity;
    return s.texts[index];
}
