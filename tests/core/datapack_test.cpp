/*
 * Builds packs in memory, writes them to a temporary folder and checks what datapack_open accepts
 * and what the lookups return. A pack is a 64-byte banner, the stored entries, a reserved word, a
 * directory and a trailer. Positions are distances back from the end of the file, so a pack still
 * works when appended to a program. The helpers repeat the layout arithmetic by hand, which lets
 * tests read stored bytes directly and spoil single fields. Opening fills the global datapack,
 * which the lookups then search.
 */
#include "core/datapack.h"
#include "core/pack_format.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Mixes a larger binary file, texts, names with picture and font endings, and an empty file, so
// that both raw and compressed storage and the zero length are covered.
std::vector<datapack_source> sample_files()
{
    std::vector<uint8_t> big(5000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7 + i / 13);
    return {
        {"wendarolith\\coltab.dat", big},
        {"lists\\a.txt", bytes_of("first line\r\nsecond\r\n")},
        {"pics\\photo.jpg", bytes_of("\xFF\xD8 not really a jpeg \xFF\xD9")},
        {"fonts\\sans.ttf", bytes_of("plain font bytes")},
        {"empty.txt", {}},
    };
}

// The entry's stored bytes, read straight from the pack file at its distance.
std::vector<uint8_t> stored_bytes(const std::vector<uint8_t> &file, const char *name)
{
    int distance = datapack_entry_offset(name);
    int size = datapack_entry_size(name);
    size_t start = file.size() - static_cast<size_t>(distance);
    return std::vector<uint8_t>(file.begin() + static_cast<long>(start), file.begin() + static_cast<long>(start) + size);
}

// Taken by value because descrambling works in place. The first four bytes are a little-endian
// word that yields the unpacked size; they are not scrambled, so the key starts at byte 4.
std::vector<uint8_t> unpack(std::vector<uint8_t> stored)
{
    uint32_t word = uint32_t(stored[0]) | uint32_t(stored[1]) << 8 | uint32_t(stored[2]) << 16 | uint32_t(stored[3]) << 24;
    uLongf size = datapack_unpacked_size(word);
    datapack_descramble(stored.data() + 4, static_cast<int32_t>(stored.size() - 4));
    // The spare byte gives uncompress a real buffer even when the unpacked size is 0.
    std::vector<uint8_t> out(size + 1);
    EXPECT_EQ(uncompress(out.data(), &size, stored.data() + 4, static_cast<uLong>(stored.size() - 4)), Z_OK);
    out.resize(size);
    return out;
}

// Writes the lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02
// 01.
void put_le32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t get_le32(const std::vector<uint8_t> &b, size_t at)
{
    // Each byte is widened to uint32_t before shifting; as a plain int, a byte of 128 or more
    // shifted by 24 would reach the sign bit.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Offset in the file of directory record i of a pack with n entries.
size_t record_at(const std::vector<uint8_t> &pack, int n, int i)
{
    // The directory ends where the 77-byte trailer begins. With n = 5 and records of 261 bytes,
    // record 0 starts 77 + 5 * 261 = 1382 bytes before the end and record 4 starts 338 before it.
    return pack.size() - pack_trailer_size - static_cast<size_t>(pack_dir_record_size) * static_cast<size_t>(n - i);
}

// Recomputes the trailer's check value from the (possibly altered) directory.
void reseal(std::vector<uint8_t> &pack, int n)
{
    pack_check check;
    for (int i = 0; i < n; ++i) {
        size_t r = record_at(pack, n, i);
        check.entry(static_cast<int32_t>(get_le32(pack, r + 256) ^ pack_size_mask(i)), pack[r + 260] ^ pack_flag_mask);
    }
    put_le32(pack, pack.size() - pack_trailer_size, check.value);
}

} // namespace

