// Program search (see the header).
#include "pc/program_search.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/dos.h"
#include "text/scanner.h"

namespace pc {

namespace {

std::string join_path(const std::string& dir, const std::string& name) {
    std::string path;
    path.reserve(dir.size() + name.size() + 1);
    path.append(dir);
    // An empty directory gets no slash, so the name stays relative instead of landing in the root.
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

bool is_executable_file(const std::string& path) {
    struct stat st;
    // The regular-file test is needed because directories usually pass the X_OK check too.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

std::string host_cwd() {
    char buf[HOST_PATH_SIZE];
    if (dos_host_cwd(buf, sizeof buf) == 0) return buf;
    return {};
}

std::string resolve_program(const char* name, const std::string& cwd) {
    if (!name || !*name) return {};
    const bool dos_form =
        std::strchr(name, '\\') != nullptr || (text::is_alpha(name[0]) && name[1] == ':');
    // Tested before the '/' case, so a name such as C:/TOOLS/X is converted as a DOS path.
    if (dos_form) {
        char host[HOST_PATH_SIZE];
        return dos_to_host(name, host, sizeof host) == 0 ? std::string(host) : std::string();
    }
    // Returned without checking that the file exists; only the PATH search below tests its
    // candidates.
    if (std::strchr(name, '/')) return name[0] == '/' ? std::string(name) : join_path(cwd, name);
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets an empty last entry count: "/bin:" has size 5, and the second pass starts at 5
    // and searches ".", the given directory.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir(end > start ? std::string_view(dirs).substr(start, end - start) : ".");
        if (dir[0] != '/') dir = join_path(cwd, dir);
        const std::string candidate = join_path(dir, name);
        if (is_executable_file(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

} // namespace pc
