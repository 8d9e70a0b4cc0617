#include "demo/toolkit/search_path.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string read_all(FILE *f)
{
    std::string text;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        text.push_back(static_cast<char>(c));
    return text;
}

} // namespace

TEST(SearchPath, StringLookupsTryTheFoldersThenTheBareName)
{
    temp_folder dir;
    temp_folder::write("models/a.obj", "model");
    temp_folder::write("data/placeholder", "");
    temp_folder::write("b.obj", "bare");

    search_path s;
    s.dirs = {"data", "models"};
    EXPECT_EQ(search_path_find_dir(&s, "a.obj"), "models");
    EXPECT_EQ(s.path, "models/a.obj");
    EXPECT_EQ(s.dir, "models");
    EXPECT_EQ(search_path_find(&s, "a.obj"), "models/a.obj");

    // Found only under its bare name: the folder part is ".".
    EXPECT_EQ(search_path_find_dir(&s, "b.obj"), ".");
    EXPECT_EQ(s.path, "b.obj");
    EXPECT_EQ(search_path_find(&s, "b.obj"), "b.obj");

    // Found nowhere: empty results, the name left in path, dir as it was.
    EXPECT_EQ(search_path_find_dir(&s, "c.obj"), "");
    EXPECT_EQ(s.path, "c.obj");
    EXPECT_EQ(s.dir, ".");
    EXPECT_EQ(search_path_find(&s, "c.obj"), "");

    // An empty list still tries the bare name.
    search_path empty;
    EXPECT_EQ(search_path_find(&empty, "b.obj"), "b.obj");
}

TEST(SearchPath, ABackslashDecidesTheFolderPart)
{
    temp_folder dir;
    // On Linux "c:\work" is a plain folder name; the found path is "c:\work/sub/a.obj".
    temp_folder::write("c:\\work/sub/a.obj", "x");
    search_path s;
    s.dirs = {"c:\\work"};
    EXPECT_EQ(search_path_find_dir(&s, "sub/a.obj"), "c:");
    EXPECT_EQ(s.path, "c:\\work/sub/a.obj");
}

TEST(SearchPath, OpenTriesTheBareNameOnlyAfterAnEmptyEntry)
{
    temp_folder dir;
    temp_folder::write("a.obj", "bare");
    temp_folder::write("data/a.obj", "in data");

    search_path s;
    s.dirs = {"", "data"}; // "/a.obj" fails, then the bare name opens
    FILE *f = search_path_open(&s, "a.obj", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "bare");
    std::fclose(f);

    s.dirs = {"data", ""};
    f = search_path_open(&s, "a.obj", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "in data");
    std::fclose(f);

    s.dirs = {"models"};
    EXPECT_EQ(search_path_open(&s, "a.obj", "r"), nullptr);
    s.dirs.clear();
    EXPECT_EQ(search_path_open(&s, "a.obj", "r"), nullptr);
    EXPECT_TRUE(s.path.empty()); // remembers nothing
}

TEST(SearchPath, StatNeverTriesTheBareName)
{
    temp_folder dir;
    temp_folder::write("a.obj", std::string(321, 'x'));

    search_path s;
    sys_file_status st{-1, -1, -1, -1};
    EXPECT_EQ(search_path_stat(&s, "a.obj", &st), 0);
    s.dirs = {"data"};
    EXPECT_EQ(search_path_stat(&s, "a.obj", &st), 0);
    EXPECT_EQ(st.size, -1);
    s.dirs = {"data", "."};
    EXPECT_EQ(search_path_stat(&s, "a.obj", &st), 1);
    EXPECT_EQ(st.size, 321);
    EXPECT_GT(st.modified, 0);
}
