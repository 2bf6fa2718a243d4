// Keys to a child and back: every key word the terminal decoder produces
// goes out on the child console as a sequence the decoder reads as the same
// word, in the child's normal modes and with the cursor and keypad keys in
// application mode; and the modified keys go out as an xterm sends them.
#include "frontend/key_decoder.h"
#include "pc/child_emulator.h"
#include "pc/child_keys.h"
#include "pc/keys.h"
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using frontend::InputEvent;

// Every key word the decoder's mappings give, from every character and
// named key with every combination of modifiers.
std::set<std::uint16_t> decoder_words() {
    std::set<std::uint16_t> words;
    for (int c = 0; c < 0x80; ++c) {
        words.insert(frontend::ascii_key_word(static_cast<unsigned char>(c)));
        words.insert(frontend::alt_key_word(static_cast<unsigned char>(c)));
        for (int mods = 0; mods < 16; ++mods)
            words.insert(frontend::modified_key_word(c, mods));
    }
    for (int k = 0; k < pc::KEYID_COUNT; ++k)
        for (int mods = 0; mods < 16; ++mods)
            words.insert(frontend::nav_key_word(static_cast<pc::KeyId>(k), mods));
    for (int c = 1; c < 0x100; ++c) // UTF-8 input: characters as their CP437 code
        if (c < 0x20 || c >= 0x7F) words.insert(static_cast<std::uint16_t>(c));
    words.erase(0);
    return words;
}

// A child console whose pty is a pipe: what a key sends can be read back.
class ChildKeys : public ::testing::Test {
  protected:
    pc::Emulator emu;
    int fds[2] = {-1, -1};
    void SetUp() override {
        ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
        emu.set_master(fds[1]);
    }
    void TearDown() override {
        close(fds[0]);
        close(fds[1]);
    }
    std::string sent(std::uint16_t key_word) {
        pc::send_key(emu, key_word);
        std::string bytes;
        char buf[256];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            bytes.append(buf, static_cast<std::size_t>(n));
        return bytes;
    }
    static std::vector<std::uint16_t> decoded(const std::string& bytes) {
        frontend::KeyDecoder decoder;
        std::vector<InputEvent> events;
        decoder.feed(bytes, events);
        decoder.flush(events);
        std::vector<std::uint16_t> keys;
        for (const InputEvent& e : events)
            if (e.kind == InputEvent::Kind::KEY) keys.push_back(e.key_word);
        return keys;
    }
    static bool keypad_character(std::uint16_t word) {
        pc::KeyId id;
        pc::KeyForm form;
        return pc::key_char(word) != 0 && pc::find_key_form(word, &id, &form) &&
               id >= pc::KEYID_KP_ENTER && id <= pc::KEYID_KP_9;
    }
};

std::string printable(const std::string& bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        char hex[8];
        std::snprintf(hex, sizeof hex,
                      c == 0x1B                 ? "\\e"
                      : (c < 0x20 || c >= 0x7F) ? "\\x%02X"
                                                : "%c",
                      c);
        s += hex;
    }
    return s;
}

TEST_F(ChildKeys, EveryDecodedKeyComesBack) {
    const std::set<std::uint16_t> words = decoder_words();
    EXPECT_GT(words.size(), 300u);
    for (const char* modes : {"", "\033[?1h\033="}) { // normal, then application cursor and keypad
        emu.feed(modes, std::char_traits<char>::length(modes));
        for (std::uint16_t word : words) {
            const std::string bytes = sent(word);
            SCOPED_TRACE(pc::key_word_name(word) + " as " + printable(bytes) +
                         (*modes ? ", application modes" : ""));
            std::vector<std::uint16_t> want{word};
            // An ASCII character typed by its code (scan code 0) is that
            // character to a child, a control character too (as for a DOS
            // program); so is a keypad key in the normal keypad mode, as on
            // an xterm. The character arrives, as from the main keyboard.
            const bool by_code = pc::key_scan(word) == 0 && pc::key_char(word) < 0x80;
            if (by_code || (!*modes && keypad_character(word)))
                want = {frontend::ascii_key_word(pc::key_char(word))};
            EXPECT_EQ(decoded(bytes), want);
        }
    }
}

TEST_F(ChildKeys, ModifiedKeysAsAnXtermSendsThem) {
    struct Case {
        std::uint16_t word;
        const char* bytes;
    };
    const Case cases[] = {
        {pc::KEY_F1, "\033OP"},
        {pc::KEY_SHIFT_F1, "\033[1;2P"},
        {pc::KEY_CTRL_F4, "\033[1;5S"},
        {pc::KEY_ALT_F5, "\033[15;3~"},
        {pc::KEY_SHIFT_F12, "\033[24;2~"},
        {pc::KEY_CTRL_PGDN, "\033[6;5~"},
        {pc::KEY_ALT_DEL, "\033[3;3~"},
        {pc::KEY_CTRL_LEFT, "\033[1;5D"},
        {pc::KEY_ALT_HOME, "\033[1;3H"},
        {pc::KEY_UP, "\033[A"},
        {0x2D00, "\033x"},
        {0x7800, "\033"
                 "1"}, // Alt-x, Alt-1
        {pc::KEY_SHIFT_TAB, "\033[Z"},
        {pc::KEY_ALT_ENTER, "\033\r"},
        {pc::KEY_BACKSPACE, "\x7f"},
        {0x2E03, "\x03"}, // Ctrl-C
        {0x1E61, "a"},
        {0x0082, "\xc3\xa9"}, // e acute typed by its code
    };
    for (const Case& c : cases)
        EXPECT_EQ(printable(sent(c.word)), printable(c.bytes)) << pc::key_word_name(c.word);
}

} // namespace
