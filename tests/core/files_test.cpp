/*
 * Runs the file layer against real files in a temporary folder and small packs built on the spot.
 * A test sets up the folder, writes files, opens a pack where it needs one, makes its calls and
 * closes the pack before the folder object goes. The open pack, io_error_flag and mem_usage are
 * shared by the whole process, so what one test leaves behind would reach the next. Where lookup
 * order matters, one name is stored in several places with different contents, and the bytes that
 * come back tell which place won.
 */
#include "core/files.h"
#include "core/memory.h"
#include "core/pack_format.h"
#include "platform/platform.h"
#include "tests/support/log_capture.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Loads a file and returns its bytes (the trailing zero checked and dropped), or nothing.
struct loaded {
    // The byte count on success, -1 on failure. An empty file gives 0, so callers must test for
    // below zero, not for zero.
    int32_t result;
    std::string bytes;
};

// The buffer belongs to the caller once file_load succeeds, so it is copied into a string and
// freed here. On failure the pointer is not touched at all, since file_load may leave it unchanged
// or cleared.
loaded load(const char *name, uint8_t disk)
{
    uint8_t *data = nullptr;
    int32_t n = file_load(name, &data, disk);
    loaded out{n, {}};
    if (n >= 0) {
        EXPECT_NE(data, nullptr);
        // The zero lies one past the reported size, so an entry of n bytes needs a block of at
        // least n + 1. Even the empty entry, with result 0, must give a block whose first byte can
        // be read.
        EXPECT_EQ(data[n], 0) << "no zero after the data";
        out.bytes.assign(reinterpret_cast<char *>(data), static_cast<size_t>(n));
        std::free(data);
    }
    return out;
}

// A short read shows up as a shorter string and a failed one as an empty string, so comparing with
// the expected text covers the count as well.
std::string read_from(int handle, int count)
{
    std::string s(static_cast<size_t>(count), '\0');
    int64_t n = sys_file_read(handle, s.data(), count);
    s.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return s;
}

} // namespace

TEST(FileLoad, ReadsFromThePackThenTheDataFolder)
{
    // The folder object has to exist before the first write: temp_folder::write is static and
    // takes relative names, yet its files land under dir.path().
    temp_folder dir;
    // Long enough that one small read or a 16-bit length could not hold it. The letters put in at
    // every seventh place vary the data, so a misplaced block would not compare equal.
    std::string big(70000, 'x');
    for (size_t i = 0; i < big.size(); i += 7)
        big[i] = static_cast<char>('a' + i % 26);
    temp_folder::write("dat/lists/a.txt", "from the data folder");
    temp_folder::write("dat/saved.ctd", "saved by the program");
    temp_folder::write("lists/a.txt", "beside the program");
    ASSERT_EQ(open_separate_pack({{"lists\\a.txt", bytes_of("from the pack")},
                                  {"wendarolith\\big.dat", bytes_of(big)},
                                  {"empty.txt", {}}}),
              0);

    struct row {
        const char *name;
        uint8_t disk;
        int32_t result;
        std::string bytes;
        // Expected lines hold the name in lower case, as in Saved.ctd giving "saved.ctd".
        // Saved.ctd logs the miss in the pack and still succeeds, so this line alone does not mean
        // that the load failed.
        const char *line; // a log line the call must write, or null
    } rows[] = {
        {"lists\\a.txt", 0, 13, "from the pack", nullptr},
        {"Lists\\A.TXT", 0, 13, "from the pack", nullptr},
        {"wendarolith\\big.dat", 0, 70000, big, nullptr},
        {"empty.txt", 0, 0, "", nullptr},
        // Not in the pack: read back from the data folder, where the program saves.
        {"Saved.ctd", 0, 20, "saved by the program", "Datapack file not found: saved.ctd"},
        {"nowhere.txt", 0, -1, "", "Datapack file not found: nowhere.txt"},
        // The disk flag reads the lowercased name itself, not below the data folder.
        {"Lists\\A.TXT", 1, 18, "beside the program", nullptr},
        {"missing.txt", 1, -1, "", "FILEREAD ERROR: missing.txt"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.name) + (r.disk ? " from disk" : " from the pack"));
        // Made anew for each row, so a line logged by an earlier row cannot satisfy this one.
        log_capture cap;
        loaded got = load(r.name, r.disk);
        EXPECT_EQ(got.result, r.result);
        EXPECT_EQ(got.bytes, r.bytes);
        if (r.line) {
            EXPECT_TRUE(cap.has(r.line)) << r.line;
        }
        // A missing file is an ordinary result: the rows that return -1 must leave the global
        // error flag at 0 too.
        EXPECT_EQ(io_error_flag.load(), 0);
    }

    // A full path is used as it stands, capitals and all.
    temp_folder::write("Upper/Case.TXT", "full path");
    // On a case-sensitive file system a lowercased path would miss this file, so the load succeeds
    // only if the capitals are kept.
    std::string full = (dir.path() / "Upper/Case.TXT").string();
    EXPECT_EQ(load(full.c_str(), 1).bytes, "full path");
    close_pack();
}

