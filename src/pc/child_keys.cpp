// The child console's keyboard (see the header).
#include "pc/child_keys.h"

#include "pc/keyboard.h"
#include "pc/keys.h"
#include "text/cp437.h"

namespace pc {

namespace {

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

} // namespace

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

} // namespace pc
