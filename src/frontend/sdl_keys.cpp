// SDL keyboard events to BIOS key words, for the window presenter.
#include "frontend/sdl_keys.h"

#include "frontend/key_decoder.h"
#include "text/cp437.h"

namespace frontend {

namespace {

struct SdlNavKey {
    SDL_Keycode key;
    NavKey nav;
};

// The cursor, editing and function keys, and the keypad's keys that are not
// digits.
constexpr SdlNavKey NAV_KEYS[] = {
    {SDLK_F1, NK_F1},
    {SDLK_F2, NK_F2},
    {SDLK_F3, NK_F3},
    {SDLK_F4, NK_F4},
    {SDLK_F5, NK_F5},
    {SDLK_F6, NK_F6},
    {SDLK_F7, NK_F7},
    {SDLK_F8, NK_F8},
    {SDLK_F9, NK_F9},
    {SDLK_F10, NK_F10},
    {SDLK_F11, NK_F11},
    {SDLK_F12, NK_F12},
    {SDLK_HOME, NK_HOME},
    {SDLK_UP, NK_UP},
    {SDLK_PAGEUP, NK_PGUP},
    {SDLK_LEFT, NK_LEFT},
    {SDLK_RIGHT, NK_RIGHT},
    {SDLK_END, NK_END},
    {SDLK_DOWN, NK_DOWN},
    {SDLK_PAGEDOWN, NK_PGDN},
    {SDLK_INSERT, NK_INS},
    {SDLK_DELETE, NK_DEL},
    {SDLK_KP_ENTER, NK_ENTER},
    {SDLK_KP_MULTIPLY, NK_KP_STAR},
    {SDLK_KP_MINUS, NK_KP_MINUS},
    {SDLK_KP_PLUS, NK_KP_PLUS},
    {SDLK_KP_DIVIDE, NK_KP_SLASH},
};

struct SdlKeypadKey {
    SDL_Keycode key;
    NavKey with_num_lock; // the digit or point
    NavKey without;       // the cursor or editing key
};

constexpr SdlKeypadKey KEYPAD_KEYS[] = {
    {SDLK_KP_0, NK_KP_0, NK_INS},        {SDLK_KP_1, NK_KP_1, NK_END},
    {SDLK_KP_2, NK_KP_2, NK_DOWN},       {SDLK_KP_3, NK_KP_3, NK_PGDN},
    {SDLK_KP_4, NK_KP_4, NK_LEFT},       {SDLK_KP_5, NK_KP_5, NK_CENTER},
    {SDLK_KP_6, NK_KP_6, NK_RIGHT},      {SDLK_KP_7, NK_KP_7, NK_HOME},
    {SDLK_KP_8, NK_KP_8, NK_UP},         {SDLK_KP_9, NK_KP_9, NK_PGUP},
    {SDLK_KP_PERIOD, NK_KP_DOT, NK_DEL},
};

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

std::uint16_t sdl_key_word(SDL_Keycode key, std::uint16_t mod) {
    int mods = modifier_bits(mod);
    for (const SdlNavKey& k : NAV_KEYS)
        if (k.key == key) return nav_key_word(k.nav, mods);
    for (const SdlKeypadKey& k : KEYPAD_KEYS)
        if (k.key == key) return nav_key_word((mod & KMOD_NUM) ? k.with_num_lock : k.without, mods);
    int control = control_character(key);
    if (control >= 0) return modified_key_word(control, mods);
    if (key >= 0x20 && key <= 0x7E) { // a character key: as text unless Ctrl or Alt is held
        if (!(mods & (MOD_CTRL | MOD_ALT))) return 0;
        return modified_key_word(key, mods & ~MOD_SHIFT);
    }
    return 0;
}

std::uint16_t text_key_word(std::string_view utf8, std::size_t* used) {
    *used = 0;
    if (utf8.empty()) return 0;
    auto lead = static_cast<unsigned char>(utf8[0]);
    if (lead < 0x80) {
        *used = 1;
        return ascii_key_word(lead);
    }
    std::size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (len > utf8.size() || len == 1) {
        *used = 1;
        return '?';
    }
    char32_t u = lead & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i)
        u = (u << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    *used = len;
    return text::unicode_to_cp437(u);
}

} // namespace frontend
