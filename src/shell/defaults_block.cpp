// The compiled-in defaults block and its values.
#include "shell/defaults_block.h"

#include "base/settings.h"

namespace shell {

// Not const: the block stays in the writable initialised data of the
// executable, where a patch tool can change the stored defaults.
DefaultsRecord DEFAULTS_BLOCK[8] = {
    {{'D', 'E', 'B', 'U', 'G', ' ', ' ', ' '}, {0x00, 0x00}},
    {{'U', 'S', 'E', 'K', 'E', 'Y', 'B', 'D'}, {0x01, 0x00}},
    {{'U', 'S', 'E', 'M', 'O', 'U', 'S', 'E'}, {0x00, 0x00}},
    {{'U', 'S', 'E', 'Q', 'U', 'E', 'U', 'E'}, {0x00, 0x00}},
    {{'U', 'S', 'E', 'I', 'N', 'T', '1', '0'}, {0x00, 0x00}},
    {{'U', 'S', 'E', 'P', 'A', 'G', 'E', '1'}, {0x00, 0x00}},
    {{'G', 'R', 'A', 'P', 'H', 'I', 'C', 'S'}, {0x00, 0x00}},
    {{'W', 'I', 'N', 'D', 'O', 'W', 'O', 'K'}, {0x00, 0x01}},
};

namespace {

std::int16_t defaults_value(int index) {
    const DefaultsRecord& r = DEFAULTS_BLOCK[index];
    return static_cast<std::int16_t>(r.value[0] | (r.value[1] << 8));
}

} // namespace

void apply_defaults_block() {
    base::Settings& s = base::settings();
    std::int16_t* flags[8] = {&s.DEBUG,    &s.USEKEYBD, &s.USEMOUSE, &s.USEQUEUE,
                              &s.USEINT10, &s.USEPAGE1, &s.GRAPHICS, &s.WINDOWOK};
    for (int i = 0; i < 8; ++i)
        *flags[i] = defaults_value(i);
}

} // namespace shell
