// The base layer's run state: the settings, the definition texts and the
// installed hook record.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/audit.h"
#include "base/definition_files.h"
#include "base/hooks.h"
#include "base/lockdown.h"
#include "base/messages.h"
#include "base/settings.h"
#include "text/run_record.h"

namespace base {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using DefinitionBlock = std::unique_ptr<char, FreeDeleter>;

// Where reading stands (the slot and source line), for reports made while a
// line is handled; slot -1 outside loading.
struct LoadPosition {
    int slot = -1;
    std::int32_t line = 0;
};

struct DefinitionTexts {
    DefinitionFiles files{};
    std::array<DefinitionBlock, MAX_DEFINITION_FILES> blocks;
    LoadPosition position;
    // Source line numbers of the stored lines, kept only while recording is on.
    bool record_lines = false;
    std::array<std::vector<std::int32_t>, MAX_DEFINITION_FILES> line_numbers;
};

struct BaseState {
    Settings settings = default_settings();
    DefinitionTexts definitions;
    Hooks fallback_hooks = default_hooks(); // used while no record is installed
    Hooks* hooks = nullptr;                 // the installed record
    // A message box presenter without a context (set_message_box_presenter).
    MessageBoxPresenter message_box_presenter = nullptr;
    Lockdown lockdown{};
    Audit audit{AUDIT_NONE, -1, false, {}, {}, {}}; // the log of the run, closed at a reset
};

inline BaseState& base_state() {
    return text::RecordSlot<BaseState>::get();
}

} // namespace base
