// The standalone sedit tool: the editor's command line for shell scripts.
// Long options (--get, --set, ...) take host paths; the DOS-style grammar
// takes paths in which C: is the host root and the current directory is the
// working directory, so the drive settings of the menu program do not apply.
// Its exit status is the result code (-1 gives 255).
#include <cstdlib>

#include "base/settings.h"
#include "pc/dos.h"
#include "sedit/long_options.h"
#include "sedit/sedit.h"
#include "text/scanner.h"

int main(int argc, char** argv) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        char name[] = "MENU_DRIVE_?";
        name[sizeof name - 2] = letter;
        ::unsetenv(name);
    }
    pc::dos_reset();
    base::settings_reset();
    text::copy_text(base::settings().edit_mark_format, sizeof base::settings().edit_mark_format,
                    "added (%s) by SEDIT");
    if (sedit::is_long_options(argc, argv)) return sedit::long_options_main(argc, argv);
    sedit::sedit_reset();
    sedit::set_receive_mode(sedit::RECEIVE_STDOUT);
    sedit::set_path_mode(sedit::PATHS_HOST);
    return sedit::sedit_main(argc, argv) & 0xFF;
}
