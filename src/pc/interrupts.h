// Software interrupts of the virtual PC: one dispatcher for the BIOS, DOS,
// multiplex and mouse services the system uses and a script may call.
//
// Served: 10h video, 16h keyboard, 1Ah timer, 21h DOS (date, time, version,
// drives, directories, free space), 2Fh multiplex (not Windows), 33h mouse.
// An interrupt or service nobody serves leaves the registers as they were.
#pragma once

#include <cstdint>

namespace pc {

// Flag bits of Registers::flags that the services set or clear.
constexpr std::uint16_t FLAG_CARRY = 0x0001;
constexpr std::uint16_t FLAG_ZERO = 0x0040;

// The register set handed to an interrupt and given back after it.
struct Registers {
    std::uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags;

    std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
    std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
    std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
    std::uint8_t bl() const { return static_cast<std::uint8_t>(bx); }
    std::uint8_t ch() const { return static_cast<std::uint8_t>(cx >> 8); }
    std::uint8_t cl() const { return static_cast<std::uint8_t>(cx); }
    std::uint8_t dh() const { return static_cast<std::uint8_t>(dx >> 8); }
    std::uint8_t dl() const { return static_cast<std::uint8_t>(dx); }

    void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
    void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
    void set_bh(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0x00FF) | (v << 8)); }
    void set_bl(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0xFF00) | v); }
    void set_ch(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0x00FF) | (v << 8)); }
    void set_cl(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0xFF00) | v); }
    void set_dh(std::uint8_t v) { dx = static_cast<std::uint16_t>((dx & 0x00FF) | (v << 8)); }
    void set_dl(std::uint8_t v) { dx = static_cast<std::uint16_t>((dx & 0xFF00) | v); }

    bool carry() const { return (flags & FLAG_CARRY) != 0; }
    bool zero() const { return (flags & FLAG_ZERO) != 0; }
};

// Calls software interrupt `number` (0-255) with the registers, which hold
// the results afterwards.
void int86(int number, Registers& regs);

// The one-byte breakpoint trap (interrupt 3): stops in a debugger when one
// is attached to the process; otherwise returns at once.
void breakpoint_trap();

// DOS version reported by int 21h AH=30h: major in AL, minor in AH.
constexpr std::uint8_t DOS_VERSION_MAJOR = 6;
constexpr std::uint8_t DOS_VERSION_MINOR = 22;

} // namespace pc
