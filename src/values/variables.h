// Typed values and the variable store shared by menus, scripts and the definition files.
#pragma once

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
struct Value {
    std::uint16_t type;
    std::uint32_t cell;
};

constexpr std::size_t VARIABLE_NAME_SIZE = 80;

struct Variable {
    char name[VARIABLE_NAME_SIZE];
    Value value;
    std::uint16_t count;
};

// The variable's value, or nullptr. Imports environment variables and
// recomputes date, time, cwd and secs.
Value* lookup_variable(const char* name);
// Creates or replaces; the variable takes over what the value owns. 1, or 0.
int store_variable(const char* name, Value value, std::uint16_t count = 0);
void remove_variable(const char* name);
void free_all_variables();
// Element count of an array variable, 0 otherwise (or when absent).
std::uint16_t variable_count(const char* name);

// The text of a str value, or "" when it has none.
const char* value_text(const Value& v);

// Number readers: add the number into *target (callers zero it first).
const char* parse_decimal(const char* p, std::int32_t* target);
const char* parse_hex(const char* p, std::int32_t* target);
const char* parse_number(const char* p, std::int32_t* target);
const char* make_str_value(const char* p, Value* v);

// Runs the words after "set"; gives the position of the first unused word.
const char* set_statement(const char* text);

} // namespace values
