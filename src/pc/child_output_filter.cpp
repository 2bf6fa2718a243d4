// The filter in front of the child console's VT emulator (see the header).
#include "pc/child_output_filter.h"

#include <algorithm>

#include "pc/presenter.h"

namespace pc {

namespace {

constexpr int ROWS = SCREEN_ROWS;
constexpr int COLUMNS = SCREEN_COLUMNS;

} // namespace

// One byte from the child, through the UTF-8 stage.
void OutputFilter::take(unsigned char c) {
    if (need_ > 0) {
        if (continues(c)) {
            held_[held_len_++] = static_cast<char>(c);
            if (held_len_ == need_) finish_character();
            return;
        }
        need_ = 0; // malformed: the bytes so far are left out, c starts afresh
    }
    if (c < 0x80) {
        pass(c, nullptr, 0);
        return;
    }
    const int length = c >= 0xC2 && c <= 0xDF   ? 2
                       : c >= 0xE0 && c <= 0xEF ? 3
                       : c >= 0xF0 && c <= 0xF4 ? 4
                                                : 0;
    if (length == 0) return; // a stray continuation byte or an invalid lead
    held_[0] = static_cast<char>(c);
    held_len_ = 1;
    need_ = length;
}

// Whether c is the next byte of the held character (the ranges of a
// well-formed sequence: no overlong forms, surrogates or values past U+10FFFF).
bool OutputFilter::continues(unsigned char c) const {
    unsigned char low = 0x80, high = 0xBF;
    if (held_len_ == 1) {
        switch (static_cast<unsigned char>(held_[0])) {
        case 0xE0: low = 0xA0; break;
        case 0xED: high = 0x9F; break;
        case 0xF0: low = 0x90; break;
        case 0xF4: high = 0x8F; break;
        default: break;
        }
    }
    return c >= low && c <= high;
}

void OutputFilter::finish_character() {
    need_ = 0;
    const auto lead = static_cast<unsigned char>(held_[0]);
    char32_t u = lead & (0x7F >> held_len_);
    for (int i = 1; i < held_len_; ++i)
        u = u << 6 | (static_cast<unsigned char>(held_[i]) & 0x3F);
    if (u <= 0x9F) return; // a C1 control
    // Combining marks the emulator also counts two columns wide: a run of
    // them on one character is a glyph wider than the row, written past it.
    if ((u >= 0x302A && u <= 0x302F) || (u >= 0x3099 && u <= 0x309A)) return;
    pass(lead, held_.data(), static_cast<std::size_t>(held_len_));
}

// A character (one ASCII byte c, or the bytes of a longer one led by c)
// through the parser stage.
void OutputFilter::pass(unsigned char c, const char* bytes, std::size_t length) {
    const bool printed = state_ == State::PLAIN && c >= 0x20 && c != 0x7F;
    const char one = static_cast<char>(c);
    switch (step(c)) {
    case Action::PASS:
        if (bytes == nullptr) {
            bytes = &one;
            length = 1;
        }
        out_.append(bytes, length);
        if (printed) last_char_.assign(bytes, length);
        break;
    case Action::CANCEL: out_.push_back(CAN); break;
    case Action::REPEAT:
        out_.push_back(CAN);
        for (int i = 0; i < std::max(repeat_, 1); ++i)
            out_ += last_char_;
        break;
    case Action::SKIP: break;
    }
}

// One character as the emulator's parser takes it (by its first byte).
OutputFilter::Action OutputFilter::step(unsigned char c) {
    const Action pass = state_ == State::DROP ? Action::SKIP : Action::PASS;
    if (c == 0x00 || c == 0x7F) return pass; // ignored in every state
    if (c == 0x18 || c == 0x1A) return to(State::PLAIN, Action::PASS);
    if (c == 0x1B) return to(State::ESCAPE, Action::PASS); // also cancels a sequence
    if (c < 0x20) return Action::PASS;                     // run in place, state kept
    switch (state_) {
    case State::PLAIN: return Action::PASS;
    case State::ESCAPE:
        if (c == '[') {
            separators_ = 0;
            repeat_ = 0;
            plain_arguments_ = true;
            return to(State::CSI, Action::PASS);
        }
        if (c >= 0x30 && c <= 0x7E) return to(State::PLAIN, Action::PASS);
        return Action::PASS; // intermediates and stray bytes keep the Esc
    case State::CSI:
        if ((c == ';' || c == ':') && ++separators_ > MAX_SEPARATORS)
            return to(State::DROP, Action::CANCEL);
        if (c == 'b' && plain_arguments_) return to(State::PLAIN, Action::REPEAT);
        if (c >= 0x40) return to(State::PLAIN, Action::PASS); // final or invalid byte
        count_argument(c);
        return Action::PASS;
    case State::DROP:
        if (c >= 0x40) return to(State::PLAIN, Action::SKIP);
        return Action::SKIP;
    }
    return Action::PASS;
}
// Follows the first argument of a CSI sequence: the count of a REP. Any
// byte but digits and separators (a private marker, an intermediate)
// makes it some other sequence.
void OutputFilter::count_argument(unsigned char c) {
    if (c >= '0' && c <= '9') {
        if (separators_ == 0) repeat_ = std::min(repeat_ * 10 + (c - '0'), ROWS * COLUMNS);
    } else if (c != ';' && c != ':') {
        plain_arguments_ = false;
    }
}

} // namespace pc
