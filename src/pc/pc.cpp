// Power-on reset of the virtual PC.
#include "pc/pc.h"

#include "pc/machine.h"

namespace pc {

void pc_reset() {
    power_on(machine());
}

} // namespace pc
