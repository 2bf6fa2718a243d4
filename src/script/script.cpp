// Script store: finding a script in the definition text, its header, its body.
#include "script/script.h"

#include <cstring>

#include "base/definition_files.h"
#include "base/hooks.h"
#include "base/messages.h"
#include "script/run_context.h"

namespace script {

namespace {

bool is_label_line(const char* line) {
    return line[0] == ':';
}

// The line after a line: each line ends at its NUL.
const char* following_line(const char* line) {
    return line + std::strlen(line) + 1;
}

// A body has two possible ends: an empty line, which is also where find_script stops reading a
// block, or a line that begins with one of RUN_MODE_WORDS.
bool ends_body(const char* line) {
    return line[0] == '\0' || text::find_keyword(line, base::RUN_MODE_WORDS) >= 0;
}

// Ties the script to the caller's result variable; -1 when it does not exist.
int bind_result(Script& script, const char* result_word) {
    values::Value* v = values::lookup_variable(result_word);
    if (v == nullptr) {
        base::show_message("error: return value has not been set: %s", result_word);
        return -1;
    }
    script.result_value = v;
    script.result_type = v->type;
    // Two copies of one word: a "name" header word may later overwrite result_name, while
    // result_source keeps what the caller wrote.
    text::copy_plain_word(script.result_name, sizeof script.result_name, result_word);
    text::copy_plain_word(script.result_source, sizeof script.result_source, result_word);
    return 0;
}

} // namespace

// Redirects result_name only; result_value and result_type stay as bind_result left them.
void read_header_words(Script& script, const char* p) {
    p = text::skip_space(p);
    while (*p != '\0') {
        if (text::word_is(p, "name")) {
            p = text::skip_space(text::skip_to_space(p));
            p = text::copy_word(script.result_name, sizeof script.result_name, p);
        } else {
            base::show_message("warning: unrecognized script word: %s", p);
            p = text::skip_word(p);
        }
        p = text::skip_space(p);
    }
}

int find_script(int count, const char* wanted, Script& script, const char* const* blocks) {
    for (int b = 0; b < count; ++b) {
        if (blocks[b] == nullptr) continue;
        for (const char* line = blocks[b]; *line != '\0'; line = following_line(line)) {
            if (!text::word_is(line, "script")) continue;
            const char* name = text::next_word(line);
            // The first match in block order wins, so a later script of the same name is not
            // reached.
            if (wanted != nullptr && !text::word_is(wanted, name)) continue;
            const char* header_words = text::skip_to_space(name);
            if (wanted != nullptr) {
                const char* result_word = text::next_word(wanted);
                // A missing result variable ends the search at once, before the header is read or
                // the body indexed. Without a second word the result fields are left as the caller
                // set them.
                if (*result_word != '\0' && bind_result(script, result_word) != 0) return -1;
            }
            // Must follow bind_result, which would otherwise overwrite the name given in the
            // header.
            read_header_words(script, header_words);
            index_script_lines(script, following_line(line));
            return 0;
        }
    }
    base::show_message("error: can not find script: %s", wanted != nullptr ? wanted : "(null)");
    return -1;
}

int index_script_lines(Script& script, const char* first) {
    script.first_line = first;
    script.line_count = 0;
    // The cached pair counts from first_line, so it is cleared whenever the window moves.
    script.cached_line = nullptr;
    script.cached_number = 0;
    for (const char* line = first; !ends_body(line); line = following_line(line)) {
        if (script.line_count == INT16_MAX) break; // the count is 16-bit; a longer body ends here
        ++script.line_count;
        // An unknown command is only reported; its line is already counted, so line numbers still
        // match the text.
        if (!is_label_line(line) && text::find_keyword(line, SCRIPT_COMMANDS) < 0)
            base::show_message("error: unknown script command: %s", line);
    }
    return 0;
}

const char* line_at(Script& script) {
    if (script.current_line < 0 || script.current_line > script.line_count - 1) return nullptr;
    // In a run, the line starts of the whole script are at hand.
    const RunContext* context = script.context;
    const std::int32_t whole_number = std::int32_t{script.base_line} + script.current_line;
    if (context != nullptr && context->lines && whole_number < context->line_count) {
        script.cached_line = context->lines[static_cast<std::size_t>(whole_number)];
        script.cached_number = script.current_line;
        return script.cached_line;
    }
    // Lines are usually asked for in order: go on from the last one given.
    const char* line = script.first_line;
    std::int16_t number = 0;
    if (script.cached_line != nullptr && script.cached_number <= script.current_line) {
        line = script.cached_line;
        number = script.cached_number;
    }
    for (; number < script.current_line; ++number)
        line = following_line(line);
    script.cached_line = line;
    script.cached_number = number;
    return line;
}

int find_script(const char* wanted, Script& script) {
    const base::DefinitionFiles& files = base::definition_files();
    return find_script(files.count, wanted, script, files.text);
}

// Frees nothing, as the lines belong to the definition text. line_count is kept, so
// index_script_lines must run again before line_at is used.
void release_script_lines(Script& script) {
    script.first_line = nullptr;
    script.cached_line = nullptr;
}

} // namespace script
