// Key scripts: the text that drives the headless presenter, parsed into
// key, poll, wait and mouse steps.
#include "frontend/key_script.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "frontend/key_decoder.h"
#include "pc/keys.h"
#include "pc/mouse.h"
#include "pc/presenter.h"
#include "text/cp437.h"
#include "text/scanner.h"

namespace frontend {

namespace {

// Counts the terminating NUL, so the text between braces may be at most 63 characters; parse_token
// gives its name buffer the same size.
constexpr std::size_t TOKEN_SIZE = 64;
constexpr int MAX_REPEAT = 1000;

// The key word of a printable ASCII character (US scan codes), as the
// terminal's key decoder gives it.
std::uint16_t ascii_key(unsigned char c) {
    return ascii_key_word(c);
}

// Numbered differently from the constants in key_decoder.h, where Alt is 2 and Ctrl is 4. Inside
// this unnamed namespace these names hide those, so a mods value from here must not be passed to
// nav_key_word or modified_key_word.
enum Modifier : int { MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4 };

// Parse state shared by the token handlers.
struct ScriptParser {
    std::vector<KeyStep>& steps;
    std::string* error;
    // Lasts for one parse_key_script call. Tokens without a cell reuse x and y, and a button held
    // by {press} carries over into later mouse steps.
    int x = 320, y = 100, buttons = 0; // the mouse as the script left it
};

// Gives -1 so that a handler can report and return in one statement. A null error pointer drops
// the message but not the failure.
int fail(ScriptParser& ps, const char* what, const char* text) {
    if (ps.error) *ps.error = std::string("headless: ") + what + " in key script: " + text;
    return -1;
}

void add_key(ScriptParser& ps, std::uint16_t key) {
    ps.steps.push_back(KeyStep{KeyStep::KEY, key, 0, 0, 0, 0});
}

void add_mouse(ScriptParser& ps) {
    ps.steps.push_back(KeyStep{KeyStep::MOUSE, 0, 0, ps.x, ps.y, ps.buttons});
}

// "row,col" (optional) moves the script's pointer to that cell; 0 or -1.
int read_cell(ScriptParser& ps, const char* args, const char* token) {
    args = text::skip_space(args);
    if (!*args) return 0;
    // Both start at -1 so that a number left unset fails the range check below.
    std::int16_t row = -1, col = -1;
    const char* end = text::skip_space(text::parse_number_pair(args, &row, &col));
    if (*end || row < 0 || col < 0 || row >= pc::SCREEN_ROWS || col >= pc::SCREEN_COLUMNS)
        return fail(ps, "bad cell", token);
    // The script names the row first, but the column gives x. The pointer is written only after
    // every check has passed, so a bad cell leaves it where it was.
    ps.x = col * pc::MOUSE_UNITS_PER_CELL;
    ps.y = row * pc::MOUSE_UNITS_PER_CELL;
    return 0;
}

using TokenHandler = int (*)(ScriptParser& ps, const char* args, const char* token);

// Without a number this queues a POLL step, with one a WAIT_MS step; {wait 0} is therefore a wait
// of 0 ms and not a poll.
int token_wait(ScriptParser& ps, const char* args, const char* token) {
    args = text::skip_space(args);
    if (!*args) {
        ps.steps.push_back(KeyStep{KeyStep::POLL, 0, 0, 0, 0, 0});
        return 0;
    }
    std::int16_t ms = -1;
    const char* end = text::skip_space(text::parse_number_pair(args, &ms, nullptr));
    if (*end || ms < 0) return fail(ps, "bad wait", token);
    ps.steps.push_back(KeyStep{KeyStep::WAIT_MS, 0, ms, 0, 0, 0});
    return 0;
}

int token_key(ScriptParser& ps, const char* args, const char* token) {
    args = text::skip_space(args);
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an older error would
    // otherwise reject a good number.
    errno = 0;
    unsigned long v = std::strtoul(args, &end, 16);
    // end == args catches a missing number. Zero passes here, whereas parse_token refuses a key
    // name whose word is 0.
    if (end == args || *text::skip_space(end) || errno || v > 0xFFFF)
        return fail(ps, "bad key word", token);
    add_key(ps, static_cast<std::uint16_t>(v));
    return 0;
}

int token_move(ScriptParser& ps, const char* args, const char* token) {
    if (read_cell(ps, args, token) != 0) return -1;
    add_mouse(ps);
    return 0;
}

// Queues two steps at the same cell, button down and then up. Only its own bit is cleared, so
// {press} followed by {rclick} gives the button states 1, 3, 1 and the left button stays held.
int click(ScriptParser& ps, const char* args, const char* token, int button) {
    if (read_cell(ps, args, token) != 0) return -1;
    ps.buttons |= button;
    add_mouse(ps);
    ps.buttons &= ~button;
    add_mouse(ps);
    return 0;
}

int token_click(ScriptParser& ps, const char* args, const char* token) {
    return click(ps, args, token, 1);
}
int token_rclick(ScriptParser& ps, const char* args, const char* token) {
    return click(ps, args, token, 2);
}

// Leaves bit 0 set for the tokens that follow, so {press}, {move} and {release} together make a
// drag.
int token_press(ScriptParser& ps, const char* args, const char* token) {
    if (read_cell(ps, args, token) != 0) return -1;
    ps.buttons |= 1;
    add_mouse(ps);
    return 0;
}

int token_release(ScriptParser& ps, const char* args, const char* token) {
    if (read_cell(ps, args, token) != 0) return -1;
    ps.buttons = 0;
    add_mouse(ps);
    return 0;
}

constexpr text::KeywordEntry<TokenHandler> TOKENS[] = {
    {"wait", token_wait},       {"key", token_key},       {"move", token_move},
    {"click", token_click},     {"rclick", token_rclick}, {"press", token_press},
    {"release", token_release},
};
// Words and handlers come from the same table, so the index found among the words also picks the
// matching handler in parse_token.
constexpr auto TOKEN_WORDS = text::keyword_words(TOKENS);
constexpr auto TOKEN_HANDLERS = text::keyword_handlers(TOKENS);

// Strips "shift-", "ctrl-" and "alt-" prefixes; gives the modifier bits.
int take_modifiers(const char** name) {
    static const struct {
        const char* prefix;
        int bit;
    } PREFIXES[] = {{"shift-", MOD_SHIFT}, {"ctrl-", MOD_CTRL}, {"alt-", MOD_ALT}};
    int mods = 0;
    // Repeats until a whole pass strips nothing, so the prefixes may come in any order:
    // "alt-shift-x" loses "alt-" in the first pass and "shift-" in the second.
    for (bool found = true; found;) {
        found = false;
        for (const auto& p : PREFIXES) {
            std::size_t n = std::strlen(p.prefix);
            // A prefix counts only when something follows it, so the name never becomes empty:
            // "ctrl-" alone is left as it is.
            if (strncasecmp(*name, p.prefix, n) == 0 && (*name)[n]) {
                mods |= p.bit;
                *name += n;
                found = true;
            }
        }
    }
    return mods;
}

// The key word of a single character with modifiers, or 0.
std::uint16_t char_key(unsigned char c, int mods) {
    if (c < 0x20 || c > 0x7E) return 0;
    bool letter = text::is_alpha(static_cast<char>(c));
    bool digit = text::is_digit(static_cast<char>(c));
    const auto scan = static_cast<std::uint8_t>(ascii_key(c) >> 8);
    if (mods == 0) return ascii_key(c);
    // Clearing or setting bit 20h switches the case of an ASCII letter. With Ctrl, 'c' and 'C'
    // both give character 3 under scan code 2Eh, that is 2E03h.
    if (mods == MOD_SHIFT && letter) return ascii_key(static_cast<unsigned char>(c & ~0x20));
    if (mods == MOD_CTRL && letter)
        return static_cast<std::uint16_t>(scan << 8 | ((c | 0x20) - 'a' + 1));
    if (mods == MOD_ALT && letter) return static_cast<std::uint16_t>(scan << 8);
    // Alt with a digit has its own codes in place of the digit's scan code: '1' gives 7800h, '9'
    // gives 8000h and '0' gives 8100h.
    if (mods == MOD_ALT && digit)
        return static_cast<std::uint16_t>((c == '0' ? 0x81 : 0x77 + (c - '0')) << 8);
    return 0;
}

// The key word of a name with modifiers ("Ctrl-F1", "Alt-X", "Down"), or 0.
std::uint16_t named_key(const char* name) {
    int mods = take_modifiers(&name);
    if (name[0] && !name[1]) return char_key(static_cast<unsigned char>(name[0]), mods);
    const int i = pc::find_key_name(name, pc::KEY_NAME_SCRIPT);
    if (i < 0) return 0;
    const pc::KeyForms& k = pc::KEY_FORMS[i];
    // Exactly one modifier or none is accepted; a combination such as Ctrl-Shift gives 0, unlike
    // nav_key_word, where one modifier wins.
    switch (mods) {
    case 0: return k.plain;
    case MOD_SHIFT: return k.shift;
    case MOD_CTRL: return k.ctrl;
    case MOD_ALT: return k.alt;
    default: return 0;
    }
}

// token: the text between the braces.
int parse_token(ScriptParser& ps, const char* token) {
    char name[TOKEN_SIZE];
    const char* args = text::copy_plain_word(name, sizeof name, token);
    std::int16_t t = text::find_keyword(name, TOKEN_WORDS);
    // Command words are tried before key names, and only they may take arguments.
    if (t >= 0) return TOKEN_HANDLERS[static_cast<std::size_t>(t)](ps, args, token);
    if (*text::skip_space(args)) return fail(ps, "unexpected words", token);
    int repeat = 1;
    // "Down*3" is cut at the star into a name and a count. A name that begins with a star is not
    // cut.
    if (char* star = std::strchr(name, '*'); star && star != name) {
        *star = '\0';
        std::int16_t n = -1;
        const char* end = text::parse_number_pair(star + 1, &n, nullptr);
        if (*end || n < 1 || n > MAX_REPEAT) return fail(ps, "bad repeat count", token);
        repeat = n;
    }
    std::uint16_t key = named_key(name);
    if (key == 0) return fail(ps, "unknown key", token);
    for (int i = 0; i < repeat; ++i)
        add_key(ps, key);
    return 0;
}

// One UTF-8 character at p as a CP437 key word; advances p.
std::uint16_t utf8_key(const char** p) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(*p);
    char32_t u = s[0];
    int len = 1;
    // The checks run left to right and stop at the terminating NUL, so p never moves past the end
    // of the script. For example, C3h A9h gives (3 << 6) | 29h = E9h, and p advances by 2.
    if (s[0] >= 0xF0 && s[1] && s[2] && s[3]) {
        u = static_cast<char32_t>((s[0] & 0x07) << 18 | (s[1] & 0x3F) << 12 | (s[2] & 0x3F) << 6 |
                                  (s[3] & 0x3F));
        len = 4;
    } else if (s[0] >= 0xE0 && s[1] && s[2]) {
        u = static_cast<char32_t>((s[0] & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F));
        len = 3;
    } else if (s[0] >= 0xC0 && s[1]) {
        u = static_cast<char32_t>((s[0] & 0x1F) << 6 | (s[1] & 0x3F));
        len = 2;
    }
    *p += len;
    return text::unicode_to_cp437(u);
}

} // namespace

