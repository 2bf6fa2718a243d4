// BIOS key words by name.
#include "pc/keys.h"

#include <cstdio>

#include "text/scanner.h"

namespace pc {

// Maps words to keys through KEY_NAMES, and key words to printable names through KEY_FORMS.
int find_key_name(const char* text, std::uint8_t use) {
    for (const KeyName& n : KEY_NAMES)
        if ((n.uses & use) && text::word_is(text, n.word)) return n.key;
    return -1;
}

std::string key_word_name(std::uint16_t key) {
    static const char* const FORMS[] = {"KEY_", "KEY_SHIFT_", "KEY_CTRL_", "KEY_ALT_"};
    // 0 marks an absent form in KEY_FORMS, so searching for it would wrongly match KP_DOT's Alt
    // entry.
    if (key != 0) {
        for (const KeyForms& k : KEY_FORMS) {
            const std::uint16_t words[] = {k.plain, k.shift, k.ctrl, k.alt};
            // The first match wins: 1C0D gives KEY_ENTER, not KEY_SHIFT_ENTER or KEY_KP_ENTER.
            for (int f = 0; f < 4; ++f)
                if (words[f] == key) return std::string(FORMS[f]) + k.name;
        }
    }
    char buf[16];
    const std::uint8_t c = key_char(key);
    if (c >= 0x20 && c < 0x7F)
        std::snprintf(buf, sizeof buf, "%04X '%c'", key, c);
    else
        std::snprintf(buf, sizeof buf, "%04X", key);
    return buf;
}

} // namespace pc
