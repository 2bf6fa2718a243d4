// Script lines parsed once: the planner of the set and if-goto shapes and the
// lookup of their terms.
#include "script/line_plan.h"

#include <cstring>

#include "text/scanner.h"

namespace script {

namespace {

// The words of a line, as the scanner splits them.
struct Words {
    static constexpr std::size_t MAX = 2 * PLAN_TERMS + 6;
    const char* start[MAX];
    std::size_t length[MAX];
    std::size_t count = 0;
    bool too_many = false;
};

Words split(const char* line) {
    Words w;
    for (const char* p = text::skip_space(line); *p != '\0'; p = text::skip_space(p)) {
        if (w.count == Words::MAX) {
            w.too_many = true;
            break;
        }
        const char* end = text::skip_to_space(p);
        w.start[w.count] = p;
        w.length[w.count++] = static_cast<std::size_t>(end - p);
        p = end;
    }
    return w;
}

bool is_form_character(char c) {
    return c == '{' || c == '}' || c == '\'' || c == '%' || c == '$';
}

// A reference that is a whole word: ${NAME} or $NAME, with no other form
// character in it. Gives the name.
bool whole_word_reference(const char* p, std::size_t length, const char** name,
                          std::size_t* name_length) {
    if (length < 2 || p[0] != '$') return false;
    const bool braced = p[1] == '{';
    if (braced && (length < 4 || p[length - 1] != '}')) return false;
    *name = p + (braced ? 2 : 1);
    *name_length = length - (braced ? 3 : 1);
    for (std::size_t i = 0; i < *name_length; ++i)
        if (is_form_character((*name)[i])) return false;
    return true;
}

// Whether a line holds a substitution form other than whole-word references,
// which would make its words depend on more than those values. *any tells
// whether it holds a form at all.
bool has_other_forms(const char* line, bool* any) {
    *any = false;
    for (const char* p = text::skip_space(line); *p != '\0'; p = text::skip_space(p)) {
        const char* end = text::skip_to_space(p);
        const auto length = static_cast<std::size_t>(end - p);
        bool form = false;
        for (const char* q = p; q < end && !form; ++q)
            form = is_form_character(*q);
        if (form) {
            *any = true;
            const char* name = nullptr;
            std::size_t n = 0;
            if (!whole_word_reference(p, length, &name, &n)) return true;
        }
        p = end;
    }
    return false;
}

bool is_word(const char* p, std::size_t length, const char* keyword) {
    return std::strlen(keyword) == length && text::word_is(p, keyword);
}

bool plain_name(const char* p, std::size_t length) {
    if (length == 0 || length >= values::VARIABLE_NAME_SIZE) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (p[i] == '$') return false;
    return true;
}

// A term: ${NAME} or $NAME as the whole word, or a number that parse_number
// reads to the word's end.
bool plan_term(const char* p, std::size_t length, PlanTerm* term) {
    *term = PlanTerm{};
    const char* name = nullptr;
    std::size_t n = 0;
    if (whole_word_reference(p, length, &name, &n)) {
        if (!plain_name(name, n)) return false;
        term->name = name;
        term->length = static_cast<std::uint8_t>(n);
        return true;
    }
    std::int32_t number = 0;
    if (p[0] == '$' || values::parse_number(p, &number) != p + length) return false;
    term->literal = number;
    return true;
}

bool plan_set(const Words& w, LinePlan* plan) {
    // set NAME TERM { OPERATOR TERM }
    if (w.count < 3 || (w.count - 3) % 2 != 0 || (w.count - 1) / 2 > PLAN_TERMS) return false;
    if (w.start[1][0] == '[' || !plain_name(w.start[1], w.length[1])) return false;
    plan->target = w.start[1];
    plan->target_length = static_cast<std::uint8_t>(w.length[1]);
    for (std::size_t i = 2, t = 0; i < w.count; i += 2, ++t) {
        if (!plan_term(w.start[i], w.length[i], &plan->terms[t])) return false;
        if (t > 0) {
            const std::int16_t op = values::find_set_operator(w.start[i - 1]);
            if (op < 0) return false;
            plan->ops[t] = op;
        }
        plan->term_count = static_cast<std::uint8_t>(t + 1);
    }
    return true;
}

bool plan_if_goto(const Words& w, LinePlan* plan) {
    // if [not] isless|isequal|isgreater TERM TERM goto LABEL
    std::size_t i = 1;
    plan->negate = w.count > i && is_word(w.start[i], w.length[i], "not");
    if (plan->negate) ++i;
    if (w.count != i + 5) return false;
    static const char* const COMPARES[] = {"isless", "isequal", "isgreater"};
    std::size_t c = 0;
    while (c < 3 && !is_word(w.start[i], w.length[i], COMPARES[c]))
        ++c;
    if (c == 3) return false;
    plan->compare = static_cast<PlanCompare>(c);
    if (!plan_term(w.start[i + 1], w.length[i + 1], &plan->terms[0]) ||
        !plan_term(w.start[i + 2], w.length[i + 2], &plan->terms[1]) ||
        !is_word(w.start[i + 3], w.length[i + 3], "goto"))
        return false;
    plan->term_count = 2;
    plan->label = w.start[i + 4];
    return true;
}

} // namespace

void plan_line(const char* line, LinePlan* plan) {
    *plan = LinePlan{};
    plan->shape = PLAN_TEXT;
    bool any_form = false;
    if (has_other_forms(line, &any_form)) return;
    if (!any_form && line[0] == ':') {
        plan->shape = PLAN_NOTHING; // a label line
        return;
    }
    const Words w = split(line);
    if (w.too_many || w.count == 0) return;
    LinePlan planned = *plan;
    if (is_word(w.start[0], w.length[0], "set") && plan_set(w, &planned))
        planned.shape = PLAN_SET;
    else if (is_word(w.start[0], w.length[0], "if") && plan_if_goto(w, &planned))
        planned.shape = PLAN_IF_GOTO;
    if (planned.shape != PLAN_TEXT) *plan = planned;
}

bool plan_numbers(LinePlan& plan, std::int32_t* numbers) {
    for (std::size_t i = 0; i < plan.term_count; ++i) {
        PlanTerm& term = plan.terms[i];
        if (term.name == nullptr) {
            numbers[i] = term.literal;
            continue;
        }
        const values::Value* v = values::lookup_variable(term.name, term.length, &term.slot);
        if (v == nullptr || !values::value_as_number(*v, &numbers[i])) return false;
    }
    return true;
}

} // namespace script
