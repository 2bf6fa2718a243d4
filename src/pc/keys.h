// BIOS key words by name, and the one table of key names.
//
// A key word is what the BIOS keyboard service (int 16h) gives: the scan code
// in the high byte, the character in the low byte (0 for keys without one;
// the enhanced keyboard's codes for Shift, Ctrl and Alt forms). Every layer,
// the presenters and the tests name key words through this header.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

constexpr std::uint8_t key_scan(std::uint16_t key) {
    return static_cast<std::uint8_t>(key >> 8);
}
constexpr std::uint8_t key_char(std::uint16_t key) {
    return static_cast<std::uint8_t>(key & 0xFF);
}

// Characters of the control keys, as the low byte of their key words.
constexpr std::uint8_t CHAR_CTRL_C = 0x03;
constexpr std::uint8_t CHAR_CTRL_D = 0x04;
constexpr std::uint8_t CHAR_BACKSPACE = 0x08;
constexpr std::uint8_t CHAR_TAB = 0x09;
constexpr std::uint8_t CHAR_LINE_FEED = 0x0A; // Ctrl-Enter
constexpr std::uint8_t CHAR_ENTER = 0x0D;
constexpr std::uint8_t CHAR_ESC = 0x1B;

// What the screen layer's key reads give for a key word of 0 (Ctrl-Break),
// since 0 there means no key.
constexpr std::uint16_t KEY_ZERO_WORD = 0xFFFF;

constexpr std::uint16_t KEY_ESC = 0x011B;
constexpr std::uint16_t KEY_ALT_ESC = 0x0100;
constexpr std::uint16_t KEY_ENTER = 0x1C0D;
constexpr std::uint16_t KEY_CTRL_ENTER = 0x1C0A;
constexpr std::uint16_t KEY_ALT_ENTER = 0x1C00;
constexpr std::uint16_t KEY_TAB = 0x0F09;
constexpr std::uint16_t KEY_SHIFT_TAB = 0x0F00;
constexpr std::uint16_t KEY_CTRL_TAB = 0x9400;
constexpr std::uint16_t KEY_ALT_TAB = 0xA500;
constexpr std::uint16_t KEY_BACKSPACE = 0x0E08;
constexpr std::uint16_t KEY_CTRL_BACKSPACE = 0x0E7F;
constexpr std::uint16_t KEY_ALT_BACKSPACE = 0x0E00;
constexpr std::uint16_t KEY_SPACE = 0x3920;
constexpr std::uint16_t KEY_CTRL_2 = 0x0300; // Ctrl-@: the NUL character

// The cursor and editing keys (Shift gives the plain word).
constexpr std::uint16_t KEY_HOME = 0x4700;
constexpr std::uint16_t KEY_UP = 0x4800;
constexpr std::uint16_t KEY_PGUP = 0x4900;
constexpr std::uint16_t KEY_LEFT = 0x4B00;
constexpr std::uint16_t KEY_CENTER = 0x4C00; // keypad 5 without Num Lock
constexpr std::uint16_t KEY_RIGHT = 0x4D00;
constexpr std::uint16_t KEY_END = 0x4F00;
constexpr std::uint16_t KEY_DOWN = 0x5000;
constexpr std::uint16_t KEY_PGDN = 0x5100;
constexpr std::uint16_t KEY_INS = 0x5200;
constexpr std::uint16_t KEY_DEL = 0x5300;
constexpr std::uint16_t KEY_CTRL_HOME = 0x7700;
constexpr std::uint16_t KEY_CTRL_UP = 0x8D00;
constexpr std::uint16_t KEY_CTRL_PGUP = 0x8400;
constexpr std::uint16_t KEY_CTRL_LEFT = 0x7300;
constexpr std::uint16_t KEY_CTRL_CENTER = 0x8F00;
constexpr std::uint16_t KEY_CTRL_RIGHT = 0x7400;
constexpr std::uint16_t KEY_CTRL_END = 0x7500;
constexpr std::uint16_t KEY_CTRL_DOWN = 0x9100;
constexpr std::uint16_t KEY_CTRL_PGDN = 0x7600;
constexpr std::uint16_t KEY_CTRL_INS = 0x9200;
constexpr std::uint16_t KEY_CTRL_DEL = 0x9300;
constexpr std::uint16_t KEY_ALT_HOME = 0x9700;
constexpr std::uint16_t KEY_ALT_UP = 0x9800;
constexpr std::uint16_t KEY_ALT_PGUP = 0x9900;
constexpr std::uint16_t KEY_ALT_LEFT = 0x9B00;
constexpr std::uint16_t KEY_ALT_RIGHT = 0x9D00;
constexpr std::uint16_t KEY_ALT_END = 0x9F00;
constexpr std::uint16_t KEY_ALT_DOWN = 0xA000;
constexpr std::uint16_t KEY_ALT_PGDN = 0xA100;
constexpr std::uint16_t KEY_ALT_INS = 0xA200;
constexpr std::uint16_t KEY_ALT_DEL = 0xA300;

