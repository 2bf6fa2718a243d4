// Key decoder: byte strings from terminals to BIOS key words and mouse reports.
#include "frontend/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/printers.h"

namespace {

using frontend::InputEvent;
using frontend::KeyDecoder;
using test_print::KeyWord;

// Feeds the bytes in one go, then lets the Esc delay pass; gives the key words.
std::vector<KeyWord> keys_of(const std::string& bytes) {
    KeyDecoder d;
    std::vector<InputEvent> events;
    // feed reports what is complete and holds back bytes that could still grow into a sequence.
    // flush then settles those as the expired delay would: a lone Esc becomes a key and half a
    // sequence is dropped.
    d.feed(bytes, events);
    d.flush(events);
    std::vector<KeyWord> keys;
    // Mouse events are left out, so a report decoded by mistake shows up as a missing key.
    for (const InputEvent& e : events)
        if (e.kind == InputEvent::Kind::KEY) keys.push_back(e.key_word);
    return keys;
}

// One row of the table: the bytes as a terminal sends them and the key words expected from them,
// in order.
struct KeyCase {
    const char* name;
    // A std::string with an explicit length can hold the NUL byte that Ctrl-space sends; a plain C
    // string would end there.
    std::string bytes;
    std::vector<KeyWord> keys;
};

// Words are scan code, then character; keys without a character have 00 in the low byte, such as
// 0x4800 for Up. In xterm sequences the modifier number is 1 plus the bits Shift 1, Alt 2 and Ctrl
// 4, so ";7" is Ctrl with Alt. Rows such as Alt-1 split the literal because a hex escape takes
// every hex digit that follows: "\x1b1" would not be Esc and '1'. A trailing x or q in a row shows
// that decoding resumes cleanly after bytes that give no key.
const KeyCase KEY_CASES[] = {
    // printable characters with their US scan codes
    {"a", "a", {0x1E61}},
    {"A", "A", {0x1E41}},
    {"z", "z", {0x2C7A}},
    {"digits", "190", {0x0231, 0x0A39, 0x0B30}},
    {"space", " ", {0x3920}},
    {"punctuation",
     "-=[];'`\\,./",
     {0x0C2D, 0x0D3D, 0x1A5B, 0x1B5D, 0x273B, 0x2827, 0x2960, 0x2B5C, 0x332C, 0x342E, 0x352F}},
    {"shifted punctuation",
     "!@#$%^&*()_+{}:\"~|<>?",
     {0x0221, 0x0340, 0x0423, 0x0524, 0x0625, 0x075E, 0x0826, 0x092A, 0x0A28, 0x0B29, 0x0C5F,
      0x0D2B, 0x1A7B, 0x1B7D, 0x273A, 0x2822, 0x297E, 0x2B7C, 0x333C, 0x343E, 0x353F}},
    // control keys
    {"Enter", "\r", {0x1C0D}},
    {"Ctrl-Enter", "\n", {0x1C0A}},
    {"Backspace (DEL)", "\x7f", {0x0E08}},
    {"Backspace (BS)", "\x08", {0x0E08}},
    {"Tab", "\t", {0x0F09}},
    {"Ctrl-C", "\x03", {0x2E03}},
    {"Ctrl-D", "\x04", {0x2004}},
    {"Ctrl-Z", "\x1a", {0x2C1A}},
    {"Ctrl-backslash", "\x1c", {0x2B1C}},
    {"Ctrl-space", std::string("\0", 1), {0x0300}},
    {"lone Esc", "\x1b", {0x011B}},
    {"two Esc", "\x1b\x1b", {0x011B, 0x011B}},
    // Alt keys arrive Esc-prefixed
    {"Alt-x", "\x1bx", {0x2D00}},
    {"Alt-X", "\x1bX", {0x2D00}},
    {"Alt-1",
     "\x1b"
     "1",
     {0x7800}},
    {"Alt-0",
     "\x1b"
     "0",
     {0x8100}},
    {"Alt-Backspace", "\x1b\x7f", {0x0E00}},
    // Alt on the digit row ignores Shift: Alt-! is Alt-1
    {"Alt-shifted digit row",
     "\x1b!\x1b@\x1b)\x1b_\x1b+",
     {0x7800, 0x7900, 0x8100, 0x8200, 0x8300}},
    {"Alt-punctuation", "\x1b;\x1b/\x1b{\x1b`", {0x2700, 0x3500, 0x1A00, 0x2900}},
    {"Ctrl-Alt-backslash and -minus", "\x1b\x1c\x1b\x1f", {0x2B00, 0x8200}},
    {"Alt-[ typed", "\x1b[", {0x1A00}},
    {"Alt-[ then Esc", "\x1b[\x1b", {0x1A00, 0x011B}},
    {"Alt-O then Enter", "\x1bO\r", {0x1800, 0x1C0D}},
    // cursor and editing keys, normal and application mode
    {"Up", "\x1b[A", {0x4800}},
    {"Down", "\x1b[B", {0x5000}},
    {"Right", "\x1b[C", {0x4D00}},
    {"Left", "\x1b[D", {0x4B00}},
    {"Up (SS3)", "\x1bOA", {0x4800}},
    {"Home", "\x1b[H", {0x4700}},
    {"End", "\x1b[F", {0x4F00}},
    {"Home (SS3)", "\x1bOH", {0x4700}},
    {"Home (VT220)", "\x1b[1~", {0x4700}},
    {"End (VT220)", "\x1b[4~", {0x4F00}},
    {"Home (rxvt)", "\x1b[7~", {0x4700}},
    {"Ins", "\x1b[2~", {0x5200}},
    {"Del", "\x1b[3~", {0x5300}},
    {"PgUp", "\x1b[5~", {0x4900}},
    {"PgDn", "\x1b[6~", {0x5100}},
    {"Shift-Tab", "\x1b[Z", {0x0F00}},
    // function keys
    {"F1-F4 (SS3)", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"F1-F5 (VT220)",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
     {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"F5-F10",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
    {"F11 F12", "\x1b[23~\x1b[24~", {0x8500, 0x8600}},
    {"F1-F3 (Linux console)", "\x1b[[A\x1b[[B\x1b[[C", {0x3B00, 0x3C00, 0x3D00}},
    // xterm modifiers: ;2 Shift, ;3 Alt, ;5 Ctrl
    {"Shift-F1", "\x1b[1;2P", {0x5400}},
    {"Ctrl-F1", "\x1b[1;5P", {0x5E00}},
    {"Alt-F1", "\x1b[1;3P", {0x6800}},
    {"Shift-F5", "\x1b[15;2~", {0x5800}},
    {"Ctrl-F10", "\x1b[21;5~", {0x6700}},
    {"Alt-F12", "\x1b[24;3~", {0x8C00}},
    {"Shift-F12", "\x1b[24;2~", {0x8800}},
    {"Ctrl-Up", "\x1b[1;5A", {0x8D00}},
    {"Ctrl-Left", "\x1b[1;5D", {0x7300}},
    {"Ctrl-Right", "\x1b[1;5C", {0x7400}},
    {"Alt-Down", "\x1b[1;3B", {0xA000}},
    {"Shift-Up", "\x1b[1;2A", {0x4800}},
    {"Ctrl-Home", "\x1b[1;5H", {0x7700}},
    {"Ctrl-End", "\x1b[1;5F", {0x7500}},
    {"Ctrl-PgUp", "\x1b[5;5~", {0x8400}},
    {"Ctrl-PgDn", "\x1b[6;5~", {0x7600}},
    {"Ctrl-Alt-Del: Alt wins", "\x1b[3;7~", {0xA300}},
    {"Alt-Up (rxvt, Esc-prefixed)", "\x1b\x1b[A", {0x9800}},
    {"Ctrl-Up (rxvt)", "\x1bOa", {0x8D00}},
    {"Ctrl-Enter (modifyOtherKeys)", "\x1b[27;5;13~", {0x1C0A}},
    {"Ctrl-a (CSI u)", "\x1b[97;5u", {0x1E01}},
    {"Ctrl-2 Ctrl-6 Ctrl-minus (CSI u)",
     "\x1b[50;5u\x1b[54;5u\x1b[45;5u",
     {0x0300, 0x071E, 0x0C1F}},
    {"Ctrl-[ ] \\ (CSI u)", "\x1b[91;5u\x1b[93;5u\x1b[92;5u", {0x1A1B, 0x1B1D, 0x2B1C}},
    {"Ctrl-1 has no key word", "\x1b[49;5ux", {0x2D78}},
    {"Alt-Esc (modifyOtherKeys)", "\x1b[27;3;27~", {0x0100}},
    {"Alt-keypad Enter", "\x1b\x1bOM", {0xA600}},
    {"keypad operators (application mode)",
     "\x1bOj\x1bOm\x1bOk\x1bOo",
     {0x372A, 0x4A2D, 0x4E2B, 0x352F}},
    {"Ctrl-keypad operators", "\x1bO5j\x1bO5m\x1bO5k\x1bO5o", {0x9600, 0x8E00, 0x9000, 0x9500}},
    {"keypad digits (application mode)",
     "\x1bOp\x1bOw\x1bOu\x1bOn",
     {0x5230, 0x4737, 0x4C35, 0x532E}},
    // VT220 F13-F20, Shift-F3..F10 in rxvt and the Linux console
    {"Shift-F3..F10 (F13-F20)",
     "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
     {0x5600, 0x5700, 0x5800, 0x5900, 0x5A00, 0x5B00, 0x5C00, 0x5D00}},
    {"Ctrl-Shift-F3 (rxvt): Ctrl wins", "\x1b[25^", {0x6000}},
    // keys in a row, as a paste or a fast typist gives them
    {"mixed", "ab\x1b[Ac\r", {0x1E61, 0x3062, 0x4800, 0x2E63, 0x1C0D}},
    {"Alt-Down (rxvt)", "\x1b\x1b[B", {0xA000}},
    {"Esc then Alt-x", "\x1b\x1bx", {0x011B, 0x2D00}},
    // UTF-8 characters as their CP437 code, scan code 0
    {"e acute", "\xc3\xa9", {0x0082}},
    {"box drawing", "\xe2\x95\x90", {0x00CD}},
    {"no CP437 glyph", "\xe2\x82\xac", {0x003F}},
    {"stray continuation dropped", "\x80x", {0x2D78}},
    {"overlong dropped", "\xc0\xafx", {0x2D78}},
    // sequences we do not know are dropped whole, not typed as text
    {"unknown CSI", "\x1b[99zq", {0x1071}},
    {"focus report", "\x1b[Iq", {0x1071}},
    {"private CSI", "\x1b[?1;2cq", {0x1071}},
};

// Each row gets a new decoder through keys_of, so no held bytes pass from one row to the next, and
// a wrong row is reported by name without stopping the others.
TEST(KeyDecoder, DecodesKeyTable) {
    for (const KeyCase& c : KEY_CASES)
        EXPECT_EQ(keys_of(c.bytes), c.keys) << c.name;
}

// A sequence split over reads must decode the same as in one piece.
TEST(KeyDecoder, SequenceSplitAcrossReadsIsWholeKey) {
    // One input for each kind of multi-byte form: CSI with a modifier, SGR mouse, UTF-8, SS3 and
    // an Esc-prefixed cursor key. Each decodes to a single event.
    const std::string inputs[] = {"\x1b[1;5A", "\x1b[<0;5;3M", "\xe2\x95\x90", "\x1bOP",
                                  "\x1b\x1b[A"};
    for (const std::string& s : inputs) {
        KeyDecoder whole;
        std::vector<InputEvent> expected;
        whole.feed(s, expected);
        // If the unsplit input left bytes waiting, the expected events would be incomplete and the
        // comparison worthless.
        ASSERT_FALSE(whole.pending()) << s;
        // Cuts run from 1 to size - 1 so that neither part is empty: the six bytes of Ctrl-Up are
        // split in five ways.
        for (std::size_t cut = 1; cut < s.size(); ++cut) {
            KeyDecoder d;
            std::vector<InputEvent> got;
            d.feed(s.substr(0, cut), got);
            // The first part must give nothing yet. A decoder that answered early would type Esc
            // or the characters after it as keys of their own.
            EXPECT_TRUE(got.empty()) << s << " cut " << cut;
            EXPECT_TRUE(d.pending());
            d.feed(s.substr(cut), got);
            // Stops here on a mismatch, because the next line reads the first element.
            ASSERT_EQ(got.size(), expected.size()) << s << " cut " << cut;
            EXPECT_EQ(KeyWord(got[0].key_word), KeyWord(expected[0].key_word));
            EXPECT_FALSE(d.pending());
        }
    }
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
    KeyDecoder d;
    std::vector<InputEvent> events;
    // Esc is both a key and the first byte of most sequences, so it cannot be reported until more
    // bytes or the delay decide which it is.
    d.feed("\x1b", events);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(d.pending());
    // Stands for the delay running out with nothing more read.
    d.flush(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(KeyWord(events[0].key_word), pc::KEY_ESC);
    EXPECT_FALSE(d.pending());
    // An Esc alone after a complete key is still held; the key before is not.
    events.clear();
    d.feed("a\x1b", events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(d.pending());
}

// The key table has Esc [ alone as a typed Alt-[, but once parameter bytes follow it is taken for
// a broken sequence and gives no key. The same goes for two bytes of a three-byte UTF-8 character,
// which do not turn into a question mark.
TEST(KeyDecoder, IncompleteSequenceAtTimeoutIsDropped) {
    EXPECT_EQ(keys_of("\x1b[1;"), std::vector<KeyWord>{});
    EXPECT_EQ(keys_of("\xe2\x95"), std::vector<KeyWord>{});
}

TEST(KeyDecoder, OverlongSequenceDoesNotBlockLaterKeys) {
    std::string junk = "\x1b[" + std::string(200, '1') + "~";
    std::vector<KeyWord> keys = keys_of(junk + "a");
    // back() on an empty vector is undefined, so this has to stop the test.
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), 0x1E61);
}

// Parameters of any length saturate at 65535 instead of overflowing: as a key
// number that names no key, as a modifier it holds the Alt bit.
TEST(KeyDecoder, LongParametersSaturate) {
    // Twelve nines is far above what 32 bits hold, so plain accumulation in an int would overflow.
    const std::string digits(12, '9');
    // A modifier held at 65535 less 1 is 0xFFFE, which has both the Alt and the Ctrl bit; Alt
    // wins, so F1 gives 0x6800 and Up 0x9800. As a key number or character code 65535 matches
    // nothing and the sequence gives no key. The q after each sequence must still arrive as
    // 0x1071, which shows that the whole sequence was consumed.
    const KeyCase cases[] = {
        {"SS3 with modifier digits", "\x1bO" + digits + "Pq", {0x6800, 0x1071}},
        {"CSI tilde", "\x1b[" + digits + "~q", {0x1071}},
        {"CSI modifier", "\x1b[1;" + digits + "Aq", {0x9800, 0x1071}},
        {"CSI u", "\x1b[" + digits + ";5uq", {0x1071}},
        {"modifyOtherKeys", "\x1b[27;" + digits + ";97~q", {0x1E00, 0x1071}},
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(keys_of(c.bytes), c.keys) << c.name;
    KeyDecoder d;
    std::vector<InputEvent> ev;
    // Mouse coordinates saturate too. They are sent counting from 1, so 65535 becomes 65534.
    d.feed("\x1b[<0;" + digits + ";" + digits + "M", ev);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].column, 65534);
    EXPECT_EQ(ev[0].row, 65534);
}

// A sequence longer than the decoder holds is dropped with all its bytes,
// also when they come in several reads; the next key is decoded as usual.
TEST(KeyDecoder, OverlongSequenceIsDroppedWhole) {
    // Has no final byte, so each use below adds its own ending: the byte that closes the sequence
    // is dropped with it, and what follows is a key again.
    const std::string body = "\x1b[" + std::string(200, '1') + ";5";
    EXPECT_EQ(keys_of(body + "~a"), std::vector<KeyWord>{0x1E61});
    EXPECT_EQ(keys_of("\x1bO" + std::string(100, '7') + "Pa"), std::vector<KeyWord>{0x1E61});
    KeyDecoder d;
    std::vector<InputEvent> ev;
    // One byte for each feed makes the decoder remember between calls that it is dropping. The A
    // closes the long sequence and must not act as Up; the Esc [ B after it is Down, 0x5000.
    for (char c : body + "A\x1b[B")
        d.feed(std::string(1, c), ev);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].key_word, 0x5000);
    // Cut short by the Esc delay: what comes next is typed again.
    ev.clear();
    d.feed(body, ev);
    // The flush has to end the dropping as well. Otherwise the next 'a' would be taken for the
    // sequence's final byte and lost.
    d.flush(ev);
    d.feed("a", ev);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].key_word, 0x1E61);
}

