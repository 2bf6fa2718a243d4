// The virtual PC's state in one record: memory and the heap, DOS, the mouse
// driver, the timer, the ports, the console, the child console, the display
// and the frame handed to the presenter. The BIOS data (video, keyboard
// buffer) lives in the memory itself, as on the PC.
//
// One machine is installed at a time; the pc functions work on it through
// machine(). The run state owns the machine of a run and installs it; before
// anyone installs one, the process's own machine is used, so the pc layer can
// be used (and tested) on its own. A reset is a fresh record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "pc/dos.h"
#include "pc/exec.h"
#include "pc/graphics_display.h"
#include "pc/memory.h"
#include "pc/mouse.h"
#include "pc/presenter.h"
#include "pc/session_guard.h"
#include "pc/timer.h"

namespace pc {

constexpr std::uint32_t HEAP_START = 0x10000; // linear, paragraph-aligned
constexpr std::uint32_t HEAP_END = 0xA0000;   // first byte past the heap
constexpr std::uint32_t PARAGRAPH = 16;
constexpr std::uint32_t HEAP_PARAGRAPHS = (HEAP_END - HEAP_START) / PARAGRAPH;

// The heap is tiled by runs of paragraphs, each used or free. A run is known
// by its first paragraph (length, state, size asked for) and its last one
// (which names the first, so a freed block finds its lower neighbour).
//
// The tables, like the memory itself, are not filled when a record is
// made: zero-filled storage (static, calloc) leaves their pages untouched
// until used, and memory_reset clears what a run has used.
struct Heap {
    std::array<std::uint32_t, HEAP_PARAGRAPHS> length;   // at a run's first paragraph, else 0
    std::array<std::uint32_t, HEAP_PARAGRAPHS> bytes;    // size asked for, used runs
    std::array<std::uint32_t, HEAP_PARAGRAPHS> first_of; // at a run's last paragraph
    std::array<bool, HEAP_PARAGRAPHS> used;
    std::size_t bytes_in_use = 0;
    std::size_t blocks_in_use = 0;

    void set_run(std::uint32_t i, std::uint32_t len, bool in_use, std::size_t size);
    void join_next(std::uint32_t i); // joins the free run at i with a free run after it
    void release(std::uint32_t i);   // frees the run at i, joined with free neighbours
    void split(std::uint32_t i, std::uint32_t len); // run at i becomes len paragraphs
};

// An allocation failure armed by heap_inject_failure.
struct HeapFault {
    std::size_t bytes = 0;
    int countdown = 0;
};

// Made in zero-filled storage (see Heap); ready tells memory_reset whether
// there is anything to clear.
struct MemoryState {
    std::array<std::uint8_t, MEMORY_SIZE> bytes;
    Heap heap;
    HeapFault fault;
    bool ready = false; // the BIOS data area and the heap are set up (and used since)
};

constexpr int DOS_DRIVE_COUNT = 26;
constexpr int DOS_DRIVE_C = 3;

struct DosDrive {
    bool exists = false;
    std::string root;                   // host directory; empty: no disk
    std::vector<std::string> directory; // current directory, host names below root
};

struct DosState {
    std::array<DosDrive, DOS_DRIVE_COUNT + 1> drives; // index 1 = A:
    int current = DOS_DRIVE_C;
    CriticalErrorHandler handler = nullptr;
    bool in_handler = false;
    bool ready = false; // drives set up from the environment
};

struct MouseButtonData {
    int presses, press_x, press_y;
    int releases, release_x, release_y;
};

struct MouseState {
    int attached_buttons = 0;
    bool in_use = false; // the program has reset the driver since it was attached
    int hide_count = 1;  // visible at 0; the driver starts hidden
    int x = 320, y = 100;
    int buttons = 0;
    bool unread_change = false; // a reported button change the program has not read
    int min_x = 0, max_x = MOUSE_MAX_X, min_y = 0, max_y = MOUSE_MAX_Y;
    MouseButtonData data[3] = {};
};

struct TimerState {
    Clock clock = host_clock();
    bool have_last = false;
    std::uint32_t last_ticks = 0;
};

constexpr std::size_t LATCH_PORT_COUNT = 8;

struct PortState {
    std::array<std::uint8_t, LATCH_PORT_COUNT> latches{};
    std::array<std::uint8_t, 128> cmos{};
    std::uint8_t cmos_index = 0;
};

struct ConsoleState {
    bool screen_active = false;
    bool terminal_given = false; // console_set_terminal named a terminal
    dev_t terminal_device = 0;
};

// Where the children's standard output and error go (index 1 and 2).
struct ChildConsoleState {
    std::array<ChildStream, 3> streams{CHILD_CONSOLE, CHILD_CONSOLE, CHILD_CONSOLE};
};

struct DisplayState {
    bool graphics = false;
    int shown = 0;
    bool pointer_visible = false;
    PointerImage pointer{};
    FarPtr text_cells = 0;
    // Allocated at the first switch into graphics mode, so text runs cost nothing.
    std::unique_ptr<std::array<std::uint8_t, GRAPHICS_PIXELS * GRAPHICS_PAGES>> pages;
    std::unique_ptr<std::array<std::uint8_t, GRAPHICS_PIXELS>> composed;
    std::array<std::uint16_t, SCREEN_ROWS * SCREEN_COLUMNS * GRAPHICS_PAGES> page_text{};
};

// The installed presenter and the cells of the last frame built for it.
struct FrameState {
    Presenter* presenter = nullptr;
    std::array<std::uint16_t, SCREEN_ROWS * SCREEN_COLUMNS> cells{};
};

struct Machine {
    MemoryState memory;
    DosState dos;
    MouseState mouse;
    TimerState timer;
    PortState ports;
    ConsoleState console;
    ChildConsoleState child_console;
    DisplayState display;
    FrameState frame;
    SessionGuard session_guard{}; // idle counting, the children's lock-down (kept by power-on)
};

namespace detail {
extern Machine* installed_machine; // never null: the process's own machine at first
} // namespace detail

// The installed machine.
inline Machine& machine() {
    return *detail::installed_machine;
}

// Makes m the machine the pc functions work on (nullptr: the process's own);
// gives the one installed before.
Machine* install_machine(Machine* m);

// Makes m a machine at power-on: a fresh record of every device, the memory
// cleared, then the BIOS's start-up (data area, video mode, DOS drives from
// the environment). What a presenter connected stays: the presenter, the
// mouse it attached and the clock it set. m must be the installed machine.
void power_on(Machine& m);

} // namespace pc
