// Message reporting: formatting and flattening of messages, handed to the box presenter.
#include "base/messages.h"

#include <array>
#include <cstdio>

#include "base/base_state.h"
#include "base/hooks.h"

namespace base {

namespace {

// A presenter without a context, kept in the run's base record.
void call_plain_presenter(void*, const char* text) {
    // The hook passes a context that a plain presenter cannot take, so this adapter drops it and
    // finds the pointer in the base state.
    if (MessageBoxPresenter p = base_state().message_box_presenter; p != nullptr) p(text);
}

} // namespace

void set_message_box_presenter(MessageBoxPresenter p) {
    Hooks& h = hooks();
    if (p == nullptr) {
        h.message_box = default_hooks().message_box;
        h.message_box_context = nullptr;
        return;
    }
    // Only the record current at this moment is changed; after install_hooks selects another, that
    // record's own message_box is used.
    base_state().message_box_presenter = p;
    h.message_box = call_plain_presenter;
    h.message_box_context = nullptr;
}

void show_message_box(const char* text) {
    Hooks& h = hooks();
    h.message_box(h.message_box_context, text);
}

void flatten_message(char* text) {
    for (; *text != '\0'; ++text)
        if (*text == '\n' || *text == '\t') *text = ' ';
}

void show_message(const char* format, const char* text) {
    // A format with a single %s ignores the surplus empty argument.
    show_message2(format, text, "");
}

void show_message2(const char* format, const char* text1, const char* text2) {
    std::array<char, MESSAGE_BUFFER_SIZE> buffer{};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // Longer messages are cut to 319 characters and the NUL. The format may use at most two
    // conversions, both %s.
    std::snprintf(buffer.data(), buffer.size(), format, text1, text2);
#pragma GCC diagnostic pop
    // Flattening follows formatting so that line feeds and TABs inside the inserted texts become
    // spaces too.
    flatten_message(buffer.data());
    show_message_box(buffer.data());
}

} // namespace base
