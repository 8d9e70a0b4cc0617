// Starting the program anew: the test program starts itself with an argument array and the
// child writes down the command line it got; and renaming files.
#include "platform/platform.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

constexpr char record_variable[] = "WL_SPAWN_RECORD";

// Run by the spawned copy only: writes its own command line (arguments separated by zero
// bytes, as the system keeps them) to the file the variable names.
TEST(SpawnChild, WritesItsCommandLine)
{
    const char *target = std::getenv(record_variable);
    if (!target)
        GTEST_SKIP() << "only the copy that SpawnSelf starts records its command line";
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::ofstream out(target, std::ios::binary);
    out << in.rdbuf();
}

// Takes GoogleTest's sharding variables out of the environment while it lives.
class shard_variables_unset {
public:
    shard_variables_unset()
    {
        for (size_t i = 0; i < std::size(names); ++i)
            if (const char *value = std::getenv(names[i])) {
                saved[i] = value;
                unsetenv(names[i]);
            }
    }
    ~shard_variables_unset()
    {
        for (size_t i = 0; i < std::size(names); ++i)
            if (saved[i])
                setenv(names[i], saved[i]->c_str(), 1);
    }
    shard_variables_unset(const shard_variables_unset &) = delete;
    shard_variables_unset &operator=(const shard_variables_unset &) = delete;

private:
    static constexpr const char *names[] = {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"};
    std::optional<std::string> saved[std::size(names)];
};

std::vector<std::string> split_zeros(const std::string &text)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == 0) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

TEST(SpawnSelf, PassesEveryArgumentAsItStands)
{
    temp_folder folder;
    const std::string record = (folder.path() / "cmdline").string();
    setenv(record_variable, record.c_str(), 1);
    // The copy runs its one test whichever share of the tests this process runs: GoogleTest's
    // sharding variables, which the copy would inherit, would leave it to one shard of them.
    const shard_variables_unset unsharded;
    const std::vector<std::string> args = {"--gtest_filter=SpawnChild.WritesItsCommandLine", "fs", "a b",
                                           "; touch injected", "$(touch injected)", "\"quoted\""};
    const int64_t child = sys_spawn_self(args);
    unsetenv(record_variable);
    ASSERT_GT(child, 0);
    EXPECT_EQ(sys_process_wait(child), 0);

    std::ifstream in(record, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> got = split_zeros(text.str());
    ASSERT_EQ(got.size(), args.size() + 1) << text.str();
    EXPECT_EQ(got[0], sys_executable_path());
    for (size_t i = 0; i < args.size(); ++i)
        EXPECT_EQ(got[i + 1], args[i]);
    // No shell read the words: nothing they name was run.
    EXPECT_FALSE(std::filesystem::exists("injected"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "injected"));
}

TEST(SpawnSelf, WaitingForNoChildFails)
{
    EXPECT_EQ(sys_process_wait(999999999), -1);
}

TEST(FileRename, ReplacesTheTargetAndFailsForAMissingFile)
{
    temp_folder folder;
    temp_folder::write("a.ini", std::string("new"));
    temp_folder::write("a.ini.bak", std::string("old"));
    EXPECT_EQ(sys_file_rename("a.ini", "a.ini.bak"), 0);
    EXPECT_EQ(temp_folder::read("a.ini.bak"), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(sys_file_length("a.ini"), -1);
    EXPECT_EQ(sys_file_rename("a.ini", "b.ini"), -1);
}

} // namespace
