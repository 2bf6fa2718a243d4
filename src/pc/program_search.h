// Program search: the host file a program name given to exec stands for.
//
// A name with a DOS drive or a backslash is a DOS path; a name with '/' a
// host path taken from the given directory; any other name is looked for
// along PATH (relative PATH entries from the given directory too).
#pragma once

#include <string>

namespace pc {

// The host directory of the current DOS directory; empty when there is none.
std::string host_cwd();
// The host file a program name stands for; empty when there is none.
std::string resolve_program(const char* name, const std::string& cwd);

} // namespace pc
