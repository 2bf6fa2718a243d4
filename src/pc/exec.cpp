// Program start: children on an 80x25 pseudo-terminal whose output an
// emulator puts onto text page 0, with the keyboard lent to the child.
//
// One start, step by step:
//   resolve_program   name -> host file (DOS path, host path or PATH search)
//   Emulator::seed    page 0 cells, colours and the cursor into libvterm
//   start_child       forkpty; the child sets its streams and directory and
//                     execs; an exec failure comes back through a CLOEXEC pipe
//   run_session       pty output -> emulator -> page 0, keys -> pty, until
//                     the child has ended and the pty is drained
//   Emulator::finish  last cells and the cursor back into memory
#include "pc/exec.h"

#include "pc/bios_video.h"
#include "pc/dos.h"
#include "pc/host_io.h"
#include "pc/keyboard.h"
#include "pc/keys.h"
#include "pc/memory.h"
#include "pc/presenter.h"
#include "pc/reset_registry.h"
#include "pc/session_guard.h"
#include "text/cp437.h"
#include "text/scanner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <vterm.h>

extern char** environ;

namespace pc {

namespace {

constexpr int ROWS = SCREEN_ROWS;
constexpr int COLUMNS = SCREEN_COLUMNS;
constexpr int POLL_MS = 20;          // wait for output or keys while the child runs
constexpr int DRAIN_MS = 20;         // quiet time that ends the reading after the exit
constexpr int DRAIN_LIMIT_MS = 1000; // a grandchild writing on after the exit is cut off
constexpr std::size_t READ_CHUNK = 65536;
constexpr int KEY_BATCHES = 16; // BIOS buffers of keys passed on between output reads
// A presenter with no input pending (a key script that has run out) hands the
// child nothing for this long, so the keys that end a script's run reach the
// program, not a quick child; a child still running after it gets them.
constexpr int CHILD_QUIET_MS = 1000;
constexpr const char* CHILD_TERM = "TERM=xterm-256color";

std::array<ChildStream, 3> g_streams{CHILD_CONSOLE, CHILD_CONSOLE, CHILD_CONSOLE};

using Clock = std::chrono::steady_clock;

long elapsed_ms(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// ANSI colour order has red at bit 0, the PC has blue there: swap bits 0 and 2.
int swap_red_blue(int c) {
    return (c & 0x0A) | ((c & 1) << 2) | ((c >> 2) & 1);
}

// Segment of text page 0, as the video BIOS has it (B800, or B000 in mode 7).
std::uint16_t text_segment() {
    return video_segment();
}

FarPtr cursor_slot() {
    return far_ptr(0x40, 0x50);
} // page 0: column low, row high

// The master is non-blocking: what the child does not take is dropped
// rather than stalling the program.
void write_to_child(int fd, const char* data, std::size_t len) {
    write_whole(fd, data, len, WRITE_NO_WAIT);
}

// Guards libvterm (as shipped in Debian 12) against the faults a child's
// output could reach, each a crash of this program:
// - its parser counts the arguments of a CSI sequence into a 16-slot array
//   without a bound. The filter follows the parser's Esc and CSI states; at
//   the argument that would not fit it sends CAN instead (the parser drops the
//   sequence, which has done nothing yet) and leaves out the rest of it;
// - its UTF-8 handling follows a null pointer on a C1 single shift written as
//   UTF-8 (U+008E, U+008F), also when the two bytes come in two writes or with
//   controls between them. So the emulator is given whole, well-formed UTF-8
//   characters only, each within one write: a character split across reads
//   is held until its last byte comes, C1 controls written as UTF-8 (no DOS
//   program writes them) and malformed or unfinished sequences are left out,
//   as the emulator itself shows them (not at all); so are the few combining
//   marks it takes for wide characters (CP437 has no form for any of them);
// - its REP (CSI n b) writes past the end of a row when it repeats a wide
//   character there, and never ends after a character of no width. The
//   filter repeats the last character itself: CAN in place of the final byte
//   (the emulator drops the sequence), then that many copies of it, at most
//   a screenful.
// Other ASCII bytes pass unchanged and in order.
class OutputFilter {
  public:
    static constexpr int MAX_SEPARATORS = 15; // 16 arguments

    // Gives the filtered bytes on to write(data, length), in one call.
    template <typename Write> void feed(const char* data, std::size_t len, Write write) {
        out_.clear();
        for (std::size_t i = 0; i < len; ++i)
            take(static_cast<unsigned char>(data[i]));
        if (!out_.empty()) write(out_.data(), out_.size());
    }

  private:
    enum class State { PLAIN, ESCAPE, CSI, DROP };
    enum class Action { PASS, SKIP, CANCEL, REPEAT };
    static constexpr char CAN = 0x18;

    // One byte from the child, through the UTF-8 stage.
    void take(unsigned char c) {
        if (need_ > 0) {
            if (continues(c)) {
                held_[held_len_++] = static_cast<char>(c);
                if (held_len_ == need_) finish_character();
                return;
            }
            need_ = 0; // malformed: the bytes so far are left out, c starts afresh
        }
        if (c < 0x80) {
            pass(c, nullptr, 0);
            return;
        }
        const int length = c >= 0xC2 && c <= 0xDF   ? 2
                           : c >= 0xE0 && c <= 0xEF ? 3
                           : c >= 0xF0 && c <= 0xF4 ? 4
                                                    : 0;
        if (length == 0) return; // a stray continuation byte or an invalid lead
        held_[0] = static_cast<char>(c);
        held_len_ = 1;
        need_ = length;
    }

    // Whether c is the next byte of the held character (the ranges of a
    // well-formed sequence: no overlong forms, surrogates or values past U+10FFFF).
    bool continues(unsigned char c) const {
        unsigned char low = 0x80, high = 0xBF;
        if (held_len_ == 1) {
            switch (static_cast<unsigned char>(held_[0])) {
            case 0xE0: low = 0xA0; break;
            case 0xED: high = 0x9F; break;
            case 0xF0: low = 0x90; break;
            case 0xF4: high = 0x8F; break;
            default: break;
            }
        }
        return c >= low && c <= high;
    }

    void finish_character() {
        need_ = 0;
        const auto lead = static_cast<unsigned char>(held_[0]);
        char32_t u = lead & (0x7F >> held_len_);
        for (int i = 1; i < held_len_; ++i)
            u = u << 6 | (static_cast<unsigned char>(held_[i]) & 0x3F);
        if (u <= 0x9F) return; // a C1 control
        // Combining marks the emulator also counts two columns wide: a run of
        // them on one character is a glyph wider than the row, written past it.
        if ((u >= 0x302A && u <= 0x302F) || (u >= 0x3099 && u <= 0x309A)) return;
        pass(lead, held_.data(), static_cast<std::size_t>(held_len_));
    }

    // A character (one ASCII byte c, or the bytes of a longer one led by c)
    // through the parser stage.
    void pass(unsigned char c, const char* bytes, std::size_t length) {
        const bool printed = state_ == State::PLAIN && c >= 0x20 && c != 0x7F;
        const char one = static_cast<char>(c);
        switch (step(c)) {
        case Action::PASS:
            if (bytes == nullptr) {
                bytes = &one;
                length = 1;
            }
            out_.append(bytes, length);
            if (printed) last_char_.assign(bytes, length);
            break;
        case Action::CANCEL: out_.push_back(CAN); break;
        case Action::REPEAT:
            out_.push_back(CAN);
            for (int i = 0; i < std::max(repeat_, 1); ++i)
                out_ += last_char_;
            break;
        case Action::SKIP: break;
        }
    }

    // One character as the emulator's parser takes it (by its first byte).
    Action step(unsigned char c) {
        const Action pass = state_ == State::DROP ? Action::SKIP : Action::PASS;
        if (c == 0x00 || c == 0x7F) return pass; // ignored in every state
        if (c == 0x18 || c == 0x1A) return to(State::PLAIN, Action::PASS);
        if (c == 0x1B) return to(State::ESCAPE, Action::PASS); // also cancels a sequence
        if (c < 0x20) return Action::PASS;                     // run in place, state kept
        switch (state_) {
        case State::PLAIN: return Action::PASS;
        case State::ESCAPE:
            if (c == '[') {
                separators_ = 0;
                repeat_ = 0;
                plain_arguments_ = true;
                return to(State::CSI, Action::PASS);
            }
            if (c >= 0x30 && c <= 0x7E) return to(State::PLAIN, Action::PASS);
            return Action::PASS; // intermediates and stray bytes keep the Esc
        case State::CSI:
            if ((c == ';' || c == ':') && ++separators_ > MAX_SEPARATORS)
                return to(State::DROP, Action::CANCEL);
            if (c == 'b' && plain_arguments_) return to(State::PLAIN, Action::REPEAT);
            if (c >= 0x40) return to(State::PLAIN, Action::PASS); // final or invalid byte
            count_argument(c);
            return Action::PASS;
        case State::DROP:
            if (c >= 0x40) return to(State::PLAIN, Action::SKIP);
            return Action::SKIP;
        }
        return Action::PASS;
    }
    // Follows the first argument of a CSI sequence: the count of a REP. Any
    // byte but digits and separators (a private marker, an intermediate)
    // makes it some other sequence.
    void count_argument(unsigned char c) {
        if (c >= '0' && c <= '9') {
            if (separators_ == 0) repeat_ = std::min(repeat_ * 10 + (c - '0'), ROWS * COLUMNS);
        } else if (c != ';' && c != ':') {
            plain_arguments_ = false;
        }
    }
    Action to(State next, Action action) {
        state_ = next;
        return action;
    }

    State state_ = State::PLAIN;
    int separators_ = 0;
    int repeat_ = 0;              // the first argument, at most a screenful
    bool plain_arguments_ = true; // digits and separators only so far
    std::string last_char_;       // the last character printed, for REP
    std::array<char, 4> held_{};  // the character being read
    int held_len_ = 0;
    int need_ = 0; // its length; 0 when none is held
    std::string out_;
};

// The VT emulator between the pty and text page 0.
class Emulator {
  public:
    Emulator() {
        vt_ = vterm_new(ROWS, COLUMNS);
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, &Emulator::on_output, this);
        VTermState* state = vterm_obtain_state(vt_);
        vterm_state_set_bold_highbright(state, 1);
        for (int i = 0; i < 16; ++i) {
            VTermColor c;
            vterm_state_get_palette_color(state, i, &c);
            vterm_state_convert_color_to_rgb(state, &c);
            palette_[i] = c;
        }
        screen_ = vterm_obtain_screen(vt_);
        static VTermScreenCallbacks callbacks{};
        callbacks.damage = &Emulator::on_damage;
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        // Full-screen children switch to the alternate screen: they start on
        // a clean one, and leaving it gives back the page as it was.
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
    }
    ~Emulator() { vterm_free(vt_); }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void set_master(int fd) { master_ = fd; }
    VTerm* vt() { return vt_; }

    // Writes page 0 and the cursor into the emulator, so the child's output
    // continues the screen instead of starting on a blank one.
    void seed() {
        const std::uint16_t seg = text_segment();
        std::string out;
        int last_attr = -1;
        for (int row = 0; row < ROWS; ++row) {
            out += "\x1b[" + std::to_string(row + 1) + ";1H";
            for (int col = 0; col < COLUMNS; ++col) {
                const std::uint16_t offset = static_cast<std::uint16_t>((row * COLUMNS + col) * 2);
                const std::uint8_t ch = peek8(far_ptr(seg, offset));
                const std::uint8_t attr =
                    peek8(far_ptr(seg, static_cast<std::uint16_t>(offset + 1)));
                if (attr != last_attr) {
                    out += "\x1b[0;38;5;" + std::to_string(swap_red_blue(attr & 15)) + ";48;5;" +
                           std::to_string(swap_red_blue(attr >> 4)) + "m";
                    last_attr = attr;
                }
                char utf8[4];
                out.append(utf8, text::cp437_to_utf8(ch, utf8));
            }
        }
        const std::uint16_t cursor = peek16(cursor_slot());
        const int col = std::min<int>(cursor & 0xFF, COLUMNS - 1);
        const int row = std::min<int>(cursor >> 8, ROWS - 1);
        out += "\x1b[0m\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
        seeding_ = true;
        vterm_input_write(vt_, out.data(), out.size());
        seeding_ = false;
        damaged_.fill(false);
    }

    void feed(const char* data, std::size_t len) {
        filter_.feed(data, len, [this](const char* bytes, std::size_t n) {
            vterm_input_write(vt_, bytes, n);
        });
    }

    // Copies the changed rows and the cursor into memory; true when a row changed.
    bool flush() {
        bool any = false;
        const std::uint16_t seg = text_segment();
        for (int row = 0; row < ROWS; ++row) {
            if (!damaged_[row]) continue;
            damaged_[row] = false;
            any = true;
            for (int col = 0; col < COLUMNS; ++col) {
                VTermScreenCell cell{};
                vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
                const std::uint16_t offset = static_cast<std::uint16_t>((row * COLUMNS + col) * 2);
                poke8(far_ptr(seg, offset), cell_char(cell));
                poke8(far_ptr(seg, static_cast<std::uint16_t>(offset + 1)), cell_attr(cell));
            }
        }
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        const std::uint16_t cursor =
            static_cast<std::uint16_t>((std::min(std::max(pos.row, 0), ROWS - 1) << 8) |
                                       std::min(std::max(pos.col, 0), COLUMNS - 1));
        if (cursor != peek16(cursor_slot())) {
            poke16(cursor_slot(), cursor);
            any = true;
        }
        return any;
    }

  private:
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    OutputFilter filter_;
    int master_ = -1;
    bool seeding_ = false;
    std::array<bool, ROWS> damaged_{};
    std::array<VTermColor, 16> palette_{};

    static void on_output(const char* s, std::size_t len, void* user) {
        auto* self = static_cast<Emulator*>(user);
        // Replies (cursor reports and the like) go to the child; none while seeding.
        if (self->master_ >= 0 && !self->seeding_) write_to_child(self->master_, s, len);
    }
    static int on_damage(VTermRect rect, void* user) {
        auto* self = static_cast<Emulator*>(user);
        for (int row = std::max(rect.start_row, 0); row < std::min(rect.end_row, ROWS); ++row)
            self->damaged_[row] = true;
        return 1;
    }

    static std::uint8_t cell_char(const VTermScreenCell& cell) {
        const std::uint32_t u = cell.chars[0];
        if (u == 0 || u > 0x10FFFF) return ' ';
        return text::unicode_to_cp437(static_cast<char32_t>(u));
    }

    // A colour as a PC colour 0-15; default colours give `fallback`.
    int pc_colour(VTermColor c, bool foreground, int fallback) const {
        if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c))
            return fallback;
        if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16) return swap_red_blue(c.indexed.idx);
        vterm_state_convert_color_to_rgb(vterm_obtain_state(vt_), &c);
        int best = 0;
        long best_distance = -1;
        for (int i = 0; i < 16; ++i) {
            const long dr = c.rgb.red - palette_[i].rgb.red;
            const long dg = c.rgb.green - palette_[i].rgb.green;
            const long db = c.rgb.blue - palette_[i].rgb.blue;
            const long d = dr * dr + dg * dg + db * db;
            if (best_distance < 0 || d < best_distance) {
                best = i;
                best_distance = d;
            }
        }
        return swap_red_blue(best);
    }

    std::uint8_t cell_attr(const VTermScreenCell& cell) const {
        int fg = pc_colour(cell.fg, true, 7);
        int bg = pc_colour(cell.bg, false, 0);
        if (cell.attrs.bold && fg < 8) fg += 8;
        if (cell.attrs.reverse) std::swap(fg, bg);
        return static_cast<std::uint8_t>(bg << 4 | fg);
    }
};

