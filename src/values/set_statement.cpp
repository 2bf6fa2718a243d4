// The set statement: typing, arrays, assignment and left-to-right arithmetic.
//
//   NAME [ "[" INDEX "]" ] { "type" TYPEWORD } [ "array" COUNT ] [ VALUE ]
//        { OPERATOR OPERAND }
//
// The statement builds a working value and stores it under NAME after the
// value and after every operator. It tracks who owns the block the working
// cell names: a block it allocated itself is released when it is replaced or
// when no store takes it over, and a block of the existing variable (the index
// form) is never released here; store_variable releases what it replaces.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "base/messages.h"
#include "pc/dos.h"
#include "text/pattern.h"
#include "text/scanner.h"
#include "values/variables.h"

namespace values {

namespace {

// Options of the pattern removal: fold both texts to upper case.
constexpr std::uint16_t REMOVE_PATTERN_OPTIONS = 12;

// The name is written before it is read: it is not cleared first.
struct SetState {
    char name[VARIABLE_NAME_SIZE];
    Value* existing = nullptr;
    VariableRef ref; // the record existing is in, for the stores
    Value work{0, 0};
    std::uint16_t count = 0;
    std::int32_t index = 0;
    bool borrowed = false; // work.cell is the existing array's storage (index form)
    bool owned = false;    // work.cell is a block this statement allocated, not yet stored
    bool pending = false;  // a store of a number was put off to the end of the statement
    bool in_place = false; // the variable's own text or elements were written
};

std::uint16_t base_of(std::uint16_t type) {
    return type & TYPE_BASE_MASK;
}
bool is_array(std::uint16_t type) {
    return (type & TYPE_ARRAY) != 0;
}

// Replaces the working cell, releasing a block only this statement held.
void set_cell(SetState& st, std::uint32_t cell, bool owned) {
    if (st.owned && !(owned && cell == st.work.cell)) pc::heap_free(st.work.cell);
    st.work.cell = cell;
    st.owned = owned && cell != 0;
}

void set_str(SetState& st, const Value& v) {
    st.work.type = v.type;
    set_cell(st, v.cell, true);
}

// Stores the working value. An array that took its tag from the existing
// array but holds no storage of its own could only lose that array's
// storage, so it is not stored.
void store_now(SetState& st) {
    if (is_array(st.work.type) && !st.owned && !st.borrowed && st.existing != nullptr &&
        is_array(st.existing->type))
        return;
    if (store_variable(st.name, st.work, st.count, st.ref)) st.owned = false;
}

// A number (an int, long or ptr that is no array) owns nothing, and nothing
// reads the variable again while the statement runs: its stores after the
// value and after each operator are made as one, when the statement ends.
bool store_can_wait(const SetState& st) {
    const std::uint16_t base = base_of(st.work.type);
    return !is_array(st.work.type) && !st.owned &&
           (base == TYPE_INT || base == TYPE_LONG || base == TYPE_PTR);
}

void commit(SetState& st) {
    if (store_can_wait(st))
        st.pending = true;
    else
        store_now(st);
}

// A plain word copied into a name buffer (cut at 79 characters).
const char* copy_name(char* name, const char* p) {
    return text::copy_plain_word(name, VARIABLE_NAME_SIZE, p);
}

// The address a variable's cell names: an int gives 0000:value.
pc::FarPtr address_of(const Value& v) {
    if (base_of(v.type) == TYPE_INT && !is_array(v.type)) return v.cell & 0xFFFF;
    return v.cell;
}

// A str value holding a whole text (not only its first word).
Value text_value(const char* text) {
    const std::size_t len = std::strlen(text);
    const pc::FarPtr block = pc::heap_alloc(len + 2);
    if (block == 0) {
        base::show_message("warning: no memory for string: %s", text);
        return Value{TYPE_STR, 0};
    }
    pc::copy_to_memory(block, text, len);
    return Value{TYPE_STR, block};
}

// ---- Step 3: the index form "[" INDEX "]" --------------------------------

const char* read_index(SetState& st, const char* p) {
    std::int32_t index = 0;
    p = parse_number(p + 1, &index);
    if (*p == ']')
        ++p;
    else
        base::show_message_box("error: missing trailing ']' for array member");
    p = text::skip_space(p);
    if (st.existing == nullptr) {
        base::show_message_box("error: using '[#]' on unset variable");
    } else if (!is_array(st.existing->type)) {
        base::show_message_box("error: using '[#]' on non-array variable");
    } else {
        st.work = *st.existing;
        st.count = variable_count(st.name);
        st.index = index;
        st.borrowed = true;
    }
    return p;
}

// ---- Step 4: "type" TYPEWORD ---------------------------------------------

struct TypeWord {
    std::uint16_t keep; // bits of the tag that stay
    std::uint16_t add;
};

constexpr text::KeywordEntry<TypeWord> TYPE_WORD_ENTRIES[] = {
    {"int", {0, TYPE_INT}}, {"str", {0, TYPE_STR}},      {"long", {0, TYPE_LONG}},
    {"ptr", {0, TYPE_PTR}}, {"hex", {0xFFFF, TYPE_HEX}},
};
constexpr auto TYPE_WORDS = text::keyword_words(TYPE_WORD_ENTRIES);
constexpr auto TYPE_ACTIONS = text::keyword_handlers(TYPE_WORD_ENTRIES);

const char* read_type_words(SetState& st, const char* p) {
    while (text::word_is_quick(p, "type")) {
        p = text::next_word(p);
        if (*p == '\0') break;
        const std::int16_t k = text::find_keyword(p, TYPE_WORDS);
        if (k >= 0)
            st.work.type = static_cast<std::uint16_t>((st.work.type & TYPE_ACTIONS[k].keep) |
                                                      TYPE_ACTIONS[k].add);
        else
            base::show_message("error: unknown variable type word: %s", p);
        p = text::next_word(p);
    }
    // Retyping an array through the index form leaves its storage behind.
    if (st.borrowed && !is_array(st.work.type)) {
        st.work.cell = 0;
        st.borrowed = false;
    }
    return p;
}

// ---- Step 5: "array" COUNT -----------------------------------------------

std::size_t element_size(std::uint16_t type) {
    if (type & TYPE_INT) return 2;
    if (type & TYPE_LONG) return 4;
    if (type & TYPE_STR) return 1;
    if (type & TYPE_PTR) return 4;
    return 0;
}

const char* read_array(SetState& st, const char* p) {
    std::int32_t n = 0;
    p = parse_number(text::next_word(p), &n);
    const auto count = static_cast<std::uint16_t>(n);
    if (count == 0) {
        base::show_message_box("error: array length is 0");
        return p;
    }
    if (st.work.type != TYPE_STR) st.work.type |= TYPE_ARRAY;
    st.count = count;
    if (st.borrowed) return p; // the index form keeps the existing storage
    const std::size_t size = element_size(st.work.type);
    if (size == 0) {
        // An existing variable gets no storage from "array": nothing to report.
        if (st.existing == nullptr)
            base::show_message_box("Error: attempt to allocate array of unknown member size");
        set_cell(st, 0, false);
        return p;
    }
    const pc::FarPtr block = pc::heap_alloc(size * count);
    if (block == 0) {
        base::show_message_box("error: not enough memory for new variable");
        st.work.type &= static_cast<std::uint16_t>(~TYPE_ARRAY);
        st.count = 0;
        return p;
    }
    set_cell(st, block, true);
    return p;
}

// ---- Step 7: the value ---------------------------------------------------

const char* read_literal(SetState& st, const char* p);

// Reads one number as an int or long target reads it.
const char* read_operand(std::uint16_t type, const char* p, std::int32_t* n) {
    *n = 0;
    const bool hex = (type & TYPE_HEX) && base_of(type) != TYPE_PTR;
    return hex ? parse_hex(p, n) : parse_number(p, n);
}

// "*NAME": the value read from the address NAME's cell holds.
const char* read_indirect(SetState& st, const char* p) {
    char name[VARIABLE_NAME_SIZE];
    copy_name(name, p + 1);
    const Value* var = lookup_variable(name);
    if (var == nullptr) return read_literal(st, p);
    const pc::FarPtr at = address_of(*var);
    if (!is_array(st.work.type)) {
        switch (base_of(st.work.type)) {
        case TYPE_INT: set_cell(st, pc::peek16(at), false); break;
        case TYPE_LONG:
        case TYPE_PTR: set_cell(st, pc::peek32(at), false); break;
        case TYPE_STR:
            if (const char* text = pc::host_text(at)) {
                Value v{};
                make_str_value(text, &v);
                set_str(st, v);
            }
            break;
        default: break;
        }
    }
    commit(st);
    return text::skip_to_space(p);
}

// "&NAME": a ptr to what NAME's cell names.
const char* read_address(SetState& st, const char* p) {
    char name[VARIABLE_NAME_SIZE];
    copy_name(name, p + 1);
    const Value* var = lookup_variable(name);
    if (var == nullptr) return read_literal(st, p);
    const pc::FarPtr at = address_of(*var);
    st.work.type = TYPE_PTR;
    st.borrowed = false;
    set_cell(st, at, false);
    commit(st);
    return text::skip_to_space(p);
}

// The backquote forms. Each gives the position after the last word it used.
using BackquoteForm = const char* (*)(SetState& st, const char* p);

const char* form_dfree(SetState& st, const char* p) {
    int drive = 0;
    if (*p != '\0') {
        drive = text::is_alpha(*p) ? (*p | 0x20) - 'a' + 1 : -1;
        p = text::skip_to_space(p);
    }
    const std::int64_t bytes = drive < 0 ? -1 : pc::dos_free_space(drive);
    if (bytes < 0 || is_array(st.work.type)) return p;
    const auto kb = static_cast<std::uint32_t>(std::min<std::int64_t>(bytes / 1024, INT32_MAX));
    switch (base_of(st.work.type)) {
    case TYPE_INT: set_cell(st, kb & 0xFFFF, false); break;
    case TYPE_LONG: set_cell(st, kb, false); break;
    case TYPE_STR: {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(kb));
        set_str(st, text_value(digits));
        break;
    }
    default: break;
    }
    return p;
}

const char* form_pwd(SetState& st, const char* p) {
    char cwd[256] = {};
    if (base_of(st.work.type) == TYPE_STR && !is_array(st.work.type) &&
        pc::dos_getcwd(cwd, sizeof cwd) == 0)
        set_str(st, text_value(cwd));
    return p;
}

constexpr text::KeywordEntry<BackquoteForm> BACKQUOTE_ENTRIES[] = {
    {"dfree", form_dfree},
    {"pwd", form_pwd},
};
constexpr auto BACKQUOTE_WORDS = text::keyword_words(BACKQUOTE_ENTRIES);
constexpr auto BACKQUOTE_FORMS = text::keyword_handlers(BACKQUOTE_ENTRIES);

const char* read_backquote(SetState& st, const char* p) {
    // The built-in word follows the backquote directly.
    const std::int16_t k =
        text::is_space(p[1]) ? std::int16_t{-1} : text::find_keyword(p + 1, BACKQUOTE_WORDS);
    p = text::next_word(p);
    if (k >= 0) p = BACKQUOTE_FORMS[k](st, p);
    commit(st);
    return p;
}

// A list of numbers written to successive elements from the index on.
const char* read_list(SetState& st, const char* p) {
    const std::size_t size = base_of(st.work.type) == TYPE_INT ? 2 : 4;
    const std::size_t storage = pc::heap_block_size(st.work.cell);
    const std::int64_t limit =
        static_cast<std::int64_t>(std::min<std::size_t>(st.count, storage / size));
    const pc::LinearAddr base = pc::linear(st.work.cell);
    for (std::int64_t i = st.index;; ++i) {
        std::int32_t n = 0;
        const char* q = read_operand(st.work.type, p, &n);
        if (q == p) break;
        if (i >= 0 && i < limit) {
            const pc::FarPtr at = pc::far_from_linear(base + static_cast<std::uint32_t>(i) * size);
            if (size == 2)
                pc::poke16(at, static_cast<std::uint16_t>(n));
            else
                pc::poke32(at, static_cast<std::uint32_t>(n));
        }
        p = text::skip_space(q);
    }
    // An existing array is written in place; fresh storage is stored with its count.
    if (st.owned)
        commit(st);
    else
        st.in_place = true;
    return p;
}

const char* read_literal(SetState& st, const char* p) {
    const std::uint16_t type = st.work.type;
    std::int32_t n = 0;
    if (is_array(type)) {
        if (base_of(type) == TYPE_INT || base_of(type) == TYPE_LONG) return read_list(st, p);
    } else {
        switch (base_of(type)) {
        case TYPE_INT:
            p = read_operand(type, p, &n);
            set_cell(st, static_cast<std::uint16_t>(n), false);
            break;
        case TYPE_LONG:
        case TYPE_PTR:
            p = read_operand(type, p, &n);
            set_cell(st, static_cast<std::uint32_t>(n), false);
            break;
        case TYPE_STR: {
            Value v{};
            p = make_str_value(p, &v);
            set_str(st, v);
            break;
        }
        default: break;
        }
    }
    commit(st);
    return p;
}

const char* read_value(SetState& st, const char* p) {
    switch (*p) {
    case '\0': commit(st); return p;
    case '*': return read_indirect(st, p);
    case '&': return read_address(st, p);
    case '`': return read_backquote(st, p);
    default: return read_literal(st, p);
    }
}

// ---- Step 8: operators ---------------------------------------------------

// Integer arithmetic on sign-extended operands; the caller keeps 16 or 32
// bits. false leaves the value unchanged (division by zero).
using Arith = bool (*)(std::int64_t a, std::int64_t b, std::int64_t* out);
// A str operator: works on the operand at p, gives the position after it.
using StrOp = const char* (*)(SetState& st, const char* p);

bool arith_add(std::int64_t a, std::int64_t b, std::int64_t* r) {
    return *r = a + b, true;
}
bool arith_sub(std::int64_t a, std::int64_t b, std::int64_t* r) {
    return *r = a - b, true;
}
bool arith_mul(std::int64_t a, std::int64_t b, std::int64_t* r) {
    return *r = a * b, true;
}
bool arith_xor(std::int64_t a, std::int64_t b, std::int64_t* r) {
    return *r = a ^ b, true;
}
bool arith_and(std::int64_t a, std::int64_t b, std::int64_t* r) {
    return *r = a & b, true;
}
// Truncates toward zero; -32768 / -1 and INT32_MIN / -1 wrap when narrowed.
bool arith_div(std::int64_t a, std::int64_t b, std::int64_t* r) {
    if (b == 0) return false;
    *r = a / b;
    return true;
}
bool arith_mod(std::int64_t a, std::int64_t b, std::int64_t* r) {
    if (b == 0) return false;
    *r = a % b;
    return true;
}

const char* str_append(SetState& st, const char* p) {
    const char* current = value_text(st.work);
    const std::size_t len = std::strlen(current);
    const std::size_t size = len + text::word_length(p) + 2;
    const pc::FarPtr block = pc::heap_alloc(size);
    if (block == 0) {
        base::show_message_box("error: not enough memory for new variable");
        return text::skip_word(p);
    }
    char* dest = reinterpret_cast<char*>(pc::host_span(pc::linear(block), size));
    std::memcpy(dest, current, len);
    p = text::copy_word(dest + len, size - len, p);
    set_cell(st, block, true);
    commit(st);
    return p;
}

const char* str_remove(SetState& st, const char* p) {
    // The whole word goes to the matcher, which refuses a pattern too long
    // for its buffer: a cut copy could match something else.
    std::array<char, 2 * text::PATTERN_BUFFER_SIZE> small;
    std::unique_ptr<char[]> large;
    const std::size_t need = text::word_length(p) + 1;
    char* pattern = small.data();
    if (need > small.size()) {
        large.reset(new (std::nothrow) char[need]);
        if (!large) return text::skip_word(p);
        pattern = large.get();
    }
    p = text::copy_word(pattern, need, p);
    const std::size_t storage = pc::heap_block_size(st.work.cell);
    char* subject = pc::host_text_mut(st.work.cell);
    if (subject == nullptr || storage == 0) return p;
    const std::size_t len = strnlen(subject, storage);
    if (len == storage) return p; // not a text of its own block: leave it alone
    const text::PatternMatch* m = text::match_pattern(pattern, subject, REMOVE_PATTERN_OPTIONS);
    if (m == nullptr) return p;
    const std::int64_t start = m->start, end = m->end;
    if (start < 0 || end < start || end >= static_cast<std::int64_t>(len)) return p;
    std::memmove(subject + start, subject + end + 1, len - static_cast<std::size_t>(end));
    st.in_place = true;
    return p;
}

struct Operator {
    Arith arith;
    StrOp str;   // nullptr: passed over on a str
    bool on_ptr; // applies to a ptr's offset
};

constexpr text::KeywordEntry<Operator> OPERATOR_ENTRIES[] = {
    {"+", {arith_add, str_append, true}}, {"-", {arith_sub, str_remove, true}},
    {"*", {arith_mul, nullptr, false}},   {"^", {arith_xor, nullptr, false}},
    {"/", {arith_div, nullptr, false}},   {"%", {arith_mod, nullptr, false}},
    {"mod", {arith_mod, nullptr, false}}, {"&", {arith_and, nullptr, false}},
};
constexpr auto OPERATOR_WORDS = text::keyword_words(OPERATOR_ENTRIES);
constexpr auto OPERATORS = text::keyword_handlers(OPERATOR_ENTRIES);

// Applies one operator to the operand at p. Gives the position after the
// operand, or nullptr when the operator is passed over (the statement stops).
const char* apply_operator(SetState& st, const Operator& op, const char* p) {
    const std::uint16_t type = st.work.type;
    if (is_array(type)) return nullptr; // element storage takes no arithmetic
    std::int32_t b = 0;
    std::int64_t r = 0;
    switch (base_of(type)) {
    case TYPE_INT: {
        p = read_operand(type, p, &b);
        const auto a = static_cast<std::int16_t>(st.work.cell & 0xFFFF);
        if (op.arith(a, static_cast<std::int16_t>(b), &r))
            set_cell(st, static_cast<std::uint16_t>(r), false);
        break;
    }
    case TYPE_LONG: {
        p = read_operand(type, p, &b);
        const auto a = static_cast<std::int32_t>(st.work.cell);
        if (op.arith(a, b, &r)) set_cell(st, static_cast<std::uint32_t>(r), false);
        break;
    }
    case TYPE_PTR: {
        if (!op.on_ptr) return nullptr;
        p = parse_number(p, &b);
        op.arith(st.work.cell & 0xFFFF, b, &r);
        set_cell(st, (st.work.cell & 0xFFFF0000u) | (static_cast<std::uint32_t>(r) & 0xFFFF),
                 false);
        break;
    }
    case TYPE_STR: return op.str ? op.str(st, p) : nullptr;
    default: return nullptr;
    }
    commit(st);
    return p;
}

// Whether the word at p (not at white space) may be an operator word: its
// first character, folded as word_is folds, is that of one of them.
bool may_be_operator(const char* p) {
    const char first = static_cast<char>(*p | 0x20);
    for (const char* word : OPERATOR_WORDS)
        if (word[0] != '\0' && (word[0] | 0x20) == first) return true;
    return false;
}

// find_keyword over the operator words, for p not at white space. A word of
// one character can only be one of the one-character operators.
std::int16_t find_operator(const char* p) {
    if (p[1] != '\0' && !text::is_space(p[1])) return text::find_keyword(p, OPERATOR_WORDS);
    const char first = static_cast<char>(*p | 0x20);
    for (std::size_t k = 0; OPERATOR_WORDS[k][0] != '\0'; ++k)
        if (OPERATOR_WORDS[k][1] == '\0' && (OPERATOR_WORDS[k][0] | 0x20) == first)
            return static_cast<std::int16_t>(k);
    return -1;
}

const char* read_operators(SetState& st, const char* p) {
    for (;;) {
        p = text::skip_space(p);
        if (*p == '\0' || !may_be_operator(p)) return p;
        const std::int16_t k = find_operator(p);
        if (k < 0) return p;
        const char* operand = text::next_word(p);
        const char* after = apply_operator(st, OPERATORS[k], operand);
        if (after == nullptr) return operand;
        p = after;
    }
}

} // namespace

