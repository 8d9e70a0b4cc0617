// Fuzz target: posteffect command lines from outside (scripts, snapshots, combo files), one
// a line, run on a state; the state is then written out, every line within the writer's
// bound, and read back.
#include "core/frames.h"
#include "core/log.h"
#include "posteffects/commands.h"
#include "posteffects/module_data.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void quiet(const char *, void *) {}

void check_line(void *context, const char *line)
{
    if (std::strlen(line) >= static_cast<size_t>(pfx_line_max))
        std::abort();
    static_cast<std::string *>(context)->append(line).push_back('\n');
}

void run_lines(const std::string &text, pfx_state &state)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        pfx_command_line(line.c_str(), &state, 0);
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    log_set_sink(quiet, nullptr);
    const frame_size saved = render_size;
    render_size = {64, 48};
    std::string text(reinterpret_cast<const char *>(data), size);
    for (char &c : text)
        if (c == '\0')
            c = '\n';

    pfx_state state;
    pfx_state_set_defaults(&state, 64, 48);
    run_lines(text, state);
    std::string written;
    pfx_write_state(state, check_line, &written);
    pfx_state back;
    pfx_state_set_defaults(&back, 64, 48);
    run_lines(written, back);

    lens_level = twirl_level = 64;
    render_size = saved;
    log_set_sink(nullptr, nullptr);
    return 0;
}
