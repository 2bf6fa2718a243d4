// The installed machine, and power-on.
#include "pc/machine.h"

#include "pc/bios_video.h"
#include "pc/keyboard.h"

namespace pc {

namespace {

// The process's own machine, for a process (or a test) that installs none.
Machine process_machine;

} // namespace

namespace detail {

Machine* installed_machine = &process_machine;

} // namespace detail

Machine* install_machine(Machine* m) {
    Machine* before = detail::installed_machine;
    detail::installed_machine = m != nullptr ? m : &process_machine;
    return before == &process_machine ? nullptr : before;
}

void power_on(Machine& m) {
    Presenter* presenter = m.frame.presenter;
    const int mouse_buttons = m.mouse.attached_buttons;
    const Clock clock = m.timer.clock;
    m.dos = DosState{};
    m.mouse = MouseState{};
    m.timer = TimerState{};
    m.ports = PortState{};
    m.console = ConsoleState{};
    m.child_console = ChildConsoleState{};
    m.display = DisplayState{};
    m.frame = FrameState{};
    m.memory.fault = HeapFault{};
    m.frame.presenter = presenter;
    // The BIOS's start-up, in the order of the PC's power-on.
    memory_reset();
    bios_video_reset();
    keyboard_reset();
    timer_reset();
    m.timer.clock = clock;
    mouse_reset();
    mouse_attach(mouse_buttons);
    dos_reset();
}

} // namespace pc
