// The text layer's run state: the pattern matcher's last call and set-up.
#pragma once

#include <cstdint>

#include "text/pattern.h"
#include "text/run_record.h"

namespace text {

// The record of the current (or last) call and its working options: callers
// read the record after the call, and compile_pattern / match_at go on with it.
struct PatternCall {
    PatternMatch record{};
    std::uint16_t options = 0;
};

// How the matcher runs: the memo switch (for tests and benchmarks) and the
// trace sink installed by the upper layer.
struct PatternSetup {
    bool memo_off = false; // plain walk, for comparison
    PatternTrace trace = nullptr;
    void* trace_context = nullptr;
};

struct TextState {
    PatternCall pattern_call;
    PatternSetup pattern_setup;
};

inline TextState& text_state() {
    return RecordSlot<TextState>::get();
}

} // namespace text
