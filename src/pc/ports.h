// I/O ports of the virtual PC over a small device map:
//   - latches that read back what was last written: the printer data ports
//     378h, 278h and 3BCh, the serial scratch registers 3FFh, 2FFh, 3EFh and
//     2EFh, and the POST diagnostic port 80h;
//   - the CMOS clock and RAM: index at 70h (bit 7 is the NMI mask), data at
//     71h; the clock registers give the host's local time in BCD, the status
//     registers say "24-hour BCD, valid", the other bytes of its 128 are RAM;
//   - the game port 201h, with no joystick: F0h;
//   - anything else reads FFh and ignores writes.
#pragma once

#include <cstdint>

namespace pc {

std::uint8_t inp(std::uint16_t port);
void outp(std::uint16_t port, std::uint8_t value);

// Latches and CMOS RAM cleared, CMOS index 0.
void ports_reset();

} // namespace pc
