// Program start: children on an 80x25 pseudo-terminal whose output an
// emulator puts onto text page 0, with the keyboard lent to the child.
//
// One start, step by step:
//   resolve_program   name -> host file (DOS path, host path or PATH search;
//                     program_search.cpp)
//   Emulator::seed    page 0 cells, colours and the cursor into libvterm
//                     (child_emulator.cpp, behind child_output_filter.cpp)
//   run_on_pty        forkpty; the child sets its streams and directory and
//                     execs; an exec failure comes back through a CLOEXEC pipe
//   run_session       pty output -> emulator -> page 0, keys -> pty
//                     (child_keys.cpp), until the child has ended and the pty
//                     is drained (child_session.cpp)
//   Emulator::flush   last cells and the cursor back into memory
#include "pc/exec.h"

#include "pc/child_emulator.h"
#include "pc/child_session.h"
#include "pc/machine.h"
#include "pc/presenter.h"
#include "pc/program_search.h"
#include "pc/session_guard.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pc {

namespace {

constexpr int ROWS = SCREEN_ROWS;
constexpr int COLUMNS = SCREEN_COLUMNS;
constexpr const char* CHILD_TERM = "TERM=xterm-256color";

std::array<ChildStream, 3>& child_streams() {
    return machine().child_console.streams;
}

bool names_terminal(const char* entry) {
    for (const char* prefix : {"TERM=", "COLUMNS=", "LINES="})
        if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

// Everything the child needs, prepared before the fork: between fork and
// exec only async-signal-safe calls are made.
struct ChildPlan {
    std::string program;
    std::vector<std::string> args;
    std::vector<char*> argv;
    std::vector<char*> sh_argv; // for a file without #! line: run by /bin/sh
    std::vector<std::string> env_strings;
    std::vector<char*> envp;
    std::string cwd;
    std::array<int, 3> stream_fd{-1, -1, -1}; // descriptor to put on fd 1 and 2, or -1
    int error_pipe[2] = {-1, -1};

    bool prepare(const char* const* list, bool on_pty) {
        cwd = host_cwd();
        program = resolve_program(list[0], cwd);
        if (program.empty()) return false;
        for (const char* const* a = list; *a; ++a)
            args.emplace_back(*a);
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        static char sh_name[] = "sh";
        sh_argv.push_back(sh_name);
        sh_argv.push_back(program.data());
        for (std::size_t i = 1; i < args.size(); ++i)
            sh_argv.push_back(args[i].data());
        sh_argv.push_back(nullptr);
        // On the pty the terminal type is ours, and its size is the pty's.
        // Under lock-down the guard's entries replace the inherited ones.
        const bool locked = children_locked();
        for (char** e = environ; e && *e; ++e)
            if ((!on_pty || !names_terminal(*e)) && !(locked && replaced_when_locked(*e)))
                env_strings.emplace_back(*e);
        if (on_pty) env_strings.emplace_back(CHILD_TERM);
        if (locked)
            for (const std::string& e : locked_environment())
                env_strings.push_back(e);
        for (std::string& e : env_strings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (pipe2(error_pipe, O_CLOEXEC) != 0) return false;
        if (on_pty) {
            for (int fd = 1; fd <= 2; ++fd) {
                if (child_streams()[fd] == CHILD_NUL)
                    stream_fd[fd] = open("/dev/null", O_RDWR | O_CLOEXEC);
                else if (child_streams()[fd] == CHILD_INHERIT)
                    stream_fd[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 3);
            }
        }
        return true;
    }

    void release() {
        for (int& fd : stream_fd)
            if (fd >= 0) close(fd), fd = -1;
        for (int& fd : error_pipe)
            if (fd >= 0) close(fd), fd = -1;
    }

    // In the child: streams, directory, signals, then the program.
    [[noreturn]] void exec_in_child() {
        for (int fd = 1; fd <= 2; ++fd)
            if (stream_fd[fd] >= 0) dup2(stream_fd[fd], fd);
        // The program's own files and terminal are not the child's business.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
            // The program still runs, in the directory it inherited.
        }
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGHUP,
                        SIGTERM, SIGWINCH})
            sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        int error = errno;
        if (error == ENOEXEC) {
            execve("/bin/sh", sh_argv.data(), envp.data());
            error = errno;
        }
        if (write(error_pipe[1], &error, sizeof error) < 0) {
            // Nothing more can be told.
        }
        _exit(127);
    }

