// Terminal presenter: the virtual PC's 80x25 screen on the terminal the
// program runs in, keys and mouse from it.
//
// It works on /dev/tty, not on the standard streams, so those stay free for
// redirection. Terminfo (ncursesw's setupterm, read once when the presenter
// is made) gives the sequences that take the terminal (raw mode, the
// alternate screen) and give it back; frames are drawn by our own diffing
// renderer (terminal_render.h), one write per frame, and input bytes are
// decoded by the key decoder (key_decoder.h). The terminal is restored at
// exit, on SIGTERM, SIGHUP, SIGINT and SIGQUIT, on a crash (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT), and while the process is stopped.
//
// Settings (environment):
//   MENU_ESC_DELAY_MS  how long a lone Esc waits for the rest of a sequence (0-1000, default 25)
//   MENU_COLOURS       truecolor, 256, 16, 8 or mono instead of what the terminal reports
//   NO_COLOR           not empty: mono (MENU_COLOURS still wins)
//   MENU_ALIGN         centre (default) or top-left: where the 80x25 screen goes in a
//                      larger terminal
//   MENU_MOUSE         0: no mouse driver (reporting is otherwise on only once the
//                      program resets the driver, so the terminal keeps its selection)
#pragma once

#include <memory>
#include <string>

#include "pc/presenter.h"

namespace frontend {

// A presenter on the controlling terminal, or null when there is none (no
// /dev/tty, an unknown or non-ANSI terminal type) or one is already open;
// then *why (when given) gets one line saying what is wrong, naming TERM
// where the terminal type is the trouble.
// The terminal is left alone until the first frame or wait for input.
std::unique_ptr<pc::Presenter> make_terminal_presenter(std::string* why = nullptr);
// The same on the terminal device at path (a pty's slave in tests).
std::unique_ptr<pc::Presenter> make_terminal_presenter_on(const char* path,
                                                          std::string* why = nullptr);

// Back to the fresh state; a presenter still open is closed first, giving
// the terminal back.
void terminal_reset();

} // namespace frontend