// The function keys: F1-F10 are 3B00h-4400h, F11 and F12 the enhanced keyboard's.
constexpr std::uint16_t KEY_F1 = 0x3B00;
constexpr std::uint16_t KEY_F2 = 0x3C00;
constexpr std::uint16_t KEY_F3 = 0x3D00;
constexpr std::uint16_t KEY_F4 = 0x3E00;
constexpr std::uint16_t KEY_F5 = 0x3F00;
constexpr std::uint16_t KEY_F6 = 0x4000;
constexpr std::uint16_t KEY_F7 = 0x4100;
constexpr std::uint16_t KEY_F8 = 0x4200;
constexpr std::uint16_t KEY_F9 = 0x4300;
constexpr std::uint16_t KEY_F10 = 0x4400;
constexpr std::uint16_t KEY_F11 = 0x8500;
constexpr std::uint16_t KEY_F12 = 0x8600;
constexpr std::uint16_t KEY_SHIFT_F1 = 0x5400;
constexpr std::uint16_t KEY_SHIFT_F2 = 0x5500;
constexpr std::uint16_t KEY_SHIFT_F3 = 0x5600;
constexpr std::uint16_t KEY_SHIFT_F4 = 0x5700;
constexpr std::uint16_t KEY_SHIFT_F5 = 0x5800;
constexpr std::uint16_t KEY_SHIFT_F6 = 0x5900;
constexpr std::uint16_t KEY_SHIFT_F7 = 0x5A00;
constexpr std::uint16_t KEY_SHIFT_F8 = 0x5B00;
constexpr std::uint16_t KEY_SHIFT_F9 = 0x5C00;
constexpr std::uint16_t KEY_SHIFT_F10 = 0x5D00;
constexpr std::uint16_t KEY_SHIFT_F11 = 0x8700;
constexpr std::uint16_t KEY_SHIFT_F12 = 0x8800;
constexpr std::uint16_t KEY_CTRL_F1 = 0x5E00;
constexpr std::uint16_t KEY_CTRL_F2 = 0x5F00;
constexpr std::uint16_t KEY_CTRL_F3 = 0x6000;
constexpr std::uint16_t KEY_CTRL_F4 = 0x6100;
constexpr std::uint16_t KEY_CTRL_F5 = 0x6200;
constexpr std::uint16_t KEY_CTRL_F6 = 0x6300;
constexpr std::uint16_t KEY_CTRL_F7 = 0x6400;
constexpr std::uint16_t KEY_CTRL_F8 = 0x6500;
constexpr std::uint16_t KEY_CTRL_F9 = 0x6600;
constexpr std::uint16_t KEY_CTRL_F10 = 0x6700;
constexpr std::uint16_t KEY_CTRL_F11 = 0x8900;
constexpr std::uint16_t KEY_CTRL_F12 = 0x8A00;
constexpr std::uint16_t KEY_ALT_F1 = 0x6800;
constexpr std::uint16_t KEY_ALT_F2 = 0x6900;
constexpr std::uint16_t KEY_ALT_F3 = 0x6A00;
constexpr std::uint16_t KEY_ALT_F4 = 0x6B00;
constexpr std::uint16_t KEY_ALT_F5 = 0x6C00;
constexpr std::uint16_t KEY_ALT_F6 = 0x6D00;
constexpr std::uint16_t KEY_ALT_F7 = 0x6E00;
constexpr std::uint16_t KEY_ALT_F8 = 0x6F00;
constexpr std::uint16_t KEY_ALT_F9 = 0x7000;
constexpr std::uint16_t KEY_ALT_F10 = 0x7100;
constexpr std::uint16_t KEY_ALT_F11 = 0x8B00;
constexpr std::uint16_t KEY_ALT_F12 = 0x8C00;