    // In the parent after the fork: true when the program was started.
    bool exec_succeeded() {
        close(error_pipe[1]);
        error_pipe[1] = -1;
        int error = 0;
        ssize_t n;
        do {
            n = read(error_pipe[0], &error, sizeof error);
        } while (n < 0 && errno == EINTR);
        return n <= 0;
    }
};

// While a child runs, SIGCHLD has its default action: inherited as ignored
// (or with SA_NOCLDWAIT) the kernel would reap the child and lose its status.
class ChildSignalGuard {
  public:
    ChildSignalGuard() {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        restore_ = sigaction(SIGCHLD, &dfl, &old_) == 0;
    }
    ~ChildSignalGuard() {
        if (restore_) sigaction(SIGCHLD, &old_, nullptr);
    }
    ChildSignalGuard(const ChildSignalGuard&) = delete;
    ChildSignalGuard& operator=(const ChildSignalGuard&) = delete;

  private:
    struct sigaction old_ {};
    bool restore_ = false;
};

int run_on_pty(const char* const* argv) {
    const ChildSignalGuard child_signal;
    ChildPlan plan;
    if (!plan.prepare(argv, true)) {
        plan.release();
        return -1;
    }
    Emulator emu;
    emu.seed();
    winsize ws{};
    ws.ws_row = ROWS;
    ws.ws_col = COLUMNS;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        plan.release();
        return -1;
    }
    if (pid == 0) plan.exec_in_child();
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    if (!plan.exec_succeeded()) {
        int status;
        reap(pid, &status);
        close(master);
        plan.release();
        return -1;
    }
    plan.release();
    emu.set_master(master);
    const int result = run_session(pid, master, emu);
    close(master);
    return result;
}

} // namespace

void set_child_stream(int fd, ChildStream stream) {
    if (fd == 1 || fd == 2) child_streams()[fd] = stream;
}

ChildStream child_stream(int fd) {
    return (fd == 1 || fd == 2) ? child_streams()[fd] : CHILD_CONSOLE;
}

void write_child_output(const char* data, std::size_t length) {
    Emulator emu;
    emu.seed();
    emu.feed(data, length);
    emu.leave_alternate_screen(); // as when a child ends
    emu.flush();
}

void exec_reset() {
    child_streams().fill(CHILD_CONSOLE);
}

int exec_program(const char* const* argv) {
    if (!argv || !argv[0] || !argv[0][0]) return -1;
    return run_on_pty(argv);
}

const char* comspec_interpreter() {
    const char* comspec = std::getenv("COMSPEC");
    return comspec && *comspec ? comspec : nullptr;
}

int exec_command_line(const char* command) {
    if (!command) return -1;
    const char* comspec = comspec_interpreter();
    if (comspec) {
        const char* argv[] = {comspec, "/c", command, nullptr};
        return exec_program(argv);
    }
    const char* argv[] = {"/bin/sh", "-c", command, nullptr};
    return exec_program(argv);
}

int exec_interactive_shell() {
    const char* shell = std::getenv("COMSPEC");
    if (!shell || !*shell) shell = std::getenv("SHELL");
    if (!shell || !*shell) shell = "/bin/sh";
    const char* argv[] = {shell, nullptr};
    const ChildSignalGuard child_signal;
    ChildPlan plan;
    if (!plan.prepare(argv, false)) {
        plan.release();
        return -1;
    }
    Presenter* p = presenter();
    if (p) p->suspend();
    // As system() does: the terminal's interrupt keys are for the shell.
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    int result = -1;
    const pid_t pid = fork();
    if (pid == 0) plan.exec_in_child();
    if (pid > 0) {
        const bool started = plan.exec_succeeded();
        int status = 0;
        reap(pid, &status);
        if (started) result = exit_status(status);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    plan.release();
    if (p) p->resume();
    return result;
}

} // namespace pc
