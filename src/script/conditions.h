// Conditions of the script command if: nine tests over the words of a line.
//
// A condition takes the position of its first operand and a result cell that
// the caller has set to -1; it writes 1 (true) or 0 (false) and gives the
// position after its operands. A condition that fails leaves -1 and gives
// nullptr.
#pragma once

#include <array>
#include <cstddef>

namespace script {

using ConditionHandler = char* (*)(char* text, int* result);

// "inrange", "isdir", "isfile", "isdev", "issame", "isless", "isequal",
// "isgreater", "iskey".
constexpr std::size_t CONDITION_COUNT = 9;
extern const std::array<const char*, CONDITION_COUNT + 1> CONDITIONS;
extern const std::array<ConditionHandler, CONDITION_COUNT> CONDITION_HANDLERS;

char* cond_inrange(char* text, int* result);
char* cond_isdir(char* text, int* result);
char* cond_isfile(char* text, int* result);
char* cond_isdev(char* text, int* result);
char* cond_issame(char* text, int* result);
char* cond_isless(char* text, int* result);
char* cond_isequal(char* text, int* result);
char* cond_isgreater(char* text, int* result);
char* cond_iskey(char* text, int* result);

// 1 when path is a DOS 8.3 path name (optional drive, backslash-separated
// names of at most 8 characters with extensions of at most 3), 0 otherwise.
int is_dos_path(const char* path);

} // namespace script