// One mouse report and the event expected from it.
struct MouseCase {
    const char* name;
    std::string bytes;
    // Cells count from 0 while the report counts from 1, so "11;6" is column 10, row 5. buttons is
    // a mask with left 1, right 2 and middle 4; the report numbers them 0 left, 1 middle, 2 right,
    // so the number is not simply the bit position.
    int column, row, buttons;
};

TEST(KeyDecoder, SgrMouseReports) {
    const MouseCase cases[] = {
        {"left press", "\x1b[<0;11;6M", 10, 5, 1},
        {"right press", "\x1b[<2;1;1M", 0, 0, 2},
        {"middle press", "\x1b[<1;80;25M", 79, 24, 4},
        {"wide coordinates", "\x1b[<0;300;120M", 299, 119, 1},
        {"wheel leaves buttons", "\x1b[<64;3;4M", 2, 3, 0},
        {"extra button leaves buttons", "\x1b[<128;3;4M", 2, 3, 0},
    };
    for (const MouseCase& c : cases) {
        // The decoder remembers held buttons, so each case needs a new one or an earlier press
        // would show in its mask.
        KeyDecoder d;
        std::vector<InputEvent> ev;
        d.feed(c.bytes, ev);
        ASSERT_EQ(ev.size(), 1u) << c.name;
        EXPECT_EQ(ev[0].kind, InputEvent::Kind::MOUSE) << c.name;
        EXPECT_EQ(ev[0].column, c.column) << c.name;
        EXPECT_EQ(ev[0].row, c.row) << c.name;
        EXPECT_EQ(ev[0].buttons, c.buttons) << c.name;
    }
}

