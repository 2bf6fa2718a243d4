// The child console's keyboard (see the header).
#include "pc/child_keys.h"

#include <cstdio>
#include <iterator>

#include "pc/keyboard.h"
#include "pc/keys.h"
#include "text/cp437.h"

namespace pc {

namespace {

// What a terminal has for each named key: the emulator's key (it knows the
// child's cursor and keypad modes), or for the keypad's centre, which it
// lacks, the final byte of its CSI form; for the keypad's keys also the
// final byte of the SS3 form their modified words go out in.
struct TerminalKey {
    KeyId id;
    int vterm_key; // VTermKey, VTERM_KEY_NONE for none
    char csi_final;
    char ss3_final;
};

constexpr TerminalKey TERMINAL_KEYS[] = {
    {KEYID_ESC, VTERM_KEY_ESCAPE, 0, 0},
    {KEYID_ENTER, VTERM_KEY_ENTER, 0, 0},
    {KEYID_TAB, VTERM_KEY_TAB, 0, 0},
    {KEYID_BACKSPACE, VTERM_KEY_BACKSPACE, 0, 0},
    {KEYID_SPACE, VTERM_KEY_NONE, 0, 0}, // a character
    {KEYID_F1, VTERM_KEY_FUNCTION(1), 0, 0},
    {KEYID_F2, VTERM_KEY_FUNCTION(2), 0, 0},
    {KEYID_F3, VTERM_KEY_FUNCTION(3), 0, 0},
    {KEYID_F4, VTERM_KEY_FUNCTION(4), 0, 0},
    {KEYID_F5, VTERM_KEY_FUNCTION(5), 0, 0},
    {KEYID_F6, VTERM_KEY_FUNCTION(6), 0, 0},
    {KEYID_F7, VTERM_KEY_FUNCTION(7), 0, 0},
    {KEYID_F8, VTERM_KEY_FUNCTION(8), 0, 0},
    {KEYID_F9, VTERM_KEY_FUNCTION(9), 0, 0},
    {KEYID_F10, VTERM_KEY_FUNCTION(10), 0, 0},
    {KEYID_F11, VTERM_KEY_FUNCTION(11), 0, 0},
    {KEYID_F12, VTERM_KEY_FUNCTION(12), 0, 0},
    {KEYID_HOME, VTERM_KEY_HOME, 0, 0},
    {KEYID_UP, VTERM_KEY_UP, 0, 0},
    {KEYID_PGUP, VTERM_KEY_PAGEUP, 0, 0},
    {KEYID_LEFT, VTERM_KEY_LEFT, 0, 0},
    {KEYID_CENTER, VTERM_KEY_NONE, 'E', 0},
    {KEYID_RIGHT, VTERM_KEY_RIGHT, 0, 0},
    {KEYID_END, VTERM_KEY_END, 0, 0},
    {KEYID_DOWN, VTERM_KEY_DOWN, 0, 0},
    {KEYID_PGDN, VTERM_KEY_PAGEDOWN, 0, 0},
    {KEYID_INS, VTERM_KEY_INS, 0, 0},
    {KEYID_DEL, VTERM_KEY_DEL, 0, 0},
    {KEYID_BACKTAB, VTERM_KEY_TAB, 0, 0}, // its words are Tab's with Shift
    {KEYID_KP_ENTER, VTERM_KEY_KP_ENTER, 0, 'M'},
    {KEYID_KP_STAR, VTERM_KEY_KP_MULT, 0, 'j'},
    {KEYID_KP_MINUS, VTERM_KEY_KP_MINUS, 0, 'm'},
    {KEYID_KP_PLUS, VTERM_KEY_KP_PLUS, 0, 'k'},
    {KEYID_KP_SLASH, VTERM_KEY_KP_DIVIDE, 0, 'o'},
    {KEYID_KP_DOT, VTERM_KEY_KP_PERIOD, 0, 'n'},
    {KEYID_KP_0, VTERM_KEY_KP_0, 0, 'p'},
    {KEYID_KP_1, VTERM_KEY_KP_1, 0, 'q'},
    {KEYID_KP_2, VTERM_KEY_KP_2, 0, 'r'},
    {KEYID_KP_3, VTERM_KEY_KP_3, 0, 's'},
    {KEYID_KP_4, VTERM_KEY_KP_4, 0, 't'},
    {KEYID_KP_5, VTERM_KEY_KP_5, 0, 'u'},
    {KEYID_KP_6, VTERM_KEY_KP_6, 0, 'v'},
    {KEYID_KP_7, VTERM_KEY_KP_7, 0, 'w'},
    {KEYID_KP_8, VTERM_KEY_KP_8, 0, 'x'},
    {KEYID_KP_9, VTERM_KEY_KP_9, 0, 'y'},
    {KEYID_LBRACE, VTERM_KEY_NONE, 0, 0}, // characters
    {KEYID_RBRACE, VTERM_KEY_NONE, 0, 0},
};

constexpr bool in_key_order() {
    for (std::size_t i = 0; i < std::size(TERMINAL_KEYS); ++i)
        if (TERMINAL_KEYS[i].id != i) return false;
    return std::size(TERMINAL_KEYS) == KEYID_COUNT;
}
static_assert(in_key_order(), "TERMINAL_KEYS has one entry per KeyId, in KeyId order");

// The modifiers of a form, as the emulator and xterm number them (the
// parameter of a modified key is this + 1).
constexpr VTermModifier FORM_MODIFIERS[] = {VTERM_MOD_NONE, VTERM_MOD_SHIFT, VTERM_MOD_CTRL,
                                            VTERM_MOD_ALT};

// Bytes through the emulator's keyboard, so they go in order with the rest.
void send_text(VTerm* vt, const char* text) {
    for (const char* p = text; *p; ++p)
        vterm_keyboard_unichar(vt, static_cast<unsigned char>(*p), VTERM_MOD_NONE);
}

void send_byte(VTerm* vt, unsigned char c) {
    vterm_keyboard_unichar(vt, c, VTERM_MOD_NONE); // NUL too: one byte
}

// A key in the CSI u form: CSI code ; modifiers+1 u.
void send_csi_u(VTerm* vt, int code, int mods) {
    char text[24];
    std::snprintf(text, sizeof text, "\033[%d;%du", code, mods + 1);
    send_text(vt, text);
}

// A named key in one of its forms; false when the key has no terminal form.
bool send_named_key(VTerm* vt, KeyId id, KeyForm form) {
    const TerminalKey& t = TERMINAL_KEYS[id];
    const int mods = FORM_MODIFIERS[form];
    char text[24];
    if (t.ss3_final != 0 && mods != 0) { // a modified keypad key: SS3 modifiers+1 final
        std::snprintf(text, sizeof text, "\033O%d%c", mods + 1, t.ss3_final);
        send_text(vt, text);
        return true;
    }
    if (t.csi_final != 0) {
        if (mods == 0)
            std::snprintf(text, sizeof text, "\033[%c", t.csi_final);
        else
            std::snprintf(text, sizeof text, "\033[1;%d%c", mods + 1, t.csi_final);
        send_text(vt, text);
        return true;
    }
    if (t.vterm_key == VTERM_KEY_NONE) return false;
    vterm_keyboard_key(vt, static_cast<VTermKey>(t.vterm_key), static_cast<VTermModifier>(mods));
    return true;
}

// A key word with a character.
void send_character(VTerm* vt, std::uint16_t key_word) {
    const std::uint8_t ch = key_char(key_word), scan = key_scan(key_word);
    if (scan == 0) { // typed by its code: the character itself, as DOS programs see it
        if (ch < 0x80)
            send_byte(vt, ch);
        else
            vterm_keyboard_unichar(vt, text::cp437_to_unicode(ch), VTERM_MOD_NONE);
        return;
    }
    KeyId id;
    KeyForm form;
    const bool named = find_key_form(key_word, &id, &form);
    if (named && (TERMINAL_KEYS[id].ss3_final != 0 || id == KEYID_BACKSPACE)) {
        send_named_key(vt, id, form); // the keypad as its mode asks; Backspace as DEL
        return;
    }
    if (ch == CHAR_ESC && key_word != KEY_ESC) { // Ctrl-[
        send_csi_u(vt, '[', VTERM_MOD_CTRL);
        return;
    }
    if (ch < 0x80)
        send_byte(vt, ch);
    else
        vterm_keyboard_unichar(vt, text::cp437_to_unicode(ch), VTERM_MOD_NONE);
}

// A key word without a character (the enhanced keyboard's E0h forms too).
void send_extended(VTerm* vt, std::uint16_t key_word) {
    const std::uint8_t scan = key_scan(key_word);
    if (key_word == KEY_CTRL_2) { // Ctrl-@: the NUL character
        send_byte(vt, 0);
        return;
    }
    if (key_word == KEY_ALT_ESC) { // ESC ESC would be two Escs
        send_csi_u(vt, CHAR_ESC, VTERM_MOD_ALT);
        return;
    }
    KeyId id;
    KeyForm form;
    if (find_key_form(key_word, &id, &form) && send_named_key(vt, id, form)) return;
    // Alt with a character key: ESC and the character.
    char c = 0;
    if (scan >= 0x02 + ALT_DIGIT_ROW_OFFSET && scan <= 0x0D + ALT_DIGIT_ROW_OFFSET)
        c = scan_character(static_cast<std::uint8_t>(scan - ALT_DIGIT_ROW_OFFSET));
    else if (scan < 0x02 || scan > 0x0D)
        c = scan_character(scan);
    if (c != 0) vterm_keyboard_unichar(vt, static_cast<unsigned char>(c), VTERM_MOD_ALT);
}

} // namespace

void send_key(Emulator& emu, std::uint16_t key_word) {
    const std::uint8_t ch = key_char(key_word), scan = key_scan(key_word);
    if (ch == 0 || (ch == 0xE0 && scan != 0))
        send_extended(emu.vt(), static_cast<std::uint16_t>(scan << 8));
    else
        send_character(emu.vt(), key_word);
}

void forward_keys(Emulator& emu) {
    std::uint16_t key;
    while (keyboard_take(&key))
        send_key(emu, key);
}

} // namespace pc
