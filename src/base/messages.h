// Message reporting: every run-time error and warning goes through these.
//
// show_message_box shows one line in a modal box and waits for a key. The box
// itself is drawn by the menu layer, which installs it with
// set_message_box_presenter; until then (and in tests that install a recorder)
// the text goes wherever the installed presenter sends it.
#pragma once

namespace base {

constexpr int MESSAGE_BUFFER_SIZE = 320;

using MessageBoxPresenter = void (*)(const char* text);

// Installs the presenter; nullptr restores the default (standard error).
void set_message_box_presenter(MessageBoxPresenter presenter);

void show_message_box(const char* text);
void show_message(const char* format, const char* text);
void show_message2(const char* format, const char* text1, const char* text2);

// Replaces every line feed and TAB by a space, in place.
void flatten_message(char* text);

} // namespace base