TEST(DataPack, BuilderAndReaderAgreeOnEveryEntry)
{
    temp_folder dir;
    auto files = sample_files();
    ASSERT_EQ(open_separate_pack(files), 0);
    std::vector<uint8_t> file = temp_folder::read("wendarolith.dat");

    EXPECT_STREQ(datapack.path, "wendarolith.dat");
    EXPECT_EQ(datapack.entry_count, 5);
    EXPECT_EQ(datapack.file_size, static_cast<int32_t>(file.size()));

    // Distances follow from the layout: the last entry ends at the reserved word.
    int n = datapack.entry_count;
    // 81 is the 77-byte trailer plus the 4-byte reserved word, and 261 is one record: 256 bytes of
    // name, 4 of size and 1 of flag.
    EXPECT_EQ(datapack.directory[n - 1].distance, 81 + 261 * n + datapack.directory[n - 1].stored_size);
    // Entries lie back to back, so each one starts its own stored size before the next.
    for (int i = 0; i + 1 < n; ++i)
        EXPECT_EQ(datapack.directory[i].distance, datapack.directory[i + 1].distance + datapack.directory[i].stored_size);
    // The banner's 64 bytes end exactly where the first entry begins.
    EXPECT_EQ(std::memcmp(file.data() + file.size() - datapack.directory[0].distance - 64, pack_banner, 64), 0);

    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        // An offset of 0 means not found; going on would make stored_bytes slice the file with a
        // size of -1.
        ASSERT_GT(datapack_entry_offset(f.name.c_str()), 0);
        std::vector<uint8_t> stored = stored_bytes(file, f.name.c_str());
        if (pack_stores_raw(f.name))
            EXPECT_EQ(stored, f.data);
        else
            EXPECT_EQ(unpack(stored), f.data);
    }
    close_pack();
}

TEST(DataPack, LookupsCompareExactNamesAndTakeTheFirst)
{
    temp_folder dir;
    ASSERT_EQ(open_separate_pack({{"wendarolith\\coltab.dat", bytes_of("a")},
                                  {"p.jpg", bytes_of("bb")},
                                  {"p.jpg", bytes_of("ccc")}}),
              0);
    // Of the two entries with this name the first is taken: "bb" has 2 bytes, "ccc" would give 3.
    EXPECT_EQ(datapack_entry_size("p.jpg"), 2);
    EXPECT_EQ(datapack_entry_offset("p.jpg"), datapack.directory[1].distance);
    EXPECT_GT(datapack_entry_offset("wendarolith\\coltab.dat"), 0);
    // Case and slash direction both count. A missing name gives offset 0, which no entry can have
    // because the trailer lies behind it, but size -1, since 0 is a possible size.
    EXPECT_EQ(datapack_entry_offset("Wendarolith\\Coltab.dat"), 0);
    EXPECT_EQ(datapack_entry_size("Wendarolith\\Coltab.dat"), -1);
    EXPECT_EQ(datapack_entry_offset("wendarolith/coltab.dat"), 0);
    EXPECT_EQ(datapack_entry_size(nullptr), -1);
    close_pack();
}

