// The menu as a login shell: the -c command.
#include "shell/login.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/definition_files.h"
#include "base/lockdown.h"
#include "base/messages.h"
#include "base/settings.h"
#include "pc/dos.h"
#include "text/scanner.h"

namespace shell {

const char* const COMMANDS_REFUSED_TEXT = "menu: commands are not accepted here\n";

namespace {

constexpr const char* SHELL_PATH = "/bin/sh";
constexpr int EXIT_NO_SHELL = 127;
constexpr int EXIT_USAGE = 2;

// Whether p starts with the word (letter case ignored), ended by white
// space, '[' or the end of the line.
bool starts_with_word(const char* p, const char* word) {
    for (; *word != '\0'; ++p, ++word)
        if (text::keyword_fold(*p) != text::keyword_fold(*word)) return false;
    return *p == '\0' || *p == ' ' || *p == '[';
}

// Whether a line holds "set MENU_LOCKDOWN VALUE" with a value other than 0
// or empty (lines are normalised: words are one space apart).
bool line_sets_lockdown(const char* line) {
    for (const char* p = line; *p != '\0'; ++p) {
        if ((p != line && p[-1] != ' ') || !starts_with_word(p, "set")) continue;
        const char* name = p + 3;
        if (*name != ' ' || !starts_with_word(++name, base::GUARDED_NAMES[base::GUARD_LOCKDOWN]))
            continue;
        const char* value = name + std::strlen(base::GUARDED_NAMES[base::GUARD_LOCKDOWN]);
        if (*value == ' ') ++value;
        if (!starts_with_word(value, "0") && !starts_with_word(value, "\"\"") && *value != '\0')
            return true;
    }
    return false;
}

// Whether a menu or script of the files read would switch lock-down on: a
// command never runs them, so such a line counts as lock-down.
bool files_set_lockdown() {
    const base::DefinitionFiles& files = base::definition_files();
    for (int slot = 0; slot < files.count; ++slot)
        for (const char* line = files.text[slot]; line != nullptr && *line != '\0';
             line += std::strlen(line) + 1)
            if (line_sets_lockdown(line)) return true;
    return false;
}

// Lock-down from the environment, else from the files the program reads (a
// top-level set line, or one a menu or script would run); reports of those
// files go to standard error (no screen is taken for a command).
bool commands_locked() {
    if (base::locked_down()) return true;
    base::set_message_box_presenter(nullptr);
    if (base::definition_files().count == 0) base::load_definition_file();
    return base::locked_down() || files_set_lockdown();
}

// Runs /bin/sh -c with the arguments in the host directory dir; its status.
int run_shell(char** arguments, const char* dir) {
    std::vector<char*> args;
    args.push_back(const_cast<char*>("sh"));
    args.push_back(const_cast<char*>("-c"));
    for (char** a = arguments; *a != nullptr; ++a)
        args.push_back(*a);
    args.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(stderr, "menu: cannot start %s: %s\n", SHELL_PATH, std::strerror(errno));
        return EXIT_NO_SHELL;
    }
    if (pid == 0) {
        if (dir[0] != '\0' && chdir(dir) != 0) {
            // The directory went away: the command runs where the program is.
        }
        execv(SHELL_PATH, args.data());
        std::fprintf(stderr, "menu: cannot start %s: %s\n", SHELL_PATH, std::strerror(errno));
        _exit(EXIT_NO_SHELL);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return EXIT_NO_SHELL;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace

bool run_login_command(int argc, char** argv, int* result) {
    if (argc < 2 || argv[1] == nullptr || std::strcmp(argv[1], "-c") != 0) return false;
    if (commands_locked()) {
        std::fputs(COMMANDS_REFUSED_TEXT, stderr);
        *result = 1;
        return true;
    }
    if (argc < 3 || argv[2] == nullptr) {
        std::fputs("menu: -c needs a command\n", stderr);
        *result = EXIT_USAGE;
        return true;
    }
    // The preparation made the definition file's directory current; the
    // command runs where the program was started (a login's home).
    char start[pc::PATH_SIZE + 2];
    std::snprintf(start, sizeof start, "%s\\", base::settings().start_directory);
    char dir[pc::HOST_PATH_SIZE] = "";
    if (pc::dos_to_host(start, dir, sizeof dir) != 0) dir[0] = '\0';
    *result = run_shell(argv + 2, dir);
    return true;
}

} // namespace shell
