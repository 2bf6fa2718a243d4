// Terminal input bytes to BIOS key words and mouse reports.
//
// A small state machine: bytes are fed as they are read from the terminal
// and decoded into events. A sequence that is not complete yet (a lone Esc,
// half a UTF-8 character, an escape sequence split over two reads) is held;
// when no more bytes come within the Esc delay the caller calls flush(), and
// the held bytes are taken for what they are alone (a lone Esc is the Esc key).
//
// Decoded: printable characters with their US scan codes, UTF-8 characters
// as their CP437 code (scan code 0), control keys, Alt+key as Esc-prefixed
// bytes, the cursor and editing keys and F1-F12 in the xterm, VT220, rxvt and
// Linux console forms, the keypad in application mode, with xterm modifiers
// (;2 Shift, ;3 Alt, ;5 Ctrl), and mouse reports in the SGR (1006) and the
// classic X10 form. Numeric parameters saturate; a sequence longer than the
// hold buffer is dropped whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/keys.h"

namespace frontend {

struct InputEvent {
    enum class Kind : std::uint8_t { KEY, MOUSE };
    Kind kind;
    std::uint16_t key_word; // KEY: scan code << 8 | character
    int column;             // MOUSE: terminal cell, 0-based
    int row;
    int buttons; // MOUSE: bit 0 left, bit 1 right, bit 2 middle (after this report)
};

class KeyDecoder {
  public:
    // Decodes as much of the bytes (and of what was held before) as is complete.
    void feed(std::string_view bytes, std::vector<InputEvent>& out);
    // True while bytes are held that may be the start of a longer sequence.
    bool pending() const { return held_len_ > 0; }
    // No more bytes came in time: decodes the held bytes as they stand.
    void flush(std::vector<InputEvent>& out);
    // Back to the fresh state: nothing held, no mouse button down.
    void reset();

  private:
    void drain(bool final, std::vector<InputEvent>& out);
    void skip_overlong(std::string_view& bytes);

    static constexpr std::size_t HOLD_SIZE = 64;
    std::array<unsigned char, HOLD_SIZE> held_{};
    std::size_t held_len_ = 0;
    int buttons_ = 0;
    bool skipping_ = false; // dropping the rest of a sequence too long to hold
};

// The Esc delay in milliseconds from a setting's text (MENU_ESC_DELAY_MS):
// 0-1000; null, empty or anything else gives the default of 25.
constexpr int ESC_DELAY_DEFAULT_MS = 25;
int esc_delay_ms_from(const char* setting);

// Modifier bits as xterm numbers them (its parameter - 1); Meta counts as Alt.
constexpr int MOD_SHIFT = 1;
constexpr int MOD_ALT = 2;
constexpr int MOD_CTRL = 4;
constexpr int MOD_META = 8;

// Key word of a named key (pc/keys.h) with modifier bits (Alt wins over
// Ctrl, Ctrl over Shift), e.g. Ctrl-Up -> 8D00h; 0 for none.
std::uint16_t nav_key_word(pc::KeyId key, int mods);
// Key word of an ASCII character typed with modifier bits, e.g. Ctrl-a ->
// 1E01h, Alt-x -> 2D00h, Shift-Tab -> 0F00h; 0 for a combination the BIOS lacks.
std::uint16_t modified_key_word(int code, int mods);

// Key word of an ASCII character typed without modifiers (0-127), e.g.
// 'a' -> 1E61h, Enter (CR) -> 1C0Dh, Ctrl-C -> 2E03h; 0 for none.
std::uint16_t ascii_key_word(unsigned char c);
// Key word of Alt+ASCII character, e.g. Alt-x -> 2D00h, Alt-1 -> 7800h; 0 for none.
std::uint16_t alt_key_word(unsigned char c);

} // namespace frontend
