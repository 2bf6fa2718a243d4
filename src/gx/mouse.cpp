// Mouse and pointer of the graphics kit.
#include "gx/mouse.h"

#include <cstring>

#include "gx/kit.h"
#include "gx/kit_state.h"
#include "pc/graphics_display.h"
#include "pc/interrupts.h"

namespace gx {

namespace {

constexpr int SHAPE_SIZE = 16;

// A pointer shape: '#' the pointer colour, 'o' its black edge, anything
// else transparent; the hot spot is the pixel the pointer points with.
struct Shape {
    int hot_x, hot_y;
    // A row may stop early and the rest of it is transparent. All sixteen must be given, because a
    // missing one would be a null pointer, which shapes_fit cannot read at compile time.
    const char* rows[SHAPE_SIZE];
};

// clang-format off
constexpr Shape SHAPES[POINTER_STYLES] = {
    {0, 0, {"o", "oo", "o#o", "o##o", "o###o", "o####o", "o#####o", "o######o", "o#######o",
            "o########o", "o#####ooooo", "o##o##o", "o#o o##o", "oo  o##o", "o    o##o", "     ooo"}},
    {7, 7, {"", "       #", "       #", "       #", "       #", "       #", "", " ##### # #####",
            "", "       #", "       #", "       #", "       #", "       #", "", ""}},
    {3, 7, {"", "## ##", "  #", "  #", "  #", "  #", "  #", "  #", "  #", "  #", "  #", "  #", "  #",
            "## ##", "", ""}},
    {7, 7, {"ooooooooooooooo", "o#############o", " o###########o", "  o#########o", "   o#######o",
            "    o#####o", "     o###o", "      o#o", "     o###o", "    o#####o", "   o#######o",
            "  o#########o", " o###########o", "o#############o", "ooooooooooooooo", ""}},
    {5, 0, {"     oo", "    o##o", "    o##o", "    o##o", "    o##ooo", "    o##o##ooo", "oo  o##o##o##oo",
            "o#o o##o##o##o#o", "o##o###########o", " o#############o", "  o############o", "  o###########o",
            "   o##########o", "    o########o", "    o########o", "    oooooooooo"}},
    {7, 0, {"       o", "      o#o", "     o###o", "    o#####o", "   o#######o", "  o#########o",
            " oooo###oooo", "    o###o", "    o###o", "    o###o", "    o###o", "    o###o", "    o###o",
            "    ooooo", "", ""}},
    {6, 14, {"", "", "", "              #", "             ##", "            ##", "           ##",
             "#         ##", "##       ##", " ##     ##", "  ##   ##", "   ## ##", "    ###", "     #", "", ""}},
    {7, 7, {"", "", "  ###########", "  #         #", "  #         #", "  #         #", "  #         #",
            "  #         #", "  #         #", "  #         #", "  #         #", "  #         #",
            "  ###########", "", "", ""}},
    {7, 7, {"", "", "", "      ###", "      ###", "      ###", "   #########", "   #########",
            "   #########", "      ###", "      ###", "      ###", "", "", "", ""}},
    {0, 0, {"########", "########", "########", "########", "########", "########", "########",
            "########", "########", "########", "########", "########", "########", "########",
            "########", "########"}},
};
// clang-format on

constexpr bool shapes_fit() {
    for (const Shape& s : SHAPES)
        for (const char* row : s.rows) {
            int n = 0;
            while (row[n])
                ++n;
            // build_image stops at column 16, so a longer row would silently lose its right end.
            // Exactly 16 is allowed, as some rows of the hand use.
            if (n > SHAPE_SIZE) return false;
        }
    return true;
}
static_assert(shapes_fit(), "a pointer row is wider than 16 pixels");

// Changes to this record do not reach the display by themselves; the functions below alter it
// first and then call publish.
PointerState& mouse() {
    return kit_state().pointer;
}

// Calls int 33h with the function number in AX and arguments in CX and DX. The returned copy
// carries the driver's answers, such as buttons in BX and the position in CX and DX for function
// 3.
pc::Registers driver(std::uint16_t ax, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    pc::Registers r{};
    r.ax = ax;
    r.cx = cx;
    r.dx = dx;
    pc::int86(0x33, r);
    return r;
}

// Has to run after a change of style or colour, since the image holds finished pixels. The style
// indexes SHAPES unchecked, so it must already be in range.
void build_image() {
    const Shape& s = SHAPES[mouse().style];
    // Everything starts transparent because the loop below writes just the '#' and 'o' pixels and
    // stops at the end of a short row.
    std::memset(mouse().image.pixels, pc::POINTER_TRANSPARENT, sizeof mouse().image.pixels);
    for (int r = 0; r < SHAPE_SIZE; ++r)
        for (int c = 0; c < SHAPE_SIZE && s.rows[r][c]; ++c) {
            char p = s.rows[r][c];
            if (p == '#') mouse().image.pixels[r][c] = static_cast<std::uint8_t>(mouse().colour);
            if (p == 'o') mouse().image.pixels[r][c] = 0;
        }
    mouse().image.hot_x = s.hot_x;
    mouse().image.hot_y = s.hot_y;
}

// Hands the pointer as it stands now to the display.
void publish() {
    // Visibility is worked out at this moment, so callers must change pointer_on or hide_count
    // before they publish.
    pc::display_set_pointer(&mouse().image, mouse_pointer_shown());
}

} // namespace

int mouse_initialise() {
    // An injected failure returns before the driver is called, so the driver's state stays
    // untouched.
    if (fault_due(KitFault::MOUSE_INIT)) return GX_NO_MOUSE;
    // Function 0 resets the driver and leaves AX at 0 when no mouse answers.
    if (driver(0x0000).ax == 0) return GX_NO_MOUSE;
    // The driver's ranges include both ends, hence 639 and 479. The mouse then starts in the
    // middle, at (320, 240).
    driver(0x0007, 0, pc::GRAPHICS_WIDTH - 1);
    driver(0x0008, 0, pc::GRAPHICS_HEIGHT - 1);
    driver(0x0004, pc::GRAPHICS_WIDTH / 2, pc::GRAPHICS_HEIGHT / 2);
    // Prepares the image without publishing it, and leaves the on flag and the hide count alone.
    build_image();
    return GX_SUCCESS;
}

// Switching on is not enough by itself: with the starting hide count of 1 the pointer appears
// after a mouse_show.
int mouse_pointer_on(bool on) {
    mouse().pointer_on = on;
    publish();
    return GX_SUCCESS;
}

int mouse_show() {
    // The count stops at 0, so extra shows are not saved up and one later hide still hides the
    // pointer.
    if (mouse().hide_count > 0) --mouse().hide_count;
    publish();
    return GX_SUCCESS;
}

int mouse_hide() {
    // Hides nest: from a count of 0, two hides need two shows before the pointer is back.
    ++mouse().hide_count;
    publish();
    return GX_SUCCESS;
}

int mouse_stop() {
    // Style, colour and image are kept, so mouse_pointer_on and mouse_show bring back the same
    // pointer.
    mouse().pointer_on = false;
    mouse().hide_count = 1;
    publish();
    driver(0x0000);
    return GX_SUCCESS;
}

int mouse_buttons() {
    return driver(0x0003).bx & 7;
}

int mouse_position(int* x, int* y) {
    // Both results must point to an int. The 16-bit registers are read as signed, so 0xFFFF comes
    // back as -1.
    pc::Registers r = driver(0x0003);
    *x = static_cast<std::int16_t>(r.cx);
    *y = static_cast<std::int16_t>(r.dx);
    return GX_SUCCESS;
}

int mouse_move(int x, int y) {
    driver(0x0004, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
    return GX_SUCCESS;
}

int mouse_set_style(int style, int colour) {
    if (style < 0 || style >= POINTER_STYLES || colour < 0 || colour >= pc::GRAPHICS_COLOURS)
        return GX_BAD_ARGUMENT;
    // Both values were checked before either is stored, so a refused call leaves the old pointer
    // whole.
    mouse().style = style;
    mouse().colour = colour;
    // The image must be rebuilt before publishing, or the display would be given the old shape.
    build_image();
    publish();
    return GX_SUCCESS;
}

int mouse_get_style(int* style, int* colour) {
    *style = mouse().style;
    *colour = mouse().colour;
    return GX_SUCCESS;
}

bool mouse_pointer_shown() {
    return mouse().pointer_on && mouse().hide_count == 0;
}

void mouse_reset() {
    mouse() = PointerState{};
    // The fresh record holds no arrow yet, and mouse_pointer_on and mouse_show publish the image
    // without building it.
    build_image();
    pc::display_set_pointer(nullptr, false);
}

} // namespace gx