std::int16_t find_set_operator(const char* p) {
    if (*p == '\0' || text::is_space(*p) || !may_be_operator(p)) return -1;
    return find_operator(p);
}

void apply_set_operator(std::int16_t op, std::uint16_t type, std::uint32_t* cell,
                        std::int32_t operand) {
    const Arith arith = OPERATORS[static_cast<std::size_t>(op)].arith;
    std::int64_t r = 0;
    if (type == TYPE_INT) {
        const auto a = static_cast<std::int16_t>(*cell & 0xFFFF);
        if (arith(a, static_cast<std::int16_t>(operand), &r)) *cell = static_cast<std::uint16_t>(r);
    } else {
        if (arith(static_cast<std::int32_t>(*cell), operand, &r))
            *cell = static_cast<std::uint32_t>(r);
    }
}

bool value_as_number(const Value& v, std::int32_t* number) {
    switch (v.type) {
    case TYPE_INT: *number = static_cast<std::int16_t>(v.cell & 0xFFFF); return true;
    case TYPE_LONG: *number = static_cast<std::int32_t>(v.cell); return true;
    default: return false;
    }
}

const char* set_statement(const char* text) {
    SetState st;
    const char* p = text::skip_space(text);
    if (*p == '\0') return p;
    copy_name(st.name, p);
    st.existing = lookup_variable(st.name, &st.ref);
    p = text::next_word(p);
    if (*p == '[') p = read_index(st, p);
    p = read_type_words(st, p);
    if (text::word_is_quick(p, "array")) p = text::skip_space(read_array(st, p));
    if (st.work.type == 0)
        st.work.type = st.existing ? st.existing->type : static_cast<std::uint16_t>(TYPE_STR);
    p = read_value(st, p);
    p = read_operators(st, p);
    if (st.pending) store_now(st);
    // A block no store took over (the store was refused) is released here.
    if (st.owned) pc::heap_free(st.work.cell);
    if (st.in_place) note_variable_changed(st.name);
    return p;
}

} // namespace values
