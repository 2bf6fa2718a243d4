// Power-on reset of every module of the virtual PC.
#include "pc/pc.h"

#include "pc/reset_registry.h"

namespace pc {

void pc_reset() {
    run_resets(RESET_MACHINE);
}

} // namespace pc
