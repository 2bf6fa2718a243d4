// Changing to the directory of a definition file.
#include "shell/file_directory.h"

#include "shell_fixture.h"

namespace {

using namespace shell_test;

// Changes to the directory part of a path and reads the current directory back, for drive paths,
// both separators, "..", a bare name and the root. Each step starts where the last one ended, so
// their order matters. The second test checks what remains of a path once drive and directories
// are cut off.
TEST(ChangeToFileDirectory, DrivesAndDirectories) {
    shell::RunState state;
    auto root = std::filesystem::temp_directory_path() / ("menu_cd_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "a");
    std::string base = dos_path(root);
    shell::change_to_file_directory((base + "\\a\\menu.dat").c_str());
    char cwd[260];
    pc::dos_getcwd(cwd, sizeof cwd);
    EXPECT_EQ(std::string(cwd), base + "\\a");
    shell::change_to_file_directory("menu.dat"); // no directory part: nothing changes
    pc::dos_getcwd(cwd, sizeof cwd);
    EXPECT_EQ(std::string(cwd), base + "\\a");
    shell::change_to_file_directory((base + "/a/../menu.dat").c_str()); // '/' separates too
    pc::dos_getcwd(cwd, sizeof cwd);
    EXPECT_EQ(std::string(cwd), base);
    shell::change_to_file_directory("/");
    pc::dos_getcwd(cwd, sizeof cwd);
    EXPECT_STREQ(cwd, "C:\\");
    shell::change_to_file_directory((base + "\\a\\menu.dat").c_str());
    // The call before this one leaves the root, so that there is something to change.
    shell::change_to_file_directory("C:\\");
    pc::dos_getcwd(cwd, sizeof cwd);
    EXPECT_STREQ(cwd, "C:\\");
    shell::change_to_file_directory(nullptr);
    shell::change_to_file_directory("");
    std::filesystem::remove_all(root);
}

TEST(FileOwnName, AfterTheLastSeparatorOrColon) {
    // A path that ends in a separator has an empty name, as "C:\" shows.
    const std::pair<const char*, const char*> cases[] = {
        {"a.dat", "a.dat"}, {"sub\\a.dat", "a.dat"}, {"/x/y/m.dat", "m.dat"}, {"D:m.dat", "m.dat"},
        {"C:\\", ""},       {"a/b\\c", "c"},
    };
    for (const auto& [path, own] : cases)
        EXPECT_STREQ(shell::file_own_name(path), own) << path;
}

} // namespace
