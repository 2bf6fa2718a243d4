// Typed values and the variable store shared by menus, scripts and the definition files.
//
// Texts and element storage live in the virtual PC's conventional-memory heap,
// so a Value's cell is a real-mode address (segment << 16 | offset). Variable
// records are host records from a fixed pool of MAX_VARIABLES, indexed by a
// hash of the case-folded name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/memory.h"

namespace values {

// Type tag: the high byte names the base type, the low byte holds flags.
enum : std::uint16_t {
    TYPE_INT = 0x0100,
    TYPE_STR = 0x0200,
    TYPE_LONG = 0x0400,
    TYPE_PTR = 0x0800,
    TYPE_ARRAY = 0x0001,
    TYPE_HEX = 0x0002,
    TYPE_BASE_MASK = 0xFF00,
};

// A typed value. For a str the cell is the real-mode address of its text (0 for
// none); for an array, of its element storage; for a ptr, the address itself.
// An int keeps its value in the low 16 bits.
struct Value {
    std::uint16_t type;
    std::uint32_t cell;
};

constexpr std::size_t VARIABLE_NAME_SIZE = 80; // names keep at most 79 characters
constexpr std::size_t MAX_VARIABLES = 4096;    // records in the store

struct Variable {
    char name[VARIABLE_NAME_SIZE];
    Value value;
    std::uint16_t count; // elements, for an array
};

// The variable's value, or nullptr. name is a text whose first word is the
// name (compared as word_is does). A name not in the store is imported from
// the environment under its upper-case form; date, time, cwd and secs are
// recomputed at every lookup.
Value* lookup_variable(const char* name);
// The same for a name given as the length characters at name (no white space,
// 1 to 79 of them, not NUL-terminated): substitution looks names up in place.
Value* lookup_variable(const char* name, std::size_t length);
// What a lookup found, so that a store under the same name text can go
// straight to the record (the set statement looks its name up, then stores
// under it). It goes stale when any variable is removed; the store then looks
// the name up again.
struct VariableRef {
    const char* name = nullptr; // the name text the lookup was given
    std::int16_t slot = -1;
    std::uint32_t generation = 0;
};
Value* lookup_variable(const char* name, VariableRef* ref);
int store_variable(const char* name, Value value, std::uint16_t count, const VariableRef& ref);
// A variable's record remembered by a cache of names that are looked up over
// and over (a script line's references): valid while no record has been
// freed since (an unset, the store emptied), which could give the record to
// another name.
struct VariableSlot {
    std::int16_t slot = -1;
    std::uint32_t generation = 0;
};
// lookup_variable(name, length) through the slot while it is valid; else
// looked up again and the slot renewed. Recomputed names are recomputed
// every time, as by any lookup.
Value* lookup_variable(const char* name, std::size_t length, VariableSlot* cache);
// Replaces the value of the record the slot (valid, filled by the lookup
// above) names, as store_variable(name, value) would; the record takes the
// letter case of name. A number value only (it owns nothing). 1, or 0 when
// the slot is not valid (nothing stored).
int store_number(const char* name, Value value, const VariableSlot& cache);

// The record, without import or recomputing, or nullptr.
const Variable* find_variable(const char* name);
// Creates or replaces; the variable takes over what the value owns and the
// storage it held before is released. 1, or 0 when no record is free (or the
// name is empty): the caller then still owns the value.
int store_variable(const char* name, Value value, std::uint16_t count = 0);
void remove_variable(const char* name);
// A variable's value was changed in place (its text or elements written,
// not stored): the run's guarded names (base/lockdown.h) are told. Stores
// and removals tell them themselves.
void note_variable_changed(const char* name);
void free_all_variables();
// Element count of an array variable, 0 otherwise (or when absent).
std::uint16_t variable_count(const char* name);
// Number of variables in the store.
std::size_t variables_in_use();
// Calls visit for every variable of the store, in no particular order.
void visit_variables(void (*visit)(const Variable& variable, void* context), void* context);

// Releases what a value owns (a str's text, an array's storage) and clears it.
void release_value(Value* v);
// Whether a value of this tag owns the block its cell names.
bool value_owns_storage(std::uint16_t type);

// The text of a str value, or "" when it has none.
const char* value_text(const Value& v);

// Number readers: add the number into *target (callers zero it first). None
// skips white space; a reader that finds no number gives p.
const char* parse_decimal(const char* p, std::int32_t* target);
const char* parse_hex(const char* p, std::int32_t* target);
const char* parse_number(const char* p, std::int32_t* target);
// *v becomes a str holding a fresh heap copy of the word at p (quote-aware).
// Gives the position after the word. Without memory, reports and leaves v
// without text.
const char* make_str_value(const char* p, Value* v);

// Runs the words after "set"; gives the position of the first unused word.
const char* set_statement(const char* text);

// The set statement's operators on numbers, for callers that hold a
// statement's operands as numbers already (a script line parsed once).
// The operator word at p (a word of its own: "+", "mod" ...), or -1.
std::int16_t find_set_operator(const char* p);
// Applies operator op to *cell, a plain int or long value's cell (tag type),
// with an operand read as the statement reads it (parse_number's result), as
// the statement does: 16-bit or 32-bit wrapping, division by zero leaving the
// value as it was.
void apply_set_operator(std::int16_t op, std::uint16_t type, std::uint32_t* cell,
                        std::int32_t operand);
// The number a value's text form reads back as (parse_number of what
// substitution writes), for the tags whose text form is a decimal number:
// int and long. false for every other tag.
bool value_as_number(const Value& v, std::int32_t* number);

// Frees every variable and returns the module to its fresh state. Call it
// before pc::memory_reset, while the heap still holds the variables' blocks.
void values_reset();

} // namespace values
