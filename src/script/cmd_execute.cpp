// The script command execute.
#include "script/cmd_execute.h"

#include "base/settings.h"
#include "programs/programs.h"
#include "text/scanner.h"

namespace script {

namespace {

// The end of the :q word that starts at p in the line buffer, or nullptr when
// none does. A word in double quotes is given without them.
char* quoted_word_at(const Script& script, char*& p) {
    if (script.quoted_words == nullptr || script.line_buffer == nullptr) return nullptr;
    const auto at = static_cast<std::size_t>(p - script.line_buffer);
    for (std::size_t i = 0; i < script.quoted_words->count; ++i) {
        const values::QuotedWords::Span span = script.quoted_words->spans[i];
        if (span.start != at) continue;
        char* end = p + (span.end - span.start);
        if (end - p >= 2 && *p == '"' && end[-1] == '"') {
            ++p;
            --end;
        }
        return end;
    }
    return nullptr;
}

} // namespace

// execute [-FLAGS] PROGRAM [ARGUMENTS ...]
char* cmd_execute(Script& script, char* text) {
    char* p = text::skip_space(text);
    int streams = 0;
    if (*p == '-') {
        for (++p; *p != '\0' && !text::is_space(*p); ++p) {
            if (*p == 'e')
                streams |= programs::STREAM_STDERR;
            else if (*p == 'o')
                streams |= programs::STREAM_STDOUT;
        }
        p = text::skip_space(p);
    }
    // The words as they stand (quotes mean nothing here, but a :q word is one
    // word), split in place; the rest of the line is never looked at as
    // further commands.
    char* end = end_of_line(p);
    const char* argv[MAX_EXECUTE_WORDS + 1] = {};
    int argc = 0;
    bool too_many = false;
    while (*p != '\0') {
        if (argc == MAX_EXECUTE_WORDS) {
            too_many = true;
            break;
        }
        char* quoted_end = quoted_word_at(script, p);
        argv[argc++] = p;
        p = quoted_end != nullptr ? quoted_end : text::skip_to_space(p);
        if (*p != '\0') *p++ = '\0';
        p = text::skip_space(p);
    }
    // No program, or more words than the list holds: nothing is started.
    if (argc == 0 || too_many) {
        programs::store_errorlevel(-1);
        return end;
    }
    const bool quiet = base::settings().DEBUG == 0 && streams != 0;
    if (quiet) programs::silence_streams(streams);
    const int code = programs::start_program(argv);
    programs::store_errorlevel(code);
    if (quiet) programs::restore_streams(streams);
    return end;
}

} // namespace script
