// Script lines parsed once: what a line's run does not take from values (its
// command, its words, its literals as numbers, its goto target, its
// condition's form) is worked out at its first run and kept with the run's
// line index, so that later runs of the line go straight to the arithmetic.
//
// Two shapes are planned, the ones loops are made of:
//   set NAME TERM { OPERATOR TERM }                       (to the end of the line)
//   if [not] isless|isequal|isgreater TERM TERM goto LABEL
// where a TERM is a number written out or a reference ${NAME} or $NAME. A line
// of either shape runs as planned while every reference it names holds an int
// or a long (whose text would read back as the same number) and its target
// is an int or a long; otherwise, and for every other line, that run of the
// line takes the text path: substitution, then the command table. The text
// path is the reference: both give the same variables, reports and jumps.
// A line that holds any other substitution form ({ ' % or other $ uses) is
// never planned.
#pragma once

#include <cstddef>
#include <cstdint>

#include "values/variables.h"

namespace script {

constexpr std::size_t PLAN_TERMS = 8;

// A number operand: a literal read once, or the variable a reference names.
struct PlanTerm {
    const char* name;    // the reference's name in the line; nullptr for a literal
    std::uint8_t length; // of the name
    std::int32_t literal;
    values::VariableSlot slot; // where the name was found last
};

enum PlanShape : std::uint8_t {
    PLAN_UNKNOWN = 0, // not looked at yet
    PLAN_TEXT,        // runs through substitution and the command table
    PLAN_NOTHING,     // no command word and nothing to substitute: runs nothing
    PLAN_SET,
    PLAN_IF_GOTO,
};

enum PlanCompare : std::uint8_t { PLAN_LESS, PLAN_EQUAL, PLAN_GREATER };

struct LinePlan {
    PlanShape shape;
    std::uint8_t term_count;
    // set: the target; the terms are the value and the operands, ops[i]
    // applying terms[i] (i >= 1).
    const char* target;
    std::uint8_t target_length;
    values::VariableSlot target_slot;
    std::int16_t ops[PLAN_TERMS];
    PlanTerm terms[PLAN_TERMS];
    // if: the condition on terms[0] and terms[1], and the goto's label (its
    // text to the end of the line, as a report quotes it).
    bool negate;
    PlanCompare compare;
    const char* label;
    // The label's line, found for the run that starts at label_base (a block
    // finds labels from its own first line on).
    bool label_known;
    std::int16_t label_base;
    std::int16_t label_number; // within that run; -1 when there is none
    const char* label_line;
};

// Works out the plan of a line of the definition text (shape PLAN_TEXT when
// it is of neither shape).
void plan_line(const char* line, LinePlan* plan);

// The numbers of the plan's terms, in order, looked up as substitution would
// look them up. false when a reference names no int or long: the line then
// takes the text path.
bool plan_numbers(LinePlan& plan, std::int32_t* numbers);

} // namespace script