// The keys that have a name, each with its words plain and with Shift, Ctrl
// and Alt (0: the BIOS gives none). F1-F12 stand in order. The keypad's
// digits and point as with Num Lock on; Alt+digit there is the BIOS's
// character entry, no key of its own.
enum KeyId : std::uint8_t {
    KEYID_ESC,
    KEYID_ENTER,
    KEYID_TAB,
    KEYID_BACKSPACE,
    KEYID_SPACE,
    KEYID_F1,
    KEYID_F2,
    KEYID_F3,
    KEYID_F4,
    KEYID_F5,
    KEYID_F6,
    KEYID_F7,
    KEYID_F8,
    KEYID_F9,
    KEYID_F10,
    KEYID_F11,
    KEYID_F12,
    KEYID_HOME,
    KEYID_UP,
    KEYID_PGUP,
    KEYID_LEFT,
    KEYID_CENTER,
    KEYID_RIGHT,
    KEYID_END,
    KEYID_DOWN,
    KEYID_PGDN,
    KEYID_INS,
    KEYID_DEL,
    KEYID_BACKTAB,
    KEYID_KP_ENTER,
    KEYID_KP_STAR,
    KEYID_KP_MINUS,
    KEYID_KP_PLUS,
    KEYID_KP_SLASH,
    KEYID_KP_DOT,
    KEYID_KP_0,
    KEYID_KP_1,
    KEYID_KP_2,
    KEYID_KP_3,
    KEYID_KP_4,
    KEYID_KP_5,
    KEYID_KP_6,
    KEYID_KP_7,
    KEYID_KP_8,
    KEYID_KP_9,
    KEYID_LBRACE,
    KEYID_RBRACE,
    KEYID_COUNT
};

struct KeyForms {
    const char* name; // as printed: "F1" gives KEY_F1, KEY_SHIFT_F1, ...
    std::uint16_t plain, shift, ctrl, alt;
};

