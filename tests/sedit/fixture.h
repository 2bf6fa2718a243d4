// Test fixture for sedit: a fresh temporary directory as drive D:, captured
// standard output and error, and helpers to write and read files there.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/settings.h"
#include "pc/dos.h"
#include "pc/memory.h"
#include "sedit/file_io.h"
#include "sedit/sedit.h"
#include "text/scanner.h"

namespace sedit_test {

// Both texts grow over every run within a test and are emptied only in SetUp, so a test that runs
// several commands sees their output joined.
inline std::string captured_out, captured_err;

// Collects what sedit writes to the standard streams.
struct RecordOutput : sedit::OutputSink {
    // Stream 2 is standard error and any other number counts as standard output.
    void write(int stream, const char* data, std::size_t len) override {
        (stream == 2 ? captured_err : captured_out).append(data, len);
    }
};
// Lives as long as the program, so the pointer given to sedit in SetUp stays valid through every
// test.
inline RecordOutput record_output;

class SeditFixture : public ::testing::Test {
  protected:
    std::string dir; // host directory of drive D:

    void SetUp() override {
        // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "sedit-test-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ::setenv("MENU_DRIVE_D", dir.c_str(), 1);
        // Runs with MENU_DRIVE_D already set, and again in TearDown once it is gone.
        pc::dos_reset();
        pc::memory_reset();
        base::settings_reset();
        // Fixes the mark's text, with %s standing for the date, so tests can build the expected
        // line with today().
        text::copy_text(base::settings().edit_mark_format, sizeof base::settings().edit_mark_format,
                        "added (%s) by TEST");
        sedit::sedit_reset();
        sedit::set_receive_mode(sedit::RECEIVE_MEMORY);
        sedit::set_output_sink(&record_output);
        sedit::set_file_ops(nullptr);
        captured_out.clear();
        captured_err.clear();
    }

    void TearDown() override {
        sedit::set_output_sink(nullptr);
        sedit::set_file_ops(nullptr);
        sedit::sedit_reset();
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ::unsetenv("MENU_DRIVE_D");
        pc::dos_reset();
    }

    std::string host(const std::string& name) const { return dir + "/" + name; }

    void write_file(const std::string& name, const std::string& content) const {
        // Binary mode keeps newlines as given, and the stream closes on return, so the file is
        // complete before a command reads it.
        std::ofstream f(host(name), std::ios::binary | std::ios::trunc);
        f << content;
    }

    std::string read_file(const std::string& name) const {
        // A missing file reads as an empty text; use names() to tell the two apart.
        std::ifstream f(host(name), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // The names in the directory.
    std::set<std::string> names() const {
        // Hidden names are included, so an output file left behind, such as .T.sedit-new, makes a
        // comparison fail.
        std::set<std::string> result;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, ".."))
                    result.insert(e->d_name);
            ::closedir(d);
        }
        return result;
    }

    static int run(const std::string& command) { return sedit::sedit_command(command.c_str()); }

    static std::string today() {
        pc::DosDate d = pc::dos_get_date();
        char text[16];
        // Month, day and two-digit year: 3 July 2025 gives 07/03/25.
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
        return text;
    }
};

} // namespace sedit_test
