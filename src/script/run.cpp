// Script run loop and control flow: if, else, endif, goto, return, runmenu,
// runscript, set, and the command table that dispatches every line.
//
// The run loop (run_script) has three states:
//
//   NEXT LINE --line planned (line_plan.h) and its values fit the plan-->
//                 run as planned --> current_line + 1, NEXT LINE (or END when
//                 the guard refuses a statement or a goto finds no label)
//   NEXT LINE --line found--> substitute it into the buffer, q = its start --> DISPATCH
//   NEXT LINE --no line-----> END
//   DISPATCH  --q at a command word--> [DEBUG echo] handler(q after the word)
//                 handler gives a position --> q = position, DISPATCH
//                 handler gives nullptr    --> END
//   DISPATCH  --q at anything else (label, unknown line, rest of a line)-->
//                 current_line + 1, NEXT LINE
//   END       --> release the buffer, give 0
//
// Transitions (the function that makes each):
//   NEXT LINE -> NEXT LINE run_planned: a set or if-goto line of numbers, or a
//                          label line (the plan is made at the line's first run)
//   NEXT LINE -> DISPATCH  run_script: line_at gives the line, substitute_line
//   NEXT LINE -> END       run_script: line_at gives nullptr (past the last line)
//   DISPATCH  -> DISPATCH  run_script: command_index().find, then the handler in
//                          SCRIPT_HANDLERS gives the position after what it used
//   DISPATCH  -> NEXT LINE run_script: find gives -1; ++current_line
//   DISPATCH  -> END       a handler gives nullptr: cmd_return, cmd_else and
//                          cmd_endif (the end of a block), cmd_goto (label not
//                          found), run_block (nested too deep, or no endif);
//                          or run_guard refuses the command
//   jumps                  cmd_goto sets current_line (and the line cache) to the
//                          label; cmd_if passes over lines to else / endif;
//                          run_block runs a block on a copy of the record, then
//                          moves current_line past it to its endif
//
// Invariants:
//   - 0 <= current_line <= line_count while the loop runs; line_at gives
//     nullptr at line_count, which ends the run.
//   - The buffer holds the substituted text of line current_line (until a
//     handler jumps; then the rest of the buffer is still that line's).
//   - script.context is set for the whole run: run_script installs its own
//     (the line index) unless a caller's run (run_block) lent it one, and
//     removes only the one it installed.
//   - block_depth counts the blocks running at once over all invocations and
//     stays <= MAX_BLOCK_DEPTH.
//
// A handler moves current_line itself when it jumps (goto) or passes over
// lines (if, run_block); the loop then goes on with the line after the one
// current_line names. The blocks of if ... then run through the same loop on a
// copy of the record whose first line is the line after the if or else line;
// when the copy's run ends, its position is added back to the record.
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "base/hooks.h"
#include "base/messages.h"
#include "base/settings.h"
#include "pc/console.h"
#include "script/cmd_execute.h"
#include "script/conditions.h"
#include "script/input_commands.h"
#include "script/keyword_index.h"
#include "script/run_context.h"
#include "script/script.h"
#include "script/script_state.h"
#include "script/system_commands.h"
#include "text/scanner.h"
#include "values/substitute.h"

