/*
 * Runs packbuilder on small folders and opens the result with the engine's own datapack and file
 * code, so the writer and the reader are tested against each other. A pack is found either as
 * wendarolith.dat or at the end of the program named in the start line. The open pack is global
 * state, so the tests that open one finish with no_pack.
 */
#include "core/datapack.h"
#include "core/files.h"
#include "platform/platform.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

int run_builder(const std::string &arguments)
{
    return run_tool("packbuilder", arguments);
}

// file_load allocates the buffer and the caller frees it. A negative count means failure and
// becomes a text that none of the expected contents equal.
std::string load_text(const char *name)
{
    uint8_t *data = nullptr;
    int32_t n = file_load(name, &data, 0);
    if (n < 0)
        return "<failed>";
    std::string s(reinterpret_cast<char *>(data), static_cast<size_t>(n));
    std::free(data);
    return s;
}

// Deleting the file alone would leave the global datapack as it was, so it is opened again with no
// pack to find. The name is an array because datapack_open takes a writable string.
void no_pack()
{
    std::remove("wendarolith.dat");
    char start[] = "no-such-program";
    datapack_open(start);
}

} // namespace

TEST(PackBuilder, PacksFoldersIntoAFileTheEngineReads)
{
    temp_folder dir;
    temp_folder::write("data/CMakeLists.txt", "not data");
    temp_folder::write("data/wendarolith/coltab.dat", std::string(2000, '\x11'));
    temp_folder::write("data/timeline.ctd", "intro 0 1 0 cross 1\r\n");
    temp_folder::write("data/pics/logo.jpg", "\xff\xd8raw\xff\xd9");
    temp_folder::write("generated/wendarolith/shaders/list.txt", "a glow.glsl\n");

    // The tool does not create the output's folder: the same command fails with 1 here and
    // succeeds once out exists.
    ASSERT_EQ(run_builder("--exclude CMakeLists.txt --output out/wendarolith.dat data generated"), 1)
        << "no folder for the output";
    fs::create_directories("out");
    ASSERT_EQ(run_builder("--exclude CMakeLists.txt --output out/wendarolith.dat data generated"), 0);
    fs::rename("out/wendarolith.dat", "wendarolith.dat");

    char start[] = "no-such-program";
    ASSERT_EQ(datapack_open(start), 0);
    // Five files were written and CMakeLists.txt was excluded, which leaves four, gathered from
    // both folders into one tree of names. An offset of 0 means that the name is not in the pack.
    EXPECT_EQ(datapack.entry_count, 4);
    EXPECT_EQ(datapack_entry_offset("cmakelists.txt"), 0);
    EXPECT_EQ(load_text("wendarolith\\coltab.dat"), std::string(2000, '\x11'));
    // The capital T is deliberate: the pack holds the name in lower case, and a lookup must find
    // it whatever case the caller uses.
    EXPECT_EQ(load_text("Timeline.ctd"), "intro 0 1 0 cross 1\r\n");
    EXPECT_EQ(load_text("wendarolith\\shaders\\list.txt"), "a glow.glsl\n");
    EXPECT_EQ(datapack_entry_size("pics\\logo.jpg"), 7); // stored unchanged
    no_pack();
}

TEST(PackBuilder, AppendsToAnExecutable)
{
    temp_folder dir;
    temp_folder::write("data/a.txt", "appended entry");
    std::string program(5000, 'E');
    temp_folder::write("prog", program);
    ASSERT_EQ(run_builder("--append prog data"), 0);
    EXPECT_EQ(run_builder("--append missing-prog data"), 1);

    std::vector<uint8_t> bytes = temp_folder::read("prog");
    // The program's own 5000 bytes must stay as they were, with the pack behind them.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5000), program);
    // The start line has the form of a command line, a quoted path and then an argument. The path
    // that datapack keeps must come out without the quotes and the argument.
    std::string start = "\"" + (dir.path() / "prog").string() + "\" win";
    ASSERT_EQ(datapack_open(start.data()), 0);
    EXPECT_EQ(std::string(datapack.path), (dir.path() / "prog").string());
    EXPECT_EQ(load_text("a.txt"), "appended entry");
    no_pack();
}

TEST(PackBuilder, RefusesNamesTheEngineCouldNotFindAndKeepsTheOldPack)
{
    temp_folder dir;
    temp_folder::write("good/a.txt", "a");
    temp_folder::write("upper/Capital.txt", "b");
    temp_folder::write("twin/a.txt", "c");
    ASSERT_EQ(run_builder("--output wendarolith.dat good"), 0);
    std::vector<uint8_t> before = temp_folder::read("wendarolith.dat");

    // Three refusals give 1: a name with a capital letter, the same name from two folders, and a
    // folder that does not exist. Leaving out the output is a usage error and gives 2. After all
    // four, the earlier pack must be unchanged byte for byte, with no .part file left beside it.
    EXPECT_EQ(run_builder("--output wendarolith.dat good upper"), 1);
    EXPECT_EQ(run_builder("--output wendarolith.dat good twin"), 1);
    EXPECT_EQ(run_builder("--output wendarolith.dat no-such-folder"), 1);
    EXPECT_EQ(run_builder("good"), 2);
    EXPECT_EQ(temp_folder::read("wendarolith.dat"), before);
    EXPECT_FALSE(fs::exists("wendarolith.dat.part"));
}
