// Which presenter shows an interactive run: the window or the terminal.
#include "frontend/presenter_choice.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "frontend/display_env.h"
#include "frontend/terminal.h"
#include "frontend/window_module.h"
#include "pc/mouse.h"
#include "text/scanner.h"

namespace frontend {

namespace {

// Turns the MENU_PRESENTER setting into a kind and builds the presenter for an interactive run. A
// named window or terminal is settled at once. Otherwise a ChoosingPresenter keeps the terminal,
// if there is one, as its fallback and opens the window only when the first frame or wait calls
// for it. From then on it forwards calls to that one presenter.
struct KindName {
    const char* name;
    PresenterKind kind;
};

constexpr KindName KIND_NAMES[] = {
    {"window", PresenterKind::WINDOW},
    {"terminal", PresenterKind::TERMINAL},
    {"headless", PresenterKind::HEADLESS},
};

// The window from its module, or null after saying on standard error in
// one line why it is not there.
std::unique_ptr<pc::Presenter> open_window_or_say(std::span<const std::string> places,
                                                  bool have_terminal) {
    // Owns the strings that places views after the reassignment below, so it must live until the
    // load is done.
    std::vector<std::string> installed;
    if (places.empty()) {
        installed = window_module_places();
        places = installed;
    }
    std::unique_ptr<pc::Presenter> w;
    std::string why;
    int result = load_window_presenter(places, &w, &why);
    if (result == WINDOW_NOT_INSTALLED)
        std::fprintf(stderr, "the window presenter is not installed: install menu-shell-window%s\n",
                     have_terminal ? "; using the terminal" : "");
    else if (result != 0)
        std::fprintf(stderr, "menu: no window: %s%s\n", why.c_str(),
                     have_terminal ? "; showing the screen in the terminal" : "");
    return w;
}

// Makes the choice at the first frame or wait, then hands everything to the
// presenter chosen.
class ChoosingPresenter : public pc::Presenter {
  public:
    ChoosingPresenter(std::unique_ptr<pc::Presenter> terminal,
                      std::span<const std::string> window_places)
        : terminal_(std::move(terminal)), places_(window_places.begin(), window_places.end()) {
        if (display_available() && mouse_wanted()) pc::mouse_attach(3); // the window has a mouse
    }

    void present(const pc::Frame& frame) override {
        chosen(frame.pixels != nullptr)->present(frame);
    }
    bool wait_input(int timeout_ms) override {
        // A wait can come before the first present, so the mode is taken from the PC's current
        // frame.
        return chosen(pc::current_frame().pixels != nullptr)->wait_input(timeout_ms);
    }
    void suspend() override {
        // Does not force a choice: before the first frame or wait no presenter is active, and the
        // call does nothing.
        if (active_) active_->suspend();
    }
    void resume() override {
        if (active_) active_->resume();
    }

  private:
    pc::Presenter* chosen(bool graphics) {
        // The choice is final: if the first frame is text and a terminal is there, later graphics
        // frames go to the terminal too.
        if (active_) return active_;
        if ((graphics || !terminal_) && display_available()) {
            window_ = open_window_or_say(places_, terminal_ != nullptr);
            active_ = window_.get();
        }
        // Also reached when the window failed to open. active_ is never null after this, so
        // callers use the result unchecked.
        if (!active_) active_ = terminal_ ? terminal_.get() : &nothing_;
        return active_;
    }

    // No terminal and no window: nothing is shown; a wait says so and ends the run.
    class Nothing : public pc::Presenter {
      public:
        void present(const pc::Frame&) override {}
        bool wait_input(int) override {
            std::fprintf(stderr, "menu: no terminal or display to show the menu on\n");
            // Ends the process without running destructors or atexit handlers.
            std::_Exit(255);
        }
    };

    std::unique_ptr<pc::Presenter> terminal_;
    std::vector<std::string> places_;
    std::unique_ptr<pc::Presenter> window_;
    Nothing nothing_;
    // Not owned: points to terminal_, window_ or nothing_, and is null until the choice is made.
    pc::Presenter* active_ = nullptr;
};

} // namespace

// *kind is set before the text is looked at, so it holds AUTOMATIC even when -1 is returned.
int presenter_kind_from(const char* setting, PresenterKind* kind) {
    *kind = PresenterKind::AUTOMATIC;
    if (!setting || !*setting) return 0;
    for (const KindName& k : KIND_NAMES)
        if (text::word_is(setting, k.name)) {
            *kind = k.kind;
            return 0;
        }
    return -1;
}

std::unique_ptr<pc::Presenter>
make_interactive_presenter(std::string* error, std::string* why_no_terminal,
                           std::span<const std::string> window_places) {
    error->clear();
    const char* setting = std::getenv("MENU_PRESENTER");
    PresenterKind kind;
    if (presenter_kind_from(setting, &kind) != 0) {
        *error = std::string("bad value of MENU_PRESENTER: ") + setting +
                 " (window, terminal or headless)";
        return nullptr;
    }
    if (kind == PresenterKind::WINDOW) {
        // Made before the window, so that the message about a missing window can say whether the
        // terminal takes over.
        std::unique_ptr<pc::Presenter> terminal = make_terminal_presenter(why_no_terminal);
        std::unique_ptr<pc::Presenter> w = open_window_or_say(window_places, terminal != nullptr);
        return w ? std::move(w) : std::move(terminal);
    }
    std::unique_ptr<pc::Presenter> terminal = make_terminal_presenter(why_no_terminal);
    if (kind == PresenterKind::TERMINAL) return terminal;
    // HEADLESS gets here as well and is treated like AUTOMATIC.
    if (!terminal && !display_available()) return nullptr;
    return std::make_unique<ChoosingPresenter>(std::move(terminal), window_places);
}

} // namespace frontend
