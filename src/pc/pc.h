// The virtual PC as a whole.
#pragma once

namespace pc {

// Returns the installed machine to its state at power-on (a fresh record):
// memory and the BIOS data area, video (mode 3, page 0, cleared pages),
// keyboard buffer, timer, mouse driver state, ports, DOS drives and
// directories, console, child console. What a presenter installed stays: the
// presenter itself, the mouse driver it attached and the clock it set.
void pc_reset();

} // namespace pc
