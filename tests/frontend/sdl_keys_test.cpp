// SDL key events to BIOS key words: the window presenter's key table, checked
// against the words and against what the terminal decoder gives for the same
// key as an xterm sends it.
#include "frontend/sdl_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/key_decoder.h"

namespace {

struct SdlKeyCase {
    const char* name;
    SDL_Keycode key;
    std::uint16_t mod;
    std::uint16_t word;
    const char* xterm; // the same key from an xterm, or null
};

const SdlKeyCase SDL_KEY_CASES[] = {
    {"Enter", SDLK_RETURN, 0, 0x1C0D, "\r"},
    {"Ctrl-Enter", SDLK_RETURN, KMOD_LCTRL, 0x1C0A, "\n"},
    {"Alt-Enter", SDLK_RETURN, KMOD_LALT, 0x1C00, "\x1b\r"},
    {"Esc", SDLK_ESCAPE, 0, 0x011B, nullptr},
    {"Tab", SDLK_TAB, 0, 0x0F09, "\t"},
    {"Shift-Tab", SDLK_TAB, KMOD_LSHIFT, 0x0F00, "\x1b[Z"},
    {"Ctrl-Tab", SDLK_TAB, KMOD_RCTRL, 0x9400, nullptr},
    {"Backspace", SDLK_BACKSPACE, 0, 0x0E08, "\x7f"},
    {"Alt-Backspace", SDLK_BACKSPACE, KMOD_LALT, 0x0E00, "\x1b\x7f"},
    {"Up", SDLK_UP, 0, 0x4800, "\x1b[A"},
    {"Ctrl-Up", SDLK_UP, KMOD_LCTRL, 0x8D00, "\x1b[1;5A"},
    {"Alt-Down", SDLK_DOWN, KMOD_LALT, 0xA000, "\x1b[1;3B"},
    {"Shift-Left", SDLK_LEFT, KMOD_LSHIFT, 0x4B00, "\x1b[1;2D"},
    {"Home", SDLK_HOME, 0, 0x4700, "\x1b[H"},
    {"End", SDLK_END, 0, 0x4F00, "\x1b[F"},
    {"PgUp", SDLK_PAGEUP, 0, 0x4900, "\x1b[5~"},
    {"Ctrl-PgDn", SDLK_PAGEDOWN, KMOD_LCTRL, 0x7600, "\x1b[6;5~"},
    {"Ins", SDLK_INSERT, 0, 0x5200, "\x1b[2~"},
    {"Del", SDLK_DELETE, 0, 0x5300, "\x1b[3~"},
    {"F1", SDLK_F1, 0, 0x3B00, "\x1bOP"},
    {"Shift-F1", SDLK_F1, KMOD_LSHIFT, 0x5400, "\x1b[1;2P"},
    {"Ctrl-F5", SDLK_F5, KMOD_LCTRL, 0x6200, "\x1b[15;5~"},
    {"Alt-F10", SDLK_F10, KMOD_RALT, 0x7100, "\x1b[21;3~"},
    {"F12", SDLK_F12, 0, 0x8600, "\x1b[24~"},
    {"Shift-F12", SDLK_F12, KMOD_LSHIFT, 0x8800, "\x1b[24;2~"},
    {"Ctrl-c", SDLK_c, KMOD_LCTRL, 0x2E03, "\x03"},
    {"Ctrl-Shift-c", SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, 0x2E03, nullptr},
    {"Alt-x", SDLK_x, KMOD_LALT, 0x2D00, "\x1bx"},
    {"Alt-1", SDLK_1, KMOD_LALT, 0x7800,
     "\x1b"
     "1"},
    {"Alt-=", SDLK_EQUALS, KMOD_LALT, 0x8300, "\x1b="},
    {"Ctrl-[", SDLK_LEFTBRACKET, KMOD_LCTRL, 0x1A1B, nullptr},
    {"Ctrl-Space", SDLK_SPACE, KMOD_LCTRL, 0x3920, nullptr},
    {"keypad Enter", SDLK_KP_ENTER, 0, 0x1C0D, "\x1bOM"},
    {"keypad *", SDLK_KP_MULTIPLY, 0, 0x372A, "\x1bOj"},
    {"keypad 7, Num Lock", SDLK_KP_7, KMOD_NUM, 0x4737, "\x1bOw"},
    {"keypad 7, no Num Lock", SDLK_KP_7, 0, 0x4700, nullptr},
    {"keypad 5, no Num Lock", SDLK_KP_5, 0, 0x4C00, "\x1b[E"},
    {"keypad point, no Num Lock", SDLK_KP_PERIOD, 0, 0x5300, nullptr},
    // keys that type text come as text input events
    {"a", SDLK_a, 0, 0, nullptr},
    {"Shift-a", SDLK_a, KMOD_LSHIFT, 0, nullptr},
    {"Space", SDLK_SPACE, 0, 0, nullptr},
    {"Caps Lock a", SDLK_a, KMOD_CAPS, 0, nullptr},
    // keys without a word of their own
    {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, 0, nullptr},
    {"Caps Lock", SDLK_CAPSLOCK, 0, 0, nullptr},
};

TEST(SdlKeys, KeyTable) {
    for (const SdlKeyCase& c : SDL_KEY_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frontend::sdl_key_word(c.key, c.mod), c.word);
        if (c.xterm) { // the same word as the terminal gives for the key
            frontend::KeyDecoder d;
            std::vector<frontend::InputEvent> events;
            d.feed(c.xterm, events);
            d.flush(events);
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].key_word, c.word);
        }
    }
}

struct TextCase {
    std::string text;
    std::vector<std::uint16_t> words;
};

TEST(SdlKeys, TextInput) {
    const TextCase cases[] = {
        {"a", {0x1E61}},
        {"A", {0x1E41}},
        {" ", {0x3920}},
        {"!", {0x0221}},
        {"\xc3\xa9", {0x0082}},     // e acute: CP437 82h, scan code 0
        {"\xe2\x94\x80", {0x00C4}}, // box drawing horizontal
        {"\xe2\x82\xac", {0x003F}}, // euro sign: no CP437 form
        {"ab\xc3\xa9", {0x1E61, 0x3062, 0x0082}},
        {"\xc3", {0x003F}}, // cut off
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::uint16_t> words;
        std::string_view rest = c.text;
        std::size_t used = 0;
        while (!rest.empty()) {
            std::uint16_t w = frontend::text_key_word(rest, &used);
            ASSERT_GT(used, 0u);
            words.push_back(w);
            rest.remove_prefix(used);
        }
        EXPECT_EQ(words, c.words);
    }
}

} // namespace