TEST(FileLoad, NotFoundLeavesTheCallersPointerAlone)
{
    temp_folder dir;
    close_pack();
    // The pointer starts at a real variable instead of null, so that clearing it and leaving it
    // alone can be told apart.
    uint8_t marker = 7;
    uint8_t *data = &marker;
    EXPECT_EQ(file_load("absent.txt", &data, 0), -1);
    EXPECT_EQ(data, &marker);
}

// Damages two entries in different ways after the pack is opened. That works because file_load
// reads the entry's bytes from the file at the time of the call, while the entry positions are
// already known from datapack_open.
TEST(FileLoad, DamagedEntriesFailWithoutADanglingPointer)
{
    temp_folder dir;
    std::string text(3000, 'q');
    auto pack = build_pack({{"a.txt", bytes_of(text)}, {"b.txt", bytes_of(text)}, {"c.txt", bytes_of("ok")}});
    temp_folder::write("wendarolith.dat", pack);
    char start[] = "no-such-program";
    ASSERT_EQ(datapack_open(start), 0);
    // Entry offsets count back from the end of the pack, hence the subtraction. They stay valid
    // below because bytes are changed in place and the pack keeps its length.
    const size_t a_at = pack.size() - static_cast<size_t>(datapack_entry_offset("a.txt"));
    const size_t b_at = pack.size() - static_cast<size_t>(datapack_entry_offset("b.txt"));

    // a.txt: a spoilt zlib stream. b.txt: a size word announcing 1.5 GB.
    pack[a_at + 4 + 2] ^= 0x55;
    // An entry starts with a 4-byte size word, then the zlib stream. Skipping two more bytes steps
    // over the zlib header, so the damage falls in the compressed data and shows up during
    // unpacking, after the block was allocated.
    pack[a_at + 4 + 3] ^= 0x55;
    // The size is stored XORed with the mask, so the false size is masked as well to come out as
    // 1500000000. That still fits a positive 32-bit integer, so a check for negative sizes would
    // not stop it.
    uint32_t huge = 1500000000u ^ pack_unpacked_size_mask;
    // The size word is stored lowest byte first; shifting by 0, 8, 16 and 24 writes it that way on
    // any host.
    for (int i = 0; i < 4; ++i)
        pack[b_at + size_t(i)] = static_cast<uint8_t>(huge >> (8 * i));
    temp_folder::write("wendarolith.dat", pack);

    // The unpacked block is released and the caller's pointer cleared; a size refused before
    // anything was allocated leaves the pointer as it was.
    uint8_t marker = 7;
    // The first pair spells out its type so that the list's element type can be deduced; the
    // second pair then converts to it.
    for (auto [name, after] : {std::pair<const char *, uint8_t *>{"A.txt", nullptr}, {"b.txt", &marker}}) {
        SCOPED_TRACE(name);
        log_capture cap;
        uint8_t *data = &marker;
        EXPECT_EQ(file_load(name, &data, 0), -1);
        EXPECT_EQ(data, after);
        EXPECT_TRUE(cap.has(std::string("FILEREAD ERROR: ") + name));
        EXPECT_EQ(io_error_flag.load(), 0);
    }
    // The damage stays within its own entry: a neighbour loads normally after two failures, with
    // the pack still open.
    EXPECT_EQ(load("c.txt", 0).bytes, "ok");

    // The pack file vanished after it was opened.
    std::remove("wendarolith.dat");
    log_capture cap;
    EXPECT_EQ(load("c.txt", 0).result, -1);
    EXPECT_TRUE(cap.has("FILEREAD ERROR: c.txt"));
    close_pack();
}

