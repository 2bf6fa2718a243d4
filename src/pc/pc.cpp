// Power-on reset of every module of the virtual PC.
#include "pc/pc.h"

#include "pc/bios_video.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/graphics_display.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/mouse.h"
#include "pc/ports.h"
#include "pc/timer.h"

namespace pc {

void pc_reset() {
    int mouse_buttons = mouse_driver_buttons();
    Clock clock = timer_clock();
    memory_reset();
    bios_video_reset();
    graphics_display_reset();
    keyboard_reset();
    timer_reset();
    timer_set_clock(clock);
    mouse_reset();
    mouse_attach(mouse_buttons);
    ports_reset();
    dos_reset();
    console_reset();
}

} // namespace pc
