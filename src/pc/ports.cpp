// Port device map: latches, CMOS clock, game port.
#include "pc/ports.h"

#include <array>

#include "pc/dos.h"
#include "pc/machine.h"

namespace pc {

namespace {

constexpr std::array<std::uint16_t, 8> LATCH_PORTS = {0x378, 0x278, 0x3BC, 0x3FF,
                                                      0x2FF, 0x3EF, 0x2EF, 0x80};
constexpr std::uint16_t CMOS_INDEX = 0x70;
constexpr std::uint16_t CMOS_DATA = 0x71;
constexpr std::uint16_t GAME_PORT = 0x201;

static_assert(LATCH_PORTS.size() == LATCH_PORT_COUNT);

PortState& port_registers() {
    return machine().ports;
}

int latch_index(std::uint16_t port) {
    for (std::size_t i = 0; i < LATCH_PORTS.size(); ++i)
        if (LATCH_PORTS[i] == port) return static_cast<int>(i);
    return -1;
}

std::uint8_t bcd(int v) {
    v %= 100;
    return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10));
}

// Registers 00h-09h and 32h read the clock; 0Ah-0Dh are the status registers.
std::uint8_t cmos_read(std::uint8_t reg) {
    switch (reg) {
    case 0x00: return bcd(dos_get_time().second);
    case 0x02: return bcd(dos_get_time().minute);
    case 0x04: return bcd(dos_get_time().hour);
    case 0x06: return static_cast<std::uint8_t>(dos_get_date().day_of_week + 1);
    case 0x07: return bcd(dos_get_date().day);
    case 0x08: return bcd(dos_get_date().month);
    case 0x09: return bcd(dos_get_date().year % 100);
    case 0x32: return bcd(dos_get_date().year / 100);
    case 0x0A: return 0x26; // divider and rate as the BIOS sets them, no update in progress
    case 0x0B: return 0x02; // 24-hour, BCD
    case 0x0C: return 0x00;
    case 0x0D: return 0x80; // battery good
    case 0x01:
    case 0x03:
    case 0x05: return 0x00; // alarms
    default: return port_registers().cmos[reg & 0x7F];
    }
}

void cmos_write(std::uint8_t reg, std::uint8_t value) {
    // The clock and status registers belong to the host clock: writes are dropped.
    if (reg <= 0x0D || reg == 0x32) return;
    port_registers().cmos[reg & 0x7F] = value;
}

} // namespace

std::uint8_t inp(std::uint16_t port) {
    int latch = latch_index(port);
    if (latch >= 0) return port_registers().latches[static_cast<std::size_t>(latch)];
    switch (port) {
    case CMOS_INDEX: return 0xFF; // write-only on the PC
    case CMOS_DATA: return cmos_read(port_registers().cmos_index);
    case GAME_PORT: return 0xF0;
    default: return 0xFF;
    }
}

void outp(std::uint16_t port, std::uint8_t value) {
    int latch = latch_index(port);
    if (latch >= 0) {
        port_registers().latches[static_cast<std::size_t>(latch)] = value;
        return;
    }
    if (port == CMOS_INDEX)
        port_registers().cmos_index = value & 0x7F;
    else if (port == CMOS_DATA)
        cmos_write(port_registers().cmos_index, value);
}

void ports_reset() {
    port_registers() = PortState{};
}

} // namespace pc
