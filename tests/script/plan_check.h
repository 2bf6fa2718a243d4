// Planned against text-path runs of one script: random script bodies from a
// small grammar of the shapes the planner knows and their near misses, each
// run twice from a fresh store (once with every line through substitution
// and the command table), then every variable (tag, text form, elements),
// every report and the statements run are compared. Shared by the fixed-seed
// test and the fuzz target.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../support/script_guard.h"
#include "base/messages.h"
#include "pc/memory.h"
#include "script/script.h"
#include "values/substitute.h"
#include "values/variables.h"

namespace plan_check {

// Where the generator takes its choices from: a seeded generator or fuzz bytes.
struct Choices {
    virtual ~Choices() = default;
    virtual unsigned next(unsigned n) = 0; // 0 .. n - 1
};

inline const char* pick(Choices& c, std::initializer_list<const char*> words) {
    return words.begin()[c.next(static_cast<unsigned>(words.size()))];
}

inline std::string name(Choices& c) {
    return pick(c, {"i", "j", "n", "s", "h", "I", "a", "undefined"});
}

inline std::string number(Choices& c) {
    return pick(c, {"0",   "1",   "2",     "-1",     "7",          "-7",         "3",
                    "10h", "ffh", "40000", "-32768", "2147483647", "2147483648", "65535",
                    "1F",  "abc", "-",     "100000", "32767",      "-2147483648"});
}

inline std::string term(Choices& c) {
    switch (c.next(5)) {
    case 0: return "${" + name(c) + "}";
    case 1: return "$" + name(c);
    case 2: return "${" + name(c) + "}:3";
    default: return number(c);
    }
}

inline std::string op(Choices& c) {
    return pick(c, {"+", "-", "*", "/", "mod", "&", "^", "+", "-", "MOD", "%"});
}

inline std::string label(Choices& c) {
    return pick(c, {"top", "mid", "end", "TOP", "nowhere"});
}

inline std::string statement(Choices& c) {
    switch (c.next(16)) {
    case 0:
        return "set " + name(c) + " type " +
               pick(c, {"int", "long", "str", "int type hex", "long type hex", "ptr"}) + " " +
               number(c);
    case 1:
    case 2:
    case 3:
    case 4: {
        std::string s = "set " + name(c) + " " + term(c);
        const unsigned n = c.next(4);
        for (unsigned i = 0; i < n; ++i)
            s += " " + op(c) + " " + term(c);
        return s;
    }
    case 5:
    case 6:
    case 7:
        return std::string("if ") + (c.next(3) == 0 ? "not " : "") +
               pick(c, {"isless", "isequal", "isgreater", "ISLESS"}) + " " + term(c) + " " +
               term(c) + " goto " + label(c);
    case 8: return std::string(":") + label(c);
    case 9: return "unset " + name(c);
    case 10: return std::string("set s ${s} + ") + pick(c, {"x", "${i}", "\"a b\""});
    case 11: return "set " + name(c) + " " + term(c) + " set " + name(c) + " " + term(c);
    case 12: return "goto " + label(c);
    case 13:
        return std::string("if ") + pick(c, {"isless", "isequal"}) + " " + term(c) + " " + term(c) +
               " then";
    case 14: return pick(c, {"else", "endif", "set a type int array 3", "set a [1] ${i}"});
    default: return "set " + name(c) + " " + term(c) + " " + op(c);
    }
}

// A body of up to 24 lines; the first lines give the names numbers.
inline std::vector<std::string> script_body(Choices& c) {
    std::vector<std::string> body = {"set i type int 0", "set n type long 0", ":top"};
    const unsigned n = 1 + c.next(24);
    for (unsigned i = 0; i < n; ++i)
        body.push_back(statement(c));
    return body;
}

// ---- running and comparing ------------------------------------------------

inline std::vector<std::string>& reports() {
    static std::vector<std::string> r;
    return r;
}

inline void record_report(const char* text) {
    reports().emplace_back(text);
}

// What a run left: each variable's tag, text form and elements, by folded
// name; the reports; the statements it ran.
struct Outcome {
    std::map<std::string, std::string> variables;
    std::vector<std::string> reports;
    long statements = 0;
};

inline void note_variable(const values::Variable& v, void* context) {
    auto* out = static_cast<std::map<std::string, std::string>*>(context);
    char text[256];
    values::format_value(text, sizeof text, v.value);
    std::string shown = std::to_string(v.value.type) + ":" + v.name + ":" + text;
    if ((v.value.type & values::TYPE_ARRAY) != 0 && v.value.cell != 0) {
        const std::size_t size = pc::heap_block_size(v.value.cell);
        const std::uint8_t* bytes = pc::host_span(pc::linear(v.value.cell), size);
        shown += ":" + std::to_string(v.count) + ":";
        if (bytes != nullptr) shown.append(reinterpret_cast<const char*>(bytes), size);
    }
    std::string key = v.name;
    for (char& ch : key)
        ch = static_cast<char>(ch | 0x20);
    (*out)[key] = shown;
}

inline Outcome run_once(const std::string& block, bool text_path, long budget) {
    values::values_reset();
    script::script_reset();
    reports().clear();
    base::set_message_box_presenter(record_report);
    script_guard::start(budget);
    const char* blocks[] = {block.data()};
    script::Script s{};
    Outcome out;
    if (script::find_script(1, "p", s, blocks) == 0) {
        s.text_path = text_path;
        script::run_script(s);
        script::release_script_lines(s);
    }
    out.statements = budget - script_guard::statements_left();
    values::visit_variables(note_variable, &out.variables);
    out.reports = reports();
    script::set_run_guard(nullptr);
    base::set_message_box_presenter(nullptr);
    values::values_reset();
    return out;
}

inline std::string definition_block(const std::vector<std::string>& body) {
    std::string block = "script p";
    block.push_back('\0');
    for (const std::string& line : body) {
        block += line;
        block.push_back('\0');
    }
    block.append(4, '\0');
    return block;
}

// "" when both runs of the body ended alike; else what differs.
inline std::string compare_runs(const std::vector<std::string>& body, long budget = 2000) {
    const std::string block = definition_block(body);
    const Outcome planned = run_once(block, false, budget);
    const Outcome text = run_once(block, true, budget);
    if (planned.statements != text.statements)
        return "statements run: planned " + std::to_string(planned.statements) + ", text " +
               std::to_string(text.statements);
    if (planned.reports != text.reports) return "the reports differ";
    for (const auto& [key, shown] : text.variables) {
        const auto it = planned.variables.find(key);
        if (it == planned.variables.end()) return "planned run lacks " + shown;
        if (it->second != shown) return "planned " + it->second + ", text " + shown;
    }
    if (planned.variables.size() != text.variables.size()) return "planned run has more variables";
    return "";
}

} // namespace plan_check
