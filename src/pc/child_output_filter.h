// The filter in front of the child console's VT emulator: what a child
// writes, made safe for libvterm (as shipped in Debian 12).
//
// It guards against the faults a child's output could reach, each a crash
// of this program:
// - its parser counts the arguments of a CSI sequence into a 16-slot array
//   without a bound. The filter follows the parser's Esc and CSI states; at
//   the argument that would not fit it sends CAN instead (the parser drops the
//   sequence, which has done nothing yet) and leaves out the rest of it;
// - its UTF-8 handling follows a null pointer on a C1 single shift written as
//   UTF-8 (U+008E, U+008F), also when the two bytes come in two writes or with
//   controls between them. So the emulator is given whole, well-formed UTF-8
//   characters only, each within one write: a character split across reads
//   is held until its last byte comes, C1 controls written as UTF-8 (no DOS
//   program writes them) and malformed or unfinished sequences are left out,
//   as the emulator itself shows them (not at all); so are the few combining
//   marks it takes for wide characters (CP437 has no form for any of them);
// - its REP (CSI n b) writes past the end of a row when it repeats a wide
//   character there, and never ends after a character of no width. The
//   filter repeats the last character itself: CAN in place of the final byte
//   (the emulator drops the sequence), then that many copies of it, at most
//   a screenful.
// Other ASCII bytes pass unchanged and in order. The filter is pure: bytes
// in, bytes out, with the state of a sequence kept between calls.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace pc {

class OutputFilter {
  public:
    static constexpr int MAX_SEPARATORS = 15; // 16 arguments

    // Gives the filtered bytes on to write(data, length), in one call.
    template <typename Write> void feed(const char* data, std::size_t len, Write write) {
        out_.clear();
        for (std::size_t i = 0; i < len; ++i)
            take(static_cast<unsigned char>(data[i]));
        if (!out_.empty()) write(out_.data(), out_.size());
    }

  private:
    enum class State { PLAIN, ESCAPE, CSI, DROP };
    enum class Action { PASS, SKIP, CANCEL, REPEAT };
    static constexpr char CAN = 0x18;

    void take(unsigned char c);
    bool continues(unsigned char c) const;
    void finish_character();
    void pass(unsigned char c, const char* bytes, std::size_t length);
    Action step(unsigned char c);
    void count_argument(unsigned char c);
    Action to(State next, Action action) {
        state_ = next;
        return action;
    }

    State state_ = State::PLAIN;
    int separators_ = 0;
    int repeat_ = 0;              // the first argument, at most a screenful
    bool plain_arguments_ = true; // digits and separators only so far
    std::string last_char_;       // the last character printed, for REP
    std::array<char, 4> held_{};  // the character being read
    int held_len_ = 0;
    int need_ = 0; // its length; 0 when none is held
    std::string out_;
};

} // namespace pc