TEST(KeyDecoder, MouseButtonStateFollowsPressDragRelease) {
    KeyDecoder d;
    std::vector<InputEvent> ev;
    // Followed through: left press gives 1, right press adds 2 for 3, and 32 is the motion flag,
    // so the drag to column 6 keeps 3. A final lower-case m is a release: left goes and leaves 2,
    // then right goes and leaves 0.
    d.feed("\x1b[<0;5;5M\x1b[<2;5;5M\x1b[<32;6;5M\x1b[<0;6;5m\x1b[<2;7;5m", ev);
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].buttons, 1);
    EXPECT_EQ(ev[1].buttons, 3);
    EXPECT_EQ(ev[2].buttons, 3);
    EXPECT_EQ(ev[2].column, 5);
    EXPECT_EQ(ev[3].buttons, 2);
    EXPECT_EQ(ev[4].buttons, 0);
    d.reset();
    ev.clear();
    // A wheel report carries the mask of held buttons without changing it, so it can be used to
    // read the state after the reset.
    d.feed("\x1b[<64;1;1M", ev);
    EXPECT_EQ(ev[0].buttons, 0);
}

TEST(KeyDecoder, X10MouseReports) {
    KeyDecoder d;
    std::vector<InputEvent> ev;
    // Each value is one byte with 32 added: the space is 0 for left, '+' (43) is column 11 and '&'
    // (38) is row 6, both counted from 1. '#' (35) is 3, a release that does not say which button,
    // so the mask goes to 0.
    d.feed("\x1b[M +&\x1b[M#+&", ev); // press left at (11,6), release
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].column, 10);
    EXPECT_EQ(ev[0].row, 5);
    EXPECT_EQ(ev[0].buttons, 1);
    EXPECT_EQ(ev[1].buttons, 0);
}

TEST(KeyDecoder, EscDelaySetting) {
    // Unset and empty both mean the default of 25 ms.
    EXPECT_EQ(frontend::esc_delay_ms_from(nullptr), 25);
    EXPECT_EQ(frontend::esc_delay_ms_from(""), 25);
    // Zero is a valid setting of its own and is not taken for unset.
    EXPECT_EQ(frontend::esc_delay_ms_from("0"), 0);
    EXPECT_EQ(frontend::esc_delay_ms_from("100"), 100);
    EXPECT_EQ(frontend::esc_delay_ms_from("1000"), 1000);
    // The range is 0 to 1000. A value outside it gives the default and is not clamped to the
    // nearest limit, and a number with text after it, as in "10ms", is refused whole.
    EXPECT_EQ(frontend::esc_delay_ms_from("1001"), 25);
    EXPECT_EQ(frontend::esc_delay_ms_from("-5"), 25);
    EXPECT_EQ(frontend::esc_delay_ms_from("10ms"), 25);
}

} // namespace
