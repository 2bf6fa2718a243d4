// Display detection: the text mode from the equipment byte, the Windows DOS box test.
#include "shell/display.h"

#include "pc/interrupts.h"
#include "pc/memory.h"
#include "screen/text_screen.h"

namespace shell {

int detect_display() {
    std::uint8_t equipment = pc::peek8(pc::far_ptr(0x0040, 0x0010));
    int colour = (equipment >> 4) == 0x7 ? 0 : 1;
    screen::bios_set_mode(colour ? 3 : 2);
    screen::bios_set_page(0);
    return colour;
}

int windows_running() {
    pc::Registers r{};
    r.ax = 0x1600;
    pc::int86(0x2F, r);
    if (r.al() != 0x00 && r.al() != 0x80) return 1;
    r = pc::Registers{};
    r.ax = 0x4680;
    pc::int86(0x2F, r);
    return r.ax == 0x0000 ? 1 : 0;
}

} // namespace shell
