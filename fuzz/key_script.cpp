// Fuzzes the headless presenter's key-script parser: any text either parses
// into steps or fails with a message; mouse steps stay on the 80x25 screen
// in driver units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    std::vector<frontend::KeyStep> steps;
    std::string error;
    const int r = frontend::parse_key_script(script.c_str(), steps, &error);
    if (r != 0 && error.empty()) std::abort();
    if (r != 0) return 0;
    for (const frontend::KeyStep& s : steps) {
        if (s.kind == frontend::KeyStep::WAIT_MS && s.ms < 0) std::abort();
        if (s.kind == frontend::KeyStep::MOUSE && (s.x < 0 || s.x >= 640 || s.y < 0 || s.y >= 200))
            std::abort();
    }
    return 0;
}
