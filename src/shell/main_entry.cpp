// The menu executable: sets up the run state and the presenter, runs the
// outermost invocation and gives the terminal back whatever way it ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/headless.h"
#include "frontend/terminal.h"
#include "pc/presenter.h"
#include "shell/main.h"
#include "shell/run_state.h"

namespace {

// The host directory a drive letter stands for (as the drive table sets it up).
std::string drive_root(char letter) {
    std::string name = std::string("MENU_DRIVE_") + letter;
    const char* value = std::getenv(name.c_str());
    if (value != nullptr) return value;
    return letter == 'C' ? "/" : "";
}

// The program's own path as a DOS path: the drive whose host directory holds
// it, then the rest with backslashes.
std::string program_dos_path(const char* fallback) {
    char host[4096];
    ssize_t n = readlink("/proc/self/exe", host, sizeof host - 1);
    std::string path = n > 0 ? std::string(host, static_cast<std::size_t>(n)) : fallback;
    char best_letter = 'C';
    std::size_t best_length = 0;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        std::string root = drive_root(letter);
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        if (root.empty()) continue;
        bool inside = root == "/" ? path[0] == '/'
                                  : path.compare(0, root.size(), root) == 0 &&
                                        (path.size() == root.size() || path[root.size()] == '/');
        std::size_t length = root == "/" ? 1 : root.size() + 1;
        if (inside && length > best_length) {
            best_letter = letter;
            best_length = length;
        }
    }
    std::string rest = best_length > 0 ? path.substr(best_length) : path;
    for (char& c : rest)
        if (c == '/') c = '\\';
    return std::string(1, best_letter) + ":\\" + rest;
}

// Stands in when there is no terminal and no headless run was asked for:
// option errors and -h still work, but the first wait for input ends the
// program with a clear message instead of waiting for ever.
class NoTerminal : public pc::Presenter {
  public:
    void present(const pc::Frame&) override {}
    bool wait_input(int) override {
        std::fprintf(stderr, "menu: no terminal to show the menu on "
                             "(MENU_HEADLESS_KEYS runs it without one)\n");
        std::_Exit(255);
    }
};

} // namespace

int main(int argc, char** argv) {
    shell::RunState state;

    std::string error;
    std::unique_ptr<frontend::HeadlessPresenter> headless =
        frontend::make_headless_from_environment(&error);
    if (!headless && !error.empty()) {
        std::fprintf(stderr, "menu: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<pc::Presenter> terminal;
    if (headless) {
        headless->install();
    } else {
        terminal = frontend::make_terminal_presenter();
        if (!terminal) terminal = std::make_unique<NoTerminal>();
        pc::set_presenter(terminal.get());
    }

    std::string self = program_dos_path(argc > 0 ? argv[0] : "menu");
    std::vector<char*> args(argv, argv + argc);
    if (args.empty()) args.push_back(nullptr);
    args[0] = self.data();
    args.push_back(nullptr);
    int result = shell::menu_main(static_cast<int>(args.size()) - 1, args.data());

    pc::set_presenter(nullptr);
    terminal.reset();
    if (headless) headless->finish();
    headless.reset();
    return result & 0xFF;
}
