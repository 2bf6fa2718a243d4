// The child console's VT emulator (see the header).
#include "pc/child_emulator.h"

#include <algorithm>
#include <string>

#include "pc/bios_video.h"
#include "pc/host_io.h"
#include "pc/memory.h"
#include "text/cp437.h"

namespace pc {

namespace {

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

} // namespace

// The master is non-blocking: what the child does not take is dropped
// rather than stalling the program.
void write_to_child(int fd, const char* data, std::size_t len) {
    write_whole(fd, data, len, WRITE_NO_WAIT);
}

Emulator::Emulator() {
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
    callbacks.settermprop = &Emulator::on_settermprop;
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // Full-screen children switch to the alternate screen: they start on
    // a clean one, and leaving it gives back the page as it was.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
}
Emulator::~Emulator() {
    vterm_free(vt_);
}

// Writes page 0 and the cursor into the emulator, so the child's output
// continues the screen instead of starting on a blank one.
void Emulator::seed() {
    const std::uint16_t seg = text_segment();
    std::string out;
    int last_attr = -1;
    for (int row = 0; row < ROWS; ++row) {
        out += "\x1b[" + std::to_string(row + 1) + ";1H";
        for (int col = 0; col < COLUMNS; ++col) {
            const std::uint16_t offset = static_cast<std::uint16_t>((row * COLUMNS + col) * 2);
            const std::uint8_t ch = peek8(far_ptr(seg, offset));
            const std::uint8_t attr = peek8(far_ptr(seg, static_cast<std::uint16_t>(offset + 1)));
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

void Emulator::feed(const char* data, std::size_t len) {
    filter_.feed(data, len,
                 [this](const char* bytes, std::size_t n) { vterm_input_write(vt_, bytes, n); });
}

// Copies the changed rows and the cursor into memory; true when a row changed.
bool Emulator::flush() {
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

void Emulator::leave_alternate_screen() {
    if (!alternate_) return;
    // CAN ends what the child left unfinished; then the main screen, and the
    // cursor where it stood when the child switched.
    const std::string leave = "\x18\033[?1047l\033[" + std::to_string(alternate_cursor_.row + 1) +
                              ";" + std::to_string(alternate_cursor_.col + 1) + "H";
    vterm_input_write(vt_, leave.data(), leave.size());
}

int Emulator::on_settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (prop != VTERM_PROP_ALTSCREEN) return 1;
    self->alternate_ = value->boolean != 0;
    if (self->alternate_)
        vterm_state_get_cursorpos(vterm_obtain_state(self->vt_), &self->alternate_cursor_);
    return 1;
}

void Emulator::on_output(const char* s, std::size_t len, void* user) {
    auto* self = static_cast<Emulator*>(user);
    // Replies (cursor reports and the like) go to the child; none while seeding.
    if (self->master_ >= 0 && !self->seeding_) write_to_child(self->master_, s, len);
}
int Emulator::on_damage(VTermRect rect, void* user) {
    auto* self = static_cast<Emulator*>(user);
    for (int row = std::max(rect.start_row, 0); row < std::min(rect.end_row, ROWS); ++row)
        self->damaged_[row] = true;
    return 1;
}

std::uint8_t Emulator::cell_char(const VTermScreenCell& cell) {
    const std::uint32_t u = cell.chars[0];
    if (u == 0 || u > 0x10FFFF) return ' ';
    return text::unicode_to_cp437(static_cast<char32_t>(u));
}

// A colour as a PC colour 0-15; default colours give `fallback`.
int Emulator::pc_colour(VTermColor c, bool foreground, int fallback) const {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return fallback;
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

std::uint8_t Emulator::cell_attr(const VTermScreenCell& cell) const {
    int fg = pc_colour(cell.fg, true, 7);
    int bg = pc_colour(cell.bg, false, 0);
    if (cell.attrs.bold && fg < 8) fg += 8;
    if (cell.attrs.reverse) std::swap(fg, bg);
    return static_cast<std::uint8_t>(bg << 4 | fg);
}

} // namespace pc
