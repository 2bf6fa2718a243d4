// Fuzzes the DOS path translation: whatever the path, a translated name on a
// mapped drive stays inside that drive's host directory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/dos.h"

namespace {

std::string drive_root;

void remove_tree() {
    rmdir((drive_root + "/Sub/Inner").c_str());
    rmdir((drive_root + "/Sub").c_str());
    rmdir(drive_root.c_str());
}

void set_up() {
    char tmpl[] = "/tmp/dospathfuzzXXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    drive_root = tmpl;
    mkdir((drive_root + "/Sub").c_str(), 0755);
    mkdir((drive_root + "/Sub/Inner").c_str(), 0755);
    std::atexit(remove_tree);
    setenv("MENU_DRIVE_D", drive_root.c_str(), 1);
    pc::dos_reset();
    pc::dos_set_drive(4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (drive_root.empty()) set_up();
    std::string path(reinterpret_cast<const char*>(data), size);
    path = path.substr(0, std::strlen(path.c_str()));
    // Half the inputs move the drive's current directory first.
    if (!path.empty() && (path[0] & 1))
        pc::dos_chdir("D:\\SUB\\inner");
    else
        pc::dos_chdir("D:\\");
    char host[pc::HOST_PATH_SIZE];
    const std::string on_d = "D:" + path;
    // A path naming its own drive goes to that drive; the rest stay on D:.
    const bool own_drive = path.size() >= 2 && path[1] == ':';
    const std::string* candidates[] = {own_drive ? nullptr : &path, &on_d};
    for (const std::string* p : candidates) {
        if (!p || pc::dos_to_host(p->c_str(), host, sizeof host) != 0) continue;
        const std::string h = host;
        const bool device = h.rfind("/dev/", 0) == 0;
        const bool inside = h.compare(0, drive_root.size(), drive_root) == 0 &&
                            (h.size() == drive_root.size() || h[drive_root.size()] == '/');
        if (!device && !inside) std::abort();
    }
    return 0;
}
