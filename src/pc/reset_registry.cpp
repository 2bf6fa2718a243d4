// The registry of resets: a fixed table, kept in run order, filled during
// static initialisation.
#include "pc/reset_registry.h"

#include <cstdio>
#include <cstdlib>

#include "text/pattern.h"

namespace pc {

namespace {

struct ResetEntry {
    ResetStage stage;
    int order;
    const char* name;
    ResetFunction fn;
};

// Zero-initialised before any dynamic initialisation, so registrations from
// other files' static initialisers always find it ready.
struct ResetTable {
    ResetEntry entries[MAX_RESETS];
    int count;
};

ResetTable resets;

[[maybe_unused]] const bool pattern_registered =
    register_reset(RESET_MODULES, 10, "pattern matcher", text::pattern_reset);

} // namespace

bool register_reset(ResetStage stage, int order, const char* name, ResetFunction fn) {
    if (resets.count >= MAX_RESETS) {
        std::fprintf(stderr, "reset registry full: %s\n", name);
        std::abort();
    }
    // Kept in run order: after every entry of an earlier stage or a lower or
    // equal order key, so equal keys stay in registration order.
    int at = resets.count;
    while (at > 0 &&
           (resets.entries[at - 1].stage > stage ||
            (resets.entries[at - 1].stage == stage && resets.entries[at - 1].order > order))) {
        resets.entries[at] = resets.entries[at - 1];
        --at;
    }
    resets.entries[at] = ResetEntry{stage, order, name, fn};
    ++resets.count;
    return true;
}

void run_resets(ResetStage stage) {
    for (int i = 0; i < resets.count; ++i)
        if (resets.entries[i].stage == stage) resets.entries[i].fn();
}

int reset_count() {
    return resets.count;
}

const char* reset_name(int i) {
    return i >= 0 && i < resets.count ? resets.entries[i].name : nullptr;
}

} // namespace pc