inline constexpr KeyForms KEY_FORMS[KEYID_COUNT] = {
    {"ESC", KEY_ESC, KEY_ESC, KEY_ESC, KEY_ALT_ESC},
    {"ENTER", KEY_ENTER, KEY_ENTER, KEY_CTRL_ENTER, KEY_ALT_ENTER},
    {"TAB", KEY_TAB, KEY_SHIFT_TAB, KEY_CTRL_TAB, KEY_ALT_TAB},
    {"BACKSPACE", KEY_BACKSPACE, KEY_BACKSPACE, KEY_CTRL_BACKSPACE, KEY_ALT_BACKSPACE},
    {"SPACE", KEY_SPACE, KEY_SPACE, KEY_SPACE, KEY_SPACE},
    {"F1", KEY_F1, KEY_SHIFT_F1, KEY_CTRL_F1, KEY_ALT_F1},
    {"F2", KEY_F2, KEY_SHIFT_F2, KEY_CTRL_F2, KEY_ALT_F2},
    {"F3", KEY_F3, KEY_SHIFT_F3, KEY_CTRL_F3, KEY_ALT_F3},
    {"F4", KEY_F4, KEY_SHIFT_F4, KEY_CTRL_F4, KEY_ALT_F4},
    {"F5", KEY_F5, KEY_SHIFT_F5, KEY_CTRL_F5, KEY_ALT_F5},
    {"F6", KEY_F6, KEY_SHIFT_F6, KEY_CTRL_F6, KEY_ALT_F6},
    {"F7", KEY_F7, KEY_SHIFT_F7, KEY_CTRL_F7, KEY_ALT_F7},
    {"F8", KEY_F8, KEY_SHIFT_F8, KEY_CTRL_F8, KEY_ALT_F8},
    {"F9", KEY_F9, KEY_SHIFT_F9, KEY_CTRL_F9, KEY_ALT_F9},
    {"F10", KEY_F10, KEY_SHIFT_F10, KEY_CTRL_F10, KEY_ALT_F10},
    {"F11", KEY_F11, KEY_SHIFT_F11, KEY_CTRL_F11, KEY_ALT_F11},
    {"F12", KEY_F12, KEY_SHIFT_F12, KEY_CTRL_F12, KEY_ALT_F12},
    {"HOME", KEY_HOME, KEY_HOME, KEY_CTRL_HOME, KEY_ALT_HOME},
    {"UP", KEY_UP, KEY_UP, KEY_CTRL_UP, KEY_ALT_UP},
    {"PGUP", KEY_PGUP, KEY_PGUP, KEY_CTRL_PGUP, KEY_ALT_PGUP},
    {"LEFT", KEY_LEFT, KEY_LEFT, KEY_CTRL_LEFT, KEY_ALT_LEFT},
    {"CENTER", KEY_CENTER, KEY_CENTER, KEY_CTRL_CENTER, KEY_CENTER},
    {"RIGHT", KEY_RIGHT, KEY_RIGHT, KEY_CTRL_RIGHT, KEY_ALT_RIGHT},
    {"END", KEY_END, KEY_END, KEY_CTRL_END, KEY_ALT_END},
    {"DOWN", KEY_DOWN, KEY_DOWN, KEY_CTRL_DOWN, KEY_ALT_DOWN},
    {"PGDN", KEY_PGDN, KEY_PGDN, KEY_CTRL_PGDN, KEY_ALT_PGDN},
    {"INS", KEY_INS, KEY_INS, KEY_CTRL_INS, KEY_ALT_INS},
    {"DEL", KEY_DEL, KEY_DEL, KEY_CTRL_DEL, KEY_ALT_DEL},
    {"BACKTAB", KEY_SHIFT_TAB, KEY_SHIFT_TAB, KEY_CTRL_TAB, KEY_ALT_TAB},
    {"KP_ENTER", KEY_ENTER, KEY_ENTER, KEY_CTRL_ENTER, 0xA600},
    {"KP_STAR", 0x372A, 0x372A, 0x9600, 0x3700},
    {"KP_MINUS", 0x4A2D, 0x4A2D, 0x8E00, 0x4A00},
    {"KP_PLUS", 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
    {"KP_SLASH", 0x352F, 0x352F, 0x9500, 0xA400},
    {"KP_DOT", 0x532E, KEY_DEL, KEY_CTRL_DEL, 0},
    {"KP_0", 0x5230, KEY_INS, KEY_CTRL_INS, 0},
    {"KP_1", 0x4F31, KEY_END, KEY_CTRL_END, 0},
    {"KP_2", 0x5032, KEY_DOWN, KEY_CTRL_DOWN, 0},
    {"KP_3", 0x5133, KEY_PGDN, KEY_CTRL_PGDN, 0},
    {"KP_4", 0x4B34, KEY_LEFT, KEY_CTRL_LEFT, 0},
    {"KP_5", 0x4C35, KEY_CENTER, KEY_CTRL_CENTER, 0},
    {"KP_6", 0x4D36, KEY_RIGHT, KEY_CTRL_RIGHT, 0},
    {"KP_7", 0x4737, KEY_HOME, KEY_CTRL_HOME, 0},
    {"KP_8", 0x4838, KEY_UP, KEY_CTRL_UP, 0},
    {"KP_9", 0x4939, KEY_PGUP, KEY_CTRL_PGUP, 0},
    {"LBRACE", 0x1A7B, 0x1A7B, 0, 0},
    {"RBRACE", 0x1B7D, 0x1B7D, 0, 0},
};

// A key word's place in KEY_FORMS: the named key and which of its words it
// is (KEY_FORM_PLAIN ... KEY_FORM_ALT), the first in table order (plain
// before Shift, Ctrl, Alt); false when no named key gives the word.
enum KeyForm : std::uint8_t { KEY_FORM_PLAIN, KEY_FORM_SHIFT, KEY_FORM_CTRL, KEY_FORM_ALT };
bool find_key_form(std::uint16_t key, KeyId* id, KeyForm* form);

// The keys of the US keyboard that type characters: the scan code, and the
// character without and with Shift. Alt with one of them gives its scan code
// with no character, except on the digit row, whose Alt words are 7800h-8300h.
struct CharacterKey {
    std::uint8_t scan;
    char plain, shifted;
};

inline constexpr CharacterKey CHARACTER_KEYS[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'},  {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'},  {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'},  {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'}, {0x14, 't', 'T'},  {0x15, 'y', 'Y'}, {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'}, {0x19, 'p', 'P'},  {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'}, {0x20, 'd', 'D'},  {0x21, 'f', 'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'}, {0x25, 'k', 'K'},  {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'}, {0x30, 'b', 'B'},  {0x31, 'n', 'N'}, {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'}, {0x35, '/', '?'},  {0x39, ' ', ' '},
};

