// Interrupt dispatcher: BIOS video, keyboard, timer, DOS, multiplex and mouse services.
#include "pc/interrupts.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/graphics_display.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/memory.h"
#include "pc/mouse.h"
#include "pc/timer.h"

namespace pc {

namespace {

// DOS error codes returned in AX with the carry flag.
constexpr std::uint16_t DOS_ERR_PATH_NOT_FOUND = 3;
constexpr std::uint16_t DOS_ERR_ACCESS_DENIED = 5;
constexpr std::uint16_t DOS_ERR_INVALID_DRIVE = 0x0F;
constexpr std::uint8_t DOS_LOGICAL_DRIVES = 26;
constexpr std::size_t DOS_CURDIR_SIZE = 64;

void set_flag(Registers& r, std::uint16_t flag, bool on) {
    r.flags = static_cast<std::uint16_t>(on ? (r.flags | flag) : (r.flags & ~flag));
}

void dos_fail(Registers& r, std::uint16_t error) {
    r.ax = error;
    set_flag(r, FLAG_CARRY, true);
}

void dos_ok(Registers& r) {
    set_flag(r, FLAG_CARRY, false);
}

std::uint8_t bcd(int v) {
    v %= 100;
    return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10));
}

// ---- int 10h ----

constexpr std::uint8_t SCREEN_ROWS_MINUS_ONE = 24;

