// gen_bios: writes the emulated PC's BIOS image "bios" and its blank hard-disk image
// "hd.img" into a folder.
//
// Usage: gen_bios FOLDER CODE HD_BYTES
//
// CODE is tools/msdos_bios.asm assembled by nasm into a flat binary for F000:0100: a jump
// over the table directory at offset 3, then the handlers and the program. The image is that
// code, the decoder tables after it (from the opcode table of sources/msdos/msdos_tables.cpp,
// their addresses written into the directory) and zeros up to 65,280 bytes. "hd.img" is
// HD_BYTES zero bytes: the emulator takes only its size, as the disk's sector count.
#include "sources/msdos/msdos.h"
#include "sources/msdos/msdos_tables.h"
#include "tools/text_output.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER CODE HD_BYTES\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "gen_bios: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<uint8_t> code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t directory_end = 3 + 4 * msdos_table_count;
    if (code.size() < directory_end || code.size() > msdos_bios_size) {
        std::fprintf(stderr, "gen_bios: %s is not a BIOS code image\n", argv[2]);
        return 1;
    }
    for (size_t i = 3; i < directory_end; ++i)
        if (code[i] != 0) {
            std::fprintf(stderr, "gen_bios: %s has no room for the table directory at offset 3\n", argv[2]);
            return 1;
        }

    std::string image(msdos_bios_size, '\0');
    std::copy(code.begin(), code.end(), image.begin());
    uint32_t tables_at = static_cast<uint32_t>((code.size() + 15) & ~size_t{15});
    std::span<uint8_t> bytes(reinterpret_cast<uint8_t *>(image.data()), image.size());
    if (msdos_tables_write(bytes, tables_at) == 0) {
        std::fprintf(stderr, "gen_bios: the tables do not fit after %zu bytes of code\n", code.size());
        return 1;
    }
    long hd_bytes = std::strtol(argv[3], nullptr, 10);
    if (hd_bytes < 0) {
        std::fprintf(stderr, "gen_bios: bad disk size %s\n", argv[3]);
        return 2;
    }
    const std::string files[2][2] = {{"bios", image}, {"hd.img", std::string(static_cast<size_t>(hd_bytes), '\0')}};
    for (const auto &file : files) {
        const std::string path = folder + "/" + file[0];
        if (!write_text_file(path, file[1])) {
            std::fprintf(stderr, "gen_bios: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
