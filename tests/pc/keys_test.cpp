// Key words by name: the printed names, the name table and its lookups.
#include "pc/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pc/bios_video.h"

namespace {

// Checks the key tables in both directions: key words to printable names, and typed words back to
// key ids. Lookups are filtered by use, so the same word can be valid for a menu hotkey and
// unknown to a script. The last tests guard rules that the tables themselves must keep, which
// matter when entries are added or reordered.
TEST(KeyNames, PrintedNames) {
    struct {
        std::uint16_t key;
        const char* name;
    } cases[] = {
        {pc::KEY_ESC, "KEY_ESC"},
        {pc::KEY_F1, "KEY_F1"},
        {pc::KEY_SHIFT_F1, "KEY_SHIFT_F1"},
        {pc::KEY_CTRL_F12, "KEY_CTRL_F12"},
        {pc::KEY_ALT_F10, "KEY_ALT_F10"},
        {pc::KEY_SHIFT_TAB, "KEY_SHIFT_TAB"},
        {pc::KEY_CTRL_LEFT, "KEY_CTRL_LEFT"},
        {pc::KEY_ALT_ENTER, "KEY_ALT_ENTER"},
        {pc::KEY_HOME, "KEY_HOME"},
        {0x1E61, "1E61 'a'"},
        {0x2E03, "2E03"},
        {0x0000, "0000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::key_word_name(c.key), c.name);
    // The low byte is the character and the high byte the attribute. 0xC9 lies outside printable
    // ASCII, so it is given in hex.
    EXPECT_EQ(pc::cell_name(0x1F41), "'A' on 1F");
    EXPECT_EQ(pc::cell_name(0x1FC9), "C9 on 1F");
}

TEST(KeyNames, LookupByUse) {
    struct {
        const char* word;
        std::uint8_t use;
        int key;
    } cases[] = {
        {"Enter", pc::KEY_NAME_SCRIPT, pc::KEYID_ENTER},
        {"RETURN", pc::KEY_NAME_SCRIPT, pc::KEYID_ENTER},
        {"f12", pc::KEY_NAME_SCRIPT, pc::KEYID_F12},
        {"esc", pc::KEY_NAME_HOTKEY, pc::KEYID_ESC},
        {"rt", pc::KEY_NAME_HOTKEY, pc::KEYID_RIGHT},
        {"rt", pc::KEY_NAME_SCRIPT, -1}, // a hotkey word only
        {"right", pc::KEY_NAME_HOTKEY, -1},
        {"enterx", pc::KEY_NAME_SCRIPT, -1},
        {"", pc::KEY_NAME_SCRIPT, -1},
    };
    // Case is ignored, the whole word must match, and -1 means no entry for that use.
    for (const auto& c : cases)
        EXPECT_EQ(pc::find_key_name(c.word, c.use), c.key) << c.word;
}

// Menu hotkey words match as the start of a word, so none may begin another.
TEST(KeyNames, HotkeyWordsArePrefixFree) {
    for (const pc::KeyName& a : pc::KEY_NAMES)
        for (const pc::KeyName& b : pc::KEY_NAMES)
            if (&a != &b && (a.uses & b.uses & pc::KEY_NAME_HOTKEY)) {
                // Each pair is met in both orders, so testing whether a begins b is enough.
                // Entries are told apart by address, so the same hotkey word in two entries fails
                // too.
                EXPECT_NE(std::strncmp(a.word, b.word, std::strlen(a.word)), 0)
                    << a.word << " begins " << b.word;
            }
}

TEST(KeyNames, FunctionKeysStandInOrder) {
    // F1 to F10 have consecutive scan codes in the high byte, so F10 is KEY_F1 + 0x900. F11 and
    // F12 do not continue that run.
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(pc::KEY_FORMS[pc::KEYID_F1 + n].plain, pc::KEY_F1 + n * 0x100) << n;
    EXPECT_STREQ(pc::KEY_FORMS[pc::KEYID_F12].name, "F12");
}

// The US keyboard of the key table: every printable character has its key,
// a key's own character is found under its scan code, and no scan code is
// given twice.
TEST(KeyTable, CharacterKeys) {
    for (int c = 0x20; c < 0x7F; ++c) {
        const std::uint8_t scan = pc::character_scan(static_cast<unsigned char>(c));
        ASSERT_NE(scan, 0) << static_cast<char>(c);
        const char plain = pc::scan_character(scan);
        EXPECT_EQ(pc::character_scan(static_cast<unsigned char>(plain)), scan)
            << static_cast<char>(c);
    }
    EXPECT_EQ(pc::character_scan('a'), 0x1E);
    EXPECT_EQ(pc::character_scan('?'), 0x35);
    EXPECT_EQ(pc::scan_character(0x2D), 'x');
    EXPECT_EQ(pc::scan_character(0x01), 0); // Esc types no character of the table
    for (const pc::CharacterKey& a : pc::CHARACTER_KEYS)
        for (const pc::CharacterKey& b : pc::CHARACTER_KEYS)
            if (&a != &b) {
                EXPECT_NE(a.scan, b.scan) << a.plain << " " << b.plain;
            }
}

// A key word's place in the table: the first named key, plain form first.
TEST(KeyTable, FindKeyForm) {
    struct {
        std::uint16_t key;
        pc::KeyId id;
        pc::KeyForm form;
    } cases[] = {
        {pc::KEY_HOME, pc::KEYID_HOME, pc::KEY_FORM_PLAIN}, // before the keypad's 7 with Shift
        {pc::KEY_SHIFT_TAB, pc::KEYID_TAB, pc::KEY_FORM_SHIFT},
        {pc::KEY_CTRL_PGDN, pc::KEYID_PGDN, pc::KEY_FORM_CTRL},
        {pc::KEY_ALT_F4, pc::KEYID_F4, pc::KEY_FORM_ALT},
        {0x4737, pc::KEYID_KP_7, pc::KEY_FORM_PLAIN},
    };
    for (const auto& c : cases) {
        pc::KeyId id{};
        pc::KeyForm form{};
        ASSERT_TRUE(pc::find_key_form(c.key, &id, &form)) << pc::key_word_name(c.key);
        EXPECT_EQ(id, c.id) << pc::key_word_name(c.key);
        EXPECT_EQ(form, c.form) << pc::key_word_name(c.key);
    }
    pc::KeyId id{};
    pc::KeyForm form{};
    EXPECT_FALSE(pc::find_key_form(0x2D00, &id, &form)); // Alt-x: a character key's
    EXPECT_FALSE(pc::find_key_form(0, &id, &form));
}

} // namespace