namespace script {

namespace {

constexpr text::KeywordEntry<CommandHandler> COMMAND_ENTRIES[] = {
#define MENU_COMMAND_ENTRY(id, word) {#word, cmd_##word},
    MENU_SCRIPT_COMMANDS(MENU_COMMAND_ENTRY)
#undef MENU_COMMAND_ENTRY
};
static_assert(std::size(COMMAND_ENTRIES) == SCRIPT_COMMAND_COUNT);

// Blocks running at once, over all invocations (ScriptState::block_depth).
constexpr int MAX_BLOCK_DEPTH = 200;

} // namespace

const std::array<const char*, SCRIPT_COMMAND_COUNT + 1> SCRIPT_COMMANDS =
    text::keyword_words(COMMAND_ENTRIES);
const std::array<CommandHandler, SCRIPT_COMMAND_COUNT> SCRIPT_HANDLERS =
    text::keyword_handlers(COMMAND_ENTRIES);

namespace {

const KeywordIndex<SCRIPT_COMMAND_COUNT>& command_index() {
    static const KeywordIndex<SCRIPT_COMMAND_COUNT> index(SCRIPT_COMMANDS);
    return index;
}

const KeywordIndex<CONDITION_COUNT>& condition_index() {
    static const KeywordIndex<CONDITION_COUNT> index(CONDITIONS);
    return index;
}

// false when the line cannot run (a :q value that can be no word: reported).
bool substitute_line(char* buffer, const char* line, values::QuotedWords* words) {
    return values::substitute_words(buffer, LINE_BUFFER_SIZE, line, words) != -2;
}

// Notes where each line starts, for line_at.
void build_lines(RunContext& context) {
    const auto count = static_cast<std::size_t>(context.line_count > 0 ? context.line_count : 0);
    context.lines.reset(new (std::nothrow) const char*[count]);
    if (!context.lines) return;
    context.plans.reset(new (std::nothrow) LinePlan[count]());
    const char* line = context.first_line;
    for (std::size_t n = 0; n < count; ++n) {
        context.lines[n] = line;
        line += std::strlen(line) + 1;
    }
}

void build_labels(RunContext& context) {
    const char* line = context.first_line;
    for (std::int16_t n = 0; n < context.line_count; ++n) {
        if (line[0] == ':') {
            const char* word = text::skip_space(line + 1);
            const auto length = static_cast<std::size_t>(text::skip_to_space(word) - word);
            context.labels.push_back({word, line, n, length});
        }
        line += std::strlen(line) + 1;
    }
    context.labels_built = true;
}

// Finds the label named by the first word of target among the script's lines.
// Gives its line number (within the script record) and its line, or -1.
std::int16_t find_label(Script& script, const char* target, const char** label_line) {
    RunContext* context = script.context;
    if (context == nullptr) {
        const char* line = script.first_line;
        for (std::int16_t n = 0; n < script.line_count; ++n) {
            if (line[0] == ':' && text::word_is(line + 1, target)) {
                *label_line = line;
                return n;
            }
            line += std::strlen(line) + 1;
        }
        return -1;
    }
    if (!context->labels_built) build_labels(*context);
    const std::int32_t first = script.base_line;
    const std::int32_t last = first + script.line_count;
    // The target is a position after white space: a label matches when its
    // word has the same length and the same characters, folded as word_is folds.
    const auto length = static_cast<std::size_t>(text::skip_to_space(target) - target);
    const bool quick = !text::is_space(*target);
    for (const RunContext::Label& label : context->labels) {
        if (label.number < first || label.number >= last) continue;
        if (quick ? label.length == length && text::same_folded(label.word, target, length)
                  : text::word_is(label.word, target)) {
            *label_line = label.line;
            return static_cast<std::int16_t>(label.number - first);
        }
    }
    return -1;
}

void debug_echo(const char* text) {
    const base::Settings& s = base::settings();
    if (s.DEBUG != 0) pc::console_printf(pc::CONSOLE_STDOUT, "%*s%s\n", s.nesting_depth, "", text);
}

// Decimal digits at the start of text, no sign, wrapping in 32 bits.
std::uint32_t read_digits(const char* p) {
    std::uint32_t n = 0;
    while (text::is_digit(*p))
        n = n * 10 + static_cast<std::uint32_t>(*p++ - '0');
    return n;
}

// What the planned run of a line did.
enum PlannedRun { PLANNED_RAN, PLANNED_ENDED, PLANNED_TEXT };

// The plan of the line current_line names, made at its first run; nullptr
// when the run keeps no plans.
LinePlan* plan_of(Script& script, const char* line) {
    RunContext* context = script.context;
    if (context == nullptr || !context->plans || script.text_path) return nullptr;
    const std::int32_t number = script.base_line + script.current_line;
    if (number < 0 || number >= context->line_count) return nullptr;
    LinePlan& plan = context->plans[static_cast<std::size_t>(number)];
    if (plan.shape == PLAN_UNKNOWN) plan_line(line, &plan);
    return &plan;
}

bool guard_allows(std::int16_t command) {
    const RunGuard guard = script_state().run_guard;
    return guard == nullptr || guard(command);
}

// set NAME TERM { OPERATOR TERM } on an int or long target.
PlannedRun run_planned_set(LinePlan& plan, const std::int32_t* numbers) {
    values::Value* target =
        values::lookup_variable(plan.target, plan.target_length, &plan.target_slot);
    if (target == nullptr ||
        (target->type != values::TYPE_INT && target->type != values::TYPE_LONG))
        return PLANNED_TEXT;
    if (!guard_allows(CMD_SET)) return PLANNED_ENDED;
    const std::uint16_t type = target->type;
    std::uint32_t cell = type == values::TYPE_INT ? static_cast<std::uint16_t>(numbers[0])
                                                  : static_cast<std::uint32_t>(numbers[0]);
    for (std::size_t i = 1; i < plan.term_count; ++i)
        values::apply_set_operator(plan.ops[i], type, &cell, numbers[i]);
    if (!values::store_number(plan.target, values::Value{type, cell}, plan.target_slot))
        values::store_variable(plan.target, values::Value{type, cell});
    return PLANNED_RAN;
}

// The label of a planned goto, for the run that starts at base_line.
std::int16_t planned_label(Script& script, LinePlan& plan, const char** label_line) {
    if (!plan.label_known || plan.label_base != script.base_line) {
        plan.label_number = find_label(script, plan.label, &plan.label_line);
        plan.label_base = script.base_line;
        plan.label_known = true;
    }
    *label_line = plan.label_line;
    return plan.label_number;
}

// if [not] COMPARE TERM TERM goto LABEL
PlannedRun run_planned_if(Script& script, LinePlan& plan, const std::int32_t* numbers) {
    if (!guard_allows(CMD_IF)) return PLANNED_ENDED;
    const std::int32_t a = numbers[0], b = numbers[1];
    const bool result = plan.compare == PLAN_LESS    ? a < b
                        : plan.compare == PLAN_EQUAL ? a == b
                                                     : a > b;
    if (result == plan.negate) return PLANNED_RAN;
    if (!guard_allows(CMD_GOTO)) return PLANNED_ENDED;
    const char* label_line = nullptr;
    const std::int16_t number = planned_label(script, plan, &label_line);
    if (number < 0) {
        base::show_message("error: goto target not found: %s", plan.label);
        return PLANNED_ENDED;
    }
    script.current_line = number;
    script.cached_line = label_line;
    script.cached_number = number;
    return PLANNED_RAN;
}

// Runs the line as planned, or says that this run of it takes the text path.
PlannedRun run_planned(Script& script, LinePlan& plan) {
    if (plan.shape == PLAN_TEXT || base::settings().DEBUG != 0) return PLANNED_TEXT;
    if (plan.shape == PLAN_NOTHING) return PLANNED_RAN;
    std::int32_t numbers[PLAN_TERMS];
    if (!plan_numbers(plan, numbers)) return PLANNED_TEXT;
    return plan.shape == PLAN_SET ? run_planned_set(plan, numbers)
                                  : run_planned_if(script, plan, numbers);
}

} // namespace

int run_script(Script& script) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[LINE_BUFFER_SIZE]());
    if (!buffer) {
        base::show_message_box("error: not enough memory for subline");
        return -1;
    }
    RunContext own_context{script.first_line, script.line_count, false, {}, {}, {}};
    const bool owns_context = script.context == nullptr;
    if (owns_context) {
        build_lines(own_context);
        script.context = &own_context;
        script.base_line = 0;
    }
    values::QuotedWords words;
    const values::QuotedWords* outer_words = script.quoted_words;
    const char* outer_buffer = script.line_buffer;
    script.quoted_words = &words;
    script.line_buffer = buffer.get();
    script.current_line = 0;
    const char* line = line_at(script);
    while (line != nullptr) {
        if (LinePlan* plan = plan_of(script, line)) {
            const PlannedRun planned = run_planned(script, *plan);
            if (planned == PLANNED_ENDED) break;
            if (planned == PLANNED_RAN) {
                ++script.current_line;
                line = line_at(script);
                continue;
            }
        }
        char* q = buffer.get();
        if (!substitute_line(q, line, &words)) *q = '\0';
        for (;;) {
            char* word_end = nullptr;
            const std::int16_t command = command_index().find(q, &word_end);
            if (command < 0) break; // a label, an unknown line or the rest of a line: next line
            if (RunGuard guard = script_state().run_guard; guard != nullptr && !guard(command)) {
                line = nullptr;
                break;
            }
            debug_echo(q);
            // The position after the command word, as next_word gives it.
            q = SCRIPT_HANDLERS[static_cast<std::size_t>(command)](script,
                                                                   text::skip_space(word_end));
            if (q == nullptr) {
                line = nullptr;
                break;
            }
        }
        if (line == nullptr) break;
        ++script.current_line;
        line = line_at(script);
    }
    if (owns_context) script.context = nullptr;
    script.quoted_words = outer_words;
    script.line_buffer = outer_buffer;
    return 0;
}

