// BIOS key words by name.
#include "pc/keys.h"

#include <cstdio>

#include "text/scanner.h"

namespace pc {

// An entry matches when it shares a bit with use: "esc" serves scripts and hotkeys, "sp" only
// hotkeys. The result is a KeyId, not a key word.
int find_key_name(const char* text, std::uint8_t use) {
    for (const KeyName& n : KEY_NAMES)
        if ((n.uses & use) && text::word_is(text, n.word)) return n.key;
    return -1;
}

bool find_key_form(std::uint16_t key, KeyId* id, KeyForm* form) {
    // KEY_FORMS marks a missing form with 0, so a zero key would otherwise match KP_DOT's Alt
    // form.
    if (key == 0) return false;
    for (int k = 0; k < KEYID_COUNT; ++k) {
        const KeyForms& w = KEY_FORMS[k];
        // Must stay in KeyForm order, since f indexes it. Shared words go to the earlier key:
        // 0x0F00 is TAB with Shift, never BACKTAB.
        const std::uint16_t words[] = {w.plain, w.shift, w.ctrl, w.alt};
        for (int f = KEY_FORM_PLAIN; f <= KEY_FORM_ALT; ++f)
            if (words[f] == key) {
                *id = static_cast<KeyId>(k);
                *form = static_cast<KeyForm>(f);
                return true;
            }
    }
    return false;
}

// Both characters of a key give one scan code: 'a' and 'A' give 0x1E.
std::uint8_t character_scan(unsigned char c) {
    for (const CharacterKey& k : CHARACTER_KEYS)
        if (static_cast<unsigned char>(k.plain) == c || static_cast<unsigned char>(k.shifted) == c)
            return k.scan;
    return 0;
}

char scan_character(std::uint8_t scan) {
    for (const CharacterKey& k : CHARACTER_KEYS)
        if (k.scan == scan) return k.plain;
    return 0;
}

std::string key_word_name(std::uint16_t key) {
    static const char* const FORMS[] = {"KEY_", "KEY_SHIFT_", "KEY_CTRL_", "KEY_ALT_"};
    KeyId id;
    KeyForm form;
    if (find_key_form(key, &id, &form)) return std::string(FORMS[form]) + KEY_FORMS[id].name;
    char buf[16];
    const std::uint8_t c = key_char(key);
    // Control and non-ASCII characters print as hex alone: 0x2E03 gives "2E03".
    if (c >= 0x20 && c < 0x7F)
        std::snprintf(buf, sizeof buf, "%04X '%c'", key, c);
    else
        std::snprintf(buf, sizeof buf, "%04X", key);
    return buf;
}

} // namespace pc
