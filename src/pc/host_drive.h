// The host side of a DOS drive: a host directory, looked up without regard
// to case. A name that does not exist with its exact case matches a host
// name that differs only in case; when several do, the bytewise smallest
// wins, so the choice does not depend on directory order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pc {

// Whether root names a host directory that is there (the drive has a disk).
bool host_drive_ready(const std::string& root);

std::string host_join(const std::string& dir, const std::string& name);

// The host name of one component inside dir: the exact name when it exists,
// else the smallest case-insensitive match; empty when there is none.
std::string host_find_name(const std::string& dir, const std::string& name);

struct HostLookup {
    std::string host;         // the host path (or device) the names stand for
    std::size_t existing = 0; // how many leading names exist on the host
    bool device = false;      // the last name is a DOS device in an existing directory
};

// Looks names (below root) up on the host. Each existing name takes its host
// spelling; below the first missing one names stay as written. A device name
// as the last component stands for the device in every existing directory,
// so "\DIR\NUL" exists exactly when DIR does.
HostLookup host_lookup(const std::string& root, std::vector<std::string>& names);

} // namespace pc
