// pack_format.h: the byte layout of the data pack and its fixed masks, key and check value.
//
// Shared by the engine's pack reader (core/datapack.cpp) and the project's pack builder
// (core/datapack_writer.cpp, tools/packbuilder.cpp), so that both sides always agree.
// The masks and the scrambling key only keep the pack's names and contents from showing in
// a plain dump of the file. Anyone holding this header reads the pack; they protect nothing.
//
// Layout, from the head banner to the end of the file that holds the pack (n entries):
//   head banner     64 bytes            pack_banner
//   entry data      sum of stored sizes  entries back to back, in directory order
//   reserved word   4 bytes             not interpreted (the builder writes 0)
//   directory       261 * n bytes       pack_dir_record, masked
//   trailer         77 bytes            pack_trailer
// Everything before the head banner (an executable the pack is appended to) is ignored.
//
// An entry's stored bytes are a 4-byte unpacked size (masked with pack_unpacked_size_mask)
// followed by the file's bytes in the zlib format, scrambled with pack_key. Entries for
// which pack_stores_raw() holds (JPEG pictures, TrueType fonts) are the file's bytes as
// they are, without size word, compression or scrambling: their readers decode them
// straight from the pack file. The directory flag byte tells the two kinds apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The 64 characters of the head banner and of the trailer's banner (no terminator stored).
inline constexpr char pack_banner[] = "\n> QUILLEVANTE by NUV + KORMEL = PAROLUX 2017 = GPU&CPU@WORK! <\n";
inline constexpr int pack_banner_size = 64;
static_assert(sizeof(pack_banner) == pack_banner_size + 1);

inline constexpr int pack_trailer_size = 77;
inline constexpr int pack_dir_record_size = 261;
inline constexpr int pack_name_size = 256;
inline constexpr int pack_max_entries = 1024;
// The version the builder writes; the reader accepts this and above.
inline constexpr uint8_t pack_version = 3;

// The trailer, the last 77 bytes of the file, little-endian.
#pragma pack(push, 1)
struct pack_trailer {
    uint32_t check_value;
    uint32_t masked_count;         // entry count ^ pack_count_mask
    uint32_t masked_head_distance; // head banner's distance from the end ^ pack_head_mask
    uint8_t version;
    char banner[pack_banner_size];
};

// One directory record, 261 bytes.
struct pack_dir_record {
    uint8_t masked_name[pack_name_size]; // byte k ^ pack_name_mask(k); a zero-terminated name
    uint32_t masked_stored_size;         // stored size ^ pack_size_mask(index)
    uint8_t masked_flag;                 // flag ^ pack_flag_mask
};
#pragma pack(pop)
static_assert(sizeof(pack_trailer) == pack_trailer_size);
static_assert(offsetof(pack_trailer, masked_count) == 4);
static_assert(offsetof(pack_trailer, masked_head_distance) == 8);
static_assert(offsetof(pack_trailer, version) == 12);
static_assert(offsetof(pack_trailer, banner) == 13);
static_assert(sizeof(pack_dir_record) == pack_dir_record_size);
static_assert(offsetof(pack_dir_record, masked_stored_size) == 256);
static_assert(offsetof(pack_dir_record, masked_flag) == 260);

inline constexpr uint32_t pack_count_mask = 0x5A17C3E9u;
inline constexpr uint32_t pack_head_mask = 0xC0DE1A7Bu;
inline constexpr uint32_t pack_unpacked_size_mask = 0x3C5AA5C3u;
inline constexpr uint8_t pack_flag_mask = 0xA5u;

// Flag values the builder writes (before masking).
inline constexpr uint8_t pack_flag_packed = 1; // size word + scrambled zlib stream
inline constexpr uint8_t pack_flag_raw = 0;    // the file's bytes unchanged

// Mask byte for byte k (0..255) of a directory name.
constexpr uint8_t pack_name_mask(int k)
{
    return static_cast<uint8_t>((0x9D + 37 * k) ^ (k >> 3) ^ 0x5C);
}

// Mask of the stored size of directory entry number index.
constexpr uint32_t pack_size_mask(int index)
{
    return 0x7E3A5C91u ^ (static_cast<uint32_t>(index) * 0x9E3779B1u);
}

// The scrambling key: printable text, applied cyclically from its first byte for every buffer.
inline constexpr char pack_key[] =
    "Wendarolith packs its data so that a casual look at the file shows noise; anyone with "
    "this line can read every byte again. Colours, lists and shapes ride here.QV";
inline constexpr int pack_key_length = 161;
static_assert(sizeof(pack_key) == pack_key_length + 1);

// XORs buf with the key from the key's first byte; applying it twice restores the bytes.
inline void pack_scramble(uint8_t *buf, int32_t length)
{
    for (int32_t k = 0; k < length; ++k)
        buf[k] ^= static_cast<uint8_t>(pack_key[k % pack_key_length]);
}

// The check value: FNV-1a over each entry's stored size (4 bytes, little-endian) and flag
// byte, in directory order, all unmasked. It covers sizes and flags, not names or contents.
struct pack_check {
    uint32_t value = 0x811C9DC5u;
    void byte(uint8_t b) { value = (value ^ b) * 16777619u; }
    void entry(int32_t stored_size, uint8_t flag)
    {
        uint32_t s = static_cast<uint32_t>(stored_size);
        for (int i = 0; i < 4; ++i)
            byte(static_cast<uint8_t>(s >> (8 * i)));
        byte(flag);
    }
};

// True for names whose entries the builder stores unchanged: JPEG pictures (the names end
// in "jpg" or "peg", as the picture loaders test) and TrueType fonts (".ttf"), which their
// readers decode straight from the pack file.
constexpr bool pack_stores_raw(std::string_view name)
{
    auto ends = [&](std::string_view tail) {
        return name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail;
    };
    return ends("jpg") || ends("peg") || ends(".ttf");
}
