// The answers a terminal gives to the presenter's colour probe (OSC 4 colour
// reports, and the primary device attributes that end it), taken out of
// what it sends, read by read: the rest is keys typed meanwhile.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace frontend {

// The longest answer taken as one; a longer one is not an answer.
constexpr std::size_t MAX_PROBE_ANSWER = 256;

// What the answers told so far.
struct ProbeReplies {
    std::string partial;     // an answer (or its first bytes) cut off by the end of a read
    bool colour_255 = false; // colour 255 was reported
    bool attributes = false; // the device attributes came (the last answer)
};

// Takes the answers out of input, which follows what earlier calls saw: an
// OSC 4 report (ESC ] 4 ; ... ended by BEL or ST) and a device attributes
// answer (ESC [ ? digits and semicolons c). Everything else goes to keys, in
// order. An answer cut off by the end of the input waits in replies.partial
// for the next call, so how the bytes were split into reads does not matter.
// An unended report longer than MAX_PROBE_ANSWER is dropped at that length.
void take_probe_answers(ProbeReplies& replies, std::string_view input, std::string& keys);

// Asks the terminal on fd for colour 255 (a terminal whose TERM says fewer
// colours than it has answers it) and the device attributes, which every
// terminal answers and so end the wait early; reads the answers for up to
// COLOUR_PROBE_MS. Keys typed meanwhile go to keys; an answer not complete
// when the time is up waits in the result's partial.
ProbeReplies ask_colour_256(int fd, std::string& keys);

// How long a terminal that answers nothing delays the start.
constexpr int COLOUR_PROBE_MS = 150;

// When no more bytes follow (the Esc delay passed): what waits in
// replies.partial goes to keys if it may be a key (a lone Esc, ESC [, ...);
// the first bytes of an answer are dropped.
void release_probe_partial(ProbeReplies& replies, std::string& keys);

} // namespace frontend
