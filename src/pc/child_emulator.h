// The child console's VT emulator: libvterm between a child's pty and text
// page 0.
//
// seed writes page 0 and its cursor into the emulator, so a child's output
// continues the screen; feed takes what the child wrote (through the output
// filter); flush copies the changed rows and the cursor back into memory.
// Replies the emulator makes (cursor reports and the like) and the bytes of
// keys typed through vt() go to the pty set with set_master. When the child
// has ended, leave_alternate_screen gives back the page it switched away from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <vterm.h>

#include "pc/child_output_filter.h"
#include "pc/presenter.h"

namespace pc {

// The master is non-blocking: what the child does not take is dropped
// rather than stalling the program.
void write_to_child(int fd, const char* data, std::size_t len);

class Emulator {
  public:
    Emulator();
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void set_master(int fd) { master_ = fd; }
    int master() const { return master_; }
    VTerm* vt() { return vt_; }

    // Writes page 0 and the cursor into the emulator, so the child's output
    // continues the screen instead of starting on a blank one.
    void seed();
    void feed(const char* data, std::size_t len);
    // Copies the changed rows and the cursor into memory; true when a row changed.
    bool flush();
    // A child that ended on the alternate screen (killed there, or one that
    // never left it) gives back the page and the cursor as they were before
    // it switched; a sequence it left unfinished is cancelled first.
    void leave_alternate_screen();

  private:
    static constexpr int ROWS = SCREEN_ROWS;
    static constexpr int COLUMNS = SCREEN_COLUMNS;

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    OutputFilter filter_;
    int master_ = -1;
    bool seeding_ = false;
    bool alternate_ = false;      // the child is on the alternate screen
    VTermPos alternate_cursor_{}; // the cursor when it switched there
    std::array<bool, ROWS> damaged_{};
    std::array<VTermColor, 16> palette_{};

    static void on_output(const char* s, std::size_t len, void* user);
    static int on_damage(VTermRect rect, void* user);
    static int on_settermprop(VTermProp prop, VTermValue* value, void* user);
    static std::uint8_t cell_char(const VTermScreenCell& cell);
    int pc_colour(VTermColor c, bool foreground, int fallback) const;
    std::uint8_t cell_attr(const VTermScreenCell& cell) const;
};

} // namespace pc
