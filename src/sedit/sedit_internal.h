// Shared between the sedit command line and its engine.
#pragma once

#include <cstddef>

#include "sedit/sedit.h"

namespace sedit {

ReceiveMode receive_mode();

// Text for the standard streams (pc::CONSOLE_STDOUT or pc::CONSOLE_STDERR):
// through the output hook when one is installed, else the console device.
void write_out(int stream, const char* data, std::size_t len);
void print_out(int stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
// store_found_line for a line of a known length (it may hold NUL bytes).
int store_found_line(const char* line, std::size_t length, int found);

} // namespace sedit
