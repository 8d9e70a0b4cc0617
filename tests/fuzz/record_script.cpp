// Fuzz target: record scripts. Each input is loaded as a script from the data folder, the
// brace blocks of the first loaded events are expanded as playback would, every line is
// also given to the line reader as a ';' list, and the list is saved and read back.
#include "records/records.h"
#include "records/records_internal.h"
#include "tests/fuzz/private_folder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = fuzz_private_folder::enter();
    if (!ready)
        return 0;
    std::filesystem::create_directories("dat");
    fuzz_private_folder::write_input("dat/f.crs", data, size);
    define_count = 0;
    event_list.recording_on = 1;
    records_load("f.crs");

    // Expansion adds events after the one expanded, never before it, so the nodes taken here
    // stay the loaded events. Events that blocks add are not expanded again.
    std::vector<record_event *> loaded;
    for (record_event *e = &event_list.first; e != event_list.end && loaded.size() < 64; e = e->next)
        loaded.push_back(e);
    for (record_event *e : loaded) {
        e->fired = 1;
        brace_block_expand(e);
    }

    const std::string text(reinterpret_cast<const char *>(data), size);
    int32_t t = 0;
    insert_time_offset = size % 2 ? 1000 : -1;
    for (size_t at = 0, lines = 0; at < text.size() && lines < 64; ++lines) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, std::min<size_t>(end - at, 127));
        line = line.c_str();
        (void)time_string_check(line.c_str());
        (void)number_or_define(line.c_str());
        record_line_parse(&t, line.data(), 1);
        at = end + 1;
    }
    insert_time_offset = -1;

    std::remove("dat/out.crs");
    records_save("out.crs");
    records_load("out.crs");
    events_clear();
    return 0;
}