TEST(DataPack, DiscoveryTakesTheExecutableThenTheSeparateFileThenNone)
{
    temp_folder dir;
    // 3000 bytes are more than a trailer, so this program is turned down for its contents and not
    // for its length.
    std::vector<uint8_t> program = bytes_of(std::string(3000, 'P'));
    std::vector<uint8_t> appended = program;
    auto pack_a = build_pack({{"from-exe.txt", bytes_of("exe")}});
    appended.insert(appended.end(), pack_a.begin(), pack_a.end());
    auto pack_b = build_pack({{"from-dat.txt", bytes_of("dat")}, {"b.txt", bytes_of("b")}});

    struct row {
        const char *what;
        bool exe_has_pack;
        bool separate;
        const char *start_text;
        const char *path;
        int entries;
    } rows[] = {
        {"appended wins", true, true, "prog", "prog", 1},
        {"quoted path with words after", true, false, "\"prog\" win fhd", "prog", 1},
        {"executable without pack", false, true, "prog", "wendarolith.dat", 2},
        {"missing executable", false, true, "missing-prog", "wendarolith.dat", 2},
        {"nothing at all", false, false, "prog", "", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        temp_folder::write("prog", r.exe_has_pack ? appended : program);
        // Removes what an earlier row left behind; rows without a separate file depend on it.
        std::remove("wendarolith.dat");
        if (r.separate)
            temp_folder::write("wendarolith.dat", pack_b);
        // A fresh copy for each row, because datapack_open takes a writable char pointer.
        std::string start = r.start_text;
        EXPECT_EQ(datapack_open(start.data()), 0);
        EXPECT_STREQ(datapack.path, r.path);
        EXPECT_EQ(datapack.entry_count, r.entries);
        // Having no pack is still a successful open. The row before this one had loaded
        // from-dat.txt, so the lookups also show that the old directory is gone.
        if (r.entries == 0) {
            EXPECT_EQ(datapack_entry_offset("from-dat.txt"), 0);
            EXPECT_EQ(datapack_entry_size("from-dat.txt"), -1);
        }
    }
    close_pack();
}

TEST(DataPack, RefusedPacksGiveMinusOneAndTheirLogLine)
{
    temp_folder dir;
    auto files = sample_files();
    const auto good = build_pack(files);
    const int n = static_cast<int>(files.size());
    const size_t trailer = good.size() - pack_trailer_size;
    // The trailer holds the check value at 0, the entry count at 4, the head distance at 8 and the
    // version at 12. The head distance is masked and leads back from the end of the file to the
    // banner.
    const size_t head = good.size() - (get_le32(good, trailer + 8) ^ pack_head_mask);

    // Each spoil function changes a fresh copy of the good pack. The expected line tells which
    // stage refuses it: the trailer's version and banner, then the header's distance and count,
    // then the check value and the records. A count of 1000 is under the 1024 limit, but would
    // need 261000 bytes of directory, far more than this pack has.
    struct row {
        const char *what;
        void (*spoil)(std::vector<uint8_t> &, size_t trailer, size_t head, int n);
        const char *line;
    } rows[] = {
        {"version 2", [](auto &p, size_t t, size_t, int) { p[t + 12] = 2; }, "datapack version"},
        {"trailer banner", [](auto &p, size_t t, size_t, int) { p[t + 20] ^= 1; }, "datapack version"},
        {"shorter than the trailer", [](auto &p, size_t, size_t, int) { p.resize(76); }, "datapack version"},
        {"empty file", [](auto &p, size_t, size_t, int) { p.clear(); }, "datapack version"},
        {"head banner", [](auto &p, size_t, size_t h, int) { p[h + 1] ^= 1; }, "datapack header"},
        {"head distance past the start",
         [](auto &p, size_t t, size_t, int) { put_le32(p, t + 8, uint32_t(p.size() + 1) ^ pack_head_mask); },
         "datapack header"},
        {"more than 1024 entries",
         [](auto &p, size_t t, size_t, int) { put_le32(p, t + 4, 1025u ^ pack_count_mask); }, "datapack header"},
        {"count larger than the head distance allows",
         [](auto &p, size_t t, size_t, int) { put_le32(p, t + 4, 1000u ^ pack_count_mask); }, "datapack header"},
        {"check value", [](auto &p, size_t t, size_t, int) { p[t] ^= 0x40; }, "datapack crc"},
        {"flag changed", [](auto &p, size_t, size_t, int n) { p[record_at(p, n, 1) + 260] ^= 2; }, "datapack crc"},
        {"unterminated name",
         [](auto &p, size_t, size_t, int n) {
             // Fills all 256 name bytes with a masked 'a', so that no terminator remains after
             // unmasking. The mask depends on the position in the name.
             size_t r = record_at(p, n, 2);
             for (int k = 0; k < 256; ++k)
                 p[r + size_t(k)] = uint8_t('a') ^ pack_name_mask(k);
             reseal(p, n);
         },
         "datapack crc"},
        {"stored size runs outside the file",
         [](auto &p, size_t, size_t, int n) {
             // Unmask, add 100000, mask again. The sum exceeds the whole file, so the entry would
             // have to start before it.
             size_t r = record_at(p, n, 0);
             put_le32(p, r + 256, ((get_le32(p, r + 256) ^ pack_size_mask(0)) + 100000u) ^ pack_size_mask(0));
             reseal(p, n);
         },
         "datapack crc"},
        {"negative stored size",
         [](auto &p, size_t, size_t, int n) {
             size_t r = record_at(p, n, 1);
             // As a signed 32-bit number 0xFFFFFFF0 is -16.
             put_le32(p, r + 256, 0xFFFFFFF0u ^ pack_size_mask(1));
             reseal(p, n);
         },
         "datapack crc"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<uint8_t> bad = good;
        r.spoil(bad, trailer, head, n);
        temp_folder::write("wendarolith.dat", bad);
        log_capture cap;
        // This program does not exist, so opening goes on to the spoilt separate file.
        char start[] = "no-such-program";
        EXPECT_EQ(datapack_open(start), -1);
        EXPECT_TRUE(cap.has(r.line));
        // A refused pack must leave nothing behind, neither entries nor a path.
        EXPECT_EQ(datapack.entry_count, 0);
        EXPECT_STREQ(datapack.path, "");
    }
    close_pack();
}

TEST(DataPack, AppendedPackFailingOnlyItsCheckIsNotReplaced)
{
    temp_folder dir;
    auto good = build_pack({{"a.txt", bytes_of("a")}});
    temp_folder::write("wendarolith.dat", good);

    // A spoilt trailer or head in the executable: silently yields to the separate file.
    std::vector<uint8_t> exe = bytes_of("program bytes");
    std::vector<uint8_t> spoilt = good;
    // Byte 12 of the trailer is the version.
    spoilt[spoilt.size() - pack_trailer_size + 12] = 2;
    exe.insert(exe.end(), spoilt.begin(), spoilt.end());
    temp_folder::write("prog", exe);
    {
        // The inner block ends this capture before the second part starts its own.
        log_capture cap;
        char start[] = "prog";
        EXPECT_EQ(datapack_open(start), 0);
        EXPECT_STREQ(datapack.path, "wendarolith.dat");
        EXPECT_TRUE(cap.lines().empty());
    }

    // A wrong check value in the executable's pack is fatal, good separate file or not.
    exe = bytes_of("program bytes");
    spoilt = good;
    spoilt[spoilt.size() - pack_trailer_size] ^= 1;
    exe.insert(exe.end(), spoilt.begin(), spoilt.end());
    temp_folder::write("prog", exe);
    log_capture cap;
    char start[] = "prog";
    EXPECT_EQ(datapack_open(start), -1);
    EXPECT_TRUE(cap.has("datapack crc"));
    close_pack();
}

TEST(DataPack, DescrambleRestartsTheKeyForEveryBuffer)
{
    std::vector<uint8_t> plain(400);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> whole = plain;
    pack_scramble(whole.data(), 400);
    EXPECT_NE(whole, plain);

    // Byte k takes key byte k mod 161, so the key wraps inside a long buffer...
    for (int k : {0, 160, 161, 322, 399})
        EXPECT_EQ(whole[size_t(k)], plain[size_t(k)] ^ uint8_t(pack_key[k % 161])) << k;
    // ...and starts afresh for a second buffer.
    std::vector<uint8_t> halves = whole;
    // The second call starts again at key byte 0, but byte 200 was scrambled with key byte 200 -
    // 161 = 39. The second half therefore stays wrong, while one call over all 400 bytes restores
    // the data.
    datapack_descramble(halves.data(), 200);
    datapack_descramble(halves.data() + 200, 200);
    EXPECT_NE(halves, plain);
    datapack_descramble(whole.data(), 400);
    EXPECT_EQ(whole, plain);
}

TEST(DataPack, BuilderRefusesWhatTheReaderCouldNotHold)
{
    std::vector<uint8_t> pack;
    std::string error;
    // The name field has 256 bytes including the terminator, so 255 characters are the longest
    // name that fits.
    EXPECT_FALSE(datapack_build({{std::string(256, 'a'), {}}}, pack, &error));
    EXPECT_TRUE(datapack_build({{std::string(255, 'a'), {}}}, pack, &error));
    // Lookups compare names exactly, and the builder accepts neither upper case nor forward
    // slashes.
    EXPECT_FALSE(datapack_build({{"Upper.txt", {}}}, pack, &error));
    EXPECT_FALSE(datapack_build({{"a/b.txt", {}}}, pack, &error));
    EXPECT_FALSE(datapack_build(std::vector<datapack_source>(1025, {"a", {}}), pack, &error));
    EXPECT_TRUE(datapack_build({}, pack, &error));
    // An empty pack is the banner, the reserved word and the trailer, 145 bytes in all. The vector
    // was used for an earlier pack, so building has to replace its contents, not append.
    EXPECT_EQ(pack.size(), 64u + 4u + 77u);
}
