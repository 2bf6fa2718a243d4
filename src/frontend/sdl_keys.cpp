// SDL keyboard events to BIOS key words, for the window presenter.
#include "frontend/sdl_keys.h"

#include <iterator>

#include "frontend/key_decoder.h"
#include "text/cp437.h"

namespace frontend {

namespace {

// The SDL key of each named key of the key table (pc/keys.h), in KeyId
// order, so that a new named key must be given one here. SDLK_UNKNOWN for
// the keys that come as text input (Space, the braces) or have no key of
// their own (Back-Tab is Shift-Tab, the keypad's centre is its 5 without
// Num Lock). With Num Lock off (or Shift) the keypad's digits and point act
// as the keys their Shift words are in the table: KP_7 is Home.
struct SdlKey {
    pc::KeyId id;
    SDL_Keycode key;
    bool num_lock = false; // a digit or the point: Num Lock decides
};

constexpr SdlKey SDL_KEYS[] = {
    {pc::KEYID_ESC, SDLK_ESCAPE},
    {pc::KEYID_ENTER, SDLK_RETURN},
    {pc::KEYID_TAB, SDLK_TAB},
    {pc::KEYID_BACKSPACE, SDLK_BACKSPACE},
    {pc::KEYID_SPACE, SDLK_UNKNOWN},
    {pc::KEYID_F1, SDLK_F1},
    {pc::KEYID_F2, SDLK_F2},
    {pc::KEYID_F3, SDLK_F3},
    {pc::KEYID_F4, SDLK_F4},
    {pc::KEYID_F5, SDLK_F5},
    {pc::KEYID_F6, SDLK_F6},
    {pc::KEYID_F7, SDLK_F7},
    {pc::KEYID_F8, SDLK_F8},
    {pc::KEYID_F9, SDLK_F9},
    {pc::KEYID_F10, SDLK_F10},
    {pc::KEYID_F11, SDLK_F11},
    {pc::KEYID_F12, SDLK_F12},
    {pc::KEYID_HOME, SDLK_HOME},
    {pc::KEYID_UP, SDLK_UP},
    {pc::KEYID_PGUP, SDLK_PAGEUP},
    {pc::KEYID_LEFT, SDLK_LEFT},
    {pc::KEYID_CENTER, SDLK_UNKNOWN},
    {pc::KEYID_RIGHT, SDLK_RIGHT},
    {pc::KEYID_END, SDLK_END},
    {pc::KEYID_DOWN, SDLK_DOWN},
    {pc::KEYID_PGDN, SDLK_PAGEDOWN},
    {pc::KEYID_INS, SDLK_INSERT},
    {pc::KEYID_DEL, SDLK_DELETE},
    {pc::KEYID_BACKTAB, SDLK_UNKNOWN},
    {pc::KEYID_KP_ENTER, SDLK_KP_ENTER},
    {pc::KEYID_KP_STAR, SDLK_KP_MULTIPLY},
    {pc::KEYID_KP_MINUS, SDLK_KP_MINUS},
    {pc::KEYID_KP_PLUS, SDLK_KP_PLUS},
    {pc::KEYID_KP_SLASH, SDLK_KP_DIVIDE},
    {pc::KEYID_KP_DOT, SDLK_KP_PERIOD, true},
    {pc::KEYID_KP_0, SDLK_KP_0, true},
    {pc::KEYID_KP_1, SDLK_KP_1, true},
    {pc::KEYID_KP_2, SDLK_KP_2, true},
    {pc::KEYID_KP_3, SDLK_KP_3, true},
    {pc::KEYID_KP_4, SDLK_KP_4, true},
    {pc::KEYID_KP_5, SDLK_KP_5, true},
    {pc::KEYID_KP_6, SDLK_KP_6, true},
    {pc::KEYID_KP_7, SDLK_KP_7, true},
    {pc::KEYID_KP_8, SDLK_KP_8, true},
    {pc::KEYID_KP_9, SDLK_KP_9, true},
    {pc::KEYID_LBRACE, SDLK_UNKNOWN},
    {pc::KEYID_RBRACE, SDLK_UNKNOWN},
};

constexpr bool in_key_order() {
    for (std::size_t i = 0; i < std::size(SDL_KEYS); ++i)
        if (SDL_KEYS[i].id != i) return false;
    return std::size(SDL_KEYS) == pc::KEYID_COUNT;
}
static_assert(in_key_order(), "SDL_KEYS has one entry per KeyId, in KeyId order");

// The named key whose plain word is a keypad key's Shift word (KP_7: Home).
pc::KeyId without_num_lock(pc::KeyId id) {
    const std::uint16_t shifted = pc::KEY_FORMS[id].shift;
    for (int k = 0; k < pc::KEYID_COUNT; ++k)
        if (pc::KEY_FORMS[k].plain == shifted) return static_cast<pc::KeyId>(k);
    return id;
}

// Each KMOD mask covers the left and the right key, so either one sets the bit.
int modifier_bits(std::uint16_t mod) {
    int bits = 0;
    if (mod & KMOD_SHIFT) bits |= MOD_SHIFT;
    if (mod & KMOD_CTRL) bits |= MOD_CTRL;
    if (mod & KMOD_ALT) bits |= MOD_ALT;
    return bits;
}

} // namespace

std::uint16_t sdl_key_word(SDL_Keycode key, std::uint16_t mod) {
    int mods = modifier_bits(mod);
    if (key != SDLK_UNKNOWN)
        for (const SdlKey& k : SDL_KEYS)
            if (k.key == key)
                return nav_key_word(k.num_lock && !(mod & KMOD_NUM) ? without_num_lock(k.id) : k.id,
                                    mods);
    if (key >= 0x20 && key <= 0x7E) { // a character key: as text unless Ctrl or Alt is held
        if (!(mods & (MOD_CTRL | MOD_ALT))) return 0;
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
