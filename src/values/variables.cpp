// The variable store, the number readers and str values.
//
// Records come from a fixed host pool of MAX_VARIABLES; an open-addressing
// index (linear probing, backward-shift deletion) keyed on the case-folded
// name finds them in constant time. Names are folded as word_is compares them
// (each character | 0x20) and end at white space. Texts and element storage
// live in the virtual PC's heap.
#include "values/variables.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/lockdown.h"
#include "base/messages.h"
#include "pc/dos.h"
#include "text/scanner.h"
#include "values/values_state.h"

namespace values {

namespace {

constexpr std::size_t INDEX_SIZE = VARIABLE_INDEX_SIZE;
constexpr std::size_t INDEX_MASK = INDEX_SIZE - 1;
constexpr std::size_t NAME_MAX_LENGTH = VARIABLE_NAME_SIZE - 1;

using Slot = StoreSlot;

// The folded name of the first word of a text, cut to NAME_MAX_LENGTH.
struct Key {
    const char* start; // the name as written
    std::uint8_t length;
    std::uint32_t hash;
};

VariableStore& store() {
    return values_state().store;
}

std::uint32_t hash_name(const char* p, std::size_t n);

void store_init() {
    for (std::size_t g = 0; g < store().guarded_hash.size(); ++g)
        store().guarded_hash[g] =
            hash_name(base::GUARDED_NAMES[g], std::strlen(base::GUARDED_NAMES[g]));
    store().index.fill(-1);
    for (std::size_t i = 0; i < MAX_VARIABLES; ++i)
        store().free_list[i] = static_cast<std::int16_t>(MAX_VARIABLES - 1 - i);
    store().free_count = MAX_VARIABLES;
    ++store().generation;
    store().ready = true;
}

void ensure_ready() {
    if (!store().ready) store_init();
}

// The key is made at every lookup and store: the scan is inline.
bool ends_name(char c) {
    return c == '\0' || text::is_space(c);
}

std::uint32_t hash_name(const char* p, std::size_t n) {
    std::uint32_t hash = 2166136261u; // FNV-1a
    for (std::size_t i = 0; i < n; ++i)
        hash = (hash ^ static_cast<unsigned char>(text::keyword_fold(p[i]))) * 16777619u;
    return hash;
}

bool make_key(const char* name, Key* key) {
    const char* p = text::skip_space(name);
    std::size_t n = 0;
    while (n < NAME_MAX_LENGTH && !ends_name(p[n]))
        ++n;
    key->start = p;
    key->length = static_cast<std::uint8_t>(n);
    key->hash = hash_name(p, n);
    return n > 0;
}

bool same_name(const Slot& slot, const Key& key) {
    if (slot.hash != key.hash || slot.length != key.length) return false;
    for (std::size_t i = 0; i < key.length; ++i)
        if (text::keyword_fold(slot.var.name[i]) != text::keyword_fold(key.start[i])) return false;
    return true;
}

// Index position holding the key's slot, or the empty position where it would go.
// Inlined into each lookup and store: they run several times per statement.
[[gnu::always_inline]] inline std::size_t probe(const Key& key, bool* found) {
    std::size_t i = key.hash & INDEX_MASK;
    while (store().index[i] >= 0) {
        if (same_name(store().slots[store().index[i]], key)) {
            *found = true;
            return i;
        }
        i = (i + 1) & INDEX_MASK;
    }
    *found = false;
    return i;
}

Slot* find_slot(const char* name) {
    ensure_ready();
    Key key;
    if (!make_key(name, &key)) return nullptr;
    bool found = false;
    const std::size_t i = probe(key, &found);
    return found ? &store().slots[store().index[i]] : nullptr;
}

// Removes index position i, moving later entries of the probe run back.
void erase_index(std::size_t i) {
    store().index[i] = -1;
    std::size_t j = i;
    for (;;) {
        j = (j + 1) & INDEX_MASK;
        if (store().index[j] < 0) return;
        const std::size_t home = store().slots[store().index[j]].hash & INDEX_MASK;
        // The entry at j may move to i when its home is not cyclically in (i, j].
        const bool stays = (i <= j) ? (home > i && home <= j) : (home > i || home <= j);
        if (!stays) {
            store().index[i] = store().index[j];
            store().index[j] = -1;
            i = j;
        }
    }
}

// A fresh heap copy of a whole text (length + 2 zero-filled bytes), or 0.
pc::FarPtr copy_text_to_heap(const char* text) {
    const std::size_t len = std::strlen(text);
    const pc::FarPtr block = pc::heap_alloc(len + 2);
    if (block != 0) pc::copy_to_memory(block, text, len);
    return block;
}

// Stores a text computed for a recomputed or imported name; 1 on success.
int store_text(const char* name, const char* text) {
    const pc::FarPtr block = copy_text_to_heap(text);
    if (block == 0) return 0;
    if (!store_variable(name, Value{TYPE_STR, block})) {
        pc::heap_free(block);
        return 0;
    }
    return 1;
}

// Recomputed names: each handler stores the name's current value.
using Recompute = void (*)(const char* name);

void recompute_date(const char* name) {
    const pc::DosDate d = pc::dos_get_date();
    char buf[22] = {};
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
    store_text(name, buf);
}

void recompute_time(const char* name) {
    const pc::DosTime t = pc::dos_get_time();
    char buf[22] = {};
    std::snprintf(buf, sizeof buf, "%2d:%02d:%02d", t.hour, t.minute, t.second);
    store_text(name, buf);
}

void recompute_cwd(const char* name) {
    char buf[256] = {};
    if (pc::dos_getcwd(buf, sizeof buf) == 0) store_text(name, buf);
}

void recompute_secs(const char* name) {
    const pc::DosTime t = pc::dos_get_time();
    const std::int32_t secs = (t.hour * 60 + t.minute) * 60 + t.second;
    store_variable(name, Value{TYPE_LONG, static_cast<std::uint32_t>(secs)});
}

constexpr text::KeywordEntry<Recompute> RECOMPUTED[] = {
    {"date", recompute_date},
    {"time", recompute_time},
    {"cwd", recompute_cwd},
    {"secs", recompute_secs},
};
constexpr auto RECOMPUTED_WORDS = text::keyword_words(RECOMPUTED);
constexpr auto RECOMPUTED_HANDLERS = text::keyword_handlers(RECOMPUTED);

// Imports the environment variable of the name's upper-case form.
Value* import_environment(const Key& key) {
    char upper[VARIABLE_NAME_SIZE] = {};
    std::memcpy(upper, key.start, key.length);
    text::text_to_upper(upper);
    const char* value = std::getenv(upper);
    if (value == nullptr || !store_text(upper, value)) return nullptr;
    Slot* slot = find_slot(upper);
    return slot ? &slot->var.value : nullptr;
}

// Sets a record's name (it takes the letter case of its latest store), tag,
// cell and count.
void fill_record(Slot& slot, const Key& key, Value value, std::uint16_t count) {
    for (std::size_t n = 0; n < key.length; ++n) // names are short: no library call
        slot.var.name[n] = key.start[n];
    slot.var.name[key.length] = '\0';
    const bool is_int = (value.type & TYPE_BASE_MASK) == TYPE_INT && !(value.type & TYPE_ARRAY);
    slot.var.value.type = value.type;
    slot.var.value.cell = is_int ? (value.cell & 0xFFFF) : value.cell;
    slot.var.count = (value.type & TYPE_ARRAY) ? count : 0;
}

// The guarded name the key names, or -1. Inline: every store asks.
[[gnu::always_inline]] inline int guarded(const Key& key) {
    for (std::size_t g = 0; g < store().guarded_hash.size(); ++g)
        if (key.hash == store().guarded_hash[g] &&
            key.length == std::strlen(base::GUARDED_NAMES[g])) {
            for (std::size_t i = 0; i < key.length; ++i)
                if (text::keyword_fold(key.start[i]) !=
                    text::keyword_fold(base::GUARDED_NAMES[g][i]))
                    return -1;
            return static_cast<int>(g);
        }
    return -1;
}

// Tells the run what a guarded variable now reads as: its text, its number,
// "" for an array; when absent, what the environment would give it.
void report_guarded(int which) {
    const char* name = base::GUARDED_NAMES[which];
    const Variable* var = find_variable(name);
    if (var == nullptr) {
        base::guarded_variable_changed(static_cast<base::GuardedVariable>(which),
                                       std::getenv(name));
        return;
    }
    const Value& v = var->value;
    char number[24] = "";
    const char* text = number;
    if (v.type & TYPE_ARRAY) {
        text = "";
    } else if ((v.type & TYPE_BASE_MASK) == TYPE_STR) {
        text = value_text(v);
    } else if ((v.type & TYPE_BASE_MASK) == TYPE_INT) {
        std::snprintf(number, sizeof number, "%d", static_cast<std::int16_t>(v.cell & 0xFFFF));
    } else {
        std::snprintf(number, sizeof number, "%ld",
                      static_cast<long>(static_cast<std::int32_t>(v.cell)));
    }
    base::guarded_variable_changed(static_cast<base::GuardedVariable>(which), text);
}

} // namespace

void note_variable_changed(const char* name) {
    ensure_ready();
    Key key;
    if (!make_key(name, &key)) return;
    if (const int g = guarded(key); g >= 0) report_guarded(g);
}

bool value_owns_storage(std::uint16_t type) {
    return (type & TYPE_ARRAY) != 0 || (type & TYPE_BASE_MASK) == TYPE_STR;
}

void release_value(Value* v) {
    if (value_owns_storage(v->type)) pc::heap_free(v->cell);
    *v = Value{0, 0};
}

namespace {

// Whether the key may be a recomputed name: all of them have 3 or 4 characters.
bool may_be_recomputed(const Key& key) {
    return key.length == 3 || key.length == 4;
}

[[gnu::always_inline]] inline Value* lookup_key(const Key& key,
                                                std::int16_t* slot_number = nullptr) {
    bool found = false;
    const std::size_t i = probe(key, &found);
    if (!found) return import_environment(key);
    if (slot_number != nullptr) *slot_number = store().index[i];
    Slot& slot = store().slots[store().index[i]];
    if (may_be_recomputed(key)) {
        // The handlers store under the name: give them the name alone.
        char name[VARIABLE_NAME_SIZE];
        std::memcpy(name, key.start, key.length);
        name[key.length] = '\0';
        const std::int16_t k = text::find_keyword(name, RECOMPUTED_WORDS);
        if (k >= 0) RECOMPUTED_HANDLERS[k](name);
    }
    return &slot.var.value;
}

} // namespace

Value* lookup_variable(const char* name) {
    ensure_ready();
    Key key;
    if (!make_key(name, &key)) return nullptr;
    return lookup_key(key);
}

Value* lookup_variable(const char* name, VariableRef* ref) {
    ensure_ready();
    *ref = VariableRef{};
    Key key;
    if (!make_key(name, &key)) return nullptr;
    std::int16_t slot = -1;
    Value* v = lookup_key(key, &slot);
    // An imported name is stored under its upper-case form: no record is noted.
    if (v != nullptr && slot >= 0) *ref = VariableRef{name, slot, store().generation};
    return v;
}

Value* lookup_variable(const char* name, std::size_t length) {
    ensure_ready();
    if (length == 0 || length > NAME_MAX_LENGTH) return nullptr;
    const Key key{name, static_cast<std::uint8_t>(length), hash_name(name, length)};
    return lookup_key(key);
}

Value* lookup_variable(const char* name, std::size_t length, VariableSlot* cache) {
    ensure_ready();
    if (length == 0 || length > NAME_MAX_LENGTH) return nullptr;
    const Key key{name, static_cast<std::uint8_t>(length), 0};
    if (cache->slot >= 0 && cache->generation == store().generation && !may_be_recomputed(key))
        return &store().slots[static_cast<std::size_t>(cache->slot)].var.value;
    const Key hashed{name, key.length, hash_name(name, length)};
    std::int16_t slot = -1;
    Value* v = lookup_key(hashed, &slot);
    *cache = v != nullptr && slot >= 0 ? VariableSlot{slot, store().generation} : VariableSlot{};
    return v;
}

const Variable* find_variable(const char* name) {
    const Slot* slot = find_slot(name);
    return slot ? &slot->var : nullptr;
}

namespace {

// Writes a value into a record, releasing what the record held.
void store_into(Slot& slot, const Key& key, Value value, std::uint16_t count) {
    Value& old = slot.var.value;
    const bool same_storage = value_owns_storage(value.type) && value.cell == old.cell;
    if (!same_storage) release_value(&old);
    fill_record(slot, key, value, count);
}

} // namespace

int store_number(const char* name, Value value, const VariableSlot& cache) {
    if (cache.slot < 0 || !store().ready || cache.generation != store().generation) return 0;
    Slot& slot = store().slots[static_cast<std::size_t>(cache.slot)];
    const Key key{name, slot.length, slot.hash};
    store_into(slot, key, value, 0);
    if (const int g = guarded(key); g >= 0) report_guarded(g);
    return 1;
}

int store_variable(const char* name, Value value, std::uint16_t count) {
    ensure_ready();
    Key key;
    if (!make_key(name, &key)) return 0;
    bool found = false;
    const std::size_t i = probe(key, &found);
    if (found) {
        store_into(store().slots[store().index[i]], key, value, count);
    } else {
        if (store().free_count == 0) return 0;
        const std::int16_t n = store().free_list[--store().free_count];
        Slot& slot = store().slots[n];
        slot = Slot{};
        slot.hash = key.hash;
        slot.length = key.length;
        store().index[i] = n;
        fill_record(slot, key, value, count);
    }
    if (const int g = guarded(key); g >= 0) report_guarded(g);
    return 1;
}

int store_variable(const char* name, Value value, std::uint16_t count, const VariableRef& ref) {
    if (ref.slot < 0 || ref.name != name || !store().ready || ref.generation != store().generation)
        return store_variable(name, value, count);
    // The record is the one the lookup found: it still holds this name.
    Slot& slot = store().slots[static_cast<std::size_t>(ref.slot)];
    const Key key{text::skip_space(name), slot.length, slot.hash};
    store_into(slot, key, value, count);
    if (const int g = guarded(key); g >= 0) report_guarded(g);
    return 1;
}

void remove_variable(const char* name) {
    ensure_ready();
    Key key;
    if (!make_key(name, &key)) return;
    bool found = false;
    const std::size_t i = probe(key, &found);
    if (!found) return;
    const std::int16_t n = store().index[i];
    release_value(&store().slots[n].var.value);
    erase_index(i);
    store().free_list[store().free_count++] = n;
    ++store().generation;
    if (const int g = guarded(key); g >= 0) report_guarded(g);
}

void free_all_variables() {
    ensure_ready();
    for (std::size_t i = 0; i < INDEX_SIZE; ++i)
        if (store().index[i] >= 0) release_value(&store().slots[store().index[i]].var.value);
    store_init();
}

std::uint16_t variable_count(const char* name) {
    const Slot* slot = find_slot(name);
    return (slot && (slot->var.value.type & TYPE_ARRAY)) ? slot->var.count : 0;
}

std::size_t variables_in_use() {
    ensure_ready();
    return MAX_VARIABLES - store().free_count;
}

void visit_variables(void (*visit)(const Variable& variable, void* context), void* context) {
    ensure_ready();
    for (std::size_t i = 0; i < INDEX_SIZE; ++i)
        if (store().index[i] >= 0) visit(store().slots[store().index[i]].var, context);
}

const char* value_text(const Value& v) {
    if ((v.type & TYPE_BASE_MASK) != TYPE_STR || (v.type & TYPE_ARRAY) || v.cell == 0) return "";
    const char* text = pc::host_text(v.cell);
    return text ? text : "";
}

void values_reset() {
    if (store().ready) free_all_variables();
    store_init();
}

// Number readers. Arithmetic is 32-bit and wraps, so it is done unsigned.
// They run on every operand of every statement, so the digit tests are
// inline (the classes of text::is_digit).

namespace {
bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_digit(char c) {
    if (is_decimal_digit(c)) return c - '0';
    const char lower = static_cast<char>(c | 0x20);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}
} // namespace

const char* parse_decimal(const char* p, std::int32_t* target) {
    const bool negative = *p == '-';
    if (negative) ++p;
    auto n = static_cast<std::uint32_t>(*target);
    for (; is_decimal_digit(*p); ++p)
        n = n * 10u + static_cast<std::uint32_t>(*p - '0');
    *target = static_cast<std::int32_t>(negative ? 0u - n : n);
    return p;
}

const char* parse_hex(const char* p, std::int32_t* target) {
    const bool negative = *p == '-';
    if (negative) ++p;
    auto n = static_cast<std::uint32_t>(*target);
    for (int d; (d = hex_digit(*p)) >= 0; ++p)
        n = n * 16u + static_cast<std::uint32_t>(d);
    if (*p == 'h') ++p;
    *target = static_cast<std::int32_t>(negative ? 0u - n : n);
    return p;
}

// One pass in the usual case: the decimal digits are read while looking for
// the 'h' that would make the number hexadecimal.
const char* parse_number(const char* p, std::int32_t* target) {
    const bool negative = *p == '-';
    const char* q = negative ? p + 1 : p;
    auto n = static_cast<std::uint32_t>(*target);
    for (; is_decimal_digit(*q); ++q)
        n = n * 10u + static_cast<std::uint32_t>(*q - '0');
    const char* decimal_end = q;
    while (hex_digit(*q) >= 0)
        ++q;
    if (*q == 'h') return parse_hex(p, target);
    *target = static_cast<std::int32_t>(negative ? 0u - n : n);
    return decimal_end;
}

const char* make_str_value(const char* p, Value* v) {
    const std::size_t size = text::word_length(p) + 2;
    const pc::FarPtr block = pc::heap_alloc(size);
    v->type = TYPE_STR;
    v->cell = 0;
    if (block == 0) {
        base::show_message("warning: no memory for string: %s", p);
        return text::skip_word(p);
    }
    char* dest = reinterpret_cast<char*>(pc::host_span(pc::linear(block), size));
    v->cell = block;
    return text::copy_word(dest, size, p);
}

} // namespace values
