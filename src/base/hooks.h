// Hooks: how the lower layers reach what only an upper layer can do.
//
// A lower layer calls through the current hook record; the upper layer fills
// it in. Each hook takes the context pointer installed with it. The run state
// owns the record of a run and installs it at every reset (install_hooks);
// without one, the default record is used: messages go to standard error, a
// nested invocation is refused (-1), set lines of definition files are not
// run and display draws nothing.
#pragma once

#include "text/pattern.h"

namespace base {

struct Hooks {
    // Shows one line in a modal box and waits for a key.
    void (*message_box)(void* context, const char* text);
    void* message_box_context;
    // Runs a menu or script (mode_word "menu" or "script", a null name: the
    // first one) as a nested invocation; its signed 16-bit result.
    int (*invoke_nested)(void* context, const char* mode_word, const char* name);
    void* invoke_nested_context;
    // Runs the text after the word set of a top-level definition-file line.
    const char* (*set_line)(void* context, const char* statement);
    void* set_line_context;
    // Draws a variable once as a display decoration: words are "NAME [at R,C] ...".
    void (*display_variable)(void* context, const char* words);
    void* display_variable_context;
    // The pattern matcher's trace lines (OPT_TRACE); the text layer cannot
    // see this record, so whoever installs it hands this pair on with
    // text::set_pattern_trace.
    text::PatternTrace pattern_trace;
    void* pattern_trace_context;
};

// The default record: what the hooks do when nothing is installed.
Hooks default_hooks();

// Makes *record the current record (the caller keeps it alive until it
// installs another); nullptr goes back to a fresh default record.
void install_hooks(Hooks* record);
// The current record (the installed one, or the default record).
Hooks& hooks();

// Calls through the current record.
int invoke_nested(const char* mode_word, const char* name);
void display_variable(const char* words);

} // namespace base
