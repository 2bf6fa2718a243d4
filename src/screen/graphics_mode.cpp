// Graphics-mode resources: the shadow text pages, allocated at set-up.
#include "screen/graphics_mode.h"

#include <cstdlib>

#include "base/settings.h"
#include "screen/text_screen.h"

namespace screen {

namespace {

constexpr std::size_t PAGE_BYTES = SCREEN_ROWS * SCREEN_COLUMNS * 2;

struct GraphicsResources {
    std::uint8_t* text_page0 = nullptr;
    std::uint8_t* text_page1 = nullptr;
};

GraphicsResources gfx;

} // namespace

bool graphics_available() {
    return false;
}

int graphics_setup() {
    gfx.text_page0 = static_cast<std::uint8_t*>(std::calloc(PAGE_BYTES, 1));
    if (!gfx.text_page0) return 5;
    set_shadow_page(gfx.text_page0);
    if (base::settings().USEPAGE1 != 0) {
        gfx.text_page1 = static_cast<std::uint8_t*>(std::calloc(PAGE_BYTES, 1));
        if (!gfx.text_page1) return 6;
    }
    return 0;
}

void graphics_teardown() {
    set_shadow_page(nullptr);
    std::free(gfx.text_page0);
    std::free(gfx.text_page1);
    gfx = GraphicsResources{};
}

std::uint8_t* graphics_text_page0() {
    return gfx.text_page0;
}

std::uint8_t* graphics_text_page1() {
    return gfx.text_page1;
}

} // namespace screen
