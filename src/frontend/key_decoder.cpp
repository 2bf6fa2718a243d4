// Terminal input bytes to BIOS key words and mouse reports.
#include "frontend/key_decoder.h"

#include <cstring>

#include "pc/keys.h"
#include "text/cp437.h"

namespace frontend {

namespace {

// The scan code of a printable character's key (the US keyboard of pc/keys.h).
std::uint8_t printable_scan(unsigned char c) {
    return pc::character_scan(c);
}

// The scan code of a letter's key, by its control character (1 for a).
std::uint8_t control_scan(unsigned char c) {
    return pc::character_scan(static_cast<unsigned char>('a' + c - 1));
}

constexpr std::uint16_t word(std::uint8_t scan, std::uint8_t ch) {
    return static_cast<std::uint16_t>((scan << 8) | ch);
}

using NavKey = pc::KeyId;

} // namespace

std::uint16_t nav_key_word(pc::KeyId key, int mods) {
    if (key >= pc::KEYID_COUNT) return 0;
    const pc::KeyForms& w = pc::KEY_FORMS[key];
    if (mods & (MOD_ALT | MOD_META)) return w.alt;
    if (mods & MOD_CTRL) return w.ctrl;
    if (mods & MOD_SHIFT) return w.shift;
    return w.plain;
}

namespace {

// Final letters shared by CSI and SS3 forms (ESC [ A, ESC O A, ESC [ 1;5A).
struct LetterKey {
    char final;
    NavKey key;
    int extra_mods; // rxvt's lower-case forms carry their own modifier
};

constexpr LetterKey CSI_LETTERS[] = {
    {'A', pc::KEYID_UP, 0},           {'B', pc::KEYID_DOWN, 0},
    {'C', pc::KEYID_RIGHT, 0},        {'D', pc::KEYID_LEFT, 0},
    {'H', pc::KEYID_HOME, 0},         {'F', pc::KEYID_END, 0},
    {'E', pc::KEYID_CENTER, 0},       {'G', pc::KEYID_CENTER, 0},
    {'P', pc::KEYID_F1, 0},           {'Q', pc::KEYID_F2, 0},
    {'R', pc::KEYID_F3, 0},           {'S', pc::KEYID_F4, 0},
    {'Z', pc::KEYID_BACKTAB, 0},      {'a', pc::KEYID_UP, MOD_SHIFT},
    {'b', pc::KEYID_DOWN, MOD_SHIFT}, {'c', pc::KEYID_RIGHT, MOD_SHIFT},
    {'d', pc::KEYID_LEFT, MOD_SHIFT},
};

constexpr LetterKey SS3_LETTERS[] = {
    {'A', pc::KEYID_UP, 0},          {'B', pc::KEYID_DOWN, 0},
    {'C', pc::KEYID_RIGHT, 0},       {'D', pc::KEYID_LEFT, 0},
    {'H', pc::KEYID_HOME, 0},        {'F', pc::KEYID_END, 0},
    {'E', pc::KEYID_CENTER, 0},      {'P', pc::KEYID_F1, 0},
    {'Q', pc::KEYID_F2, 0},          {'R', pc::KEYID_F3, 0},
    {'S', pc::KEYID_F4, 0},          {'M', pc::KEYID_KP_ENTER, 0},
    {'j', pc::KEYID_KP_STAR, 0},     {'m', pc::KEYID_KP_MINUS, 0},
    {'k', pc::KEYID_KP_PLUS, 0},     {'o', pc::KEYID_KP_SLASH, 0},
    {'n', pc::KEYID_KP_DOT, 0},      {'p', pc::KEYID_KP_0, 0},
    {'q', pc::KEYID_KP_1, 0},        {'r', pc::KEYID_KP_2, 0},
    {'s', pc::KEYID_KP_3, 0},        {'t', pc::KEYID_KP_4, 0},
    {'u', pc::KEYID_KP_5, 0},        {'v', pc::KEYID_KP_6, 0},
    {'w', pc::KEYID_KP_7, 0},        {'x', pc::KEYID_KP_8, 0},
    {'y', pc::KEYID_KP_9, 0},        {'a', pc::KEYID_UP, MOD_CTRL},
    {'b', pc::KEYID_DOWN, MOD_CTRL}, {'c', pc::KEYID_RIGHT, MOD_CTRL},
    {'d', pc::KEYID_LEFT, MOD_CTRL},
};

// VT220 forms: ESC [ n ~.
struct TildeKey {
    int number;
    NavKey key;
};

constexpr TildeKey TILDE_KEYS[] = {
    {1, pc::KEYID_HOME}, {2, pc::KEYID_INS},  {3, pc::KEYID_DEL},  {4, pc::KEYID_END},
    {5, pc::KEYID_PGUP}, {6, pc::KEYID_PGDN}, {7, pc::KEYID_HOME}, {8, pc::KEYID_END},
    {11, pc::KEYID_F1},  {12, pc::KEYID_F2},  {13, pc::KEYID_F3},  {14, pc::KEYID_F4},
    {15, pc::KEYID_F5},  {17, pc::KEYID_F6},  {18, pc::KEYID_F7},  {19, pc::KEYID_F8},
    {20, pc::KEYID_F9},  {21, pc::KEYID_F10}, {23, pc::KEYID_F11}, {24, pc::KEYID_F12},
};

// F13-F20, which rxvt and the Linux console send for Shift-F3..F10 (their
// Shift-F1 and Shift-F2 are F11 and F12 and cannot be told apart).
constexpr TildeKey SHIFTED_TILDE_KEYS[] = {
    {25, pc::KEYID_F3}, {26, pc::KEYID_F4}, {28, pc::KEYID_F5}, {29, pc::KEYID_F6},
    {31, pc::KEYID_F7}, {32, pc::KEYID_F8}, {33, pc::KEYID_F9}, {34, pc::KEYID_F10},
};

} // namespace

std::uint16_t modified_key_word(int code, int mods) {
    if (code < 0 || code > 0x7F) return 0;
    auto c = static_cast<unsigned char>(code);
    if (mods & (MOD_ALT | MOD_META)) return alt_key_word(c);
    if (mods & MOD_CTRL) {
        if (c == pc::CHAR_ENTER) return pc::KEY_CTRL_ENTER;
        if (c == pc::CHAR_TAB) return pc::KEY_CTRL_TAB;
        if (c == pc::CHAR_BACKSPACE || c == 0x7F) return pc::KEY_CTRL_BACKSPACE;
        if (c >= 'a' && c <= 'z') return ascii_key_word(static_cast<unsigned char>(c - 'a' + 1));
        if (c >= 'A' && c <= 'Z') return ascii_key_word(static_cast<unsigned char>(c - 'A' + 1));
        switch (c) { // the BIOS's Ctrl combinations of the other keys; the rest give none
        case '2':
        case '@': return pc::KEY_CTRL_2;
        case '6':
        case '^': return 0x071E;
        case '-':
        case '_': return 0x0C1F;
        case '[':
        case '{': return 0x1A1B;
        case ']':
        case '}': return 0x1B1D;
        case '\\':
        case '|': return 0x2B1C;
        case ' ': return pc::KEY_SPACE;
        case pc::CHAR_ESC: return pc::KEY_ESC;
        default: return 0;
        }
    }
    if ((mods & MOD_SHIFT) && c == pc::CHAR_TAB) return pc::KEY_SHIFT_TAB;
    return ascii_key_word(c);
}

namespace {

// Numeric parameters stop growing here: no key or mouse report needs more,
// and a longer run of digits must not overflow.
constexpr int PARAM_MAX = 65535;

// Appends a decimal digit to a parameter, saturating at PARAM_MAX.
int add_digit(int param, unsigned char digit) {
    int value = param * 10 + (digit - '0');
    return value > PARAM_MAX ? PARAM_MAX : value;
}

// A parsed control sequence: ESC [ marker params intermediates final.
struct Csi {
    char marker = 0;
    int params[8] = {};
    int count = 0;
    char final = 0;
};

// Parses the body of a CSI sequence (after ESC [). Gives the bytes used, 0
// when more are needed, -1 when the bytes are no control sequence.
int parse_csi(const unsigned char* p, std::size_t n, Csi& csi) {
    std::size_t i = 0;
    if (i < n && (p[i] == '<' || p[i] == '?' || p[i] == '>' || p[i] == '='))
        csi.marker = static_cast<char>(p[i++]);
    bool have_digit = false;
    for (; i < n; ++i) {
        unsigned char c = p[i];
        if (c >= '0' && c <= '9') {
            if (csi.count < 8) csi.params[csi.count] = add_digit(csi.params[csi.count], c);
            have_digit = true;
        } else if (c == ';' || c == ':') {
            if (csi.count < 8) ++csi.count;
            have_digit = false;
        } else if (c >= 0x20 && c <= 0x2F) {
            // intermediate bytes: not used by any key we know
        } else if (c >= 0x40 && c <= 0x7E) {
            if (have_digit || csi.count > 0) csi.count = csi.count < 8 ? csi.count + 1 : 8;
            csi.final = static_cast<char>(c);
            return static_cast<int>(i + 1);
        } else {
            return -1;
        }
    }
    return 0;
}

// xterm's modifier parameter (2 = Shift, 3 = Alt, 5 = Ctrl, ...) as bits.
int modifier_bits(int param) {
    return param >= 2 ? param - 1 : 0;
}

} // namespace

std::uint16_t ascii_key_word(unsigned char c) {
    switch (c) {
    case 0x00: return pc::KEY_CTRL_2;
    case pc::CHAR_BACKSPACE: return pc::KEY_BACKSPACE;
    case pc::CHAR_TAB: return pc::KEY_TAB;
    case pc::CHAR_LINE_FEED: return pc::KEY_CTRL_ENTER;
    case pc::CHAR_ENTER: return pc::KEY_ENTER;
    case pc::CHAR_ESC: return pc::KEY_ESC;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    case 0x7F: return pc::KEY_BACKSPACE; // terminals send DEL for the Backspace key
    default: break;
    }
    if (c >= 0x01 && c <= 0x1A) return word(control_scan(c), c);
    if (c >= 0x20 && c <= 0x7E) return word(printable_scan(c), c);
    return 0;
}

std::uint16_t alt_key_word(unsigned char c) {
    switch (c) {
    case ' ': return pc::KEY_SPACE;
    case pc::CHAR_BACKSPACE:
    case 0x7F: return pc::KEY_ALT_BACKSPACE;
    case pc::CHAR_TAB: return pc::KEY_ALT_TAB;
    case pc::CHAR_LINE_FEED:
    case pc::CHAR_ENTER: return pc::KEY_ALT_ENTER;
    case pc::CHAR_ESC: return pc::KEY_ALT_ESC;
    case 0x1C: return 0x2B00; // Ctrl-Alt-\, Alt wins as with letters
    case 0x1D: return 0x1B00;
    case 0x1E: return 0x7D00;
    case 0x1F: return 0x8200;
    default: break;
    }
    if (c >= 0x01 && c <= 0x1A) return word(control_scan(c), 0); // Ctrl-Alt-letter
    if (c >= 0x21 && c <= 0x7E) {
        std::uint8_t scan = printable_scan(c);
        // Alt on the digit row (scan 02h-0Dh) has its own codes, 7800h-8300h, Shift or not.
        if (scan >= 0x02 && scan <= 0x0D)
            return word(static_cast<std::uint8_t>(scan + pc::ALT_DIGIT_ROW_OFFSET), 0);
        return word(scan, 0);
    }
    return 0;
}

int esc_delay_ms_from(const char* setting) {
    if (!setting || !*setting) return ESC_DELAY_DEFAULT_MS;
    int value = 0;
    for (const char* p = setting; *p; ++p) {
        if (*p < '0' || *p > '9') return ESC_DELAY_DEFAULT_MS;
        value = value * 10 + (*p - '0');
        if (value > 1000) return ESC_DELAY_DEFAULT_MS;
    }
    return value;
}

namespace {

void push_key(std::vector<InputEvent>& out, std::uint16_t key_word) {
    if (key_word != 0) out.push_back({InputEvent::Kind::KEY, key_word, 0, 0, 0});
}

// Mouse button bit of a report's button number (0 left, 1 middle, 2 right).
int button_bit(int number) {
    static constexpr int BITS[3] = {1, 4, 2};
    return number >= 0 && number < 3 ? BITS[number] : 0;
}

// Applies one report to the button state: press, release or motion.
int update_buttons(int buttons, int code, bool release) {
    if (code & (64 | 128)) return buttons; // wheel and extra buttons: no button of the driver
    int number = code & 3;
    if (release) return number == 3 ? 0 : buttons & ~button_bit(number);
    if (code & 32) return number == 3 ? 0 : buttons | button_bit(number); // motion
    return number == 3 ? 0 : buttons | button_bit(number);
}

// Interprets a complete CSI sequence.
void csi_event(const Csi& csi, int mods, int& buttons, std::vector<InputEvent>& out) {
    if (csi.marker == '<') {
        if ((csi.final == 'M' || csi.final == 'm') && csi.count >= 3) {
            buttons = update_buttons(buttons, csi.params[0], csi.final == 'm');
            out.push_back(
                {InputEvent::Kind::MOUSE, 0, csi.params[1] - 1, csi.params[2] - 1, buttons});
        }
        return;
    }
    if (csi.marker != 0) return;
    int param_mods = csi.count >= 2 ? modifier_bits(csi.params[1]) : 0;
    if (csi.final == '~' || csi.final == '^' || csi.final == '@') {
        if (csi.params[0] == 27 && csi.count >= 3) { // modifyOtherKeys: 27;mods;char~
            push_key(out, modified_key_word(csi.params[2], modifier_bits(csi.params[1]) | mods));
            return;
        }
        int extra = csi.final == '^' ? MOD_CTRL : csi.final == '@' ? MOD_CTRL | MOD_SHIFT : 0;
        for (const TildeKey& t : TILDE_KEYS)
            if (t.number == csi.params[0]) {
                push_key(out, nav_key_word(t.key, mods | param_mods | extra));
                return;
            }
        for (const TildeKey& t : SHIFTED_TILDE_KEYS)
            if (t.number == csi.params[0]) {
                push_key(out, nav_key_word(t.key, mods | param_mods | extra | MOD_SHIFT));
                return;
            }
        return;
    }
    if (csi.final == 'u') { // CSI char;mods u
        push_key(out, modified_key_word(csi.params[0], mods | param_mods));
        return;
    }
    for (const LetterKey& l : CSI_LETTERS)
        if (l.final == csi.final) {
            push_key(out, nav_key_word(l.key, mods | param_mods | l.extra_mods));
            return;
        }
}

} // namespace

namespace {

// Decodes one escape sequence whose introducer ('[' or 'O') is at p[0].
// Gives the bytes used, 0 when more are needed, -1 when it is no sequence.
int decode_sequence(const unsigned char* p, std::size_t n, int mods, int& buttons,
                    std::vector<InputEvent>& out) {
    if (n < 2) return 0;
    if (p[0] == 'O') {
        std::size_t i = 1;
        int param = 0;
        while (i < n && p[i] >= '0' && p[i] <= '9')
            param = add_digit(param, p[i++]);
        if (i >= n) return 0;
        for (const LetterKey& l : SS3_LETTERS)
            if (l.final == static_cast<char>(p[i])) {
                push_key(out, nav_key_word(l.key, mods | modifier_bits(param) | l.extra_mods));
                return static_cast<int>(i + 1);
            }
        return p[i] >= 0x40 && p[i] <= 0x7E ? static_cast<int>(i + 1) : -1;
    }
    // CSI
    if (p[1] == '[') { // Linux console F1-F5: ESC [ [ A .. E
        if (n < 3) return 0;
        if (p[2] >= 'A' && p[2] <= 'E')
            push_key(out, nav_key_word(static_cast<NavKey>(pc::KEYID_F1 + (p[2] - 'A')), mods));
        return 3;
    }
    if (p[1] == 'M') { // X10 mouse: ESC [ M b x y, each + 32
        if (n < 5) return 0;
        int code = p[2] - 32;
        buttons = update_buttons(buttons, code, (code & 3) == 3 && !(code & 32));
        out.push_back({InputEvent::Kind::MOUSE, 0, p[3] - 33, p[4] - 33, buttons});
        return 5;
    }
    Csi csi;
    int used = parse_csi(p + 1, n - 1, csi);
    if (used <= 0) return used;
    csi_event(csi, mods, buttons, out);
    return used + 1;
}

// Decodes one UTF-8 character as its CP437 key (scan code 0).
std::size_t decode_utf8(const unsigned char* p, std::size_t n, bool final,
                        std::vector<InputEvent>& out) {
    unsigned char lead = p[0];
    std::size_t len = lead >= 0xC2 && lead <= 0xDF   ? 2
                      : lead >= 0xE0 && lead <= 0xEF ? 3
                      : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                     : 0;
    if (len == 0) return 1; // stray byte: dropped
    if (n < len) return final ? 1 : 0;
    char32_t u = lead & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 1;
        u = (u << 6) | (p[i] & 0x3F);
    }
    static constexpr char32_t MIN[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (u < MIN[len] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return len;
    push_key(out, text::unicode_to_cp437(u));
    return len;
}

} // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<InputEvent>& out) {
    while (!bytes.empty()) {
        if (skipping_) {
            skip_overlong(bytes);
            continue;
        }
        std::size_t room = HOLD_SIZE - held_len_;
        std::size_t take = bytes.size() < room ? bytes.size() : room;
        std::memcpy(held_.data() + held_len_, bytes.data(), take);
        held_len_ += take;
        bytes.remove_prefix(take);
        drain(false, out);
        if (held_len_ == HOLD_SIZE) {
            // Only an unfinished escape sequence fills the buffer: drop it,
            // and the rest of it as it comes, so none of it is typed as keys.
            held_len_ = 0;
            skipping_ = true;
        }
    }
}

// Drops the parameter and intermediate bytes (20h-3Fh) of an overlong
// sequence and its final byte (40h-7Eh); any other byte starts a new input.
void KeyDecoder::skip_overlong(std::string_view& bytes) {
    while (!bytes.empty()) {
        auto c = static_cast<unsigned char>(bytes.front());
        if (c < 0x20 || c > 0x7E) {
            skipping_ = false;
            return;
        }
        bytes.remove_prefix(1);
        if (c >= 0x40) {
            skipping_ = false;
            return;
        }
    }
}

void KeyDecoder::flush(std::vector<InputEvent>& out) {
    skipping_ = false; // the Esc delay passed: an overlong sequence ended unfinished
    drain(true, out);
}

void KeyDecoder::reset() {
    held_len_ = 0;
    buttons_ = 0;
    skipping_ = false;
}

void KeyDecoder::drain(bool final, std::vector<InputEvent>& out) {
    std::size_t pos = 0;
    while (pos < held_len_) {
        const unsigned char* p = held_.data() + pos;
        std::size_t n = held_len_ - pos;
        std::size_t used = 0;
        if (p[0] != pc::CHAR_ESC) {
            if (p[0] < 0x80) {
                push_key(out, ascii_key_word(p[0]));
                used = 1;
            } else {
                used = decode_utf8(p, n, final, out);
            }
        } else if (n == 1) {
            if (final) {
                push_key(out, pc::KEY_ESC);
                used = 1;
            }
        } else if (p[1] == '[' || p[1] == 'O') {
            int r = decode_sequence(p + 1, n - 1, 0, buttons_, out);
            if (r > 0) {
                used = static_cast<std::size_t>(r) + 1;
            } else if (r < 0) {
                push_key(out, alt_key_word(p[1])); // no sequence after all: Alt-[ or Alt-O
                used = 2;
            } else if (final) {
                if (n == 2) push_key(out, alt_key_word(p[1])); // Alt-[ or Alt-O typed
                used = n; // an incomplete sequence that never finished: dropped
            }
        } else if (p[1] == pc::CHAR_ESC) {
            // ESC ESC [ ...: an Alt-modified key (rxvt); otherwise two Esc keys.
            if (n == 2) {
                if (final) {
                    push_key(out, pc::KEY_ESC);
                    used = 1;
                }
            } else if (p[2] == '[' || p[2] == 'O') {
                int r = decode_sequence(p + 2, n - 2, MOD_ALT, buttons_, out);
                if (r > 0) {
                    used = static_cast<std::size_t>(r) + 2;
                } else if (r < 0 || final) {
                    push_key(out, pc::KEY_ESC);
                    used = 1;
                }
            } else {
                push_key(out, pc::KEY_ESC);
                used = 1;
            }
        } else if (p[1] < 0x80 && alt_key_word(p[1]) != 0) {
            push_key(out, alt_key_word(p[1]));
            used = 2;
        } else {
            push_key(out, pc::KEY_ESC);
            used = 1;
        }
        if (used == 0) break; // wait for more bytes
        pos += used;
    }
    std::memmove(held_.data(), held_.data() + pos, held_len_ - pos);
    held_len_ -= pos;
}

} // namespace frontend
