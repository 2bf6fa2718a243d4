// The machine record: two machines do not share state, and power-on gives a
// fresh machine that keeps what the presenter connected.
#include "pc/machine.h"

#include <gtest/gtest.h>

#include "pc/bios_video.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/ports.h"

namespace {

using namespace pc;

class NullPresenter : public Presenter {
  public:
    void present(const Frame&) override {}
    bool wait_input(int) override { return false; }
};

// Installs a machine for the test's lifetime and powers it on.
class Installed {
  public:
    // install_machine hands back the machine that was installed before; the destructor needs it to
    // undo the switch. Power-on comes second, once m is the installed machine.
    explicit Installed(Machine& m) : before_(install_machine(&m)) { power_on(m); }
    ~Installed() { install_machine(before_); }

  private:
    Machine* before_;
};

TEST(Machine, TwoMachinesKeepTheirOwnState) {
    auto a = std::make_unique<Machine>();
    auto b = std::make_unique<Machine>();
    {
        Installed on(*a);
        poke8(far_ptr(0x2000, 0), 0x5A);
        outp(0x378, 9);
        keyboard_push(KEY_ESC);
        // Switched by hand rather than with a second Installed, so the one guard still puts back
        // the machine from before the test.
        install_machine(b.get());
        power_on(*b);
        EXPECT_EQ(peek8(far_ptr(0x2000, 0)), 0);
        EXPECT_EQ(inp(0x378), 0);
        EXPECT_EQ(keyboard_count(), 0);
        // No power_on here: it would clear the memory byte, port value and queued key that the
        // next three checks look for.
        install_machine(a.get());
        EXPECT_EQ(peek8(far_ptr(0x2000, 0)), 0x5A);
        EXPECT_EQ(inp(0x378), 9);
        EXPECT_EQ(keyboard_count(), 1);
    }
}

TEST(Machine, PowerOnIsFreshButKeepsThePresenterAndItsMouse) {
    auto m = std::make_unique<Machine>();
    Installed on(*m);
    NullPresenter shown;
    set_presenter(&shown);
    mouse_attach(2);
    video_set_mode(VIDEO_MODE_COLOUR);
    video_put_cell(0, 0, 0, 0x1F00 | 'X');
    set_child_stream(1, CHILD_NUL);
    // A countdown other than zero, so that the check after the second power-on can tell a reset
    // from a value left alone.
    m->memory.fault.countdown = 3;

    power_on(*m);
    EXPECT_EQ(presenter(), &shown);
    EXPECT_EQ(mouse_driver_buttons(), 2);
    EXPECT_EQ(video_cell(0, 0, 0) & 0xFF, ' ');
    EXPECT_EQ(child_stream(1), CHILD_CONSOLE);
    EXPECT_EQ(m->memory.fault.countdown, 0);
    // The presenter is a local declared after the guard and dies first, so it is disconnected
    // while it still exists.
    set_presenter(nullptr);
}

} // namespace