// The same name resolves in a fixed order. pic.jpg is both in the pack and below dat, and the
// pack's bytes must win; lists\a.txt is missing from the pack, so it falls through to the data
// folder, in either case of letters.
TEST(FileOpenRead, ResolvesFullPathsThenThePackThenTheDataFolder)
{
    temp_folder dir;
    temp_folder::write("dat/lists/a.txt", "data folder");
    temp_folder::write("dat/pic.jpg", "disk jpeg");
    temp_folder::write("x.txt", "full");
    ASSERT_EQ(open_separate_pack({{"pic.jpg", bytes_of("RAWJPEG")}}), 0);

    std::string full = (dir.path() / "x.txt").string();
    struct row {
        std::string name;
        std::string first_bytes;
    } rows[] = {
        {full, "full"},
        {"lists\\a.txt", "data folder"},
        {"LISTS\\A.txt", "data folder"},
        {"Pic.JPG", "RAWJPEG"}, // the pack file, at the entry's first stored byte
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        int h = file_open_read(r.name.c_str());
        ASSERT_GE(h, 0);
        // Reads exactly as many bytes as expected. For Pic.JPG the handle is on the pack file
        // itself, so a longer read could run on into whatever follows the entry.
        EXPECT_EQ(read_from(h, static_cast<int>(r.first_bytes.size())), r.first_bytes);
        sys_file_close(h);
        EXPECT_EQ(file_exists(r.name.c_str()), 1);
    }
    EXPECT_EQ(file_open_read("nothing.txt"), -1);
    EXPECT_EQ(file_exists("nothing.txt"), 0);

    // The two pic.jpg files differ in length, 7 bytes in the pack and 9 on disk, so the number
    // shows that file_size searches in the same order as file_open_read.
    EXPECT_EQ(file_size("pic.jpg"), 7);           // the pack's stored size
    EXPECT_EQ(file_size("lists\\a.txt"), 11);     // the data folder's file
    EXPECT_EQ(file_size("nothing.txt"), -1);
    close_pack();
}

// Unlike the picture above, this entry has to be read through its unpacked text. The handle must
// behave like one on an ordinary file: line reading, reading from the start and seeking all work
// on the text and stop at its end.
TEST(FileOpenRead, LinesOfAPackedEntryAreItsUnpackedText)
{
    temp_folder dir;
    const std::string text = "first line\r\nSecond Line \n\nlast";
    ASSERT_EQ(open_separate_pack({{"lists\\launch.txt", bytes_of(text)}, {"other.txt", bytes_of("x")}}), 0);
    const int64_t usage = mem_usage.load();
    int h = file_open_read("Lists\\Launch.txt");
    ASSERT_GE(h, 0);
    char line[64];
    std::vector<std::pair<int, std::string>> got;
    for (int i = 0; i < 5; ++i) {
        // Only the second call normalises, which lowercases "Second Line " and trims its trailing
        // blank. The empty third line still returns 1; 0 comes back once the data is used up.
        const int result = file_read_line(h, line, sizeof line, i == 1);
        got.emplace_back(result, line);
    }
    sys_file_close(h);
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{
                       {1, "first line"}, {1, "second line"}, {1, ""}, {1, "last"}, {0, ""}}));
    EXPECT_EQ(mem_usage.load(), usage) << "the unpacked copy is not counted as kept";

    // Its bytes from the start, and a seek, as a file of that text would give them.
    h = file_open_read("lists\\launch.txt");
    ASSERT_GE(h, 0);
    // The end is at 30, the length of the unpacked text and not of the stored entry. Position 6 is
    // just past "first ", so the four bytes read there are "line".
    EXPECT_EQ(sys_file_seek(h, 0, sys_seek_end), static_cast<int64_t>(text.size()));
    EXPECT_EQ(sys_file_seek(h, 6, sys_seek_start), 6);
    EXPECT_EQ(read_from(h, 4), "line");
    sys_file_close(h);
    EXPECT_EQ(file_exists("lists\\launch.txt"), 1);
    close_pack();
}

