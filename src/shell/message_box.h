// The message box: one line in a framed red window in the middle of the
// screen, dismissed by any key, the screen under it put back.
#pragma once

namespace shell {

// Shows text in the box, waits for one key and restores the screen.
void draw_message_box(const char* text);

// Makes draw_message_box the presenter of show_message_box.
void install_message_box();

} // namespace shell
