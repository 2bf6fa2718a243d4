// A display decoration drawn on its own, outside any menu.
#pragma once

namespace menus {

// text is "NAME [at R,C] [dims W,H] [background C] [textcolor C] [using FORMAT]":
// draws the variable NAME once, in a decoration record that takes nothing from
// a menu (without colours black on black, without at from 0,0). Nothing is
// drawn for a variable that does not exist.
void display_variable_line(const char* text);

} // namespace menus
