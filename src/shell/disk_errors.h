// Disk-error handler: DOS critical errors shown in the message box, then failed.
#pragma once

namespace shell {

// Installs on_disk_error as the virtual PC's critical-error handler.
void install_disk_error_handler();

// Shows the message for the error code (its low four bits), worded by the
// variable diskerr0 to diskerr3 (or DISKERR0 to DISKERR3 in the environment)
// when it holds a text; DOS then fails the operation.
void on_disk_error(int error_code);

// The message for an error code as on_disk_error would show it.
const char* disk_error_message(int error_code);

} // namespace shell