char* run_block(Script& script, char* text) {
    if (script_state().block_depth >= MAX_BLOCK_DEPTH) {
        base::show_message_box("error: if blocks nested too deep");
        return nullptr;
    }
    Script copy = script;
    ++script.current_line;
    copy.first_line = line_at(script);
    copy.line_count = static_cast<std::int16_t>(script.line_count - script.current_line);
    if (copy.first_line == nullptr) copy.line_count = 0;
    copy.current_line = 0;
    copy.base_line = static_cast<std::int16_t>(script.base_line + script.current_line);
    copy.cached_line = nullptr;
    copy.cached_number = 0;
    ++script_state().block_depth;
    run_script(copy);
    --script_state().block_depth;
    script.current_line = static_cast<std::int16_t>(script.current_line + copy.current_line);
    // The block ended at its else or endif line (or jumped); the run goes on
    // after the first endif line from there.
    for (const char* line = line_at(script); line != nullptr; line = line_at(script)) {
        if (text::word_is_quick(line, "endif")) return end_of_line(text);
        ++script.current_line;
    }
    return nullptr;
}

// if [not] CONDITION OPERANDS [then | COMMAND ...]
char* cmd_if(Script& script, char* text) {
    bool negate = false;
    char* p = text::skip_space(text);
    if (text::word_is_quick(p, "not")) {
        negate = true;
        p = text::next_word(p);
    }
    char* word_end = nullptr;
    const std::int16_t condition = condition_index().find(p, &word_end);
    if (condition < 0) {
        base::show_message("error: unknown if word: %s", p);
        return end_of_line(p);
    }
    int result = -1;
    char* q = CONDITION_HANDLERS[static_cast<std::size_t>(condition)](text::skip_space(word_end),
                                                                      &result);
    if (q == nullptr || result < 0) return end_of_line(p);
    const bool truth = negate ? result == 0 : result == 1;
    const bool then = text::word_is_quick(q, "then");
    if (truth) return then ? run_block(script, q) : q;
    if (!then) return end_of_line(q);
    // False with then: pass over the lines up to the first else or endif.
    for (;;) {
        ++script.current_line;
        const char* line = line_at(script);
        if (line == nullptr) return nullptr;
        if (text::word_is_quick(line, "else")) return run_block(script, q);
        if (text::word_is_quick(line, "endif")) return end_of_line(q);
    }
}

