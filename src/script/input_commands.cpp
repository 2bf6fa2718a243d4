// Keyboard input commands: getchar and getstring (over the screen's field editor).
#include "script/input_commands.h"

#include <cstdio>
#include <memory>
#include <new>

#include "base/messages.h"
#include "base/settings.h"
#include "pc/console.h"
#include "screen/field_editor.h"
#include "screen/input.h"
#include "screen/text_screen.h"
#include "text/scanner.h"
#include "values/variables.h"

namespace script {

namespace {

// ---- getchar ----

enum class CharTest { LETTER, LOWERCASE, UPPERCASE, NUMBER };

// find_keyword gives an index into the words, and the same index picks the test from CHAR_TESTS,
// because both arrays are built from this one table. A new test needs an entry here and a case in
// pass_char_tests.
constexpr text::KeywordEntry<CharTest> CHAR_TEST_ENTRIES[] = {
    {"letter", CharTest::LETTER},
    {"lowercase", CharTest::LOWERCASE},
    {"uppercase", CharTest::UPPERCASE},
    {"number", CharTest::NUMBER},
};
constexpr auto CHAR_TEST_WORDS = text::keyword_words(CHAR_TEST_ENTRIES);
constexpr auto CHAR_TESTS = text::keyword_handlers(CHAR_TEST_ENTRIES);
// Size of the tests array that both callers of read_char_tests put on the stack; known words past
// this number are dropped without a message.
constexpr std::size_t MAX_CHAR_TESTS = 32;

// Applies the tests in order; false when the character is rejected.
bool pass_char_tests(const CharTest* tests, std::size_t count, char* c) {
    // The order counts, because a case test rewrites the character and later tests see the new
    // one: with "uppercase lowercase" an 'a' becomes 'A' and then 'a' again.
    for (std::size_t i = 0; i < count; ++i) {
        switch (tests[i]) {
        case CharTest::LETTER:
            if (!text::is_alpha(*c)) return false;
            break;
        case CharTest::LOWERCASE:
            // Upper and lower case lie 32 apart in ASCII: 'A' is 65 and 'a' is 97.
            if (text::is_upper(*c)) *c = static_cast<char>(*c + 32);
            break;
        case CharTest::UPPERCASE:
            if (text::is_lower(*c)) *c = static_cast<char>(*c - 32);
            break;
        case CharTest::NUMBER:
            if (!text::is_digit(*c)) return false;
            break;
        }
    }
    return true;
}

// ---- getstring ----

enum : unsigned {
    WANT_UPPER = 0x001,
    WANT_LOWER = 0x002,
    WORD_ONLY = 0x004,
    ALLOW_NULL = 0x008,
    NUMBER_ONLY = 0x010,
    HEX_ONLY = 0x020,
    DEC_ONLY = 0x040,
    GRAB_IT = 0x080,
};

// A length of 0 stands for one that was not given; cmd_getstring refuses it.
struct GetstringRequest {
    std::int32_t length;
    unsigned flags;
    std::uint16_t type;
};

// What one getstring word does: flags to set and clear, a value type, or the length.
struct GetstringEffect {
    unsigned set;
    unsigned clear;
    std::uint16_t type; // 0: none
    bool length;        // the next word is the field length
};

// The two case words each clear the other's flag, so the flags never ask for both.
constexpr text::KeywordEntry<GetstringEffect> GETSTRING_ENTRIES[] = {
    {"length", {0, 0, 0, true}},
    {"uppercase", {WANT_UPPER, WANT_LOWER, 0, false}},
    {"lowercase", {WANT_LOWER, WANT_UPPER, 0, false}},
    {"wordonly", {WORD_ONLY, 0, 0, false}},
    {"allownull", {ALLOW_NULL, 0, 0, false}},
    {"numberonly", {NUMBER_ONLY, 0, 0, false}},
    {"hexnumonly", {HEX_ONLY, 0, 0, false}},
    {"decnumonly", {DEC_ONLY, 0, 0, false}},
    {"intvaltype", {0, 0, values::TYPE_INT, false}},
    {"lngvaltype", {0, 0, values::TYPE_LONG, false}},
    {"strvaltype", {0, 0, values::TYPE_STR, false}},
    {"ptrvaltype", {0, 0, values::TYPE_PTR, false}},
    {"grabit", {GRAB_IT, 0, 0, false}},
};
constexpr auto GETSTRING_WORDS = text::keyword_words(GETSTRING_ENTRIES);
constexpr auto GETSTRING_EFFECTS = text::keyword_handlers(GETSTRING_ENTRIES);

// The words after NAME, in any order; a later word wins over an earlier one.
GetstringRequest read_getstring_words(const char* p) {
    GetstringRequest request{0, 0, values::TYPE_STR};
    for (p = text::skip_space(p); *p != '\0'; p = text::skip_space(p)) {
        const std::int16_t word = text::find_keyword(p, GETSTRING_WORDS);
        // Only the unknown word is passed over, so the words after it still count; the message
        // shows the line from that word on.
        if (word < 0) {
            base::show_message("warning: unknown getstring keyword: %s", p);
            p = text::skip_to_space(p);
            continue;
        }
        const GetstringEffect& effect = GETSTRING_EFFECTS[static_cast<std::size_t>(word)];
        p = text::next_word(p);
        // Clearing comes before setting: "uppercase lowercase" goes from 0x001 to (0x001 & ~0x001)
        // | 0x002 = 0x002.
        request.flags = (request.flags & ~effect.clear) | effect.set;
        if (effect.type != 0) request.type = effect.type;
        if (effect.length) {
            // The whole next word is the length, read as a decimal number.
            request.length = 0;
            // The parse result is not checked here; cmd_getstring judges the number. The operand
            // is then skipped up to the next space, so no part of it is taken for a keyword.
            values::parse_decimal(p, &request.length);
            p = text::skip_to_space(p);
        }
    }
    return request;
}

bool is_hex_digit(char c) {
    return text::is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool all_characters(const char* s, bool (*allowed)(char)) {
    // Empty text passes whatever the test, so only ALLOW_NULL decides whether an empty field is
    // accepted.
    for (; *s != '\0'; ++s)
        if (!allowed(*s)) return false;
    return true;
}

// The messages of the checks the text fails, in order; gives their number.
std::size_t failed_checks(const char* field, unsigned flags, const char* messages[3]) {
    // Each of the three checks adds at most one message, which is why messages has three places.
    std::size_t n = 0;
    if ((flags & ALLOW_NULL) == 0 && field[0] == '\0') messages[n++] = "Input is required";
    if ((flags & WORD_ONLY) != 0 &&
        !all_characters(field, [](char c) { return !text::is_space(c); }))
        messages[n++] = "Spaces are not allowed";
    bool numeric = true;
    // One numeric test runs at most, the first flag in this order. "10h" passes numberonly and
    // hexnumonly but fails decnumonly; "1F" fails if numberonly is given along with hexnumonly.
    if (flags & NUMBER_ONLY)
        numeric = all_characters(field, [](char c) { return text::is_digit(c) || c == 'h'; });
    else if (flags & HEX_ONLY)
        numeric = all_characters(field, [](char c) { return is_hex_digit(c) || c == 'h'; });
    else if (flags & DEC_ONLY)
        numeric = all_characters(field, [](char c) { return text::is_digit(c); });
    if (!numeric) messages[n++] = "Numeric input required";
    return n;
}

// The test words after NAME into tests (at most MAX_CHAR_TESTS); unknown
// words are reported. Gives the number of tests.
std::size_t read_char_tests(const char* name, CharTest* tests) {
    std::size_t test_count = 0;
    for (const char* p = text::next_word(name); *p != '\0'; p = text::next_word(p)) {
        const std::int16_t word = text::find_keyword(p, CHAR_TEST_WORDS);
        if (word < 0)
            base::show_message("warning: unknown getchar keyword: %s", p);
        else if (test_count < MAX_CHAR_TESTS)
            tests[test_count++] = CHAR_TESTS[static_cast<std::size_t>(word)];
    }
    return test_count;
}

} // namespace

void check_getchar_words(const char* text) {
    // The tests are thrown away; the call is made for its warnings.
    CharTest tests[MAX_CHAR_TESTS];
    read_char_tests(text::skip_space(text), tests);
}

void check_getstring_words(const char* text) {
    read_getstring_words(text::skip_to_space(text::skip_space(text)));
}

// getchar NAME [letter | lowercase | uppercase | number ...]
char* cmd_getchar(Script&, char* text) {
    const char* name = text::skip_space(text);
    CharTest tests[MAX_CHAR_TESTS];
    // Read once, before the wait for a key, so a warning is not repeated for each rejected key.
    const std::size_t test_count = read_char_tests(name, tests);

    screen::CursorState saved{};
    screen::screen_get_cursor_state(saved);
    screen::CursorState block = saved;
    block.shape = screen::SHAPE_BLOCK;
    screen::screen_set_cursor_state(block);

    char c = '\0';
    for (;;) {
        c = screen::key_character(screen::read_key());
        // A key that yields no character is neither echoed nor tested.
        if (c == '\0') continue;
        // The echo comes before the tests, so rejected characters appear too, and with uppercase a
        // typed 'a' shows as 'a' though 'A' is stored.
        pc::console_write(pc::CONSOLE_STDOUT, &c, 1);
        if (pass_char_tests(tests, test_count, &c)) break;
    }
    // Without a NAME the command still waits for an accepted key, but stores nothing.
    if (*name != '\0') {
        const char word[2] = {c, '\0'};
        values::Value v{};
        values::make_str_value(word, &v);
        values::store_variable(name, v);
    }
    screen::screen_set_cursor_state(saved);
    return end_of_line(text);
}

namespace {

// The block cursor of an input field, with the mouse pointer hidden, for as
// long as the field is read; the cursor comes back as it was.
class FieldCursor {
  public:
    explicit FieldCursor(const screen::CursorState& saved)
        : saved_(saved), block_(saved), mouse_(base::settings().USEMOUSE != 0) {
        if (mouse_) screen::mouse_hide();
        block_.shape = screen::SHAPE_BLOCK;
        screen::screen_set_cursor_state(block_);
    }
    ~FieldCursor() {
        screen::screen_set_cursor_state(saved_);
        if (mouse_) screen::mouse_show();
    }
    FieldCursor(const FieldCursor&) = delete;
    FieldCursor& operator=(const FieldCursor&) = delete;
    const screen::CursorState& block() const { return block_; }

