// The shell layer's run state: the default file's search, the disk-error
// handler's guard and the hook record of the run.
#pragma once

#include <string>
#include <vector>

#include "base/hooks.h"
#include "text/run_record.h"

namespace shell {

struct ShellState {
    // The places tried by the last search for the default file that found nothing.
    std::vector<std::string> tried_places;
    // Where the system-wide file is looked for; empty: the installed place.
    std::string system_file;
    // Guards against a disk error raised while its own box is up.
    bool in_disk_error = false;
    // What the lower layers call up into.
    base::Hooks hooks{};
};

inline ShellState& shell_state() {
    return text::RecordSlot<ShellState>::get();
}

} // namespace shell