// The writing calls accept only names that stay below their folder. A name with a ".." part is
// refused even where it would resolve inside, as with lists\.., and so are full paths, drive
// letters and a leading separator, with or without overwrite.
TEST(FileWriters, NamesThatLeaveTheirFolderAreRefused)
{
    temp_folder dir;
    temp_folder::write("dat/keep.txt", "k");
    temp_folder::write("keep.txt", "beside the data folder");
    const std::string full = (dir.path() / "full.txt").string();
    const char *refused[] = {"..\\escaped.txt", "../escaped.txt", "a\\..\\..\\escaped.txt", "lists\\..",
                             full.c_str(), "c:\\escaped.txt", "\\escaped.txt"};
    for (const char *name : refused) {
        SCOPED_TRACE(name);
        for (uint8_t under_dat : {0, 1})
            for (uint8_t overwrite : {0, 1})
                EXPECT_EQ(file_create(name, overwrite, under_dat), -1);
    }
    // Both places are checked because the base folder differs: ..\escaped.txt taken from dat would
    // land here, and taken from the current folder it would land one level up.
    EXPECT_FALSE(fs::exists("escaped.txt"));
    EXPECT_FALSE(fs::exists("../escaped.txt"));
    fs::remove("../escaped.txt"); // should the refusal fail, leave nothing beside the folder
    EXPECT_FALSE(fs::exists(full));
    EXPECT_EQ(file_delete("..\\keep.txt"), -1);
    EXPECT_EQ(file_chmod("..\\keep.txt", 0), -1);
    EXPECT_EQ(file_delete((dir.path() / "keep.txt").string().c_str()), -1);
    // The 22 bytes are "beside the data folder", so the file that ..\keep.txt points at from dat
    // was neither deleted nor emptied.
    EXPECT_EQ(temp_folder::read("keep.txt").size(), 22u);
    EXPECT_TRUE(fs::exists("dat/keep.txt"));

    // Dots that are not a ".." part stay where they are.
    for (const char *name : {"..x.txt", "a..b\\c.txt", "x..\\y.txt", ".\\dot.txt"}) {
        SCOPED_TRACE(name);
        int h = file_create(name, 1, 1);
        EXPECT_GE(h, 0);
        sys_file_close(h);
    }
    EXPECT_TRUE(fs::exists("dat/..x.txt"));
    EXPECT_TRUE(fs::exists("dat/a..b/c.txt"));
    EXPECT_TRUE(fs::exists("dat/dot.txt"));
    // The bare name deletes dat/keep.txt, so deletion works below the data folder and the -1
    // results above come from the names.
    EXPECT_EQ(file_delete("keep.txt"), 0);
}

