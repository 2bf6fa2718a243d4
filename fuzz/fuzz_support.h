// What the whole-program fuzz targets share: a definition block built from
// the input, and a run guard that keeps scripts bounded and off the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "../tests/support/script_guard.h"
#include "base/definition_files.h"
#include "script/script.h"

namespace fuzz_support {

// Statements a script of one input may run.
constexpr long STATEMENT_BUDGET = 5000;

// Installs the guard with a fresh budget.
inline void start_guarded_run() {
    script_guard::start(STATEMENT_BUDGET);
}

inline void ignore_message(const char*) {}

// A definition text block: the header line, then the input's lines normalised
// as the definition file reader does (empty ones dropped), then the end marker.
inline std::string definition_block(const char* header, const std::uint8_t* data,
                                    std::size_t size) {
    std::string block = header;
    block.push_back('\0');
    std::string line;
    auto add_line = [&]() {
        line.push_back('\0');
        base::normalise_line(line.data());
        if (line[0] != '\0') {
            block.append(line.c_str());
            block.push_back('\0');
        }
        line.clear();
    };
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n')
            add_line();
        else if (c != '\0')
            line.push_back(c);
    }
    add_line();
    block.append(4, '\0');
    return block;
}

} // namespace fuzz_support
