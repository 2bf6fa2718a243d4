// The virtual PC as a whole.
#pragma once

namespace pc {

// Returns the whole PC to its state at power-on: memory and the BIOS data
// area, video (mode 3, page 0, cleared pages), keyboard buffer, timer,
// mouse driver state, ports, DOS drives and directories, console. What a
// presenter installed stays: the presenter itself, the mouse driver it
// attached and the clock it set.
void pc_reset();

} // namespace pc