// else and endif end the run of a block (or of the script, outside a block).
char* cmd_else(Script&, char*) {
    return nullptr;
}
char* cmd_endif(Script&, char*) {
    return nullptr;
}

// goto LABEL
char* cmd_goto(Script& script, char* text) {
    const char* label_line = nullptr;
    const std::int16_t number = find_label(script, text, &label_line);
    if (number < 0) {
        base::show_message("error: goto target not found: %s", text);
        return nullptr;
    }
    script.current_line = number;
    script.cached_line = label_line;
    script.cached_number = number;
    return end_of_line(text);
}

// return VALUE: stores VALUE in the result variable, read by its type; ends the run.
char* cmd_return(Script& script, char* text) {
    if (script.result_value == nullptr || script.result_name[0] == '\0') return nullptr;
    // The caller's variable may have been changed or removed by the script:
    // its tag is taken from the store again, or from when the script was found.
    std::uint16_t type = script.result_type;
    if (script.result_source[0] != '\0') {
        if (values::Value* now = values::lookup_variable(script.result_source)) type = now->type;
    } else {
        type = script.result_value->type;
    }
    values::Value v{type, 0};
    std::int32_t number = 0;
    switch (type) {
    case values::TYPE_INT: v.cell = read_digits(text) & 0xFFFF; break;
    case values::TYPE_LONG: v.cell = read_digits(text); break;
    case values::TYPE_STR: values::make_str_value(text, &v); break;
    case values::TYPE_PTR:
    case values::TYPE_INT | values::TYPE_HEX:
    case values::TYPE_LONG | values::TYPE_HEX:
        values::parse_hex(text, &number);
        v.cell = static_cast<std::uint32_t>(number);
        if ((type & values::TYPE_BASE_MASK) == values::TYPE_INT) v.cell &= 0xFFFF;
        break;
    default: return nullptr; // an array (or an unknown tag) is left as it is
    }
    values::store_variable(script.result_name, v);
    return nullptr;
}

// runscript NAME [RESULT]
char* cmd_runscript(Script&, char* text) {
    base::invoke_nested("script", text);
    return text::skip_to_space(text);
}

// runmenu NAME
char* cmd_runmenu(Script&, char* text) {
    base::invoke_nested("menu", text);
    return text::skip_to_space(text);
}

// set STATEMENT
char* cmd_set(Script&, char* text) {
    return const_cast<char*>(values::set_statement(text));
}

int run_named_script(const char* name) {
    std::unique_ptr<Script> script(new (std::nothrow) Script());
    if (!script) {
        pc::console_printf(pc::CONSOLE_STDERR, "error: no memory for script.\n");
        return -1;
    }
    if (find_script(name, *script) != 0) return -1;
    const int result = run_script(*script);
    release_script_lines(*script);
    return result;
}

void set_run_guard(RunGuard guard) {
    script_state().run_guard = guard;
}

void script_reset() {
    script_state().block_depth = 0;
    script_state().run_guard = nullptr;
    set_sedit_entry(nullptr);
}

} // namespace script
