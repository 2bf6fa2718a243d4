// Shared fixture of the values tests: a fresh virtual PC memory and variable
// store, a recorder of reported messages, and a check that no heap block
// outlives free_all_variables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/messages.h"
#include "pc/memory.h"
#include "values/variables.h"

namespace values_test {

inline std::vector<std::string>& messages() {
    static std::vector<std::string> recorded;
    return recorded;
}

inline void record_message(const char* text) {
    messages().emplace_back(text);
}

class ValuesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        values::values_reset();
        pc::memory_reset();
        messages().clear();
        base::set_message_box_presenter(record_message);
        baseline_blocks_ = pc::heap_blocks_in_use();
    }
    void TearDown() override {
        values::free_all_variables();
        EXPECT_EQ(pc::heap_blocks_in_use(), baseline_blocks_) << "heap blocks leaked";
        base::set_message_box_presenter(nullptr);
        values::values_reset();
    }

    // Runs a set statement and gives the text it left unused.
    static std::string set(const char* text) { return values::set_statement(text); }

    static const values::Value& value(const char* name) {
        static const values::Value none{0, 0};
        const values::Variable* v = values::find_variable(name);
        return v ? v->value : none;
    }
    static std::int16_t int_of(const char* name) {
        return static_cast<std::int16_t>(value(name).cell & 0xFFFF);
    }
    static std::int32_t long_of(const char* name) {
        return static_cast<std::int32_t>(value(name).cell);
    }
    static std::string text_of(const char* name) { return values::value_text(value(name)); }
    static std::int32_t element(const char* name, int i) {
        const values::Value& v = value(name);
        const std::uint32_t size = (v.type & values::TYPE_BASE_MASK) == values::TYPE_INT ? 2 : 4;
        const pc::FarPtr at = pc::far_from_linear(pc::linear(v.cell) + i * size);
        return size == 2 ? static_cast<std::int16_t>(pc::peek16(at))
                         : static_cast<std::int32_t>(pc::peek32(at));
    }

    std::size_t baseline_blocks_ = 0;
};

} // namespace values_test
