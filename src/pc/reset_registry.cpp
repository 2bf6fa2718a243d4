// The registry of resets: a fixed table filled during static initialisation.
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

// Entry i of the run order: stage, then order key, then registration.
bool runs_before(const ResetEntry& a, int ia, const ResetEntry& b, int ib) {
    if (a.stage != b.stage) return a.stage < b.stage;
    if (a.order != b.order) return a.order < b.order;
    return ia < ib;
}

int nth_in_run_order(int n) {
    // Small table: pick the n-th smallest by counting the entries before each.
    for (int i = 0; i < resets.count; ++i) {
        int before = 0;
        for (int j = 0; j < resets.count; ++j)
            if (j != i && runs_before(resets.entries[j], j, resets.entries[i], i)) ++before;
        if (before == n) return i;
    }
    return -1;
}

[[maybe_unused]] const bool pattern_registered =
    register_reset(RESET_MODULES, 10, "pattern matcher", text::pattern_reset);

} // namespace

bool register_reset(ResetStage stage, int order, const char* name, ResetFunction fn) {
    if (resets.count >= MAX_RESETS) {
        std::fprintf(stderr, "reset registry full: %s\n", name);
        std::abort();
    }
    resets.entries[resets.count++] = ResetEntry{stage, order, name, fn};
    return true;
}

void run_resets(ResetStage stage) {
    for (int n = 0; n < resets.count; ++n) {
        int i = nth_in_run_order(n);
        if (i >= 0 && resets.entries[i].stage == stage) resets.entries[i].fn();
    }
}

int reset_count() {
    return resets.count;
}

const char* reset_name(int i) {
    int k = i >= 0 && i < resets.count ? nth_in_run_order(i) : -1;
    return k >= 0 ? resets.entries[k].name : nullptr;
}

} // namespace pc