// Gives 0 on success and -1 at the first error, with the steps parsed before it still in the
// vector. A null script gives no steps and succeeds.
int parse_key_script(const char* script, std::vector<KeyStep>& steps, std::string* error) {
    ScriptParser ps{steps, error};
    steps.clear();
    if (!script) return 0;
    const char* p = script;
    while (*p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // Line breaks only lay out the script and type nothing; Enter has to be written as a
        // token.
        if (c == '\r' || c == '\n') {
            ++p;
        } else if (c == '{' && p[1] == '{') {
            add_key(ps, ascii_key('{'));
            p += 2;
        } else if (c == '{') {
            const char* close = std::strchr(p, '}');
            // Leaves out both braces: "{F1}" has length 2.
            std::size_t len = close ? static_cast<std::size_t>(close - p - 1) : 0;
            if (!close || len >= TOKEN_SIZE)
                return fail(ps, close ? "token too long" : "unclosed {", p);
            char token[TOKEN_SIZE];
            std::memcpy(token, p + 1, len);
            token[len] = '\0';
            if (parse_token(ps, token) != 0) return -1;
            p = close + 1;
        } else if (c == '\t') {
            add_key(ps, pc::KEY_TAB);
            ++p;
        } else if (c >= 0x20 && c <= 0x7E) {
            add_key(ps, ascii_key(c));
            ++p;
        } else if (c >= 0x80) {
            // utf8_key advances p itself, so there is no step here.
            add_key(ps, utf8_key(&p));
        } else {
            return fail(ps, "control character", p);
        }
    }
    return 0;
}

} // namespace frontend
