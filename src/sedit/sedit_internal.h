// Shared between the sedit command line and its engine.
#pragma once

#include <cstddef>
#include <string>

#include "sedit/key_engine.h"
#include "sedit/sedit.h"

namespace sedit {

ReceiveMode receive_mode();

// Text for the standard streams (pc::CONSOLE_STDOUT or pc::CONSOLE_STDERR):
// through the output hook when one is installed, else the console device.
void write_out(int stream, const char* data, std::size_t len);
void print_out(int stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "sedit: WHAT NAME: reason" on standard error. With raise, the critical error
// the host error stands for is raised first (the DOS services raise their own).
void report_error(const char* what, const char* name, int error, bool raise = true);
// store_found_line for a line of a known length (it may hold NUL bytes).
int store_found_line(const char* line, std::size_t length, int found);

// What the last engine pass met, for the long-option front's messages and --get.
struct EditReport {
    bool section_found;     // KIND_INI: the section's header was there
    bool line_found;        // a line matched the keyword or command
    std::string found_line; // that line as read, its line end included
    long found_position;    // the separator after its key (see edit_file)
    // The output differs from the source (false: it may still differ, as
    // nothing is known).
    bool changed;
    KeyReport keys; // the key engine's report (long-option front)
};
EditReport& edit_report();

} // namespace sedit
