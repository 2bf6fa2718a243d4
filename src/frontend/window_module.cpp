// The program's side of the window module: the host record, where the
// module is looked for, and loading it.
#include "frontend/window_module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "version.h"

#ifndef MENU_WINDOW_MODULE_DIR
#define MENU_WINDOW_MODULE_DIR "/usr/local/lib/menu-shell"
#endif
#ifndef MENU_WINDOW_MODULE_RELDIR
#define MENU_WINDOW_MODULE_RELDIR "lib/menu-shell"
#endif

namespace frontend {

namespace {

void picture_of_frame(const pc::Frame& frame, Picture& out) {
    picture_from_frame(frame, out);
}

constexpr WindowHost HOST = {
    WINDOW_ABI,       MENU_VERSION,     pc::keyboard_push,        pc::keyboard_count,
    pc::mouse_report, pc::mouse_attach, pc::mouse_driver_present, picture_of_frame,
    picture_argb,     picture_colour,
};

// The window from the module, and the module kept loaded until the window
// is gone.
class LoadedWindow : public pc::Presenter {
  public:
    LoadedWindow(void* module, pc::Presenter* window) : module_(module), window_(window) {}
    ~LoadedWindow() override {
        delete window_; // the module's own code: before the module goes
        dlclose(module_);
    }
    LoadedWindow(const LoadedWindow&) = delete;
    LoadedWindow& operator=(const LoadedWindow&) = delete;

    void present(const pc::Frame& frame) override { window_->present(frame); }
    bool wait_input(int timeout_ms) override { return window_->wait_input(timeout_ms); }
    bool input_pending() override { return window_->input_pending(); }
    void suspend() override { window_->suspend(); }
    void resume() override { window_->resume(); }

  private:
    void* module_;
    pc::Presenter* window_;
};

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The folder of the running program, or "" when it cannot be read.
std::string program_folder() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string p(path, static_cast<std::size_t>(n));
    return p.substr(0, p.rfind('/'));
}

} // namespace

const WindowHost& window_host() {
    return HOST;
}

std::vector<std::string> window_module_places() {
    std::vector<std::string> places;
    std::string folder = program_folder();
    if (!folder.empty()) {
        places.push_back(folder + "/" + WINDOW_MODULE_FILE);
        // An installed tree moved as a whole (bin/ beside lib/).
        places.push_back(folder + "/../" MENU_WINDOW_MODULE_RELDIR "/" + WINDOW_MODULE_FILE);
    }
    places.push_back(std::string(MENU_WINDOW_MODULE_DIR) + "/" + WINDOW_MODULE_FILE);
    return places;
}

int load_window_presenter(std::span<const std::string> places, std::unique_ptr<pc::Presenter>* out,
                          std::string* error) {
    error->clear();
    const std::string* found = nullptr;
    for (const std::string& place : places)
        if (exists(place)) {
            found = &place;
            break;
        }
    if (!found) return WINDOW_NOT_INSTALLED;
    void* module = dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        *error = "cannot load the window module: " + std::string(why ? why : *found);
        return WINDOW_UNUSABLE;
    }
    auto factory = reinterpret_cast<WindowFactory>(dlsym(module, WINDOW_FACTORY_SYMBOL));
    if (!factory) {
        *error = "the window module " + *found + " has no " + WINDOW_FACTORY_SYMBOL;
        dlclose(module);
        return WINDOW_UNUSABLE;
    }
    char why[256] = "";
    pc::Presenter* window = factory(&HOST, why, sizeof why);
    if (!window) {
        *error = why;
        dlclose(module);
        // The factory names another version with this prefix.
        return error->rfind("the window module is ", 0) == 0 ? WINDOW_UNUSABLE : WINDOW_NOT_OPENED;
    }
    *out = std::make_unique<LoadedWindow>(module, window);
    return 0;
}

} // namespace frontend
