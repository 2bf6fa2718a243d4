// Pixels on terminals that take them, for graphics mode in a terminal: the
// kitty graphics protocol (the picture as a PNG, placed over the screen's
// cells) or sixel graphics (sixel.h); terminals with neither get the text
// cells of graphics_cells.h instead.
//
// Which protocol a terminal has is asked once, when the first graphics frame
// is shown: a kitty graphics query followed by a primary device attributes
// request (DA1), which every terminal answers; a kitty answer before the DA1
// answer means the kitty protocol is there, else a 4 among the DA1
// parameters means sixel graphics. MENU_TERMINAL_PIXELS ("kitty", "sixel",
// "off") decides instead.
#pragma once

#include <string>
#include <string_view>

#include "frontend/picture.h"

namespace frontend {

enum class PixelProtocol { UNKNOWN, NONE, KITTY, SIXEL };

// The query to write; the answers end with DA1's ("ESC [ ? ... c").
inline constexpr char PIXEL_QUERY[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
// True when the answers read so far hold the DA1 answer (the query is done).
bool pixel_answers_complete(std::string_view answers);
// The protocol the answers show, and *rest the bytes that were no answer
// (keys typed meanwhile).
PixelProtocol pixel_protocol_from_answers(std::string_view answers, std::string* rest);
// True when the DA1 answer among the answers lists sixel graphics (4).
bool da1_has_sixel(std::string_view answers);
// The setting's protocol: UNKNOWN (ask the terminal) for null, empty or "auto".
PixelProtocol pixel_protocol_setting(const char* setting);

// Appends what shows the picture over columns x rows cells from the cursor
// (the cursor stays where it is), replacing the picture shown before.
// 0, or -1 when the picture cannot be encoded.
int append_kitty_picture(const Picture& picture, int columns, int rows, std::string& out);

// How many of the screen's rows a sixel picture may cover when the screen
// starts at origin_row of a terminal of terminal_rows: all 25 unless that
// would reach the terminal's last row, since terminals scroll when a sixel
// image ends on their last row (the rows below are shown as text cells).
int sixel_picture_rows(int origin_row, int terminal_rows);

} // namespace frontend
