// The host side of a DOS drive.
#include "pc/host_drive.h"

#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "pc/dos_names.h"

namespace pc {

namespace {

// Resolves DOS path components to host names one directory at a time, starting from a root.
// host_lookup walks the names, gets each one's spelling from host_find_name and the next path from
// host_join, and rewrites the caller's vector as it goes.
bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool host_drive_ready(const std::string& root) {
    return !root.empty() && is_directory(root);
}

std::string host_join(const std::string& dir, const std::string& name) {
    // back() requires a non-empty dir.
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string host_find_name(const std::string& dir, const std::string& name) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still counts as an existing name.
    if (lstat(host_join(dir, name).c_str(), &st) == 0) return name;
    DIR* d = opendir(dir.c_str());
    if (!d) return {};
    std::string best;
    while (const dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
        if (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
    }
    closedir(d);
    return best;
}

HostLookup host_lookup(const std::string& root, std::vector<std::string>& names) {
    HostLookup out;
    std::string host = root;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i + 1 == names.size() && out.existing == i) {
            const char* device = dos_device_of(names[i]);
            if (device && is_directory(host)) {
                out.device = true;
                out.host = device;
                out.existing = names.size();
                return out;
            }
        }
        // After a miss, existing stays behind i, so no later name is searched: with the first name
        // found and the second missing, existing stays 1 and the test fails at i = 2.
        if (out.existing == i) {
            std::string found = host_find_name(host, names[i]);
            if (!found.empty()) {
                names[i] = std::move(found);
                ++out.existing;
            }
        }
        host = host_join(host, names[i]);
    }
    out.host = std::move(host);
    return out;
}

} // namespace pc
