// Message reporting: formatting and flattening of messages, handed to the box presenter.
#include "base/messages.h"

#include <array>
#include <cstdio>

namespace base {

namespace {

void print_to_stderr(const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

MessageBoxPresenter presenter = print_to_stderr;

} // namespace

void set_message_box_presenter(MessageBoxPresenter p) {
    presenter = p ? p : print_to_stderr;
}

void show_message_box(const char* text) {
    presenter(text);
}

void flatten_message(char* text) {
    for (; *text != '\0'; ++text)
        if (*text == '\n' || *text == '\t') *text = ' ';
}

void show_message(const char* format, const char* text) {
    show_message2(format, text, "");
}

void show_message2(const char* format, const char* text1, const char* text2) {
    std::array<char, MESSAGE_BUFFER_SIZE> buffer{};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer.data(), buffer.size(), format, text1, text2);
#pragma GCC diagnostic pop
    flatten_message(buffer.data());
    show_message_box(buffer.data());
}

} // namespace base