  private:
    screen::CursorState saved_;
    screen::CursorState block_;
    bool mouse_;
};

// The field lies on the cursor's row: grabit reads the cells after the
// cursor, the editor the cells from it. A field that does not fit the row
// is refused like a missing length.
bool field_fits(const GetstringRequest& request, const screen::CursorState& cursor) {
    const bool grab = (request.flags & GRAB_IT) != 0;
    const std::int64_t last_column = std::int64_t{cursor.col} + request.length - (grab ? 0 : 1);
    return request.length > 0 && cursor.col >= 0 && last_column < screen::SCREEN_COLUMNS;
}

void grab_field(char* field, int length, const screen::CursorState& cursor) {
    for (int i = 0; i < length; ++i)
        field[i] = static_cast<char>(screen::cell_character(
            screen::screen_read_cell(cursor.row, static_cast<std::int16_t>(cursor.col + 1 + i))));
    field[length] = '\0';
}

// Reads the field until it passes the request's checks (the letter case
// applied first): 0, or -1 when the editor was left without a text. A grabbed
// text cannot be edited again: each failed check is shown once and the text
// is taken as it is.
int read_field(const GetstringRequest& request, const FieldCursor& cursor,
               const screen::CursorState& saved, char* field, int length) {
    const bool grab = (request.flags & GRAB_IT) != 0;
    for (;;) {
        if (grab)
            grab_field(field, length, saved);
        else if (screen::edit_field(length, cursor.block(), field) != 0)
            return -1;
        if (request.flags & WANT_UPPER)
            text::text_to_upper(field);
        else if (request.flags & WANT_LOWER)
            text::text_to_lower(field);
        const char* messages[3];
        const std::size_t failed = failed_checks(field, request.flags, messages);
        if (failed == 0) return 0;
        if (!grab) {
            base::show_message_box(messages[0]);
            continue; // edited again, from what the screen shows
        }
        for (std::size_t i = 0; i < failed; ++i)
            base::show_message_box(messages[i]);
        return 0;
    }
}

// The value of the field text in the requested type; quoted is the text with
// its opening quote, which a str value is made from.
values::Value field_value(const GetstringRequest& request, const char* field, const char* quoted) {
    values::Value v{request.type, 0};
    std::int32_t number = 0;
    switch (request.type) {
    case values::TYPE_INT:
    case values::TYPE_LONG:
        if (request.flags & HEX_ONLY)
            values::parse_hex(field, &number);
        else if (request.flags & DEC_ONLY)
            values::parse_decimal(field, &number);
        else
            values::parse_number(field, &number);
        v.cell = static_cast<std::uint32_t>(number);
        if (request.type == values::TYPE_INT) v.cell &= 0xFFFF;
        break;
    case values::TYPE_PTR:
        values::parse_hex(field, &number);
        v.cell = static_cast<std::uint32_t>(number);
        break;
    default: values::make_str_value(quoted, &v); break;
    }
    return v;
}

} // namespace

// getstring NAME length N [uppercase | lowercase | wordonly | allownull |
//   numberonly | hexnumonly | decnumonly | intvaltype | lngvaltype |
//   strvaltype | ptrvaltype | grabit ...]
char* cmd_getstring(Script&, char* text) {
    const char* name = text::skip_space(text);
    const GetstringRequest request = read_getstring_words(text::skip_to_space(name));
    screen::CursorState saved{};
    screen::screen_get_cursor_state(saved);
    if (!field_fits(request, saved)) {
        base::show_message_box("error: 0 zero string length");
        return nullptr;
    }
    const int length = static_cast<int>(request.length);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<std::size_t>(length) + 3]());
    if (!buffer) {
        base::show_message_box("error: no memory for word buffer");
        return nullptr;
    }
    buffer[0] = '"';
    char* field = buffer.get() + 1;
    const FieldCursor cursor(saved);
    if (read_field(request, cursor, saved, field, length) != 0) return nullptr;
    if (*name != '\0') values::store_variable(name, field_value(request, field, buffer.get()));
    return end_of_line(text);
}

} // namespace script
