// The menu executable: sets up the run state and the presenter, runs the
// outermost invocation and gives the terminal back whatever way it ends.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/lockdown.h"
#include "frontend/headless_env.h"
#include "frontend/presenter_choice.h"
#include "pc/dos.h"
#include "pc/presenter.h"
#include "pc/session_guard.h"
#include "shell/main.h"
#include "shell/options.h"
#include "shell/run_state.h"

namespace {

// The program's own path as a DOS path, on the drive whose host directory
// holds it (C: with the default drive table).
std::string program_dos_path(const char* fallback) {
    char host[4096];
    ssize_t n = readlink("/proc/self/exe", host, sizeof host - 1);
    std::string path = n > 0 ? std::string(host, static_cast<std::size_t>(n)) : fallback;
    char dos[4096];
    if (pc::dos_from_host(path.c_str(), dos, sizeof dos) == 0) return dos;
    for (char& c : path)
        if (c == '/') c = '\\';
    return "C:" + path;
}

// Stands in when there is no terminal and no headless run was asked for:
// option errors and -h still work, but the first wait for input ends the
// program with a clear message instead of waiting for ever.
class NoTerminal : public pc::Presenter {
  public:
    explicit NoTerminal(std::string why) : why_(std::move(why)) {}
    void present(const pc::Frame&) override {}
    bool wait_input(int) override {
        std::fprintf(stderr, "menu: %s (MENU_HEADLESS_KEYS runs it without one)\n", why_.c_str());
        std::_Exit(255);
    }

  private:
    std::string why_;
};

} // namespace

int main(int argc, char** argv) {
    // --version answers before anything is set up, wherever it stands.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(shell::VERSION_TEXT, stdout);
            return 0;
        }
    }
    shell::RunState state;

    std::string error;
    std::unique_ptr<frontend::HeadlessPresenter> headless =
        frontend::make_headless_from_environment(&error);
    if (!headless && !error.empty()) {
        std::fprintf(stderr, "menu: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<pc::Presenter> terminal;
    // --help, --version and --check write to the standard streams only.
    const bool screenless = argc > 1 && std::strncmp(argv[1], "--", 2) == 0;
    if (screenless) {
        headless.reset();
    } else if (headless) {
        headless->install();
        // A run ended by the idle time-out still leaves its dump files (and
        // one that cannot be written still wins the exit code).
        pc::set_idle_handler(
            [](void* presenter) {
                const bool dumped =
                    static_cast<frontend::HeadlessPresenter*>(presenter)->finish() == 0;
                base::end_run_idle(dumped ? base::EXIT_IDLE_TIMEOUT
                                          : frontend::HEADLESS_DUMP_FAILED_EXIT_CODE);
            },
            headless.get());
    } else {
        std::string why;
        terminal = frontend::make_interactive_presenter(&error, &why);
        if (!terminal && !error.empty()) {
            std::fprintf(stderr, "menu: %s\n", error.c_str());
            return 2;
        }
        if (!terminal) terminal = std::make_unique<NoTerminal>(why);
        pc::set_presenter(terminal.get());
    }

    // A login shell's argv[0] begins with '-' ("-menu"); the program's own
    // path comes from /proc, so it reads the same files as a plain run.
    const char* name = argc > 0 && argv[0] != nullptr ? argv[0] : "menu";
    if (name[0] == '-' && name[1] != '\0') ++name;
    std::string self = program_dos_path(name);
    std::vector<char*> args(argv, argv + argc);
    if (args.empty()) args.push_back(nullptr);
    args[0] = self.data();
    args.push_back(nullptr);
    int result = shell::menu_main(static_cast<int>(args.size()) - 1, args.data());

    pc::set_presenter(nullptr);
    terminal.reset();
    // A dump that is missing or cut short must not pass for the run's screen.
    const bool dumped = !headless || headless->finish() == 0;
    headless.reset();
    return dumped ? result & 0xFF : frontend::HEADLESS_DUMP_FAILED_EXIT_CODE;
}