// The scan code of the key that types an ASCII character (with or without
// Shift); 0 for none.
std::uint8_t character_scan(unsigned char c);
// The character a key types without Shift, by its scan code; 0 for none.
char scan_character(std::uint8_t scan);
// The first scan code of the digit row's Alt words (Alt-1, 7800h): the key's
// own scan code plus this.
constexpr std::uint8_t ALT_DIGIT_ROW_OFFSET = 0x76;

// The words that name keys in the program's texts: key scripts (KEY_NAME_SCRIPT,
// the whole word) and menu hotkeys (KEY_NAME_HOTKEY, a word that begins with it).
enum KeyNameUse : std::uint8_t { KEY_NAME_SCRIPT = 1, KEY_NAME_HOTKEY = 2 };

struct KeyName {
    const char* word; // lower case
    KeyId key;
    std::uint8_t uses;
};

inline constexpr KeyName KEY_NAMES[] = {
    {"enter", KEYID_ENTER, KEY_NAME_SCRIPT},
    {"return", KEYID_ENTER, KEY_NAME_SCRIPT},
    {"esc", KEYID_ESC, KEY_NAME_SCRIPT | KEY_NAME_HOTKEY},
    {"escape", KEYID_ESC, KEY_NAME_SCRIPT},
    {"tab", KEYID_TAB, KEY_NAME_SCRIPT},
    {"backspace", KEYID_BACKSPACE, KEY_NAME_SCRIPT},
    {"bs", KEYID_BACKSPACE, KEY_NAME_SCRIPT},
    {"space", KEYID_SPACE, KEY_NAME_SCRIPT},
    {"sp", KEYID_SPACE, KEY_NAME_HOTKEY},
    {"up", KEYID_UP, KEY_NAME_SCRIPT | KEY_NAME_HOTKEY},
    {"down", KEYID_DOWN, KEY_NAME_SCRIPT},
    {"dn", KEYID_DOWN, KEY_NAME_HOTKEY},
    {"left", KEYID_LEFT, KEY_NAME_SCRIPT},
    {"ll", KEYID_LEFT, KEY_NAME_HOTKEY},
    {"right", KEYID_RIGHT, KEY_NAME_SCRIPT},
    {"rt", KEYID_RIGHT, KEY_NAME_HOTKEY},
    {"home", KEYID_HOME, KEY_NAME_SCRIPT},
    {"end", KEYID_END, KEY_NAME_SCRIPT},
    {"pgup", KEYID_PGUP, KEY_NAME_SCRIPT},
    {"pgdn", KEYID_PGDN, KEY_NAME_SCRIPT},
    {"ins", KEYID_INS, KEY_NAME_SCRIPT},
    {"insert", KEYID_INS, KEY_NAME_SCRIPT},
    {"del", KEYID_DEL, KEY_NAME_SCRIPT},
    {"delete", KEYID_DEL, KEY_NAME_SCRIPT},
    {"f1", KEYID_F1, KEY_NAME_SCRIPT},
    {"f2", KEYID_F2, KEY_NAME_SCRIPT},
    {"f3", KEYID_F3, KEY_NAME_SCRIPT},
    {"f4", KEYID_F4, KEY_NAME_SCRIPT},
    {"f5", KEYID_F5, KEY_NAME_SCRIPT},
    {"f6", KEYID_F6, KEY_NAME_SCRIPT},
    {"f7", KEYID_F7, KEY_NAME_SCRIPT},
    {"f8", KEYID_F8, KEY_NAME_SCRIPT},
    {"f9", KEYID_F9, KEY_NAME_SCRIPT},
    {"f10", KEYID_F10, KEY_NAME_SCRIPT},
    {"f11", KEYID_F11, KEY_NAME_SCRIPT},
    {"f12", KEYID_F12, KEY_NAME_SCRIPT},
    {"lbrace", KEYID_LBRACE, KEY_NAME_SCRIPT},
    {"rbrace", KEYID_RBRACE, KEY_NAME_SCRIPT},
};

// The key whose name (for that use) is the first word of text, ignoring
// case; -1 for none.
int find_key_name(const char* text, std::uint8_t use);

// A key word for people: "KEY_F1", "KEY_CTRL_LEFT", "1E61 'a'", "0300".
std::string key_word_name(std::uint16_t key);

} // namespace pc
