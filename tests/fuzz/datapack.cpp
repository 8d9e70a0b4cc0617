// Fuzz target: the data pack reader and whole-file loads from the pack it accepted.
// Each input is written as "wendarolith.dat" in a private folder and opened as the pack.
#include "core/datapack.h"
#include "core/files.h"
#include "tests/fuzz/private_folder.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = fuzz_private_folder::enter();
    if (!ready)
        return 0;
    fuzz_private_folder::write_input("wendarolith.dat", data, size);
    char start[] = "no-such-program";
    if (datapack_open(start) != 0)
        return 0;
    for (int i = 0; i < datapack.entry_count && i < 64; ++i) {
        uint8_t *bytes = nullptr;
        int32_t n = file_load(datapack.directory[i].name, &bytes, 0);
        if (n >= 0)
            std::free(bytes);
        int h = file_open_read(datapack.directory[i].name);
        if (h >= 0) {
            char line[64];
            file_read_line(h, line, sizeof line, 1);
            sys_file_close(h);
        }
    }
    return 0;
}