void int10(Registers& r) {
    switch (r.ah()) {
    case 0x00:
        if ((r.al() & 0x7F) == VIDEO_MODE_GRAPHICS) {
            display_set_graphics(true);
        } else {
            display_set_graphics(false);
            video_set_mode(r.al() & 0x7F, (r.al() & 0x80) != 0);
        }
        break;
    case 0x01: video_set_cursor_shape(r.cx); break;
    case 0x02: video_set_cursor(r.bh(), r.dh(), r.dl()); break;
    case 0x03: {
        std::uint8_t row, col;
        video_get_cursor(r.bh(), &row, &col);
        r.cx = video_cursor_shape();
        r.dx = static_cast<std::uint16_t>(row << 8 | col);
        break;
    }
    case 0x05: video_set_active_page(r.al()); break;
    case 0x06:
        video_scroll_up(video_active_page(), r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
        break;
    case 0x07:
        video_scroll_down(video_active_page(), r.al(), r.bh(), r.ch(), r.cl(), r.dh(), r.dl());
        break;
    case 0x08: r.ax = video_read_at_cursor(r.bh()); break;
    case 0x09: video_write_at_cursor(r.bh(), r.al(), r.bl(), r.cx, true); break;
    case 0x0A: video_write_at_cursor(r.bh(), r.al(), 0, r.cx, false); break;
    case 0x0E: bios_teletype(static_cast<char>(r.al())); break;
    case 0x11:
        // Character generator: AL=30h gives the address of a ROM font; BH=06h
        // is the 8x16 set, the only one the video ROM holds.
        if (r.al() == 0x30 && r.bh() == 0x06) {
            r.es = segment_of(rom_font_address());
            r.bp = offset_of(rom_font_address());
            r.cx = FONT_HEIGHT;
            r.set_dl(SCREEN_ROWS_MINUS_ONE);
        }
        break;
    case 0x0F:
        r.set_al(display_graphics() ? VIDEO_MODE_GRAPHICS : video_mode());
        r.set_ah(80);
        r.set_bh(video_active_page());
        break;
    default: break;
    }
}

// ---- int 16h ----

void int16(Registers& r) {
    switch (r.ah()) {
    case 0x00:
    case 0x10: {
        std::uint16_t key = 0;
        while (!keyboard_take(&key)) {
            if (!input_wait() && !keyboard_peek(nullptr)) {
                // No input can ever come: give Esc so a waiting program ends
                // instead of hanging.
                key = KEY_ESC;
                break;
            }
        }
        r.ax = key;
        break;
    }
    case 0x01:
    case 0x11: {
        std::uint16_t key = 0;
        if (keyboard_peek(&key)) {
            r.ax = key;
            set_flag(r, FLAG_ZERO, false);
        } else {
            // Nothing waiting: show the screen and idle up to one tick. The
            // answer is the state at the call; what arrives meanwhile is
            // seen by the next poll. Not after a button change the program
            // has not read yet: unlike keys the button state is not queued,
            // so a release let in here would hide a press that came in the
            // wait before. Once only, so that a program that never reads
            // the mouse still idles.
            if (mouse_take_unread_change())
                input_refresh();
            else
                input_idle_poll();
            set_flag(r, FLAG_ZERO, true);
        }
        break;
    }
    case 0x02:
    case 0x12: r.set_al(keyboard_shift_flags()); break;
    default: break;
    }
}

// ---- int 1Ah ----

void int1a(Registers& r) {
    switch (r.ah()) {
    case 0x00: {
        std::uint32_t t = timer_ticks();
        r.cx = static_cast<std::uint16_t>(t >> 16);
        r.dx = static_cast<std::uint16_t>(t);
        r.set_al(timer_take_midnight_flag());
        break;
    }
    case 0x02: {
        DosTime t = dos_get_time();
        r.set_ch(bcd(t.hour));
        r.set_cl(bcd(t.minute));
        r.set_dh(bcd(t.second));
        r.set_dl(0);
        dos_ok(r);
        break;
    }
    case 0x04: {
        DosDate d = dos_get_date();
        r.set_ch(bcd(d.year / 100));
        r.set_cl(bcd(d.year % 100));
        r.set_dh(bcd(d.month));
        r.set_dl(bcd(d.day));
        dos_ok(r);
        break;
    }
    default: break;
    }
}

// ---- int 21h ----

void dos_get_current_directory(Registers& r) {
    // Room for any host directory, so that only a bad drive fails as one.
    char dir[HOST_PATH_SIZE];
    int drive = r.dl() == 0 ? dos_current_drive() : r.dl();
    if (dos_get_drive_dir(drive, dir, sizeof dir) != 0) return dos_fail(r, DOS_ERR_INVALID_DRIVE);
    std::size_t len = std::strlen(dir);
    // The caller's buffer holds 64 bytes; a longer path cannot be given.
    if (len >= DOS_CURDIR_SIZE) return dos_fail(r, DOS_ERR_PATH_NOT_FOUND);
    if (copy_to_memory(far_ptr(r.ds, r.si), dir, len + 1) != len + 1)
        return dos_fail(r, DOS_ERR_PATH_NOT_FOUND);
    r.ax = 0x0100; // as DOS leaves it
    dos_ok(r);
}

void dos_free(Registers& r) {
    std::int64_t bytes = dos_free_space(r.dl());
    if (bytes < 0) {
        r.ax = 0xFFFF;
        return;
    }
    // 64 sectors of 512 bytes a cluster; the counts are 16-bit and saturate.
    constexpr std::int64_t CLUSTER = 64 * 512;
    std::int64_t clusters = std::min<std::int64_t>(bytes / CLUSTER, 0xFFFF);
    r.ax = 64;
    r.bx = static_cast<std::uint16_t>(clusters);
    r.cx = 512;
    r.dx = 0xFFFF;
}

void dos_path_call(Registers& r, int (*op)(const char*), std::uint16_t error) {
    const char* path = host_text(far_ptr(r.ds, r.dx));
    if (!path || !*path || op(path) != 0) return dos_fail(r, error);
    dos_ok(r);
}

void int21(Registers& r) {
    switch (r.ah()) {
    case 0x0E:
        dos_set_drive(r.dl() + 1);
        r.set_al(DOS_LOGICAL_DRIVES);
        break;
    case 0x19: r.set_al(static_cast<std::uint8_t>(dos_current_drive() - 1)); break;
    case 0x2A: {
        DosDate d = dos_get_date();
        r.cx = static_cast<std::uint16_t>(d.year);
        r.set_dh(static_cast<std::uint8_t>(d.month));
        r.set_dl(static_cast<std::uint8_t>(d.day));
        r.set_al(static_cast<std::uint8_t>(d.day_of_week));
        break;
    }
    case 0x2C: {
        DosTime t = dos_get_time();
        r.set_ch(static_cast<std::uint8_t>(t.hour));
        r.set_cl(static_cast<std::uint8_t>(t.minute));
        r.set_dh(static_cast<std::uint8_t>(t.second));
        r.set_dl(static_cast<std::uint8_t>(t.hundredths));
        break;
    }
    case 0x30:
        r.set_al(DOS_VERSION_MAJOR);
        r.set_ah(DOS_VERSION_MINOR);
        r.bx = 0;
        r.cx = 0;
        break;
    case 0x36: dos_free(r); break;
    case 0x39: dos_path_call(r, dos_mkdir, DOS_ERR_ACCESS_DENIED); break;
    case 0x3B: dos_path_call(r, dos_chdir, DOS_ERR_PATH_NOT_FOUND); break;
    case 0x47: dos_get_current_directory(r); break;
    default: break;
    }
}

// ---- int 2Fh ----

void int2f(Registers& r) {
    // 1600h: AL stays 00h (no enhanced-mode Windows). 4680h: AX stays
    // non-zero (no standard or real-mode Windows). Both "not Windows".
    if (r.ax == 0x1600) r.set_al(0x00);
}

// ---- int 33h ----

void int33(Registers& r) {
    if (!mouse_driver_present()) return; // no driver: the vector points at an IRET
    int count, x, y;
    switch (r.ax) {
    case 0x0000:
    case 0x0021:
        mouse_driver_reset();
        r.ax = 0xFFFF;
        r.bx = static_cast<std::uint16_t>(mouse_driver_buttons());
        break;
    case 0x0001: mouse_driver_show(); break;
    case 0x0002: mouse_driver_hide(); break;
    case 0x0003:
        r.bx = static_cast<std::uint16_t>(mouse_read_buttons());
        r.cx = static_cast<std::uint16_t>(mouse_x());
        r.dx = static_cast<std::uint16_t>(mouse_y());
        break;
    case 0x0004:
        mouse_set_position(static_cast<std::int16_t>(r.cx), static_cast<std::int16_t>(r.dx));
        break;
    case 0x0005:
    case 0x0006:
        if (r.ax == 0x0005)
            mouse_press_data(r.bx, &count, &x, &y);
        else
            mouse_release_data(r.bx, &count, &x, &y);
        r.ax = static_cast<std::uint16_t>(mouse_read_buttons());
        r.bx = static_cast<std::uint16_t>(std::min(count, 0x7FFF));
        r.cx = static_cast<std::uint16_t>(x);
        r.dx = static_cast<std::uint16_t>(y);
        break;
    case 0x0007:
        mouse_set_x_range(static_cast<std::int16_t>(r.cx), static_cast<std::int16_t>(r.dx));
        break;
    case 0x0008:
        mouse_set_y_range(static_cast<std::int16_t>(r.cx), static_cast<std::int16_t>(r.dx));
        break;
    default: break;
    }
}

bool debugger_attached() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return false;
    char line[256];
    bool attached = false;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            int pid = 0;
            attached = std::sscanf(line + 10, "%d", &pid) == 1 && pid != 0;
            break;
        }
    }
    std::fclose(f);
    return attached;
}

} // namespace

void breakpoint_trap() {
    if (debugger_attached()) std::raise(SIGTRAP);
}

void int86(int number, Registers& regs) {
    switch (number) {
    case 0x03: breakpoint_trap(); break;
    case 0x10: int10(regs); break;
    case 0x16: int16(regs); break;
    case 0x1A: int1a(regs); break;
    case 0x21: int21(regs); break;
    case 0x2F: int2f(regs); break;
    case 0x33: int33(regs); break;
    default: break;
    }
}

} // namespace pc
