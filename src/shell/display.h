// Display detection and the Windows DOS box test.
#pragma once

namespace shell {

// Sets the text mode from the equipment byte; 1 colour, 0 monochrome.
int detect_display();

// 1 inside a Windows DOS box (multiplex interrupt 2Fh).
int windows_running();

} // namespace shell
