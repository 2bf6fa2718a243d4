// Menu drawing on the 80x25 text screen: the saved screen under a menu, the
// frame with its border style and shadow, the title, the records of the ring,
// single items plain or highlighted, and the start-up status box.
//
// Nothing is ever drawn outside the 80x25 screen: cells that a geometry puts
// off the screen are left out.
#pragma once

#include <cstdint>

#include "menus/menu.h"
#include "values/variables.h"

namespace menus {

// Saves the screen under the menu on its first draw, then draws it. 0, or -1
// when the screen could not be saved ("warning: no memory for screen
// buffer" reported, nothing drawn).
int draw_menu(Menu& menu);
// The same without the report: for windows that are themselves the report.
int draw_window(Menu& menu);

void draw_frame(std::int16_t row, std::int16_t col, std::uint8_t style, std::uint8_t attr,
                std::int16_t width, std::int16_t height);
void draw_item(MenuItem& item, const Menu& menu, bool highlighted);
// Shows a value in a text or display decoration's field; null draws nothing.
void draw_value(const values::Value* value, const MenuItem& item);

// Menus whose records reach below the screen show them scrolled in the
// frame's interior (the view), with arrows on the frame where more lie
// above or below.
bool menu_scrolls(const Menu& menu);
int view_top(const Menu& menu);
int view_bottom(const Menu& menu);
// The screen row a record is drawn on; -1 when it is scrolled out of view.
int shown_row(const Menu& menu, const MenuItem& item);
// Scrolls so that the record is in view, redrawing the menu when the view
// moves; true when it moved.
bool scroll_to_item(Menu& menu, const MenuItem& item);
// Scrolls the view by rows (kept in range); true when it moved.
bool scroll_by(Menu& menu, int rows);

// The attribute a plain item or separator is drawn in.
std::uint8_t item_attribute(const MenuItem& item, const Menu& menu, bool highlighted);

// Writes text cells from (row, col) rightward in one attribute, clipped to the screen.
void put_text(std::int16_t row, std::int16_t col, const char* text, std::uint8_t attr);

// The status box shown while the program starts and ends.
void show_status_box(const char* text);
void close_status_box(const char* text);

// Releases the status box.
void menu_draw_reset();

} // namespace menus
