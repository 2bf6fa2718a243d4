// The graphics kit: our own layer over the virtual PC's graphics display, in
// the shape the system's graphics mode asks of it (display types, virtual
// buffers, a disk memory manager, rectangles, ROM fonts, a mouse pointer).
//
// This unit holds what the kit's parts share: the result codes, the fault
// seam through which tests make a kit call fail, and the reset of the whole
// kit. Every kit operation gives GX_SUCCESS (0) or a negative GX_ code and
// never throws.
#pragma once

namespace gx {

constexpr int GX_SUCCESS = 0;
constexpr int GX_BAD_ARGUMENT = -1;   // a value out of range or a null record
constexpr int GX_NO_MEMORY = -2;      // the kit's store or buffer table is full
constexpr int GX_NOT_INSTALLED = -3;  // the disk memory manager is not installed
constexpr int GX_BAD_DESCRIPTOR = -4; // not a live virtual-buffer descriptor
constexpr int GX_NO_MOUSE = -5;       // no mouse driver answers
constexpr int GX_BAD_DISPLAY = -6;    // a display type the kit does not drive
constexpr int GX_NO_FONT = -7;        // no current font, or the ROM gave none

// Kit calls that tests can make fail.
enum class KitFault {
    DISK_MANAGER,  // the install call leaves the manager uninstalled
    BUFFER_CREATE, // a virtual-buffer create gives GX_NO_MEMORY
    MOUSE_INIT,    // the mouse initialisation finds no mouse
    COUNT
};

// Makes the nth call (1 = the next one) of that kind fail, once.
void inject_fault(KitFault fault, int nth = 1);
// True when this call of that kind is the one to fail; counts the call.
bool fault_due(KitFault fault);

// Every part of the kit back to its state before the first call: no buffers,
// no manager, no font, pointer off, faults cleared.
void kit_reset();

} // namespace gx
