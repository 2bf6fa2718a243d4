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
// "off") decides instead. Inside tmux or screen only DA1 is asked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontend/picture.h"

namespace frontend {

enum class PixelProtocol { UNKNOWN, NONE, KITTY, SIXEL };

// The query to write; the answers end with DA1's ("ESC [ ? ... c").
inline constexpr char PIXEL_QUERY[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";
// The query without the kitty part, for terminals that would show an APC
// string (tmux and screen take it as the window title): DA1 alone.
inline constexpr char PIXEL_QUERY_DA1[] = "\x1b[c";
// True inside tmux or screen (TMUX or STY set, TERM screen* or tmux*), where
// an APC string is no query; MENU_TERMINAL_PIXELS=kitty still sends kitty
// images there (tmux passes them on with allow-passthrough on).
bool apc_is_title(const char* tmux, const char* sty, const char* term);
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

// Where a picture of the screen's text rows goes on the terminal. Cell for
// cell (scaled false) each of the picture's 8x16 cells covers one terminal
// cell of cell_width x cell_height pixels from (row, column); scaled, the
// whole picture is fitted into width x height pixels (sixel) or columns x
// rows cells (kitty) from there, and every update sends it whole.
struct PixelPlace {
    int row = 0, column = 0; // the terminal cell of the picture's top-left, from 0
    int cell_width = GLYPH_WIDTH, cell_height = GLYPH_HEIGHT;
    bool scaled = false;
    int width = 0, height = 0; // scaled: the sixel image's size
    int columns = 0, rows = 0; // scaled: the kitty image's cells
    bool operator==(const PixelPlace&) const = default;
};

// The place of a picture of picture_rows text rows on a terminal of
// terminal_rows x terminal_columns cells of cell_width x cell_height pixels
// (0: not told) for the protocol: cell for cell at (origin_row,
// origin_column) when the terminal has room, else scaled to the largest size
// of the picture's shape that fits (a sixel image keeps off the last row).
// False when the picture cannot be shown (no cell size for sixel, no room).
bool pixel_place_for(PixelProtocol protocol, int picture_rows, int terminal_rows,
                     int terminal_columns, int cell_width, int cell_height, int origin_row,
                     int origin_column, PixelPlace* place);

// A kitty image laid over the picture at a cell rectangle of it.
struct KittyPatch {
    int id;
    int row, column, rows, columns; // picture cells
};

// What a pixel terminal shows of ours: the picture last sent (empty: none)
// at its place, and the kitty images laid over it since.
struct PixelScreen {
    Picture shown;
    PixelPlace place;
    std::vector<KittyPatch> patches;
    int next_id = 2; // the whole picture is image 1
    int next_z = 1;  // each patch above the ones before
    int full_sends = 0, partial_sends = 0;
};

// Kitty patches kept at most; one more sends the picture whole again.
constexpr int KITTY_MAX_PATCHES = 16;

// Appends what brings the terminal from what screen shows to the picture at
// the place: nothing when they are the same; the cells that changed when
// they lie within half of the picture (sixel: an image of those cells placed
// at their first cell with the cursor, which is saved and restored around it;
// kitty: a new image over those cells, deleting the images it covers wholly);
// else the whole picture. 0, or -1 when it cannot be encoded (screen then
// shows nothing).
int append_pixel_update(PixelProtocol protocol, const Picture& picture, const PixelPlace& place,
                        PixelScreen& screen, std::string& out);
// The output with every kitty APC string wrapped for tmux's passthrough
// (ESC P tmux; ... ESC \, each ESC inside doubled), which tmux hands on to
// the terminal outside it when allow-passthrough is on; the rest as it is.
std::string tmux_passthrough(std::string_view out);

// Appends what deletes our kitty images; screen then shows nothing.
void append_pixel_removal(PixelProtocol protocol, PixelScreen& screen, std::string& out);

// How many of the screen's rows a sixel picture may cover when the screen
// starts at origin_row of a terminal of terminal_rows: all 25 unless that
// would reach the terminal's last row, since terminals scroll when a sixel
// image ends on their last row (the rows below are shown as text cells).
int sixel_picture_rows(int origin_row, int terminal_rows);

} // namespace frontend
