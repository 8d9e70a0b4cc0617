// Start-up: command-line words, configuration display lines, render size, the single
// instance, the data pack check and the ends of both run modes.
#include "app/shell.h"

#include "core/config.h"
#include "core/frames.h"
#include "core/pack_format.h"
#include "tests/support/pack_fixture.h"
#include "tests/support/render_size_scope.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct words_case {
    std::vector<const char *> words;
    uint8_t setup_mode;
    int32_t windowed_run, display_index;
    uint8_t gpu_choice;
};

TEST(Words, SetModesAndChoices)
{
    const words_case cases[] = {
        {{}, 1, 0, 1, 1},
        {{"win"}, 0, 1, 1, 1},
        {{"WIN"}, 0, 1, 1, 1},
        {{"0"}, 0, 1, 1, 1},
        {{"fs"}, 0, 0, 0, 1},
        {{"1"}, 0, 0, 0, 1},
        {{"2"}, 0, 0, 1, 1},
        {{"fs", "2"}, 0, 0, 1, 1},
        {{"0", "2"}, 0, 1, 1, 1},
        {{"fhd", "hdr"}, 1, 0, 1, 1},
        {{"fgpu", "sgpu"}, 1, 0, 1, 0},
        {{"sgpu", "fgpu"}, 1, 0, 1, 1},
        {{"sgpu", "fs"}, 0, 0, 0, 0},
        {{"unknown", "Fs"}, 0, 0, 0, 1},
        {{" win "}, 0, 1, 1, 1},
        {{"", "win"}, 1, 0, 1, 1}, // an empty word ends the words
    };
    for (const words_case &c : cases) {
        std::string name;
        for (const char *w : c.words)
            name += std::string("[") + w + "]";
        SCOPED_TRACE(name);
        shell_state_reset();
        std::vector<const char *> argv = {"quillevante"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        shell_read_words(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(shell_state.setup_mode, c.setup_mode);
        EXPECT_EQ(shell_state.windowed_run, c.windowed_run);
        EXPECT_EQ(shell_state.display_index, c.display_index);
        EXPECT_EQ(shell_state.gpu_choice, c.gpu_choice);
    }
    shell_state_reset();
}

class Configured : public ::testing::Test {
protected:
    void SetUp() override { config_table = config_store{}; }
    void TearDown() override { config_table = config_store{}; }
};

TEST_F(Configured, BuiltInLinesFollowTheWords)
{
    struct display_case {
        std::vector<const char *> words;
        const char *primary, *secondary;
        bool windowed;
    } cases[] = {
        {{}, "", "output", false},
        {{"win"}, "output", "", true},
        {{"fs"}, "output", "", false},
        {{"2"}, "", "output", false},
        {{"0", "2"}, "output", "", true},
    };
    for (const display_case &c : cases) {
        config_table = config_store{};
        shell_state_reset();
        std::vector<const char *> argv = {"quillevante"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        shell_read_words(static_cast<int>(argv.size()), argv.data());
        config_load_builtin(shell_config_name, shell_state.windowed_run != 0,
                            shell_state.display_index == 1);
        EXPECT_STREQ(config_get("display_primary"), c.primary);
        EXPECT_STREQ(config_get("display_secondary"), c.secondary);
        EXPECT_EQ(config_has("gui_windowed") != 0, c.windowed);
    }
    shell_state_reset();
}

TEST_F(Configured, RenderSizeAndClass)
{
    struct size_case {
        std::vector<const char *> lines;
        int32_t width, height, size_class;
    } cases[] = {
        {{}, 640, 480, 0},
        {{"res_x=1280", "res_y=720"}, 1280, 720, 2},
        {{"res_x=4096", "res_y=2160"}, 4096, 2160, 5},
        {{"res_x=1366", "res_y=768"}, 1366, 768, 6},
        {{"res_x=800"}, 800, 480, 6},
        {{"res_x=1920", "res_y=1080"}, 1920, 1080, 4},
        {{"resolution_x=1024", "res_x=1920", "resolution_y=768", "res_y=1080"}, 1024, 768, 3},
        {{"resolution=800x600", "res_x=1920"}, 800, 600, 1},
        {{"resolution=1024x768"}, 1024, 768, 3},
        {{"resolution=1280x720"}, 1280, 720, 2},
        {{"resolution=1920x1080"}, 1920, 1080, 4},
        {{"resolution=1280x1024"}, 640, 480, 0},
        {{"res_x=0", "res_y=-5"}, 640, 480, 0}, // sizes that are not positive are not taken
    };
    render_size_scope keep(1, 1);
    for (const size_case &c : cases) {
        config_table = config_store{};
        for (const char *line : c.lines)
            config_add_line(line);
        shell_render_size_from_config();
        EXPECT_EQ(render_size.width, c.width);
        EXPECT_EQ(render_size.height, c.height);
        EXPECT_EQ(resolution_class, c.size_class);
    }
}

TEST_F(Configured, BuiltInConfigurationGives1280x720)
{
    render_size_scope keep(1, 1);
    config_load_builtin(shell_config_name, false, true);
    shell_render_size_from_config();
    EXPECT_EQ(render_size.width, 1280);
    EXPECT_EQ(render_size.height, 720);
    EXPECT_EQ(resolution_class, 2);
}

// ---- The program itself -------------------------------------------------------------------

std::string program_path()
{
    return (std::filesystem::path(sys_executable_path()).parent_path() / "quillevante").string();
}

struct run_result {
    std::string output;
    int exit_code = -1;
};

// Runs a shell command whose output ends with the line "exit=<code>"; collects the rest.
run_result run_command(const std::string &cmd)
{
    run_result r;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        r.output += buf;
    pclose(p);
    size_t at = r.output.rfind("exit=");
    if (at != std::string::npos) {
        r.exit_code = std::stoi(r.output.substr(at + 5));
        r.output.erase(at);
    }
    return r;
}

// The start of a command line that runs a program without a display (SDL's dummy video
// driver, no X display for message boxes) in the current folder, with the lock folder given.
std::string headless(const std::string &exe, const std::string &args, const std::string &lock_dir,
                     const std::string &folder = ".")
{
    return "cd '" + folder + "' && env -u DISPLAY SDL_VIDEODRIVER=dummy XDG_RUNTIME_DIR='" + lock_dir + "' '" + exe + "' " + args;
}

// Runs a program headless until it ends; collects its standard error.
run_result run_program(const std::string &exe, const std::string &args, const std::string &lock_dir)
{
    return run_command(headless(exe, args, lock_dir) + " 2>&1; echo \"exit=$?\"");
}

// Runs the program headless until its log shows the marker, then asks it to end as the
// system does (SIGTERM), as closing its window would. A program that has not ended a minute
// after the request is killed and says so after its log, so that a hang shows where the
// program stood instead of running into the test's time limit. The log of an earlier run in
// the same folder is removed first: the shell that starts the program in the background
// empties the file only when it gets to run, and until then the wait would find the earlier
// run's marker and end the new program before it has started.
run_result run_until_logged(const std::string &exe, const std::string &args, const std::string &lock_dir,
                            const std::string &marker, const std::string &folder = ".")
{
    const std::string out = "'" + lock_dir + "/run.log'";
    return run_command("rm -f " + out + "; " + headless(exe, args, lock_dir, folder) + " > " + out +
                       " 2>&1 & pid=$!; n=0; "
                       "while ! grep -q '" + marker + "' " + out + " 2>/dev/null && kill -0 $pid 2>/dev/null && "
                       "[ $n -lt 900 ]; do sleep 0.1; n=$((n+1)); done; sleep 0.5; kill -TERM $pid 2>/dev/null; "
                       "n=0; while kill -0 $pid 2>/dev/null && [ $n -lt 600 ]; do sleep 0.1; n=$((n+1)); done; "
                       "hung=''; if kill -0 $pid 2>/dev/null; then hung=yes; kill -KILL $pid; fi; "
                       "wait $pid; code=$?; cat " + out + "; "
                       "[ -z \"$hung\" ] || echo 'still running a minute after SIGTERM: killed'; "
                       "echo \"exit=$code\"");
}

// The same until the frame loop has started.
run_result run_until_frames(const std::string &exe, const std::string &args, const std::string &lock_dir)
{
    return run_until_logged(exe, args, lock_dir, "inner loop start");
}

class Program : public ::testing::Test {
protected:
    temp_folder folder;
    std::string lock_dir() const { return folder.path().string(); }
};

TEST_F(Program, WithoutWordsShowsTheLauncherUntilItsWindowClosesAndEndsWithZero)
{
    // In the program's folder, where its pack lies.
    const std::string folder = std::filesystem::path(program_path()).parent_path().string();
    run_result r = run_until_logged(program_path(), "", lock_dir(), "> gui setup < init", folder);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("> gui windowed <"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("> gui setup < init"), std::string::npos) << r.output;
    // The launcher's title card and the GUI's font come from the program's pack.
    EXPECT_EQ(r.output.find("quillevante.tga"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("guidev6.fnt"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("inner loop start"), std::string::npos) << r.output;
}

TEST_F(Program, RunModeShowsFramesUntilAskedToEndAndEndsWithZero)
{
    const struct {
        const char *words;
        const char *display_line;
    } cases[] = {
        {"win", "> gui windowed <"},
        {"fs", "> primary < output: 1280 720"},
        {"2 sgpu", "DISPLAY_SECONDARY: no dual-head graphics card"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        run_result r = run_until_frames(program_path(), c.words, lock_dir());
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_NE(r.output.find(c.display_line), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("> WENDAROLITH < inner loop start"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("> core < average fps: "), std::string::npos) << r.output;
    }
}

TEST_F(Program, InItsOwnFolderFindsAllOfTheProjectsData)
{
    // In the program's folder, with its pack and the files the build writes beside it:
    // no list, file or picture of the project's own data is reported missing.
    const std::string folder = std::filesystem::path(program_path()).parent_path().string();
    run_result r = run_until_logged(program_path(), "win", lock_dir(), "inner loop start", folder);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("> WENDAROLITH < inner loop start"), std::string::npos) << r.output;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        for (const char *missing : {"not found", "FILEREAD", "can't open", "access error"})
            EXPECT_EQ(line.find(missing), std::string::npos) << line;
}

TEST_F(Program, ASecondCopyEndsAtOnceWithZero)
{
    setenv("XDG_RUNTIME_DIR", lock_dir().c_str(), 1);
    ASSERT_TRUE(sys_single_instance_acquire(shell_instance_name));
    run_result r = run_program(program_path(), "win", lock_dir());
    sys_single_instance_release();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, ""); // silently
    r = run_until_frames(program_path(), "win", lock_dir());
    EXPECT_NE(r.output.find("inner loop start"), std::string::npos) << r.output;
}

TEST_F(Program, ARefusedPackEndsWithZeroAfterItsMessage)
{
    temp_folder::write("wendarolith.dat", std::string("this is no data pack at all, too short"));
    run_result r = run_program(program_path(), "win", lock_dir());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.output.find(shell_pack_refused_text), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("inner loop start"), std::string::npos) << r.output;
}

TEST_F(Program, APackAppendedToTheProgramIsFoundUnderItsOwnPathInCapitals)
{
    // A copy of the program in a folder with capitals and a blank, carrying a pack whose
    // check value is spoiled: finding it shows that the path was used as the system gives it.
    std::filesystem::path dir = folder.path() / "Demo Folder";
    std::filesystem::create_directories(dir);
    std::filesystem::path exe = dir / "QuilleVante";
    std::filesystem::copy_file(program_path(), exe);
    std::vector<uint8_t> pack = build_pack({{"readme.txt", bytes_of("hello")}});
    pack[pack.size() - pack_trailer_size] ^= 0x01; // the check value's lowest byte
    FILE *f = std::fopen(exe.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(pack.data(), 1, pack.size(), f), pack.size());
    std::fclose(f);

    run_result r = run_program(exe.string(), "win", lock_dir());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.output.find(shell_pack_refused_text), std::string::npos) << r.output;
}

} // namespace