// BIOS key words of keys without a character, and what the terminal sends for them.
struct ExtendedKey {
    std::uint8_t scan;
    int key; // VTermKey
    VTermModifier mod;
};
constexpr ExtendedKey EXTENDED_KEYS[] = {
    {key_scan(KEY_UP), VTERM_KEY_UP, VTERM_MOD_NONE},
    {key_scan(KEY_DOWN), VTERM_KEY_DOWN, VTERM_MOD_NONE},
    {key_scan(KEY_LEFT), VTERM_KEY_LEFT, VTERM_MOD_NONE},
    {key_scan(KEY_RIGHT), VTERM_KEY_RIGHT, VTERM_MOD_NONE},
    {key_scan(KEY_HOME), VTERM_KEY_HOME, VTERM_MOD_NONE},
    {key_scan(KEY_END), VTERM_KEY_END, VTERM_MOD_NONE},
    {key_scan(KEY_PGUP), VTERM_KEY_PAGEUP, VTERM_MOD_NONE},
    {key_scan(KEY_PGDN), VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE},
    {key_scan(KEY_INS), VTERM_KEY_INS, VTERM_MOD_NONE},
    {key_scan(KEY_DEL), VTERM_KEY_DEL, VTERM_MOD_NONE},
    {key_scan(KEY_SHIFT_TAB), VTERM_KEY_TAB, VTERM_MOD_SHIFT},
    {key_scan(KEY_CTRL_UP), VTERM_KEY_UP, VTERM_MOD_CTRL},
    {key_scan(KEY_CTRL_DOWN), VTERM_KEY_DOWN, VTERM_MOD_CTRL},
    {key_scan(KEY_CTRL_LEFT), VTERM_KEY_LEFT, VTERM_MOD_CTRL},
    {key_scan(KEY_CTRL_RIGHT), VTERM_KEY_RIGHT, VTERM_MOD_CTRL},
    {key_scan(KEY_CTRL_HOME), VTERM_KEY_HOME, VTERM_MOD_CTRL},
    {key_scan(KEY_CTRL_END), VTERM_KEY_END, VTERM_MOD_CTRL},
    {key_scan(KEY_F11), VTERM_KEY_FUNCTION(11), VTERM_MOD_NONE},
    {key_scan(KEY_F12), VTERM_KEY_FUNCTION(12), VTERM_MOD_NONE},
};

