// Terminal presenter's signal handling. The handlers see only plain data,
// set up before they are installed: the terminal, the sequences that give it
// back and take it again, its two sets of modes and the flags the presenter
// polls. Everything the handlers call is async-signal-safe (write(),
// tcsetattr(), sigaction(), raise()).
#pragma once

#include <csignal>
#include <cstddef>
#include <signal.h>
#include <termios.h>

namespace frontend {

constexpr std::size_t SEQUENCE_SIZE = 256;
constexpr int MAX_SIGNAL = 65;

struct SignalState {
    int fd = -1;                 // the terminal
    int wake_fd = -1;            // write end of the wake-up pipe
    char leave[SEQUENCE_SIZE]{}; // gives the terminal back (ends with rmcup)
    std::size_t leave_len = 0;
    char enter[SEQUENCE_SIZE]{}; // takes it again (smcup, modes)
    std::size_t enter_len = 0;
    termios shell_modes{};             // as we found the terminal
    termios program_modes{};           // raw (raw_modes())
    volatile sig_atomic_t taken = 0;   // the terminal is in our modes now
    volatile sig_atomic_t lent = 0;    // suspend(): a child has the terminal
    volatile sig_atomic_t resized = 0; // SIGWINCH came
    volatile sig_atomic_t redraw = 0;  // contents unknown (after a stop)
};

// The one terminal the handlers know of.
extern SignalState signal_state;

// Gives the terminal back (the leave sequence, the shell's modes).
void give_back_terminal();
// Takes it again (the program's modes, the enter sequence) and asks for a redraw.
void take_terminal();

// The dispositions of the handled signals as they are now.
void save_dispositions(struct sigaction (&into)[MAX_SIGNAL]);
// Installs the handlers; before: the dispositions to restore.
void install_handlers(const struct sigaction (&before)[MAX_SIGNAL]);
void remove_handlers();

} // namespace frontend
