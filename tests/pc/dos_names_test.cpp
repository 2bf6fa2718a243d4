// The DOS name rules without a disk: drives, separators, "." and "..",
// relative paths and device names.
#include "pc/dos_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Drives count from A = 1, so D: gives 4 and z: gives 26. Only a letter followed by a colon is a
// drive: "1:x", ":x" and "D" come back whole with the default.
TEST(DosNames, DriveAndRest) {
    struct {
        const char* path;
        int drive;
        const char* rest;
    } cases[] = {
        {"D:\\TOOLS", 4, "\\TOOLS"},
        {"a:x", 1, "x"},
        {"z:", 26, ""},
        {"TOOLS", 3, "TOOLS"},
        {"\\", 3, "\\"},
        {"1:x", 3, "1:x"},
        {":x", 3, ":x"},
        {"D", 3, "D"},
    };
    for (const auto& c : cases) {
        // Reset for each case, so a call that leaves rest unset cannot pass with the previous
        // case's pointer.
        const char* rest = nullptr;
        // The 3 is the drive to report when the path names none.
        EXPECT_EQ(pc::dos_path_drive(c.path, 3, &rest), c.drive) << c.path;
        EXPECT_STREQ(rest, c.rest) << c.path;
    }
}

TEST(DosNames, ComponentsFromTheCurrentDirectory) {
    // Components run from the root downwards. A rest without a leading separator is added to
    // these, while one with a separator starts from an empty list.
    const Names current = {"work", "src"};
    struct {
        const char* rest;
        Names names;
        bool directory_only;
    } cases[] = {
        {"", {"work", "src"}, false},
        {"\\", {}, false},
        {"a.txt", {"work", "src", "a.txt"}, false},
        {"\\a\\b", {"a", "b"}, false},
        {"/a//b/", {"a", "b"}, true},
        {"..\\x", {"work", "x"}, false},
        {"..\\..\\..\\..", {}, false}, // never above the root
        {".\\.\\y\\.", {"work", "src", "y"}, false},
        {"\\a\\..\\b\\", {"b"}, true},
        {"sub\\", {"work", "src", "sub"}, true},
        {"\\..", {}, false},
    };
    for (const auto& c : cases) {
        // For "..\\x" the list work, src loses src and gains x. A ".." on an empty list is
        // ignored.
        const pc::DosPathNames got = pc::dos_path_names(c.rest, current);
        EXPECT_EQ(got.names, c.names) << c.rest;
        // A trailing separator after a name sets the flag. The root alone, an ending "." and an
        // ending ".." do not.
        EXPECT_EQ(got.directory_only, c.directory_only) << c.rest;
    }
}

TEST(DosNames, DevicesWithAnyExtension) {
    // The part before the dot must match a device name completely, in either case. So "NUL.TXT" is
    // a device, but "nul1" and "nulnulnul" are not, and com5 is outside the known ports.
    struct {
        const char* name;
        const char* device; // nullptr: an ordinary name
    } cases[] = {
        {"nul", "/dev/null"},    {"NUL.TXT", "/dev/null"}, {"con", "/dev/tty"},
        {"Com1.x", "/dev/null"}, {"clock$", "/dev/null"},  {"nul1", nullptr},
        {"com5", nullptr},       {".nul", nullptr},        {"nulnulnul", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const char* got = pc::dos_device_of(c.name);
        if (c.device == nullptr)
            EXPECT_EQ(got, nullptr) << c.name;
        else
            EXPECT_STREQ(got, c.device) << c.name;
    }
}

} // namespace
