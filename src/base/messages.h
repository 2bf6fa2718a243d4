// Message reporting: every run-time error and warning goes through these.
//
// show_message_box shows one line in a modal box and waits for a key, through
// the message_box hook (base/hooks.h): the shell installs the box drawer with
// the run state; tests may install a recorder with set_message_box_presenter.
#pragma once

namespace base {

constexpr int MESSAGE_BUFFER_SIZE = 320;

using MessageBoxPresenter = void (*)(const char* text);

// Installs a presenter without context in the current hook record; nullptr
// restores the default (standard error).
void set_message_box_presenter(MessageBoxPresenter presenter);

void show_message_box(const char* text);
void show_message(const char* format, const char* text);
void show_message2(const char* format, const char* text1, const char* text2);

// Replaces every line feed and TAB by a space, in place.
void flatten_message(char* text);

} // namespace base
