// Terminal presenter's signal handling: gives the terminal back when the
// process ends, stops or crashes, and takes it again when it continues.
#include "frontend/terminal_signals.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "pc/host_io.h"

namespace frontend {

SignalState signal_state;

namespace {

// Signals that end the process; the terminal is given back first.
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT,
                                  SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int STOP_SIGNALS[] = {SIGTSTP, SIGTTIN, SIGTTOU};
struct sigaction previous[MAX_SIGNAL];
bool handlers_installed = false;

// A handler gives up on a terminal that stopped reading after a second.
constexpr int HANDLER_PATIENCE = 10; // tenths of a second

void wake() {
    if (signal_state.wake_fd >= 0) {
        char b = 1;
        ssize_t r = write(signal_state.wake_fd, &b, 1);
        (void)r;
    }
}

} // namespace

// Async-signal-safe: write(), poll() and tcsetattr() only.
void give_back_terminal() {
    if (!signal_state.taken) return;
    int saved = errno;
    pc::write_whole(signal_state.fd, signal_state.leave, signal_state.leave_len, HANDLER_PATIENCE);
    tcsetattr(signal_state.fd, TCSANOW, &signal_state.shell_modes);
    signal_state.taken = 0;
    errno = saved;
}

void take_terminal() {
    if (signal_state.taken || signal_state.fd < 0) return;
    int saved = errno;
    tcsetattr(signal_state.fd, TCSANOW, &signal_state.program_modes);
    pc::write_whole(signal_state.fd, signal_state.enter, signal_state.enter_len, HANDLER_PATIENCE);
    signal_state.taken = 1;
    signal_state.redraw = 1;
    errno = saved;
    wake();
}

namespace {

void on_ending_signal(int signo, siginfo_t* info, void*) {
    if (signal_state.lent && (signo == SIGINT || signo == SIGQUIT)) return; // meant for the child
    give_back_terminal();
    if (signo > 0 && signo < MAX_SIGNAL) sigaction(signo, &previous[signo], nullptr);
    bool fault = signo == SIGSEGV || signo == SIGBUS || signo == SIGFPE || signo == SIGILL;
    if (fault && info && info->si_code > 0) return; // the fault repeats with the old handler
    raise(signo);
}

void on_stop_signal(int signo) {
    if (signal_state.lent) return;
    give_back_terminal();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    struct sigaction mine {};
    sigaction(signo, &dfl, &mine);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signo);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signo); // stops here until SIGCONT
    sigaction(signo, &mine, nullptr);
    take_terminal();
}

void on_continue(int) {
    if (signal_state.lent) return;
    if (signal_state.taken) { // stopped by SIGSTOP: the shell may have changed the modes
        tcsetattr(signal_state.fd, TCSANOW, &signal_state.program_modes);
        signal_state.redraw = 1;
        wake();
    } else {
        take_terminal();
    }
}

void on_resize(int) {
    signal_state.resized = 1;
    wake();
}

void install(int signo, void (*handler)(int), bool only_if_default) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    struct sigaction old {};
    sigaction(signo, nullptr, &old);
    if (only_if_default && old.sa_handler == SIG_IGN) return; // e.g. nohup: leave it so
    sigaction(signo, &sa, nullptr);
}

} // namespace

void install_handlers(const struct sigaction (&before)[MAX_SIGNAL]) {
    for (int s : ENDING_SIGNALS) {
        previous[s] = before[s];
        if (before[s].sa_handler == SIG_IGN && !(before[s].sa_flags & SA_SIGINFO)) continue;
        struct sigaction sa {};
        sa.sa_sigaction = on_ending_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_SIGINFO | SA_RESTART;
        sigaction(s, &sa, nullptr);
    }
    for (int s : STOP_SIGNALS) {
        previous[s] = before[s];
        install(s, on_stop_signal, true);
    }
    previous[SIGCONT] = before[SIGCONT];
    install(SIGCONT, on_continue, false);
    previous[SIGWINCH] = before[SIGWINCH];
    install(SIGWINCH, on_resize, false);
    handlers_installed = true;
}

void remove_handlers() {
    if (!handlers_installed) return;
    for (int s : ENDING_SIGNALS)
        sigaction(s, &previous[s], nullptr);
    for (int s : STOP_SIGNALS)
        sigaction(s, &previous[s], nullptr);
    sigaction(SIGCONT, &previous[SIGCONT], nullptr);
    sigaction(SIGWINCH, &previous[SIGWINCH], nullptr);
    handlers_installed = false;
}

void save_dispositions(struct sigaction (&into)[MAX_SIGNAL]) {
    for (int s : ENDING_SIGNALS)
        sigaction(s, nullptr, &into[s]);
    for (int s : STOP_SIGNALS)
        sigaction(s, nullptr, &into[s]);
    sigaction(SIGCONT, nullptr, &into[SIGCONT]);
    sigaction(SIGWINCH, nullptr, &into[SIGWINCH]);
}

} // namespace frontend
