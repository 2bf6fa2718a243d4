// SDL keyboard events to BIOS key words, for the window presenter.
#include "frontend/sdl_keys.h"

#include "frontend/key_decoder.h"
#include "text/cp437.h"

namespace frontend {

namespace {

// Pairs for keys that mean the same whatever the Num Lock state; those that change with it are in
// the keypad table.
struct SdlNavKey {
    SDL_Keycode key;
    pc::KeyId nav;
};

// The cursor, editing and function keys, and the keypad's keys that are not
// digits.
constexpr SdlNavKey NAV_KEYS[] = {
    {SDLK_F1, pc::KEYID_F1},
    {SDLK_F2, pc::KEYID_F2},
    {SDLK_F3, pc::KEYID_F3},
    {SDLK_F4, pc::KEYID_F4},
    {SDLK_F5, pc::KEYID_F5},
    {SDLK_F6, pc::KEYID_F6},
    {SDLK_F7, pc::KEYID_F7},
    {SDLK_F8, pc::KEYID_F8},
    {SDLK_F9, pc::KEYID_F9},
    {SDLK_F10, pc::KEYID_F10},
    {SDLK_F11, pc::KEYID_F11},
    {SDLK_F12, pc::KEYID_F12},
    {SDLK_HOME, pc::KEYID_HOME},
    {SDLK_UP, pc::KEYID_UP},
    {SDLK_PAGEUP, pc::KEYID_PGUP},
    {SDLK_LEFT, pc::KEYID_LEFT},
    {SDLK_RIGHT, pc::KEYID_RIGHT},
    {SDLK_END, pc::KEYID_END},
    {SDLK_DOWN, pc::KEYID_DOWN},
    {SDLK_PAGEDOWN, pc::KEYID_PGDN},
    {SDLK_INSERT, pc::KEYID_INS},
    {SDLK_DELETE, pc::KEYID_DEL},
    {SDLK_KP_ENTER, pc::KEYID_KP_ENTER},
    {SDLK_KP_MULTIPLY, pc::KEYID_KP_STAR},
    {SDLK_KP_MINUS, pc::KEYID_KP_MINUS},
    {SDLK_KP_PLUS, pc::KEYID_KP_PLUS},
    {SDLK_KP_DIVIDE, pc::KEYID_KP_SLASH},
};

struct SdlKeypadKey {
    SDL_Keycode key;
    pc::KeyId with_num_lock; // the digit or point
    pc::KeyId without;       // the cursor or editing key
};

constexpr SdlKeypadKey KEYPAD_KEYS[] = {
    {SDLK_KP_0, pc::KEYID_KP_0, pc::KEYID_INS},
    {SDLK_KP_1, pc::KEYID_KP_1, pc::KEYID_END},
    {SDLK_KP_2, pc::KEYID_KP_2, pc::KEYID_DOWN},
    {SDLK_KP_3, pc::KEYID_KP_3, pc::KEYID_PGDN},
    {SDLK_KP_4, pc::KEYID_KP_4, pc::KEYID_LEFT},
    {SDLK_KP_5, pc::KEYID_KP_5, pc::KEYID_CENTER},
    {SDLK_KP_6, pc::KEYID_KP_6, pc::KEYID_RIGHT},
    {SDLK_KP_7, pc::KEYID_KP_7, pc::KEYID_HOME},
    {SDLK_KP_8, pc::KEYID_KP_8, pc::KEYID_UP},
    {SDLK_KP_9, pc::KEYID_KP_9, pc::KEYID_PGUP},
    {SDLK_KP_PERIOD, pc::KEYID_KP_DOT, pc::KEYID_DEL},
};

// Each KMOD mask covers the left and the right key, so either one sets the bit.
int modifier_bits(std::uint16_t mod) {
    int bits = 0;
    if (mod & KMOD_SHIFT) bits |= MOD_SHIFT;
    if (mod & KMOD_CTRL) bits |= MOD_CTRL;
    if (mod & KMOD_ALT) bits |= MOD_ALT;
    return bits;
}

// Enter, Esc, Tab and Backspace as the control characters terminals send.
int control_character(SDL_Keycode key) {
    switch (key) {
    case SDLK_RETURN: return 0x0D;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_TAB: return 0x09;
    case SDLK_BACKSPACE: return 0x08;
    default: return -1;
    }
}

} // namespace

// Looks the key up in stages: fixed keys, keypad, control characters, then printable keys. The
// tables come first because their keys have codes outside the printable range tested last; Delete,
// for example, is 0x7F.
std::uint16_t sdl_key_word(SDL_Keycode key, std::uint16_t mod) {
    int mods = modifier_bits(mod);
    for (const SdlNavKey& k : NAV_KEYS)
        if (k.key == key) return nav_key_word(k.nav, mods);
    // Num Lock picks the column: keypad 7 is looked up as KEYID_KP_7 with it on and as KEYID_HOME
    // with it off.
    for (const SdlKeypadKey& k : KEYPAD_KEYS)
        if (k.key == key) return nav_key_word((mod & KMOD_NUM) ? k.with_num_lock : k.without, mods);
    int control = control_character(key);
    // Modifiers are passed along whole here, Shift included, so that Shift-Tab can be told from
    // Tab.
    if (control >= 0) return modified_key_word(control, mods);
    if (key >= 0x20 && key <= 0x7E) { // a character key: as text unless Ctrl or Alt is held
        // Returning 0 leaves the character to the text input event; a word from here as well would
        // enter it twice.
        if (!(mods & (MOD_CTRL | MOD_ALT))) return 0;
        // Shift is dropped, so Ctrl-Shift-C gives the same word as Ctrl-C. SDL names letter keys
        // by their lower-case character, so the key itself does not change with Shift.
        return modified_key_word(key, mods & ~MOD_SHIFT);
    }
    return 0;
}

// Takes one character per call; a caller works through longer text by skipping *used bytes each
// time. Any non-empty input uses at least one byte, so such a loop ends.
std::uint16_t text_key_word(std::string_view utf8, std::size_t* used) {
    *used = 0;
    if (utf8.empty()) return 0;
    auto lead = static_cast<unsigned char>(utf8[0]);
    if (lead < 0x80) {
        *used = 1;
        return ascii_key_word(lead);
    }
    // The lead byte tells the length: C3 means 2, E2 means 3, F0 means 4. A length of 1 here marks
    // a stray continuation byte (80-BF).
    std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Stray bytes and sequences cut off by the end of the text give '?' and use up one byte, so
    // reading resumes at the next one.
    if (len > utf8.size() || len == 1) {
        *used = 1;
        return '?';
    }
    // The mask keeps the lead byte's payload bits, 0x1F for two bytes; each further byte adds six.
    // C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t u = lead & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i)
        u = (u << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    *used = len;
    return text::unicode_to_cp437(u);
}

} // namespace frontend
