// Set-up of the headless presenter from the environment.
#include "frontend/headless_env.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "text/scanner.h"

namespace frontend {

// Builds a headless presenter from MENU_* environment variables. headless_requested decides
// whether one is wanted; make_headless_from_environment then collects the options, reading the key
// script from a variable or a file, and parses the script before handing the presenter over.
// Installing it is left to the caller.
bool headless_requested() {
    const char* presenter = std::getenv("MENU_PRESENTER");
    return std::getenv("MENU_HEADLESS_KEYS") || std::getenv("MENU_HEADLESS_KEYS_FILE") ||
           (presenter && text::word_is(presenter, "headless"));
}

namespace {

constexpr long MAX_SCRIPT_BYTES = 1L << 20;

// A whole number from the environment within [min, max]; 0, or -1 (error set).
int env_number(const char* name, int min, int max, int* out, std::string* error) {
    const char* v = std::getenv(name);
    // Unset or empty is no error: *out keeps the default it came with.
    if (!v || !*v) return 0;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(v, &end, 10);
    // Text after the digits stops the parse early, so "12x" fails on *end, as does a value with no
    // digits. The range test comes before the cast to int.
    if (*end || errno || n < min || n > max) {
        *error = std::string("headless: bad value of ") + name + ": " + v;
        return -1;
    }
    *out = static_cast<int>(n);
    return 0;
}

int read_script_file(const char* path, std::string* out, std::string* error) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        *error =
            std::string("headless: cannot read key file ") + path + ": " + std::strerror(errno);
        return -1;
    }
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out->append(buf, n);
        // Tested after each block, so a file of exactly the limit passes and a larger one is given
        // up at most one buffer past it.
        if (out->size() > static_cast<std::size_t>(MAX_SCRIPT_BYTES)) {
            std::fclose(f);
            *error = std::string("headless: key file too large: ") + path;
            return -1;
        }
    }
    std::fclose(f);
    return 0;
}

} // namespace

std::unique_ptr<HeadlessPresenter> make_headless_from_environment(std::string* error) {
    std::string local_error;
    std::string& err = error ? *error : local_error;
    err.clear();
    // Null with an empty error means headless was not asked for; the null returns below leave a
    // message in err.
    if (!headless_requested()) return nullptr;
    HeadlessOptions options;
    // MENU_HEADLESS_KEYS wins over the file even when it is set to an empty string.
    if (const char* keys = std::getenv("MENU_HEADLESS_KEYS"))
        options.keys = keys;
    else if (const char* file = std::getenv("MENU_HEADLESS_KEYS_FILE")) {
        if (read_script_file(file, &options.keys, &err) != 0) return nullptr;
    }
    if (env_number("MENU_HEADLESS_ESC_LIMIT", 0, 100000, &options.esc_limit, &err) != 0 ||
        env_number("MENU_HEADLESS_MOUSE", 0, 3, &options.mouse_buttons, &err) != 0)
        return nullptr;
    if (const char* clock = std::getenv("MENU_HEADLESS_CLOCK")) {
        if (text::word_is(clock, "real"))
            options.virtual_clock = false;
        else if (!text::word_is(clock, "virtual")) {
            err = std::string("headless: bad value of MENU_HEADLESS_CLOCK: ") + clock;
            return nullptr;
        }
    }
    if (const char* dump = std::getenv("MENU_HEADLESS_DUMP")) options.dump_path = dump;
    if (const char* attrs = std::getenv("MENU_HEADLESS_ATTRS")) options.attrs_path = attrs;
    if (const char* trace = std::getenv("MENU_HEADLESS_TRACE")) options.trace_path = trace;
    if (const char* png = std::getenv("MENU_HEADLESS_PNG")) options.png_path = png;
    auto presenter = std::make_unique<HeadlessPresenter>(std::move(options));
    // The script is parsed here so that a syntax error is reported at start-up; its text is copied
    // before the presenter is destroyed on return.
    if (presenter->load_keys() != 0) {
        err = presenter->error();
        return nullptr;
    }
    return presenter;
}

} // namespace frontend
