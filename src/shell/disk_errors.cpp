// Disk-error handler.
#include "shell/disk_errors.h"

#include <array>
#include <cstdio>

#include "base/messages.h"
#include "pc/dos.h"
#include "shell/shell_state.h"
#include "values/variables.h"

namespace shell {

namespace {

constexpr std::array<const char*, 4> BUILT_IN = {
    "Error: the disk is write-protected.",
    "Error: invalid disk drive",
    "Error: no disk in drive.",
    "Error using disk drive.",
};
constexpr std::array<const char*, 4> VARIABLES = {"diskerr0", "diskerr1", "diskerr2", "diskerr3"};

} // namespace

const char* disk_error_message(int error_code) {
    int n = error_code & 0x0F;
    if (n > 3) return BUILT_IN[3];
    const values::Value* v = values::lookup_variable(VARIABLES[static_cast<std::size_t>(n)]);
    // Only a text can reword the message; other values leave the built-in text.
    if (v != nullptr && (v->type & values::TYPE_BASE_MASK) == values::TYPE_STR &&
        (v->type & values::TYPE_ARRAY) == 0 && values::value_text(*v)[0] != '\0')
        return values::value_text(*v);
    return BUILT_IN[static_cast<std::size_t>(n)];
}

void on_disk_error(int error_code) {
    bool& in_handler = shell_state().in_disk_error;
    if (in_handler) return;
    in_handler = true;
    base::show_message_box(disk_error_message(error_code));
    in_handler = false;
}

void install_disk_error_handler() {
    pc::set_critical_error_handler(on_disk_error);
}

} // namespace shell