// Sends one BIOS key word to the child as a terminal would.
void send_key(Emulator& emu, int master, std::uint16_t key_word) {
    const std::uint8_t ch = key_word & 0xFF, scan = key_word >> 8;
    if (ch != 0 && ch != 0xE0) {
        if (key_word == KEY_BACKSPACE) {
            vterm_keyboard_key(emu.vt(), VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
        } else if (ch < 0x80) {
            const char byte = static_cast<char>(ch);
            write_to_child(master, &byte, 1);
        } else {
            vterm_keyboard_unichar(emu.vt(), text::cp437_to_unicode(ch), VTERM_MOD_NONE);
        }
        return;
    }
    if (scan >= key_scan(KEY_F1) && scan <= key_scan(KEY_F10)) {
        vterm_keyboard_key(emu.vt(),
                           static_cast<VTermKey>(VTERM_KEY_FUNCTION(scan - key_scan(KEY_F1) + 1)),
                           VTERM_MOD_NONE);
        return;
    }
    for (const ExtendedKey& k : EXTENDED_KEYS)
        if (k.scan == scan) {
            vterm_keyboard_key(emu.vt(), static_cast<VTermKey>(k.key), k.mod);
            return;
        }
}

void forward_keys(Emulator& emu, int master) {
    std::uint16_t key;
    while (keyboard_take(&key))
        send_key(emu, master, key);
}

std::string join_path(const std::string& dir, const std::string& name) {
    std::string path;
    path.reserve(dir.size() + name.size() + 1);
    path.append(dir);
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

std::string host_cwd() {
    char buf[HOST_PATH_SIZE];
    if (dos_host_cwd(buf, sizeof buf) == 0) return buf;
    return {};
}

bool is_executable_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The host file a program name stands for; empty when there is none.
std::string resolve_program(const char* name, const std::string& cwd) {
    if (!name || !*name) return {};
    const bool dos_form =
        std::strchr(name, '\\') != nullptr || (text::is_alpha(name[0]) && name[1] == ':');
    if (dos_form) {
        char host[HOST_PATH_SIZE];
        return dos_to_host(name, host, sizeof host) == 0 ? std::string(host) : std::string();
    }
    if (std::strchr(name, '/')) return name[0] == '/' ? std::string(name) : join_path(cwd, name);
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir(end > start ? std::string_view(dirs).substr(start, end - start) : ".");
        if (dir[0] != '/') dir = join_path(cwd, dir);
        const std::string candidate = join_path(dir, name);
        if (is_executable_file(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

bool names_terminal(const char* entry) {
    for (const char* prefix : {"TERM=", "COLUMNS=", "LINES="})
        if (std::strncmp(entry, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

// Everything the child needs, prepared before the fork: between fork and
// exec only async-signal-safe calls are made.
struct ChildPlan {
    std::string program;
    std::vector<std::string> args;
    std::vector<char*> argv;
    std::vector<char*> sh_argv; // for a file without #! line: run by /bin/sh
    std::vector<std::string> env_strings;
    std::vector<char*> envp;
    std::string cwd;
    std::array<int, 3> stream_fd{-1, -1, -1}; // descriptor to put on fd 1 and 2, or -1
    int error_pipe[2] = {-1, -1};

    bool prepare(const char* const* list, bool on_pty) {
        cwd = host_cwd();
        program = resolve_program(list[0], cwd);
        if (program.empty()) return false;
        for (const char* const* a = list; *a; ++a)
            args.emplace_back(*a);
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        static char sh_name[] = "sh";
        sh_argv.push_back(sh_name);
        sh_argv.push_back(program.data());
        for (std::size_t i = 1; i < args.size(); ++i)
            sh_argv.push_back(args[i].data());
        sh_argv.push_back(nullptr);
        // On the pty the terminal type is ours, and its size is the pty's.
        // Under lock-down the guard's entries replace the inherited ones.
        const bool locked = children_locked();
        for (char** e = environ; e && *e; ++e)
            if ((!on_pty || !names_terminal(*e)) && !(locked && replaced_when_locked(*e)))
                env_strings.emplace_back(*e);
        if (on_pty) env_strings.emplace_back(CHILD_TERM);
        if (locked)
            for (const std::string& e : locked_environment())
                env_strings.push_back(e);
        for (std::string& e : env_strings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (pipe2(error_pipe, O_CLOEXEC) != 0) return false;
        if (on_pty) {
            for (int fd = 1; fd <= 2; ++fd) {
                if (g_streams[fd] == CHILD_NUL)
                    stream_fd[fd] = open("/dev/null", O_RDWR | O_CLOEXEC);
                else if (g_streams[fd] == CHILD_INHERIT)
                    stream_fd[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 3);
            }
        }
        return true;
    }

    void release() {
        for (int& fd : stream_fd)
            if (fd >= 0) close(fd), fd = -1;
        for (int& fd : error_pipe)
            if (fd >= 0) close(fd), fd = -1;
    }

    // In the child: streams, directory, signals, then the program.
    [[noreturn]] void exec_in_child() {
        for (int fd = 1; fd <= 2; ++fd)
            if (stream_fd[fd] >= 0) dup2(stream_fd[fd], fd);
        // The program's own files and terminal are not the child's business.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
            // The program still runs, in the directory it inherited.
        }
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGHUP,
                        SIGTERM, SIGWINCH})
            sigaction(sig, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(program.c_str(), argv.data(), envp.data());
        int error = errno;
        if (error == ENOEXEC) {
            execve("/bin/sh", sh_argv.data(), envp.data());
            error = errno;
        }
        if (write(error_pipe[1], &error, sizeof error) < 0) {
            // Nothing more can be told.
        }
        _exit(127);
    }

    // In the parent after the fork: true when the program was started.
    bool exec_succeeded() {
        close(error_pipe[1]);
        error_pipe[1] = -1;
        int error = 0;
        ssize_t n;
        do {
            n = read(error_pipe[0], &error, sizeof error);
        } while (n < 0 && errno == EINTR);
        return n <= 0;
    }
};

int exit_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// While a child runs, SIGCHLD has its default action: inherited as ignored
// (or with SA_NOCLDWAIT) the kernel would reap the child and lose its status.
class ChildSignalGuard {
  public:
    ChildSignalGuard() {
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        restore_ = sigaction(SIGCHLD, &dfl, &old_) == 0;
    }
    ~ChildSignalGuard() {
        if (restore_) sigaction(SIGCHLD, &old_, nullptr);
    }
    ChildSignalGuard(const ChildSignalGuard&) = delete;
    ChildSignalGuard& operator=(const ChildSignalGuard&) = delete;

  private:
    struct sigaction old_ {};
    bool restore_ = false;
};

void reap(pid_t pid, int* status) {
    while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
}

// Reads what the pty has within timeout_ms into the emulator.
// 1: data read, 0: nothing came, -1: the pty is closed.
int pump(int master, Emulator& emu, int timeout_ms) {
    pollfd pfd{master, POLLIN, 0};
    int r = poll(&pfd, 1, timeout_ms);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    static char buf[4096];
    std::size_t total = 0;
    while (total < READ_CHUNK) {
        const ssize_t n = read(master, buf, sizeof buf);
        if (n > 0) {
            emu.feed(buf, static_cast<std::size_t>(n));
            total += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return -1; // EIO or end: every slave descriptor is closed
    }
    return total > 0 ? 1 : 0;
}

void show(Emulator& emu) {
    if (emu.flush()) present_screen();
}

// Runs the child's session until it has ended and its output is read.
int run_session(pid_t pid, int master, Emulator& emu) {
    int status = 0;
    bool exited = false;
    Clock::time_point exit_time{};
    int wait_left_ms = 0; // what a presenter's early return left of the poll interval
    const Clock::time_point start_time = Clock::now();
    for (;;) {
        if (!exited) {
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid || (r < 0 && errno == ECHILD)) {
                if (r < 0) status = -1;
                exited = true;
                exit_time = Clock::now();
            }
        }
        Presenter* p = presenter();
        if (p && !p->input_pending() && elapsed_ms(start_time) < CHILD_QUIET_MS) p = nullptr;
        const int timeout = exited ? DRAIN_MS : (p ? wait_left_ms : POLL_MS);
        const int got = pump(master, emu, timeout);
        if (got > 0) show(emu);
        if (got < 0) break;
        if (exited && (got == 0 || elapsed_ms(exit_time) > DRAIN_LIMIT_MS)) break;
        if (!exited) {
            wait_left_ms = 0;
            if (p) {
                // A presenter that returns at once must not make this loop spin.
                const Clock::time_point start = Clock::now();
                p->wait_input(got > 0 ? 0 : POLL_MS);
                if (got == 0) wait_left_ms = std::max(0L, POLL_MS - elapsed_ms(start));
            }
            forward_keys(emu, master);
            // Typed-ahead keys or a paste: what the presenter still holds goes
            // on a buffer at a time, a few buffers before the output is read
            // again (well below what the pty's input queue takes).
            for (int batch = 1; p && batch < KEY_BATCHES && keyboard_count() == 0 &&
                                p->input_pending() && p->wait_input(0);
                 ++batch)
                forward_keys(emu, master);
        }
    }
    if (!exited) reap(pid, &status);
    show(emu);
    return status == -1 ? -1 : exit_status(status);
}

int run_on_pty(const char* const* argv) {
    const ChildSignalGuard child_signal;
    ChildPlan plan;
    if (!plan.prepare(argv, true)) {
        plan.release();
        return -1;
    }
    Emulator emu;
    emu.seed();
    winsize ws{};
    ws.ws_row = ROWS;
    ws.ws_col = COLUMNS;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) {
        plan.release();
        return -1;
    }
    if (pid == 0) plan.exec_in_child();
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    if (!plan.exec_succeeded()) {
        int status;
        reap(pid, &status);
        close(master);
        plan.release();
        return -1;
    }
    plan.release();
    emu.set_master(master);
    const int result = run_session(pid, master, emu);
    close(master);
    return result;
}

} // namespace

void set_child_stream(int fd, ChildStream stream) {
    if (fd == 1 || fd == 2) g_streams[fd] = stream;
}

ChildStream child_stream(int fd) {
    return (fd == 1 || fd == 2) ? g_streams[fd] : CHILD_CONSOLE;
}

void write_child_output(const char* data, std::size_t length) {
    Emulator emu;
    emu.seed();
    emu.feed(data, length);
    emu.flush();
}

void exec_reset() {
    g_streams.fill(CHILD_CONSOLE);
}

int exec_program(const char* const* argv) {
    if (!argv || !argv[0] || !argv[0][0]) return -1;
    return run_on_pty(argv);
}

const char* comspec_interpreter() {
    const char* comspec = std::getenv("COMSPEC");
    return comspec && *comspec ? comspec : nullptr;
}

int exec_command_line(const char* command) {
    if (!command) return -1;
    const char* comspec = comspec_interpreter();
    if (comspec) {
        const char* argv[] = {comspec, "/c", command, nullptr};
        return exec_program(argv);
    }
    const char* argv[] = {"/bin/sh", "-c", command, nullptr};
    return exec_program(argv);
}

int exec_interactive_shell() {
    const char* shell = std::getenv("COMSPEC");
    if (!shell || !*shell) shell = std::getenv("SHELL");
    if (!shell || !*shell) shell = "/bin/sh";
    const char* argv[] = {shell, nullptr};
    const ChildSignalGuard child_signal;
    ChildPlan plan;
    if (!plan.prepare(argv, false)) {
        plan.release();
        return -1;
    }
    Presenter* p = presenter();
    if (p) p->suspend();
    // As system() does: the terminal's interrupt keys are for the shell.
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    int result = -1;
    const pid_t pid = fork();
    if (pid == 0) plan.exec_in_child();
    if (pid > 0) {
        const bool started = plan.exec_succeeded();
        int status = 0;
        reap(pid, &status);
        if (started) result = exit_status(status);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    plan.release();
    if (p) p->resume();
    return result;
}

namespace {

[[maybe_unused]] const bool reset_registered =
    register_reset(RESET_MODULES, 5, "child streams", exec_reset);

} // namespace

} // namespace pc