// Without overwrite a taken name gets a three-digit number before its extension, counting up to
// the first free one: shot.tga and shot001.tga exist, so shot002.tga is created. A dot in a folder
// name is no extension, so take.2\clip becomes clip001 with the number at the end.
TEST(FileCreate, NumbersTakenNamesAndReplacesWithOverwrite)
{
    temp_folder dir;
    temp_folder::write("dat/shot.tga", "1");
    temp_folder::write("dat/shot001.tga", "2");
    temp_folder::write("dat/take.2/clip", "3");
    temp_folder::write("dat/noext", "4");
    temp_folder::write("dat/long.txt", "a long old text");
    ASSERT_EQ(open_separate_pack({{"inpack.tga", bytes_of("p")}}), 0);

    struct row {
        const char *name;
        uint8_t overwrite;
        const char *created; // the disk file that must now be empty
    } rows[] = {
        {"shot.tga", 0, "dat/shot002.tga"},
        {"fresh.tga", 0, "dat/fresh.tga"},
        {"inpack.tga", 0, "dat/inpack001.tga"}, // a name in the pack counts as taken
        {"take.2\\clip", 0, "dat/take.2/clip001"},
        {"noext", 0, "dat/noext001"},
        {"long.txt", 1, "dat/long.txt"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        int h = file_create(r.name, r.overwrite, 1);
        ASSERT_GE(h, 0);
        sys_file_close(h);
        EXPECT_TRUE(fs::exists(r.created));
        // For long.txt this shows that overwrite empties the old file; otherwise its 15 bytes
        // would remain after a shorter write.
        EXPECT_EQ(fs::file_size(r.created), 0u);
    }
    EXPECT_EQ(temp_folder::read("dat/shot.tga").size(), 1u);

    // Without the data-folder flag the bare name is created.
    int h = file_create("bare.txt", 1, 0);
    ASSERT_GE(h, 0);
    EXPECT_EQ(sys_file_write(h, "hi", 2), 2);
    sys_file_close(h);
    EXPECT_EQ(temp_folder::read("bare.txt").size(), 2u);

    EXPECT_EQ(file_delete("shot.tga"), 0);
    EXPECT_FALSE(fs::exists("dat/shot.tga"));
    // The second delete finds nothing and returns -1, so a missing file counts as a failure.
    EXPECT_EQ(file_delete("shot.tga"), -1);
    close_pack();
}

// Follows a file from saving to loading. file_create puts it below dat, and file_load, finding no
// such entry in the open pack, must fall back to that same folder under the same name.
TEST(FileCreate, ASavedFileLoadsAgainWithoutAPackEntry)
{
    temp_folder dir;
    ASSERT_EQ(open_separate_pack({{"other.txt", bytes_of("x")}}), 0);
    int h = file_create("velm-take.crs", 1, 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(sys_file_write(h, "0 insert 1\r\n", 12), 12);
    sys_file_close(h);
    EXPECT_EQ(load("velm-take.crs", 0).bytes, "0 insert 1\r\n");
    close_pack();
}

// Runs the same data through the file reader and the buffer reader, which must agree call by call.
// A line ends at a line feed, at byte 15, at size - 1 characters or at the end of the data, and
// carriage returns are dropped. A call that meets byte 15 or the end before anything else returns
// 0.
TEST(LineReaders, FileAndBufferFollowOneRule)
{
    struct row {
        const char *what;
        // Literals with byte 15 are split before a following b or c, because \x0f would otherwise
        // take those letters as further hex digits.
        std::string data;
        int size;
        uint8_t normalise;
        // A 0 is not final after byte 15: the call steps past it, and the next one goes on with
        // "b". With size 4, "abc" fills the line and leaves its line feed unread, so the next call
        // returns an empty line.
        std::vector<std::pair<int, std::string>> calls; // result and line, in order
    } rows[] = {
        {"CR LF lines and an unended last line", "ab\r\ncd", 256, 0, {{1, "ab"}, {1, "cd"}, {0, ""}}},
        {"a line feed alone", "\n", 256, 0, {{1, ""}, {0, ""}}},
        {"byte 15 alone ends the data", "\x0f", 256, 0, {{0, ""}}},
        {"byte 15 at a line start ends a list", "a\n\x0f" "b\n", 256, 0, {{1, "a"}, {0, ""}, {1, "b"}, {0, ""}}},
        {"byte 15 inside a line ends it", "ab\x0f" "cd", 256, 0, {{1, "ab"}, {1, "cd"}, {0, ""}}},
        {"carriage returns anywhere", "a\rb\r\r\n", 256, 0, {{1, "ab"}, {0, ""}}},
        {"long line cut at size - 1", std::string(300, 'z') + "\n", 256, 0,
         {{1, std::string(255, 'z')}, {1, std::string(45, 'z')}, {0, ""}}},
        {"exactly size - 1 then line feed", "abc\n", 4, 0, {{1, "abc"}, {1, ""}, {0, ""}}},
        {"normalised", "  Mixed Case  \n", 256, 1, {{1, "mixed case"}, {0, ""}}},
        {"blanks only normalise to empty but count", "   \n", 256, 1, {{1, ""}, {0, ""}}},
        {"no data", "", 256, 0, {{0, ""}}},
    };
    temp_folder dir;
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        temp_folder::write("lines.txt", r.data);
        int h = sys_file_open_read("lines.txt");
        ASSERT_GE(h, 0);
        int32_t length = static_cast<int32_t>(r.data.size());
        // Length and cursor are passed by address and kept across the calls of a row. The cursor
        // does for the buffer what the file position does for the handle.
        int32_t cursor = 0;
        const auto *bytes = reinterpret_cast<const uint8_t *>(r.data.data());
        for (const auto &[result, line] : r.calls) {
            // Filled with X so that a missing terminator, above all on the calls that return 0,
            // would show in the comparison.
            std::vector<char> a(static_cast<size_t>(r.size), 'X'), b(static_cast<size_t>(r.size), 'X');
            EXPECT_EQ(file_read_line(h, a.data(), r.size, r.normalise), result);
            EXPECT_EQ(std::string(a.data()), line);
            EXPECT_EQ(buffer_read_line(bytes, &length, &cursor, b.data(), r.size, r.normalise), result);
            EXPECT_EQ(std::string(b.data()), line);
        }
        sys_file_close(h);
    }
}

TEST(Paths, HelpersTable)
{
    struct ext_row {
        // The extension is compared without regard to case and must follow a dot: clipavi fails
        // though its last letters match. A path shorter than the extension, like "vi", gives 0,
        // and "tar.gz" may span two dots.
        const char *path, *ext;
        int result;
    } ext_rows[] = {
        {"clip.AVI", "avi", 1}, {"clip.avi", "AVI", 1}, {"clipavi", "avi", 0},
        {"a.vi", "avi", 0},     {"vi", "avi", 0},       {"x.tar.gz", "tar.gz", 1},
    };
    for (const auto &r : ext_rows)
        EXPECT_EQ(path_has_ext(r.path, r.ext), r.result) << r.path << " " << r.ext;

    struct replace_row {
        const char *path, *ext, *result;
    } replace_rows[] = {
        {"clip.avi", ".tga", "clip.tga"},
        {"dat\\take.2\\clip", ".tga", "dat\\take.2\\clip"}, // the folder's dot is not the extension
        {"dat/take.2/clip.x", ".tga", "dat/take.2/clip.tga"},
        {"a.b.c", ".d", "a.b.d"},
        {".hidden", ".tga", ".hidden"}, // a dot in the first character is not found
        {"noext", ".tga", "noext"},
        {"", ".tga", ""},
    };
    for (const auto &r : replace_rows) {
        // Filled beforehand, so that the empty path passes only if an empty string is really
        // written.
        char dest[64] = "garbage";
        path_replace_ext(dest, r.path, r.ext);
        EXPECT_STREQ(dest, r.result) << r.path;
        // The in-place form must give the same result as the copying one. A name without an
        // extension gains none from either.
        char in_place[64];
        std::strcpy(in_place, r.path);
        path_set_ext(in_place, r.ext);
        EXPECT_STREQ(in_place, r.result) << r.path;
    }

    struct split_row {
        // The split is at the last separator of either kind, and the separator itself goes to
        // neither side. Without one the folder is empty and the whole path is the file name.
        const char *path, *dir, *file;
    } split_rows[] = {
        {"a\\b\\c.txt", "a\\b", "c.txt"},
        {"a/b\\c.txt", "a/b", "c.txt"},
        {"c.txt", "", "c.txt"},
        {"", "", ""},
        {"dir\\", "dir", ""},
    };
    for (const auto &r : split_rows) {
        char d[64] = "garbage", f[64] = "garbage";
        path_dir(d, r.path);
        path_file_name(f, r.path);
        EXPECT_STREQ(d, r.dir) << r.path;
        EXPECT_STREQ(f, r.file) << r.path;
    }

    // Results longer than the destination are cut, never written past it.
    char small[8];
    // Eight bytes hold seven characters and the closing zero, so a_long_name.tga ends after
    // "a_long_".
    path_replace_ext(small, "a_long_name.avi", ".tga");
    EXPECT_STREQ(small, "a_long_");
}

TEST(Search, MatchesCountsAndWalks)
{
    temp_folder dir;
    temp_folder::write("dat/pics/b.tga", "1");
    temp_folder::write("dat/pics/a.TGA", "1");
    temp_folder::write("dat/pics/c.jpg", "1");
    temp_folder::write("dat/pics/noext", "1");
    temp_folder::write("dat/pics/sub/d.tga", "1");
    temp_folder::write("dat/pics/sub/deeper/e.txt", "1");

    // Matching ignores case, which finds a.TGA as well as b.tga, and stays in one folder:
    // sub/d.tga is not counted.
    EXPECT_EQ(file_count_matches("pics\\*.tga", 0), 2);
    EXPECT_EQ(file_count_matches("Pics\\*.TGA", 0), 2);
    EXPECT_EQ(file_count_matches("pics\\?.jpg", 0), 1);
    EXPECT_EQ(file_count_matches("pics\\*.gif", 0), 0);
    EXPECT_EQ(file_count_matches("nofolder\\*.*", 0), 0);

    // "*.*" takes every entry, the dot entries first, then names in byte order.
    std::vector<std::pair<std::string, int>> expected = {
        {".", 1}, {"..", 1}, {"a.TGA", 0}, {"b.tga", 0}, {"c.jpg", 0}, {"noext", 0}, {"sub", 1}};
    ASSERT_EQ(file_count_matches("pics\\*.*", 0), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        // Starts at a value that is neither 0 nor 1, so a call that fails to set it cannot pass.
        // Indexes run from 0 to 6 here, and 7 gives null.
        uint8_t folder = 9;
        const char *name = file_nth_match("pics\\*.*", static_cast<int>(i), 0, &folder);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name, expected[i].first);
        EXPECT_EQ(folder, expected[i].second) << name;
    }
    EXPECT_EQ(file_nth_match("pics\\*.*", 7, 0, nullptr), nullptr);

    std::string absolute = (dir.path() / "dat/pics/*.tga").string();
    EXPECT_EQ(file_count_matches(absolute.c_str(), 1), 2);
    // The last argument works the other way round from file_count_matches: here 1 searches below
    // the data folder and 0 takes the path as given, while above 0 meant the data folder.
    EXPECT_EQ(file_exists_disk("pics\\sub", 1), 1);
    EXPECT_EQ(file_exists_disk("pics\\*.jpg", 1), 1);
    EXPECT_EQ(file_exists_disk("dat\\pics\\c.jpg", 0), 1);
    EXPECT_EQ(file_exists_disk("pics\\*.png", 1), 0);

    // Static, so the lambda can use it without a capture and stays convertible to a plain function
    // pointer. It outlives the test, hence the clear.
    static std::vector<std::string> seen;
    seen.clear();
    log_capture cap;
    int count = dir_walk("Pics", 0, [](const char *folder, const char *file) { seen.push_back(std::string(folder) + "|" + file); }, 0);
    EXPECT_EQ(count, 6);
    // The first folder is passed on as the caller wrote it, while deeper ones come as lowercased
    // paths starting at dat. File names are lowercased too, a.TGA becoming a.tga, and folders are
    // not part of the count of 6.
    EXPECT_EQ(seen, (std::vector<std::string>{"Pics|a.tga", "Pics|b.tga", "Pics|c.jpg", "Pics|noext",
                                              "dat\\pics\\sub|d.tga", "dat\\pics\\sub\\deeper|e.txt"}));
    EXPECT_TRUE(cap.has("dir: dat\\pics\\sub"));
    EXPECT_TRUE(cap.has("dir: dat\\pics\\sub\\deeper"));
}

TEST(Drives, FreeSpaceAndCurrentFolder)
{
    // Bit 0 stands for drive A, so bit 2 is drive C, the one drive reported. Asking for the free
    // space of D therefore gives -1.
    EXPECT_EQ(file_drives_mask(), 1u << 2);
    EXPECT_GE(disk_free_mb('c'), 0);
    EXPECT_EQ(disk_free_mb('d'), -1);

    temp_folder dir;
    char here[4096];
    int n = file_current_dir(here, sizeof here);
    EXPECT_EQ(n, static_cast<int>(std::strlen(here)));
    EXPECT_EQ(fs::path(here), fs::current_path());
    char tiny[2];
    // A path that does not fit gives 0 instead of a cut path; two bytes have room for one
    // character and the zero.
    EXPECT_EQ(file_current_dir(tiny, sizeof tiny), 0);
}
