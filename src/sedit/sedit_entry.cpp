// The standalone sedit tool: the editor's command line for shell scripts.
// The exit status is the result code (-1 gives 255).
#include "pc/dos.h"
#include "sedit/sedit.h"
#include "shell/settings.h"
#include "text/scanner.h"

int main(int argc, char** argv) {
    pc::dos_reset();
    shell::settings_reset();
    text::copy_text(shell::settings().edit_mark_format, sizeof shell::settings().edit_mark_format,
                    "added (%s) by SEDIT");
    sedit::sedit_reset();
    sedit::set_receive_mode(sedit::RECEIVE_STDOUT);
    return sedit::sedit_main(argc, argv) & 0xFF;
}
