// The child console's output filter: bytes a child writes in, the bytes the
// emulator is given out, as a table.
#include "pc/child_output_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds each piece in its own call; gives what the filter wrote, with "|"
// between the writes of two calls.
std::string filtered(const std::vector<std::string>& pieces) {
    // One filter takes all the pieces, so what it holds back from one call, such as half a UTF-8
    // character, can come out in the next.
    pc::OutputFilter filter;
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The bar is added before each feed but the first, even when a feed writes nothing: "x|"
        // followed by a whole character shows that its first two bytes waited for the second call.
        if (i > 0) out += '|';
        filter.feed(pieces[i].data(), pieces[i].size(),
                    [&](const char* bytes, std::size_t n) { out.append(bytes, n); });
    }
    return out;
}

// Joins count arguments with semicolons: args(3) gives "1;1;1". The first is there from the start,
// so a count below 1 still gives "1".
std::string args(int count) {
    std::string s = "1";
    for (int i = 1; i < count; ++i)
        s += ";1";
    return s;
}

struct FilterCase {
    const char* what;
    std::vector<std::string> in;
    std::string out;
};

TEST(ChildOutputFilter, Table) {
    // \x18 is CAN, which makes a terminal abandon a sequence whose start has already been passed
    // on. With args(17), sixteen arguments go out, CAN stands where the next semicolon was, the
    // rest up to the m is dropped and x is printed. For REP, "\033[3" is out before the b arrives,
    // so CAN precedes the three copies. Literals are split before a "b" because \x would take it
    // as another hex digit.
    const FilterCase cases[] = {
        {"plain text and controls", {"ab\r\n\t\x07"}, "ab\r\n\t\x07"},
        {"a sequence passes whole", {"\033[1;31mx\033[0m"}, "\033[1;31mx\033[0m"},
        {"16 arguments pass", {"\033[" + args(16) + "m"}, "\033[" + args(16) + "m"},
        {"the 17th argument cancels the sequence",
         {"\033[" + args(17) + "mx"},
         "\033[" + args(16) + "\x18x"},
        {"sub-parameters count as arguments",
         {"\033[?" + std::string(16, ':') + "hx"},
         "\033[?" + std::string(15, ':') + "\x18x"},
        {"an Esc ends a dropped sequence",
         {"\033[" + args(20) + "\033[m"},
         "\033[" + args(16) + "\x18\033[m"},
        {"UTF-8 passes", {"\xc3\xa9\xe2\x94\x80"}, "\xc3\xa9\xe2\x94\x80"},
        {"a character split over two writes comes whole",
         {"x\xe2\x94", "\x80y"},
         "x|\xe2\x94\x80y"},
        {"C1 controls as UTF-8 are left out",
         {"a\xc2\x8e\xc2\x8f\xc2\x9b"
          "b"},
         "ab"},
        {"a lead byte with a control before its end",
         {"a\xc2\r\x8f"
          "b"},
         "a\rb"},
        {"stray and invalid bytes are left out",
         {"a\x80\xff\xc0\xaf"
          "b"},
         "ab"},
        {"overlong and surrogate forms are left out",
         {"a\xe0\x80\xaf\xed\xa0\x80"
          "b"},
         "ab"},
        {"wide-counted combining marks are left out", {"x\xe3\x80\xaa\xe3\x82\x99y"}, "xy"},
        {"REP repeats the last character itself", {"x\033[3b"}, "x\033[3\x18xxx"},
        {"REP of a wide character",
         {"\xe8\x80\xaa\033[2b"},
         "\xe8\x80\xaa\033[2\x18\xe8\x80\xaa\xe8\x80\xaa"},
        {"REP without a count repeats once", {"x\033[b"}, "x\033[\x18x"},
        {"REP is capped at a screenful",
         {"x\033[99999b"},
         "x\033[99999\x18" + std::string(2000, 'x')},
        {"a private REP is no REP", {"x\033[?3b"}, "x\033[?3b"},
        {"REP before anything was printed", {"\033[5b."}, "\033[5\x18."},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(filtered(c.in), c.out) << c.what;
}

} // namespace
