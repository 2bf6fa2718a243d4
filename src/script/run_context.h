// What one run of a script (and the blocks it runs) shares: where each line
// of the whole script starts, so that going on to a line does not walk to it,
// the label lines, collected at the first goto so that a jump does not walk
// the lines either, and each line's plan (line_plan.h), made at its first
// run. Engine bookkeeping behind Script::context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "script/line_plan.h"

namespace script {

struct RunContext {
    struct Label {
        const char* word;    // the label's name, after the colon and white space
        const char* line;    // the label line
        std::int16_t number; // its number in the whole script
        std::size_t length;  // of the name's first word
    };
    const char* first_line;
    std::int16_t line_count;
    bool labels_built;
    std::vector<Label> labels;
    // The start of each of the line_count lines; none when there was no
    // memory for them (the lines are then walked).
    std::unique_ptr<const char*[]> lines;
    // The plan of each line, by its number in the whole script; none when
    // there was no memory for them (every line then takes the text path).
    std::unique_ptr<LinePlan[]> plans;
};

} // namespace script
